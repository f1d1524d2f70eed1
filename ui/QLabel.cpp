/*
 * Keeps a label's text in step with its locale, from either a plain key or pieces styled by a
 * function. A change of locale, key or pieces leads to a new translation, and the styled form wins
 * over the plain one when a function is set. While no locale is set, these updates leave the shown
 * text alone.
 */
#include "ui/QLabel.h"

#include "platform/ui/LayoutContext.h"
#include "records/QLocale.h"
#include "text/QLocalizedString.h"
#include "text/SDKBundle.h"

namespace quor {

void QLabel::setLocale(std::shared_ptr<QLocale> locale) {
  locale_ = std::move(locale);
  updateAllText();
}

void QLabel::setContent(std::optional<std::string> content) {
  content_ = std::move(content);
  updateText();
}

void QLabel::setAttributedContents(std::vector<std::string> pieces) {
  attributedContents_ = std::move(pieces);
  updateAttributedText();
}

std::string QLabel::translated(const std::string& key) const {
  if (!locale_) return key;
  return QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
      key, std::nullopt, locale_->shortCountryName, SDKBundle::sdkBundle(), key, locale_->languageCode);
}

// Needs content_ to be set; both callers check it first.
std::string QLabel::translation() const { return translated(*content_); }

void QLabel::updateText() {
  if (content_ && locale_) setText(translation());
}

bool QLabel::updateAttributedText() {
  if (!attributeFunction_ || !locale_) return false;
  setAttributedText(attributeFunction_(attributedContents_));
  return true;
}

void QLabel::updateAllText() {
  if (!updateAttributedText()) updateText();
}

void QLabel::updateWithNewLocale(const std::shared_ptr<QLocale>& locale) {
  if (!locale) return;
  // Country and language must both match to skip the work; the label then keeps its earlier locale
  // object.
  if (locale_ && locale_->shortCountryName == locale->shortCountryName && locale_->languageEnum == locale->languageEnum)
    return;
  setLocale(locale);
  if (content_ && !content_->empty()) setText(translation());
  // Styled text goes last, so it replaces the plain translation set just above.
  if (attributeFunction_) updateAttributedText();
}

void QLabel::applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) {
  platform::Label::applyLayoutProperties(node, context);
  // The key a screen would set; without a locale the layout's text stays.
  if (auto v = platform::LayoutContext::string(node, "content")) setContent(*v);
}

}  // namespace quor
