#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "records/QLocale.h"

namespace quor {

// A locale with the title a country picker shows for it.
class QCountryPickerItem : public QLocale {
 public:
  using TitleFunction = std::function<std::optional<std::string>(const QLocale&)>;

  std::optional<std::string> titleLabel;

  // Copies the locale's codes, names and numbers (not countryNumber) and titles the item.
  static std::shared_ptr<QCountryPickerItem> initWithLocale(const QLocale& locale, const TitleFunction& titleFunction);
  // Re-titles the item from itself (the locale argument is not used), so titles can follow a
  // change of the checkout's language.
  void updateWithSDKLocale(const std::shared_ptr<QLocale>& locale, const TitleFunction& function);

  std::shared_ptr<QCountry> copy() const override;
};

}  // namespace quor
