/*
 * Checks and formats account input, with no state beyond two tables filled on demand: compiled
 * patterns and telephone countries. Text arrives as UTF-8, becomes UTF-16 for counting, indexing
 * and matching, and goes back to UTF-8 when returned. A phone edit runs through
 * formatPhoneNumberBasedonLocale, which applies it to a copy, reduces that to digits, has
 * formattedPhoneNumber group them and then sets the field's text. The pattern helpers answer
 * false, or give the text back unchanged, when ICU reports an error.
 */
#include "text/QValidator.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/ui/TextField.h"
#include "text/QAdditions.h"

namespace quor {

namespace {

using icu::UnicodeString;

UnicodeString u(const std::string& s) { return UnicodeString::fromUTF8(s); }

std::string utf8(const UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Compiled patterns are kept for the life of the process; every pattern here is a constant.
const icu::RegexPattern* pattern(const char* text) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<icu::RegexPattern>> cache;
  // Held through lookup, compile and insert, so two threads cannot change the map together. The
  // returned pointer stays valid after unlocking because entries are never erased.
  std::lock_guard guard(lock);
  auto it = cache.find(text);
  if (it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(u(text), parseError, status));
  // A pattern that fails to compile is cached as null, so it is not tried again and callers must
  // test the pointer.
  if (U_FAILURE(status)) compiled.reset();
  return cache.emplace(text, std::move(compiled)).first->second.get();
}

bool matchesWhole(const char* pat, const UnicodeString& text) {
  const icu::RegexPattern* p = pattern(pat);
  if (!p) return false;
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to the text instead of copying it, so the text has to outlive the matcher.
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(text, status));
  if (U_FAILURE(status)) return false;
  const bool result = m->matches(status);
  return U_SUCCESS(status) && result;
}

bool findsIn(const char* pat, const UnicodeString& text) {
  const icu::RegexPattern* p = pattern(pat);
  if (!p) return false;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(text, status));
  if (U_FAILURE(status)) return false;
  const bool result = m->find(0, status);
  return U_SUCCESS(status) && result;
}

// The replacement may name groups as $1, $2. Text without a match comes back as it was, which the
// phone formatters rely on for numbers too short to group.
UnicodeString replacingAll(const char* pat, const UnicodeString& text, const char* replacement) {
  const icu::RegexPattern* p = pattern(pat);
  if (!p) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(text, status));
  if (U_FAILURE(status)) return text;
  UnicodeString out = m->replaceAll(u(replacement), status);
  return U_SUCCESS(status) ? out : text;
}

UnicodeString removingCharacters(const UnicodeString& text, const UnicodeString& characters) {
  UnicodeString out;
  for (int32_t i = 0; i < text.length(); ++i) {
    if (characters.indexOf(text.charAt(i)) < 0) out.append(text.charAt(i));
  }
  return out;
}

// ASCII digits only, as every digit rule takes them.
UnicodeString digitsOnly(const UnicodeString& text) {
  UnicodeString out;
  for (int32_t i = 0; i < text.length(); ++i) {
    const UChar c = text.charAt(i);
    if (c >= u'0' && c <= u'9') out.append(c);
  }
  return out;
}

// The digit value of one UTF-16 unit as the platform's integer reading of a one-character text
// gave it: an ASCII digit reads as itself, anything else as 0.
int digitValue(UChar c) { return (c >= u'0' && c <= u'9') ? c - u'0' : 0; }

enum class PhoneGroup { AU, NorthAmerica, Global };

// The sixteen telephone countries, built on first use and never changed.
const std::map<std::string, PhoneGroup>& telephoneCountries() {
  static const std::map<std::string, PhoneGroup> countries = [] {
    std::map<std::string, PhoneGroup> m;
    m["AU"] = PhoneGroup::AU;
    m["CA"] = PhoneGroup::NorthAmerica;
    m["US"] = PhoneGroup::NorthAmerica;
    for (const char* c : {"CN", "AR", "CL", "MX", "PE", "ZA", "NZ", "HK", "CO", "AE", "SG", "MY", "BR"}) {
      m[c] = PhoneGroup::Global;
    }
    return m;
  }();
  return countries;
}

}  // namespace

bool QValidator::isValidEmail(const std::optional<std::string>& email) {
  if (!email || email->find("..") != std::string::npos) return false;
  return matchesWhole("[A-Z0-9a-z._+-]+@[A-Za-z0-9._-]+\\.[A-Za-z]{2,4}", u(*email));
}

bool QValidator::hasSubstringOfString(const std::optional<std::string>& username,
                                      const std::optional<std::string>& password, int length) {
  if (!username || !password || length <= 0) return false;
  const UnicodeString name = u(*username);
  const UnicodeString pass = u(*password);
  const int32_t n = name.length();
  // A name shorter than the piece length has no piece to find. With length 5, "abcdef" yields
  // "abcde" and "bcdef"; the comparison is case-sensitive.
  if (n < length) return false;
  // Every piece, the one ending at the name's last character included.
  for (int32_t start = 0; start + length <= n; ++start) {
    if (pass.indexOf(name.tempSubString(start, length)) >= 0) return true;
  }
  return false;
}

// Collects every broken rule instead of stopping at the first; a missing password reports the
// length bit alone.
bool QValidator::isValidPassword(const std::optional<std::string>& password, const std::optional<std::string>& username,
                                 platform::Error* error) {
  long code = 0;
  if (!password) {
    code = QPasswordFailureLength;
  } else {
    const UnicodeString p = u(*password);
    if (p.length() < kMinPasswordLength || p.length() > kMaxPasswordLength) code |= QPasswordFailureLength;
    // One letter or digit followed by itself twice: "aaa" is caught, "aa" is not. Only ASCII
    // letters and digits are looked at, so "!!!" does not set this bit.
    if (findsIn("([a-zA-Z0-9])\\1{2}", p)) code |= QPasswordFailureRunOfThree;
    if (findsIn("[\\p{Zs}\\t]", p)) code |= QPasswordFailureBlank;
    if (hasSubstringOfString(username, password, 5)) code |= QPasswordFailureUserNamePiece;
    // A blank is outside this set too, so it sets both bits: "a b c d" gives 16 + 4 = 20.
    if (findsIn("[^\\p{L}\\p{Nd}!@#$%&*?]", p)) code |= QPasswordFailureCharacter;
  }
  if (code == 0) return true;
  if (error) *error = platform::Error(kQPasswordRuleErrorDomain, code);
  return false;
}

QValidator::Rule QValidator::validationQXOAccountPassword(const std::optional<std::string>& username) {
  // The user name is copied into the rule, so a name changed later needs a new rule.
  return [username](const std::string& text) -> std::string {
    const int32_t length = u(text).length();
    // Both bounds are tested before isValidPassword because its single length bit cannot tell too
    // short from too long.
    if (length < kMinPasswordLength) return "Password must contain at least 6 characters.";
    if (length > kMaxPasswordLength) return "Password must not contain more than 32 characters.";
    platform::Error error;
    if (isValidPassword(text, username, &error)) return "";
    const long code = error.code();
    if (code & QPasswordFailureRunOfThree) return "3 or more identical consecutive characters not allowed.";
    // Tested before the character bit, which a blank also sets; in the other order a blank would
    // get the message about special characters.
    if (code & (QPasswordFailureBlank | QPasswordFailureUserNamePiece)) {
      return "Password cannot contain spaces or a portion of your username.";
    }
    if (code & QPasswordFailureCharacter) return "Supported special characters include: ! @ # $ % & * ? ";
    return "";
  };
}

bool QValidator::isTelephoneCountry(const std::string& country) { return telephoneCountries().count(country) > 0; }

std::string QValidator::stripCountryCodeForUSAndCAPhoneNumbers(const std::string& text) {
  UnicodeString s = u(text);
  // Only exact lengths are cut: "+12125550123" has 12 units and becomes "2125550123". Ten units
  // are then left, so the next test cannot remove a second digit.
  if (s.length() == 12 && s.startsWith(u"+1")) s.remove(0, 2);
  if (s.length() == 11 && s.startsWith(u"1")) s.remove(0, 1);
  return utf8(s);
}

bool QValidator::isPhoneNumberValidForUS_CA(const std::string& text) {
  const UnicodeString s = u(stripCountryCodeForUSAndCAPhoneNumbers(utf8(removingCharacters(u(text), u"-"))));
  if (s.length() < 1 || s.length() > kUS_AU_CAPhoneLengthMax) return false;
  // Exactly ten digits, the first and fourth from 2 to 9: "212-555-0123" passes, "212-155-0123"
  // fails. The final "?" makes the count lazy, not optional, so six digits are still required.
  return matchesWhole("[2-9]{1}[0-9]{2}[2-9]{1}[0-9]{6}?", s);
}

bool QValidator::isPhoneNumberValidForAU(const std::string& text) {
  if (text.empty()) return false;
  UnicodeString s = removingCharacters(u(text), u"-() ");
  // The order matters: dropping the country code can leave nine digits, which then get their
  // leading 0. "61 412 345 678" becomes "61412345678", then "412345678", then "0412345678".
  if (s.length() >= 11 && s.startsWith(u"61")) s.remove(0, 2);
  if (s.length() == 9) s.insert(0, u"0");
  return !s.isEmpty() && matchesWhole("0[1-9]{1}[0-9]{8}?", s);
}

bool QValidator::isPhoneNumberValidForNZ_GLOBAL(const std::string& text) {
  const int32_t n = u(text).length();
  // Only the length is checked, with separators counted like digits.
  return n >= 1 && n <= kGLOBALPhoneLengthMax;
}

bool QValidator::isPhoneNumberFieldValid(const std::optional<std::string>& text, const std::string& country) {
  if (QAdditions::isStringEmptyOrWhitespace(text)) return false;
  auto it = telephoneCountries().find(country);
  // A country outside the table is checked by the US and Canada rule.
  if (it == telephoneCountries().end() || it->second == PhoneGroup::NorthAmerica) {
    return isPhoneNumberValidForUS_CA(*text);
  }
  if (it->second == PhoneGroup::AU) return isPhoneNumberValidForAU(*text);
  return isPhoneNumberValidForNZ_GLOBAL(*text);
}

std::string QValidator::formattedPhoneNumber(const std::string& digits, const std::string& country) {
  if (country == "AU") return formattedPhoneNumberForAU(digits);
  if (country == "CA" || country == "US") return formattedPhoneNumberForUS(digits);
  // Other countries, unknown ones included, get their digits without grouping.
  return utf8(digitsOnly(u(digits)));
}

std::string QValidator::formattedPhoneNumberForAU(const std::string& text) {
  if (text.empty()) return "";
  UnicodeString s = replacingAll("[\\s\\-\\(\\)+.,]", u(text), "");
  // Nine digits without the leading 0 get it back before grouping: "298765432" becomes
  // "0298765432" and finally "(02) 9876-5432". Anything above ten units is cut.
  if (s.length() == 9 && !s.startsWith(u"0")) {
    s.insert(0, u"0");
  } else if (s.length() > 10) {
    s.truncate(10);
  }
  const int32_t n = s.length();
  // Numbers starting with 04 are grouped 4-3-3, as in "0412-345-678"; others have their first two
  // digits in parentheses.
  const bool mobile = s.startsWith(u"04");
  const char* pat;
  const char* tmpl;
  // The pattern follows the length because each group needs at least one digit. "0412" matches
  // nothing and stays bare, "04123" becomes "0412-3", so no separator is left dangling at the end.
  if (n <= 5) {
    pat = mobile ? "(\\d{4})(\\d+)" : "(\\d{2})(\\d+)";
    tmpl = mobile ? "$1-$2" : "($1) $2";
  } else if (n == 6) {
    pat = mobile ? "(\\d{4})(\\d{2})" : "(\\d{2})(\\d{4})";
    tmpl = mobile ? "$1-$2" : "($1) $2";
  } else if (n == 7) {
    pat = mobile ? "(\\d{4})(\\d{3})" : "(\\d{2})(\\d{4})(\\d+)";
    tmpl = mobile ? "$1-$2" : "($1) $2-$3";
  } else {
    pat = mobile ? "(\\d{4})(\\d{3})(\\d+)" : "(\\d{2})(\\d{4})(\\d+)";
    tmpl = mobile ? "$1-$2-$3" : "($1) $2-$3";
  }
  return utf8(replacingAll(pat, s, tmpl));
}

std::string QValidator::formattedPhoneNumberForUS(const std::string& text) {
  if (text.empty()) return "";
  UnicodeString s = replacingAll("[\\s\\-\\(\\)]", u(text), "");
  if (s.length() > 10) s.truncate(10);
  // Up to three digits stay bare; "2125" becomes "212-5" and "2125550" becomes "212-555-0".
  if (s.length() <= 6) return utf8(replacingAll("(\\d{3})(\\d+)", s, "$1-$2"));
  return utf8(replacingAll("(\\d{3})(\\d{3})(\\d+)", s, "$1-$2-$3"));
}

bool QValidator::phoneNumberField(const std::string& text, const std::string& country, const std::string& expected) {
  return formattedPhoneNumber(text, country) == expected;
}

namespace {
bool isSeparator(UChar c) { return c == u'-' || c == u'(' || c == u')' || c == u' '; }
}  // namespace

platform::TextRange QValidator::cursorRangeForTextField(const platform::TextField& field, platform::TextRange range) {
  const std::size_t length = static_cast<std::size_t>(u(field.text()).length());
  // The range's length serves as a flag, not as a selection. In a text of 5, location 4 with
  // length 0 gives 5, and with length 1 stays 4; location 5 stays 5 since one further would pass
  // the end.
  std::size_t position = range.length == 0 ? range.location + 1 : range.location;
  if (range.location + 1 > length) position = range.location;
  return platform::TextRange{position, 0};
}

// Works in three steps: remove the replaced range, insert the typed text if there is room, then
// regroup the digits. Typing "5" at the end of "212" gives "2125", shown as "212-5" with the caret
// at 5.
bool QValidator::formatPhoneNumberBasedonLocale(platform::TextField& field, const std::string& replacement,
                                                platform::TextRange range, const std::string& country) {
  UnicodeString copy = u(field.text());
  const UnicodeString typed = u(replacement);
  int32_t caret = static_cast<int32_t>(std::min<std::size_t>(range.location, copy.length()));
  bool caretAtIndex = false;  // else the caret goes after the index
  if (range.length > 0) {
    int32_t start = caret;
    // Deleting a separator alone would change nothing, as formatting puts it back, so the digit
    // before it goes instead: removing the hyphen of "212-5" leaves the digits "215".
    if (range.length == 1 && start > 0 && start < copy.length() && isSeparator(copy.charAt(start))) --start;
    copy.remove(start, static_cast<int32_t>(range.length));
    if (copy.isEmpty()) {
      caret = start;
      // Length 1 is passed on later, which keeps the caret at this index; otherwise it would land
      // one place further right.
      caretAtIndex = true;
    } else if (range.length == 1 && range.location == 0 && typed.isEmpty()) {
      caret = 0;
      caretAtIndex = true;
    } else {
      // From here the caret names the character it will stand after, so a pure deletion steps back
      // by one, and a separator left at the end is skipped first. Deleting the "5" of "212-5" goes
      // from 4 to 3 to 2, which puts the caret at 3, after "212".
      caret = start;
      if (start > 0 && start >= copy.length() && isSeparator(copy.charAt(start - 1))) --caret;
      if (typed.isEmpty() && caret > 0) --caret;
    }
  }
  if (!typed.isEmpty()) {
    const int32_t digits = digitsOnly(copy).length();
    auto group = telephoneCountries().find(country);
    // Room is judged before the insertion, so a paste can still exceed the limit. An emptied field
    // takes the text whatever the country.
    const bool room =
        group != telephoneCountries().end() &&
        (group->second == PhoneGroup::Global ? digits < kGLOBALPhoneLengthMax : digits < kUS_AU_CAPhoneLengthMax);
    if (room || copy.isEmpty()) copy.insert(std::min(caret, copy.length()), typed);
  }
  const UnicodeString digits = digitsOnly(copy);
  // More than ten digits are shown ungrouped, and the caret is not placed here.
  if (digits.length() > kUS_AU_CAPhoneLengthMax) {
    field.setText(utf8(digits));
    return false;
  }
  const UnicodeString formatted = u(formattedPhoneNumber(utf8(digits), country));
  // Shifts the caret by the characters that formatting added, then holds it at the last character.
  if (formatted.length() > copy.length()) caret += formatted.length() - copy.length();
  if (caret >= formatted.length()) caret = std::max<int32_t>(formatted.length() - 1, 0);
  field.setText(utf8(formatted));
  // Has to follow setText, because the caret's limit is read from the field's current text.
  field.setSelectedRange(cursorRangeForTextField(
      field, platform::TextRange{static_cast<std::size_t>(caret), caretAtIndex ? std::size_t{1} : std::size_t{0}}));
  return false;
}

bool QValidator::isAllCharactersEqual(const std::optional<std::string>& text) {
  if (!text) return false;
  const UnicodeString s = u(*text);
  if (s.length() < 2) return false;
  for (int32_t i = 1; i < s.length(); ++i) {
    // Compares digit values, so a character that is not an ASCII digit counts as 0 and "a0" is
    // taken as equal. Texts shorter than two units are never equal.
    if (digitValue(s.charAt(i)) != digitValue(s.charAt(i - 1))) return false;
  }
  return true;
}

bool QValidator::isCPFValid(const std::optional<std::string>& text) {
  if (!text) return false;
  const UnicodeString s = u(*text);
  // Expects 11 bare units, so a number with dots and a hyphen is refused. Repeated digits need
  // their own test because they pass the arithmetic: "11111111111" yields the check digits 1 and
  // 1.
  if (s.length() != 11 || isAllCharactersEqual(text)) return false;
  std::array<int, 11> d{};
  for (int i = 0; i < 11; ++i) d[i] = digitValue(s.charAt(i));
  int sum = 0;
  // Weights run from 10 down to 2. For "12345678909" the sum is 210, 210 % 11 is 1, and 11 - 1 =
  // 10 is above 9, so the first check digit is 0.
  for (int i = 0; i < 9; ++i) sum += (10 - i) * d[i];
  int first = 11 - sum % 11;
  if (first > 9) first = 0;
  if (first != d[9]) return false;
  sum = 0;
  // Weights now run from 11 to 3, plus 2 for the check digit just confirmed. The same number gives
  // 255, 255 % 11 is 2, and 11 - 2 = 9 matches its last digit.
  for (int i = 0; i < 9; ++i) sum += (11 - i) * d[i];
  sum += 2 * first;
  int second = 11 - sum % 11;
  if (second > 9) second = 0;
  return second == d[10];
}

}  // namespace quor
