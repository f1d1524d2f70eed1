#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"
#include "text/QCountryEnum.h"
#include "text/QGlobalTextFieldFormatter.h"

namespace quor {

// The input settings of the country-adaptive address fields: keyboard, capitalisation, mask and
// formatter, each as a factory from the address's country. A field calls them again whenever
// the country changes: formatter first, then the mask onto that formatter. Values outside the
// country enumeration get what the countries without a setting of their own get.
class QFieldInputFactories {
 public:
  using KeyboardFactory = std::function<platform::KeyboardType(QCountryEnum)>;
  using AutocapFactory = std::function<platform::AutocapitalizationType(QCountryEnum)>;
  // Absent: no mask.
  using MaskFactory = std::function<std::optional<std::string>(QCountryEnum)>;
  // Empty pointer: no formatter. Each call makes a new formatter for the field to own.
  using FormatterFactory = std::function<std::shared_ptr<QGlobalTextFieldFormatter>(QCountryEnum)>;

  static KeyboardFactory getZipcodeKeyBoardFunction();
  static AutocapFactory getStateAutocapFunction();
  static MaskFactory getZipcodeFormatterStringFactory();
  static MaskFactory getPhoneFormatterStringFactory();
  static FormatterFactory getPhoneFormatterFunction();
  static FormatterFactory getStateFormatterFunction();
  static FormatterFactory getZipcodeFormatterFunction();
  static FormatterFactory getStreetNumberFormaterFunction();
};

}  // namespace quor
