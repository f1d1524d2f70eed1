/*
 * Reports finished text entries to analytics, using a fixed English label worked out from the
 * field's translated placeholder. The label is either set ahead through setLableForCategory or
 * derived at the first non-empty edit, then kept for later edits. The category is sent as stored.
 */
#include "ui/QGlobalFormTextField_GA.h"

#include "services/analytics/QGATracking.h"
#include "text/QLocalizedString.h"

namespace quor {

std::string QGlobalFormTextField_GA::labelForPlaceholder(const std::string& placeholder) {
  struct Entry {
    const char* key;
    const char* label;
    bool contains = false;
  };
  static const Entry kEntries[] = {{"First Name", INPUT_FIRST_NAME},
                                   {"Last Name", INPUT_LAST_NAME},
                                   {"Address Label", INPUT_ADDRESS_LINE_1},
                                   {"Address Line 2 Label", INPUT_ADDRESS_LINE_2, true},
                                   {"Suburb Label", INPUT_ADDRESS_LINE_3},
                                   {"City", INPUT_CITY},
                                   {"State placeholder label", INPUT_STATE},
                                   {"Zip Code placeholder label", INPUT_ZIP},
                                   {"Phone Number placeholder label", INPUT_PHONE_NUMBER},
                                   {"Email Address", INPUT_USERNAME},
                                   {"Email or phone number", INPUT_USERNAME}};
  // Keys are translated afresh on each call, so a match follows the language in use now, not the
  // one at start-up. The first match in table order wins.
  for (const auto& e : kEntries) {
    std::string translated = QLocalizedString::localizedStringForKey(e.key, std::nullopt);
    // With contains set, the translation may sit anywhere inside the placeholder; other entries
    // need the whole text to be equal.
    bool match = e.contains ? placeholder.find(translated) != std::string::npos : placeholder == translated;
    if (match) return e.label;
  }
  return "";
}

void QGlobalFormTextField_GA::setLableForCategory(std::string category, const std::string& placeHolderText) {
  GA_category_ = std::move(category);
  GA_label_ = labelForPlaceholder(placeHolderText);
}

void QGlobalFormTextField_GA::textFieldDidEndEditing(platform::TextField& textField) {
  QGlobalFormTextField2::textFieldDidEndEditing(textField);
  if (textFieldText().empty()) return;
  // An empty label also means that no entry matched, so the lookup runs again at the next finished
  // edit.
  if (GA_label_.empty()) GA_label_ = labelForPlaceholder(textFieldPlaceholder());
  auto tracker = QGATracking::sharedInstance();
  tracker->inputFieldEvent(GA_label_, GA_category_, GA_label_, GA_label_, tracker->currentScreenForGATracking());
}

}  // namespace quor
