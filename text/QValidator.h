#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/TextRange.h"

namespace quor::platform {
class TextField;
}

namespace quor {

inline constexpr int kMinPasswordLength = 6;
inline constexpr int kMaxPasswordLength = 32;
inline constexpr int kUS_AU_CAPhoneLengthMax = 10;
inline constexpr int kGLOBALPhoneLengthMax = 16;

// The password check's own error domain; its codes are the bit set below.
inline constexpr const char* kQPasswordRuleErrorDomain = "com.quor.QuorCheckoutLibrary.PasswordRule";

// Failure bits of the password check.
enum QPasswordFailure : long {
  QPasswordFailureLength = 1,
  QPasswordFailureUserNamePiece = 2,
  QPasswordFailureCharacter = 4,
  QPasswordFailureRunOfThree = 8,
  QPasswordFailureBlank = 16,
};

// Checks behind the account fields: e-mail syntax, the wallet password policy and its field
// messages, telephone numbers by country and the Brazilian taxpayer number. Lengths count
// UTF-16 code units, as the platform's text did.
class QValidator {
 public:
  // A field rule: the field's text to a message; "" means valid, any other result is an
  // English message that is also its localization key.
  using Rule = std::function<std::string(const std::string&)>;

  static bool isValidEmail(const std::optional<std::string>& email);

  // On NO, `error` (when given) receives an error of kQPasswordRuleErrorDomain whose code is
  // the OR of the failure bits.
  static bool isValidPassword(const std::optional<std::string>& password, const std::optional<std::string>& username,
                              platform::Error* error);
  // Whether the password contains any `length`-long piece of the user name.
  static bool hasSubstringOfString(const std::optional<std::string>& username,
                                   const std::optional<std::string>& password, int length);
  static Rule validationQXOAccountPassword(const std::optional<std::string>& username);

  static bool isPhoneNumberFieldValid(const std::optional<std::string>& text, const std::string& country);
  static bool isPhoneNumberValidForUS_CA(const std::string& text);
  static bool isPhoneNumberValidForAU(const std::string& text);
  static bool isPhoneNumberValidForNZ_GLOBAL(const std::string& text);
  static std::string stripCountryCodeForUSAndCAPhoneNumbers(const std::string& text);
  static std::string formattedPhoneNumber(const std::string& digits, const std::string& country);
  static std::string formattedPhoneNumberForAU(const std::string& text);
  static std::string formattedPhoneNumberForUS(const std::string& text);
  static bool phoneNumberField(const std::string& text, const std::string& country, const std::string& expected);

  // The live formatting of a phone field, called from its should-change callback: applies the
  // edit itself (digits only, formatted by country, caret kept in place) and answers NO.
  static bool formatPhoneNumberBasedonLocale(platform::TextField& field, const std::string& replacement,
                                             platform::TextRange range, const std::string& country);
  // An empty range for the caret: after the location for a zero length, at it otherwise, never
  // past the end of the text.
  static platform::TextRange cursorRangeForTextField(const platform::TextField& field, platform::TextRange range);

  // Whether the two-letter code is one of the sixteen telephone countries.
  static bool isTelephoneCountry(const std::string& country);

  static bool isCPFValid(const std::optional<std::string>& text);
  static bool isAllCharactersEqual(const std::optional<std::string>& text);
};

}  // namespace quor
