// The fixture of scripts/check-text-tables' own test: keys reach the lookup directly, through a
// constant, a ternary, a setter that stores them in a member, a validation rule, a link phrase and
// a label's pieces; one text reaches the screen without a lookup. keylog/ holds what a run of the
// library looked up.
#include "flows/Screen.h"

namespace {
std::string localized(const std::string& key) { return QLocalizedString::localizedStringForKey(key, std::nullopt); }
constexpr const char* kTitle = "Total: %@ %@";
}  // namespace

void Field::setPlaceholderKey(const std::string& key) { placeholder_ = key; }
void Field::redraw() { text_->setText(QLocalizedString::localizedStringForKey(placeholder_)); }

Rule Screen::cityRule() {
  return [](const std::string& text) -> std::string { return text.empty() ? "Enter city" : ""; };
}

void Screen::show(bool on) {
  remember_->setText(localized(on ? "Remember me" : "Forget me"));
  title_->setText(localized(kTitle));
  zip_->setPlaceholderKey("Zip Code placeholder label");
  const std::string sentence = localized("Read the Terms of Service first.");
  const auto range = rangeOf(sentence, localized("Terms of Service"));
  if (mode_ == "internal") log("not a key");
  breadcrumb_->setAttributedContents({"Next", "Add your card"});
  dropDown_->setAccessibilityLabel("Funding option");
  dropDown_->setAccessibilityHint("");
}
