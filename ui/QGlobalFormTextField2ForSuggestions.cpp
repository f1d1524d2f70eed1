/*
 * Feeds a form field's edits to the suggestion list attached to it: once the base class has
 * handled a change, the list is started with this field as its context, provided the field's
 * current country is one of four.
 */
#include "ui/QGlobalFormTextField2ForSuggestions.h"

#include "ui/QGlobalFormSuggestionView.h"

namespace quor {

bool QGlobalFormTextField2ForSuggestions::offersSuggestions() const {
  switch (currentCountry()) {
    case QCountryAU:
    case QCountryCA:
    case QCountryUS:
    case QCountryNZ:
      return true;
    default:
      return false;
  }
}

void QGlobalFormTextField2ForSuggestions::callGoogleAddressSuggest() {
  if (!offersSuggestions()) return;
  if (auto list = suggestionView()) list->startSuggestionWithContext(*this);
}

void QGlobalFormTextField2ForSuggestions::editingChanged() {
  // The strong reference keeps the field alive until the suggestion call returns, even if the base
  // handling makes its owners let go of it.
  auto keep = shared_from_this();
  QGlobalFormTextField_GA::editingChanged();
  callGoogleAddressSuggest();
}

void QGlobalFormTextField2ForSuggestions::textFieldDidBeginEditing(platform::TextField& textField) {
  auto parent = superview();
  auto wrapper = parent ? parent->superview() : nullptr;
  if (wrapper) {
    if (auto above = wrapper->superview()) above->bringSubviewToFront(wrapper);
  }
  QGlobalFormTextField_GA::textFieldDidBeginEditing(textField);
}

}  // namespace quor
