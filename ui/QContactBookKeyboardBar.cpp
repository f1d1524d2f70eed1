/*
 * Builds a toolbar with one titled button, centred between two flexible spaces, that runs the
 * stored completion block when tapped. The title's key stays in the bar, so a later locale change
 * can look up its translation again and retitle the same button.
 */
#include "ui/QContactBookKeyboardBar.h"

#include "records/QLocale.h"
#include "text/QLocalizedString.h"
#include "text/SDKBundle.h"

namespace quor {

std::shared_ptr<QContactBookKeyboardBar> QContactBookKeyboardBar::initWithCompletionBlock(std::function<void()> block) {
  auto bar = std::make_shared<QContactBookKeyboardBar>();
  bar->barButtonTitle_ = "Import From Contacts";
  // The bar holds the button through its items, so a strong pointer in the button's handler would
  // tie the two into a reference cycle.
  std::weak_ptr<QContactBookKeyboardBar> weak = bar;
  auto button = std::make_shared<platform::BarButtonItem>(
      QLocalizedString::localizedStringForKey(bar->barButtonTitle_, std::nullopt),
      platform::BarButtonItem::Style::Plain, bar.get(), [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->addressBookClicked();
      });
  using platform::BarButtonItem;
  bar->setItems({std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr), button,
                 std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr)},
                true);
  bar->barButton_ = button;
  bar->setUserInteractionEnabled(true);
  bar->setFrame({0, 0, 320, 44});
  bar->completionBlock_ = std::move(block);
  return bar;
}

void QContactBookKeyboardBar::addressBookClicked() {
  if (completionBlock_) completionBlock_();
}

void QContactBookKeyboardBar::updateWithNewLocale(const std::shared_ptr<QLocale>& locale) {
  if (!locale) return;
  if (locale_ && locale_->shortCountryName == locale->shortCountryName && locale_->languageEnum == locale->languageEnum)
    return;
  // The comparison above needs the values as they were at the last update, hence a copy and not
  // the caller's pointer.
  locale_ = std::dynamic_pointer_cast<QLocale>(locale->copy());
  if (auto button = barButton()) {
    button->setTitle(QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
        barButtonTitle_, std::nullopt, locale_->shortCountryName, SDKBundle::sdkBundle(), barButtonTitle_,
        locale_->languageCode));
  }
}

}  // namespace quor
