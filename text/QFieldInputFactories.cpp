/*
 * Chooses by country how the state, postal code, phone and street number fields take their input.
 * Each method returns a function without captures that decides only when called with a country, so
 * it can be stored and called again. The formatter choices go through one helper, and their length
 * limits work alongside the checks in QFieldRules, which sees the text afterwards.
 */
#include "text/QFieldInputFactories.h"

#include <array>

namespace quor {

namespace {

using platform::AutocapitalizationType;
using platform::KeyboardType;

// Only the two lengths and the last argument vary between countries. `trimBlanks` passes a single
// blank there, otherwise the argument stays absent.
std::shared_ptr<QGlobalTextFieldFormatter> formatter(std::int64_t maxLength, std::int64_t minLength,
                                                     bool trimBlanks = false) {
  return std::make_shared<QGlobalTextFieldFormatter>(std::nullopt, maxLength, minLength, std::nullopt,
                                                     trimBlanks ? std::optional<std::string>(" ") : std::nullopt);
}

}  // namespace

QFieldInputFactories::KeyboardFactory QFieldInputFactories::getZipcodeKeyBoardFunction() {
  // The table's order must follow the enumeration's numeric values; reordering either one gives
  // countries the wrong keyboard without a compile error.
  return [](QCountryEnum country) {
    // Indexed by country 0 to 20; GB and anything beyond the table type on the default keyboard.
    static constexpr std::array<KeyboardType, 21> kTable = {
        KeyboardType::NumberPad,  // AU
        KeyboardType::Default,    // CA
        KeyboardType::NumberPad,  // US
        KeyboardType::NumberPad,  // CN
        KeyboardType::Default,    // AR
        KeyboardType::Default,    // CL
        KeyboardType::Default,    // MX
        KeyboardType::Default,    // PE
        KeyboardType::Default,    // ZA
        KeyboardType::NumberPad,  // NZ
        KeyboardType::Default,    // HK
        KeyboardType::NumberPad,  // CO
        KeyboardType::Default,    // AE
        KeyboardType::Default,    // SG
        KeyboardType::Default,    // MY
        KeyboardType::Default,    // BR
        KeyboardType::NumberPad,  // FR
        KeyboardType::NumberPad,  // IN
        KeyboardType::NumberPad,  // PL
        KeyboardType::Default,    // IE
        KeyboardType::NumberPad,  // ES
    };
    const auto index = static_cast<std::int64_t>(country);
    // Both ends are tested while the value is signed, as a negative country cast to size_t would
    // become a huge index. GB is 21, equal to the table size, and stops here.
    if (index < 0 || index >= static_cast<std::int64_t>(kTable.size())) return KeyboardType::Default;
    return kTable[static_cast<size_t>(index)];
  };
}

QFieldInputFactories::AutocapFactory QFieldInputFactories::getStateAutocapFunction() {
  return [](QCountryEnum country) {
    // The same four countries get a limit of two or three characters from
    // getStateFormatterFunction.
    switch (country) {
      case QCountryAU:
      case QCountryCA:
      case QCountryUS:
      case QCountryBR:
        return AutocapitalizationType::AllCharacters;
      default:
        return AutocapitalizationType::Words;
    }
  };
}

QFieldInputFactories::MaskFactory QFieldInputFactories::getZipcodeFormatterStringFactory() {
  return [](QCountryEnum country) -> std::optional<std::string> {
    // With its hyphen the mask is 6 characters long, within the 16 that the Polish postal code
    // formatter allows.
    if (country == QCountryPL) return "**-***";
    return std::nullopt;
  };
}

QFieldInputFactories::MaskFactory QFieldInputFactories::getPhoneFormatterStringFactory() {
  return [](QCountryEnum country) -> std::optional<std::string> {
    switch (country) {
      case QCountryCA:
      case QCountryUS:
        return "***-***-****";
      case QCountryAU:
      case QCountryBR:
        // Filled in, this is 13 characters (10 typed, 2 brackets, 1 hyphen), the minimum
        // validationPhoneNumberForBR asks for.
        return "(**)****-****";
      default:
        return std::nullopt;
    }
  };
}

QFieldInputFactories::FormatterFactory QFieldInputFactories::getPhoneFormatterFunction() {
  // Canada's 12 is the full length of its mask, 10 typed characters and 2 hyphens.
  return [](QCountryEnum country) { return country == QCountryCA ? formatter(12, 0) : formatter(16, 0); };
}

QFieldInputFactories::FormatterFactory QFieldInputFactories::getStateFormatterFunction() {
  return [](QCountryEnum country) {
    switch (country) {
      case QCountryAU:
        return formatter(3, 2);
      case QCountryCA:
      case QCountryUS:
      case QCountryBR:
        return formatter(2, 0);
      case QCountryCN:
        return formatter(100, 1);
      default:
        return formatter(100, 0);
    }
  };
}

QFieldInputFactories::FormatterFactory QFieldInputFactories::getZipcodeFormatterFunction() {
  return [](QCountryEnum country) {
    switch (country) {
      case QCountryAU:
      case QCountryNZ:
        return formatter(4, 0);
      case QCountryCA:
        // Seven leaves room for a six-character code and one separator; validationZipCodeForCA
        // itself tests only the minimum of 6.
        return formatter(7, 6, true);
      case QCountryUS:
      case QCountryFR:
      case QCountryES:
        return formatter(5, 0);
      case QCountryCN:
        return formatter(6, 6, true);
      case QCountryBR:
        return formatter(16, 0, true);
      case QCountryIN:
        return formatter(6, 0, true);
      // validationZipCodeForGB tests no length, so the bounds for this country are set only here.
      case QCountryGB:
        return formatter(8, 6, true);
      default:
        return formatter(16, 0);
    }
  };
}

QFieldInputFactories::FormatterFactory QFieldInputFactories::getStreetNumberFormaterFunction() {
  return [](QCountryEnum country) -> std::shared_ptr<QGlobalTextFieldFormatter> {
    // The same two countries have a street number rule in validationStreetNumberFactory.
    if (country == QCountryPL || country == QCountryBR) return formatter(15, 0);
    return nullptr;
  };
}

}  // namespace quor
