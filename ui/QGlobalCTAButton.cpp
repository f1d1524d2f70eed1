/*
 * Paints a button from its style number and enabled state, and translates its title from a key and
 * a locale. Changes to style or enabled state end in updateStyle, while changes to key or locale
 * end in updateTitleLabel. The two paths are independent, and either title input may arrive first,
 * because the title is set only when both are present.
 */
#include "ui/QGlobalCTAButton.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutContext.h"
#include "records/QLocale.h"
#include "text/QLocalizedString.h"
#include "text/SDKBundle.h"

namespace quor {

namespace {

// The channels are fractions of 255: 199 / 255 gives 0.7804 and 4 / 255 gives 0.0157.
platform::Color primaryYellow(double alpha) {
  return platform::Color::rgba(1.0, 0.7803921568627451, 0.01568627450980392, alpha);
}
platform::Color navyBlue() {
  return platform::Color::rgba(0.09803921568627451, 0.12156862745098039, 0.44313725490196076, 1.0);
}

}  // namespace

QGlobalCTAButton::QGlobalCTAButton() { setUpButton(); }

QGlobalCTAButton::QGlobalCTAButton(platform::Rect frame) : platform::Button(frame) { setUpButton(); }

void QGlobalCTAButton::setTitleContent(std::optional<std::string> titleContent) {
  titleContent_ = std::move(titleContent);
  updateTitleLabel();
}

void QGlobalCTAButton::setLocale(std::shared_ptr<QLocale> locale) {
  locale_ = std::move(locale);
  updateTitleLabel();
}

void QGlobalCTAButton::updateWithNewLocale(const std::shared_ptr<QLocale>& locale) {
  // A missing locale would leave the button unable to translate a later title: keep the one it has.
  if (!locale) return;
  // Compares country and language rather than pointers, so a different object with the same pair
  // is ignored and the button keeps the locale it holds.
  if (locale_ && locale_->countryEnum == locale->countryEnum && locale_->languageEnum == locale->languageEnum) return;
  setLocale(locale);
  updateTitleLabel();
}

void QGlobalCTAButton::updateTitleLabel() {
  // Returns without touching the title, so clearing the key leaves the last translated text on the
  // button.
  if (!titleContent_ || titleContent_->empty() || !locale_) return;
  setTitle(QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
               *titleContent_, std::nullopt, locale_->shortCountryName, SDKBundle::sdkBundle(), titleContent_,
               locale_->languageCode),
           platform::kControlStateNormal);
}

void QGlobalCTAButton::setUpButton() { updateStyle(); }

void QGlobalCTAButton::setButtonStyle(long style) {
  buttonStyle_ = style;
  updateStyle();
}

void QGlobalCTAButton::updateStyle() {
  if (buttonStyle_ == kPrimaryStyle) {
    // Disabled primary keeps its yellow at 0.4 opacity, while disabled secondary turns an opaque
    // light grey, 238 / 255.
    setBackgroundColor(primaryYellow(isEnabled() ? 1.0 : 0.4));
    // The layer keeps its border between calls, so a change from secondary to primary has to clear
    // it here.
    layer().borderColor = platform::Color::clearColor();
    layer().borderWidth = 0;
  } else if (buttonStyle_ == kSecondaryStyle) {
    setBackgroundColor(isEnabled() ? platform::Color::whiteColor() : platform::Color::white(0.9333333333333333));
    layer().borderColor = navyBlue();
    layer().borderWidth = 1;
  }
  // From here on the settings apply to every style number, including unknown ones.
  setTitleColor(navyBlue(), platform::kControlStateNormal);
  titleLabel()->setFont(platform::Font("ArialMT", 17));
  layer().cornerRadius = 4;
}

void QGlobalCTAButton::buttonClicked() { becomeFirstResponder(); }

void QGlobalCTAButton::setEnabled(bool enabled) {
  // The base call comes first because updateStyle reads isEnabled() to choose the background.
  platform::Button::setEnabled(enabled);
  updateStyle();
}

void QGlobalCTAButton::applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) {
  platform::Button::applyLayoutProperties(node, context);
  using C = platform::LayoutContext;
  // The cast drops any fraction, so 1.9 selects style 1. A missing key leaves the current style.
  if (auto v = C::number(node, "buttonStyle")) setButtonStyle(static_cast<long>(*v));
  if (auto v = C::string(node, "titleContent")) setTitleContent(*v);
}

}  // namespace quor
