#pragma once

#include <memory>

#include "ui/QGlobalFormTextField_GA.h"

namespace quor {

class QGlobalFormSuggestionView;

// The inner field of the suggesting address line: every edit in Australia, Canada, the United
// States or New Zealand asks its suggestion list for places.
class QGlobalFormTextField2ForSuggestions : public QGlobalFormTextField_GA {
 public:
  std::shared_ptr<QGlobalFormSuggestionView> suggestionView() const { return suggestionView_.lock(); }
  void setSuggestionView(std::weak_ptr<QGlobalFormSuggestionView> view) { suggestionView_ = std::move(view); }

  // Whether the field's country is one with place suggestions.
  bool offersSuggestions() const;
  void callGoogleAddressSuggest();
  void editingChanged() override;
  // Brings the wrapper (two levels up) to the front first, so its list is drawn over the fields
  // below it.
  void textFieldDidBeginEditing(platform::TextField& textField) override;

 private:
  std::weak_ptr<QGlobalFormSuggestionView> suggestionView_;
};

}  // namespace quor
