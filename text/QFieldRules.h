#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "text/QCountryEnum.h"

namespace quor {

inline constexpr std::int64_t kNameOnCardMaxLength = 24;
inline constexpr std::int64_t kAddressLine1MaxLength = 140;
inline constexpr std::int64_t kAddressLine2MaxLength = 140;
inline constexpr std::int64_t kAddressLine3_SuburbLength = 100;
inline constexpr std::int64_t kCityMaxLength = 100;
inline constexpr std::int64_t kUSZipCodeLength = 5;
inline constexpr std::int64_t kCAZipCodeLengthMin = 6;
inline constexpr std::int64_t kCAZipCodeLengthMax = 7;
inline constexpr std::int64_t kAUZipCodeLength = 4;
inline constexpr std::int64_t kNZZipCodeLength = 4;
inline constexpr std::int64_t kCNZipCodeLength = 6;
inline constexpr std::int64_t kINZipCodeLength = 6;
inline constexpr std::int64_t kGLOBALZipCodeLengthMax = 16;
inline constexpr std::int64_t kZAZipCodeLength = 4;
inline constexpr std::int64_t kZipCodeLength = 16;
inline constexpr std::int64_t kUSStateCodeLength = 2;
inline constexpr std::int64_t kCAStateCodeLength = 2;
inline constexpr std::int64_t kBRStateCodeLength = 2;
inline constexpr std::int64_t kAUStateCodeLength = 3;
inline constexpr std::int64_t kNZStateCodeLengthMin = 2;
inline constexpr std::int64_t kNZStateCodeLengthMax = 3;
inline constexpr std::int64_t KZAStateCodeMinLength = 1;
inline constexpr std::int64_t KZAStateCodeMaxLength = 100;
inline constexpr std::int64_t kGLOBALStateCodeLengthMax = 100;
inline constexpr std::int64_t kNZSuburbMaxLength = 100;
inline constexpr std::int64_t kNameLength = 24;
inline constexpr std::int64_t kAddressLength = 140;
inline constexpr std::int64_t kCityLength = 100;
inline constexpr std::int64_t kPhoneLength = 16;
inline constexpr std::int64_t kBRCPFMax = 11;

// The field rules of the checkout's forms, and the country factories that pick them. A rule
// takes the field's displayed text (mask literals included) and returns "" when it is valid,
// otherwise an English message that is also the key of its localized text. Lengths count
// UTF-16 units, as the platform's text did. Nothing here holds state.
class QFieldRules {
 public:
  using Rule = std::function<std::string(const std::string&)>;
  // Country -> rule. A factory may return an empty Rule: the field then has nothing to check.
  using RuleFactory = std::function<Rule(QCountryEnum)>;

  static Rule validationFirstName();
  static Rule validationLastName();
  static Rule validationUserEmail();
  static Rule validationAddressLine1();
  static Rule validationAddressLine1ForBR();
  static Rule validationAddressLine1ofCNHK();
  static Rule validationAddressLine2ofBR();
  static Rule validationAddressLine2forGeneral();
  static Rule validationAddressComplementofBR();
  static Rule validationAddressLine3();
  static Rule validationCity();
  static Rule validationCityForBR();
  static Rule validationCityForCNHK();
  static Rule validationCityOptional();
  static Rule validationStateforAU();
  static Rule validationStateforCA();
  static Rule validationStateforUS();
  static Rule validationStateforNZ();
  static Rule validationStateforBR();
  static Rule validationStateforCNHK();
  static Rule validationStateforEnGlobal();
  static Rule validationZipCodeForUS();
  static Rule validationZipCodeForCA();
  static Rule validationZipCodeForAU();
  static Rule validationZipCodeForNZ();
  static Rule validationZipCodeForCN();
  static Rule validationZipCodeForIN();
  static Rule validationZipCodeForBR();
  static Rule validationZipCodeForGB();
  static Rule validationZipCodeForEnGlobal();
  static Rule validationZipCodeForEnGlobalOptional();
  static Rule validationZipCodeForCOHKAE();
  static Rule validationBrazilStreetNumber();
  static Rule validationPhoneNumberForUS_CA();
  static Rule validationPhoneNumberForAU();
  static Rule validationPhoneNumberForBR();
  static Rule validationPhoneNumberForNZ_Global();
  static Rule validationCEPFieldForBrazil();
  // Messages come from `errors`: "Invalid email address" for a malformed address; for an empty
  // one "noInputWhileSupportingMobile" when the dictionary holds "supportsMobileAsUserName",
  // else "noInputWithoutMobileSupport". A message missing from the dictionary falls back to
  // its key, so a failing text never reads as valid.
  static Rule validationUserEmailWithDictionaryForErrors(const std::map<std::string, std::string>& errors);

  static RuleFactory validationAddressLine1ofCountry();
  static RuleFactory validationAddressLine2ofCountry();
  static RuleFactory getCityValicationFactory();
  static RuleFactory validationStateofCountry();
  static RuleFactory validationZipCodeofCountry();
  static RuleFactory validationStreetNumberFactory();
  static RuleFactory validationPhoneNumberofCountry();

  // Checks behind the rules.
  static bool isValidFirstOrLastName(const std::string& text);
  static bool isAddressLine1FieldValid(const std::string& text, const std::string& country);
  static bool isAddressLine1(const std::string& text);
  static bool isCityValid(const std::string& text);
  // 2 for an empty text, 0 otherwise (1, invalid, is never produced).
  static int validateAddressText(const std::string& text);
  static bool isStateValidForAU(const std::string& text);
  static bool isStateValidForCA(const std::string& text);
  static bool isStateValidForUS(const std::string& text);
  static bool isStateValidForNZ(const std::string& text);
  static bool isStateValidForBR(const std::string& text);
  static bool isStateValidForCNHK(const std::string& text);
  static bool isStateValidForGlobal(const std::string& text);
  static bool isZipcodeValidForUS(const std::string& text);
  static bool isZipcodeValidForCA(const std::string& text);
  static bool isZipcodeValidForAU(const std::string& text);
  static bool isZipcodeValidForNZ(const std::string& text);
  static bool isZipcodeValidForGlobal_EN(const std::string& text);

  // Whole-field checks by two-letter country code.
  static bool isNameFieldValid(const std::string& text, const std::string& country);
  static bool isNameValid(const std::string& text);
  static bool isAddressLine2FieldValid(const std::string& text, const std::string& country);
  static bool isAddressLine2(const std::string& text);
  static bool isAddressLine3_SuburbFieldValid(const std::string& text, const std::string& country);
  static bool isAddressLine3_Suburb(const std::string& text);
  static bool isCityFieldValid(const std::string& text, const std::string& country);
  static bool isStateFieldValid(const std::string& text, const std::string& country);
  static bool isZipcodeFieldValid(const std::string& text, const std::string& country);
};

}  // namespace quor
