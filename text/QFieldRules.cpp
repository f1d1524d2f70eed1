/*
 * Builds the functions that check one form field each and the factories that choose among them by
 * country. A few private builders do the shared work: they test for an empty text first, then run
 * a check, and turn the outcome into a message. Postal code rules add a character test before the
 * country's own test. The factories take the country enumeration and return a rule to keep and
 * call later, while the whole-field checks at the end take a two-letter code, answer at once with
 * a bool and are often looser than the rules.
 */
#include "text/QFieldRules.h"

#include <unicode/unistr.h>

#include "platform/base/Utf16.h"
#include "text/QValidator.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {

using Rule = QFieldRules::Rule;

// Counts UTF-16 units, not bytes or visible characters: an accented letter stored as two UTF-8
// bytes can count 1, while an emoji beyond U+FFFF counts 2. Every length limit below is measured
// this way.
int64_t length(const std::string& text) { return static_cast<int64_t>(platform::Utf16::length(text)); }

// Accepts any text. Unlike an empty Rule it can be called, so callers need no test before using
// it.
Rule always() {
  return [](const std::string&) { return std::string(); };
}

// "empty" when the text is empty, "invalid" when `valid` says no, else "".
Rule requiredRule(const char* empty, const char* invalid, std::function<bool(const std::string&)> valid) {
  // The emptiness test comes first because the name, address and city checks also refuse "", which
  // would give the invalid message for a field not yet filled in. The rule keeps the two message
  // pointers, not copies, so callers must pass literals or text that outlives it.
  return [empty, invalid, valid = std::move(valid)](const std::string& text) -> std::string {
    if (text.empty()) return empty;
    if (!valid(text)) return invalid;
    return "";
  };
}

// A single blank passes, as only the empty text fails. The message pointer must outlive the rule
// here too.
Rule nonEmptyRule(const char* empty) {
  return [empty](const std::string& text) -> std::string { return text.empty() ? empty : ""; };
}

// Asks only for presence. No list of states is consulted and no length is tested, so the limit on
// a state code comes from the field's formatter.
Rule stateRule(const char* empty) {
  return [empty](const std::string& text) -> std::string { return UnicodeText::upperCased(text).empty() ? empty : ""; };
}

// What any postal code may hold: no control character (a NUL byte among them) and no digit
// other than "0" to "9". Letters pass, as the rules only count characters.
bool isPostalCodeText(const std::string& text) {
  const auto s = icu::UnicodeString::fromUTF8(text);
  // Stepping by code point matters here: some decimal digits lie beyond U+FFFF and are stored as
  // surrogate pairs, whose halves would not be recognised as digits.
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    const auto c = static_cast<char32_t>(s.char32At(i));
    // Five Arabic-Indic digits have the length of a US code, so the length test alone would let
    // them through.
    if (UnicodeText::isControl(c) || (UnicodeText::isDecimalDigit(c) && !UnicodeText::isAsciiDigit(c))) return false;
  }
  return true;
}

// Puts the shared character test in front of the country's own, so `valid` runs only on text that
// is not empty and has passed it. Every postal code rule built here gives the same two messages.
Rule postalCodeRule(std::function<bool(const std::string&)> valid) {
  return requiredRule("Enter zip/postal code", "Invalid zip code Error Label",
                      [valid = std::move(valid)](const std::string& text) {
                        return isPostalCodeText(text) && valid(text);
                      });
}

// For countries whose own test is length alone. Separators in the displayed text count too, so a
// limit must allow for them.
Rule zipLengthRule(std::function<bool(int64_t)> lengthOk) {
  return postalCodeRule([lengthOk = std::move(lengthOk)](const std::string& text) { return lengthOk(length(text)); });
}

// The Indian and Brazilian codes also need something besides hyphens and blanks.
bool hasMoreThanHyphensAndBlanks(const std::string& text) { return text.find_first_not_of("- ") != std::string::npos; }

// Also usable with values outside the enumeration: they match no entry and give false, which leads
// the factories to their final fallback.
bool isCountry(QCountryEnum country, std::initializer_list<QCountryEnum> countries) {
  for (QCountryEnum c : countries) {
    if (c == country) return true;
  }
  return false;
}

// The comparison is exact, so "hk" does not match "HK".
bool isCode(const std::string& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes) {
    if (code == c) return true;
  }
  return false;
}

}  // namespace

Rule QFieldRules::validationFirstName() {
  return requiredRule("Enter first name", "Invalid first name", isValidFirstOrLastName);
}

Rule QFieldRules::validationLastName() {
  return requiredRule("Enter last name", "Invalid last name", isValidFirstOrLastName);
}

Rule QFieldRules::validationUserEmail() {
  return requiredRule("Enter email address", "Invalid email address",
                      [](const std::string& text) { return QValidator::isValidEmail(text); });
}

Rule QFieldRules::validationAddressLine1() {
  // The "CN" has no effect, as isAddressLine1FieldValid ignores its country; the limit of 1 to 140
  // units holds for every caller.
  return requiredRule("Enter address", "Invalid address",
                      [](const std::string& text) { return isAddressLine1FieldValid(text, "CN"); });
}

// A change to validationAddressLine1 also reaches this rule and the CN/HK one below.
Rule QFieldRules::validationAddressLine1ForBR() { return validationAddressLine1(); }

Rule QFieldRules::validationAddressLine1ofCNHK() { return validationAddressLine1(); }

Rule QFieldRules::validationAddressLine2ofBR() {
  // Only an empty text fails, the one case where validateAddressText returns 2. No length limit
  // applies.
  return
      [](const std::string& text) -> std::string { return validateAddressText(text) == 2 ? "Enter neighborhood" : ""; };
}

Rule QFieldRules::validationAddressLine2forGeneral() { return always(); }

Rule QFieldRules::validationAddressComplementofBR() { return always(); }

Rule QFieldRules::validationAddressLine3() { return always(); }

// Accepts 1 to 100 units. The Brazilian and CN/HK rules below return this same rule, so they
// change with it.
Rule QFieldRules::validationCity() { return requiredRule("Enter city/town", "Invalid city Error Label", isCityValid); }

Rule QFieldRules::validationCityForBR() { return validationCity(); }

Rule QFieldRules::validationCityForCNHK() { return validationCity(); }

Rule QFieldRules::validationCityOptional() {
  return [](const std::string& text) -> std::string {
    // Must come before isCityValid, which refuses length 0. A city of 101 units still fails.
    if (text.empty()) return "";
    return isCityValid(text) ? "" : "Invalid city Error Label";
  };
}

Rule QFieldRules::validationStateforAU() { return stateRule("Enter state Error Label"); }
Rule QFieldRules::validationStateforCA() { return stateRule("Enter state Error Label"); }
Rule QFieldRules::validationStateforUS() { return stateRule("Enter state Error Label"); }
Rule QFieldRules::validationStateforNZ() { return stateRule("Enter state Error Label"); }
Rule QFieldRules::validationStateforBR() { return stateRule("Enter"); }
Rule QFieldRules::validationStateforCNHK() { return always(); }

Rule QFieldRules::validationStateforEnGlobal() {
  return [](const std::string& text) -> std::string {
    if (text.empty()) return "";
    // The limit of 100 applies to the upper-cased text, whose length can differ from what was
    // typed.
    return isStateValidForGlobal(UnicodeText::upperCased(text)) ? "" : "Invalid state Error Label";
  };
}

Rule QFieldRules::validationZipCodeForUS() {
  return zipLengthRule([](int64_t n) { return n == kUSZipCodeLength; });
}

Rule QFieldRules::validationZipCodeForCA() {
  // Only a lower bound: the upper one, 7, is enforced by the field's formatter and not by this
  // rule.
  return zipLengthRule([](int64_t n) { return n >= kCAZipCodeLengthMin; });
}

Rule QFieldRules::validationZipCodeForAU() {
  return zipLengthRule([](int64_t n) { return n == kAUZipCodeLength; });
}

Rule QFieldRules::validationZipCodeForNZ() {
  return zipLengthRule([](int64_t n) { return n == kNZZipCodeLength; });
}

Rule QFieldRules::validationZipCodeForCN() {
  return zipLengthRule([](int64_t n) { return n == kCNZipCodeLength; });
}

Rule QFieldRules::validationZipCodeForIN() {
  return postalCodeRule([](const std::string& text) {
    // Length alone would accept six hyphens; the second test refuses "------", while "110001"
    // passes both.
    return length(text) == kINZipCodeLength && hasMoreThanHyphensAndBlanks(text);
  });
}

Rule QFieldRules::validationZipCodeForBR() {
  return postalCodeRule([](const std::string& text) {
    // Only an upper bound, so short codes pass: "01310-100" has 9 units and is valid, while "- -"
    // has 3 and fails the second test.
    return length(text) <= kGLOBALZipCodeLengthMax && hasMoreThanHyphensAndBlanks(text);
  });
}

Rule QFieldRules::validationZipCodeForGB() {
  // With a check that accepts everything, what remains is the work of postalCodeRule: the text
  // must not be empty and must pass the character test.
  return postalCodeRule([](const std::string&) { return true; });
}
Rule QFieldRules::validationZipCodeForEnGlobal() {
  return postalCodeRule([](const std::string&) { return true; });
}
// Skips the character test as well as the emptiness test, so this is not the previous rule with ""
// allowed.
Rule QFieldRules::validationZipCodeForEnGlobalOptional() { return always(); }
Rule QFieldRules::validationZipCodeForCOHKAE() { return always(); }

// Despite the name, validationStreetNumberFactory gives this rule to Poland too.
Rule QFieldRules::validationBrazilStreetNumber() { return nonEmptyRule("Enter House Number"); }

Rule QFieldRules::validationPhoneNumberForUS_CA() {
  return requiredRule("Enter phone number", "Invalid phone number", QValidator::isPhoneNumberValidForUS_CA);
}

Rule QFieldRules::validationPhoneNumberForAU() {
  return requiredRule("Enter phone number", "Invalid phone number", QValidator::isPhoneNumberValidForAU);
}

Rule QFieldRules::validationPhoneNumberForBR() {
  // 13 is the length of the filled mask (**)****-****, separators included: "(11)9876-5432" passes
  // and "(11)9876-543", with 12, fails.
  return requiredRule("Enter phone number", "Invalid phone number",
                      [](const std::string& text) { return length(text) >= 13; });
}

Rule QFieldRules::validationPhoneNumberForNZ_Global() { return nonEmptyRule("Enter phone number"); }

Rule QFieldRules::validationCEPFieldForBrazil() {
  // The separator counts: "01310-100" has 9 units and passes, while the same eight digits without
  // the hyphen fail.
  return requiredRule("Enter CEP", "Invalid CEP", [](const std::string& text) { return length(text) >= 9; });
}

Rule QFieldRules::validationUserEmailWithDictionaryForErrors(const std::map<std::string, std::string>& errors) {
  const auto message = [errors](const std::string& key) {
    const auto it = errors.find(key);
    return it != errors.end() ? it->second : key;
  };
  // Only the presence of the key counts. Its value is not read, so an entry holding "false" still
  // selects the mobile message.
  const bool mobile = errors.count("supportsMobileAsUserName") > 0;
  const std::string empty = message(mobile ? "noInputWhileSupportingMobile" : "noInputWithoutMobileSupport");
  const std::string invalid = message("Invalid email address");
  // The messages are looked up once and held as strings of the rule's own, so the rule does not
  // depend on the caller's dictionary afterwards. requiredRule would not do here, as it keeps bare
  // pointers that would dangle once these locals are gone.
  return [empty, invalid](const std::string& text) -> std::string {
    if (text.empty()) return empty;
    if (!QValidator::isValidEmail(text)) return invalid;
    return "";
  };
}

QFieldRules::RuleFactory QFieldRules::validationAddressLine1ofCountry() {
  return [](QCountryEnum country) {
    // All three branches end in the rule of validationAddressLine1, so countries differ here only
    // once one of the named rules is changed.
    if (isCountry(country, {QCountryCN, QCountryHK})) return validationAddressLine1ofCNHK();
    if (country == QCountryBR) return validationAddressLine1ForBR();
    return validationAddressLine1();
  };
}

QFieldRules::RuleFactory QFieldRules::validationAddressLine2ofCountry() {
  return [](QCountryEnum country) {
    // CN and HK require a second line, with the same limits and messages as the first. Brazil
    // requires only that it is not empty, and elsewhere any text passes.
    if (isCountry(country, {QCountryCN, QCountryHK})) return validationAddressLine1ofCNHK();
    if (country == QCountryBR) return validationAddressLine2ofBR();
    return validationAddressLine2forGeneral();
  };
}

QFieldRules::RuleFactory QFieldRules::getCityValicationFactory() {
  return [](QCountryEnum country) {
    if (isCountry(country,
                  {QCountryAU, QCountryCA, QCountryUS, QCountryMY, QCountryPL, QCountryIE, QCountryES, QCountryGB})) {
      return validationCity();
    }
    if (isCountry(country, {QCountryCN, QCountryHK})) return validationCityForCNHK();
    if (country == QCountryBR) return validationCityForBR();
    // Countries not named above, such as NZ and FR, may leave the city empty, and so will any
    // country added to the enumeration until it is listed.
    return validationCityOptional();
  };
}

QFieldRules::RuleFactory QFieldRules::validationStateofCountry() {
  return [](QCountryEnum country) {
    switch (country) {
      case QCountryAU:
        return validationStateforAU();
      case QCountryCA:
        return validationStateforCA();
      case QCountryUS:
        return validationStateforUS();
      case QCountryNZ:
        return validationStateforNZ();
      case QCountryCN:
      case QCountryHK:
        // Differs from the default: this rule accepts any length, while the default accepts an
        // empty text but refuses more than 100 units.
        return validationStateforCNHK();
      case QCountryBR:
        return validationStateforBR();
      default:
        return validationStateforEnGlobal();
    }
  };
}

QFieldRules::RuleFactory QFieldRules::validationZipCodeofCountry() {
  return [](QCountryEnum country) {
    switch (country) {
      case QCountryAU:
        return validationZipCodeForAU();
      case QCountryCA:
        return validationZipCodeForCA();
      case QCountryUS:
        return validationZipCodeForUS();
      case QCountryCN:
        return validationZipCodeForCN();
      case QCountryNZ:
        return validationZipCodeForNZ();
      case QCountryBR:
        return validationZipCodeForBR();
      case QCountryIN:
        return validationZipCodeForIN();
      case QCountryGB:
        return validationZipCodeForGB();
      // The countries whose postal code may be left empty. Moving one to the default makes the
      // field required.
      case QCountryHK:
      case QCountryCO:
      case QCountryAE:
        return validationZipCodeForEnGlobalOptional();
      default:
        return validationZipCodeForEnGlobal();
    }
  };
}

QFieldRules::RuleFactory QFieldRules::validationStreetNumberFactory() {
  return [](QCountryEnum country) -> Rule {
    if (isCountry(country, {QCountryBR, QCountryPL})) return validationBrazilStreetNumber();
    // An empty function and not always(): calling it throws std::bad_function_call, so callers
    // must test the rule before using it.
    return Rule();
  };
}

QFieldRules::RuleFactory QFieldRules::validationPhoneNumberofCountry() {
  return [](QCountryEnum country) {
    if (isCountry(country, {QCountryCA, QCountryUS})) return validationPhoneNumberForUS_CA();
    if (country == QCountryAU) return validationPhoneNumberForAU();
    if (country == QCountryBR) return validationPhoneNumberForBR();
    // Any text that is not empty passes, without a test of format or length.
    return validationPhoneNumberForNZ_Global();
  };
}

// isNameValid repeats these bounds separately, so a change to the limit's logic has to be made in
// both.
bool QFieldRules::isValidFirstOrLastName(const std::string& text) {
  const int64_t n = length(text);
  return n >= 1 && n <= kNameOnCardMaxLength;
}

bool QFieldRules::isAddressLine1FieldValid(const std::string& text, const std::string& /*country*/) {
  return isAddressLine1(text);
}

bool QFieldRules::isAddressLine1(const std::string& text) {
  const int64_t n = length(text);
  return n >= 1 && n <= kAddressLine1MaxLength;
}

bool QFieldRules::isCityValid(const std::string& text) {
  const int64_t n = length(text);
  return n >= 1 && n <= kCityMaxLength;
}

int QFieldRules::validateAddressText(const std::string& text) { return text.empty() ? 2 : 0; }

// The state checks by country ask only for presence; the state length constants of the header play
// no part in them.
bool QFieldRules::isStateValidForAU(const std::string& text) { return !text.empty(); }
bool QFieldRules::isStateValidForCA(const std::string& text) { return !text.empty(); }
bool QFieldRules::isStateValidForUS(const std::string& text) { return !text.empty(); }
bool QFieldRules::isStateValidForNZ(const std::string& text) { return !text.empty(); }
bool QFieldRules::isStateValidForBR(const std::string& text) { return !text.empty(); }
bool QFieldRules::isStateValidForCNHK(const std::string& text) { return !text.empty(); }
// Has no lower bound, so an empty state is valid here, unlike in the checks above.
bool QFieldRules::isStateValidForGlobal(const std::string& text) { return length(text) <= kGLOBALStateCodeLengthMax; }

// Looser than the rules of the same countries: "1" passes here but fails validationZipCodeForUS,
// which wants exactly 5 units.
bool QFieldRules::isZipcodeValidForUS(const std::string& text) { return !text.empty(); }
bool QFieldRules::isZipcodeValidForCA(const std::string& text) { return !text.empty(); }
bool QFieldRules::isZipcodeValidForAU(const std::string& text) { return !text.empty(); }
bool QFieldRules::isZipcodeValidForNZ(const std::string& text) { return !text.empty(); }
bool QFieldRules::isZipcodeValidForGlobal_EN(const std::string& text) { return !text.empty(); }

bool QFieldRules::isNameFieldValid(const std::string& text, const std::string& /*country*/) {
  return isNameValid(text);
}

bool QFieldRules::isNameValid(const std::string& text) {
  const int64_t n = length(text);
  return n >= 1 && n <= kNameOnCardMaxLength;
}

bool QFieldRules::isAddressLine2FieldValid(const std::string& text, const std::string& /*country*/) {
  return isAddressLine2(text);
}

// No lower bound, since the second line may be empty; isAddressLine1 with the same maximum needs
// at least 1 unit.
bool QFieldRules::isAddressLine2(const std::string& text) { return length(text) <= kAddressLine2MaxLength; }

bool QFieldRules::isAddressLine3_SuburbFieldValid(const std::string& text, const std::string& /*country*/) {
  return isAddressLine3_Suburb(text);
}

bool QFieldRules::isAddressLine3_Suburb(const std::string& text) { return length(text) <= kAddressLine3_SuburbLength; }

bool QFieldRules::isCityFieldValid(const std::string& text, const std::string& /*country*/) {
  return isCityValid(text);
}

bool QFieldRules::isStateFieldValid(const std::string& text, const std::string& country) {
  if (country == "AU") return isStateValidForAU(text);
  if (country == "CA") return isStateValidForCA(text);
  if (country == "US") return isStateValidForUS(text);
  if (country == "NZ") return isStateValidForNZ(text);
  // Brazil and codes that isTelephoneCountry refuses pass unchecked, even with an empty text. The
  // four countries above are settled before that question is asked.
  if (country == "BR" || !QValidator::isTelephoneCountry(country)) return true;
  return isStateValidForGlobal(text);
}

bool QFieldRules::isZipcodeFieldValid(const std::string& text, const std::string& country) {
  if (country == "AU") return isZipcodeValidForAU(text);
  if (country == "CA") return isZipcodeValidForCA(text);
  if (country == "US") return isZipcodeValidForUS(text);
  if (country == "NZ") return isZipcodeValidForNZ(text);
  // The three codes match the countries with an optional postal code in
  // validationZipCodeofCountry, so the two lists should change together. Brazil is not excepted
  // here as it is for the state: if isTelephoneCountry accepts it, an empty code fails.
  if (isCode(country, {"HK", "CO", "AE"}) || !QValidator::isTelephoneCountry(country)) return true;
  return isZipcodeValidForGlobal_EN(text);
}

}  // namespace quor
