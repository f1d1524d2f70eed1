/*
 * Makes picker items out of locales and gives them titles through a function supplied by the
 * caller.
 */
#include "records/QCountryPickerItem.h"

namespace quor {

std::shared_ptr<QCountryPickerItem> QCountryPickerItem::initWithLocale(const QLocale& locale,
                                                                       const TitleFunction& titleFunction) {
  auto item = std::make_shared<QCountryPickerItem>();
  locale.copyLocaleInto(*item);
  if (titleFunction) item->titleLabel = titleFunction(locale);
  return item;
}

void QCountryPickerItem::updateWithSDKLocale(const std::shared_ptr<QLocale>& /*locale*/,
                                             const TitleFunction& function) {
  // An empty function clears the title rather than keeping the old one.
  titleLabel = function ? function(*this) : std::nullopt;
}

// Only the locale part is copied, so the new item has no title until updateWithSDKLocale sets one.
std::shared_ptr<QCountry> QCountryPickerItem::copy() const {
  auto item = std::make_shared<QCountryPickerItem>();
  copyLocaleInto(*item);
  return item;
}

}  // namespace quor
