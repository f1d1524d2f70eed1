/*
 * Keeps one checkout's cards, billing addresses and preferred and selected card in a shared
 * instance, and sorts and checks what the customer types into the card form. A card number goes
 * from its first six digits to a brand code and from there to a card type, with the ELO bin list
 * consulted before the fixed ranges. Adding, updating or deleting a card sends a request through
 * QDataAccessManager; the success block changes the lists first and then calls the caller's
 * completion. A refused add or update goes through an error ladder that turns transport code, HTTP
 * status and detail code into one error.
 */
#include "services/QPaymentInstrumentManager.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Singleton.h"
#include "platform/base/Utf16.h"
#include "platform/http/URLError.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QSessionController.h"
#include "services/QAddressManager.h"
#include "services/QDataAccessManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "text/QLocalizedString.h"
#include "text/QStringAddition.h"

namespace quor {

namespace {

// The slot is a function-local static, built on first use, so sharedInstance() and selfDestruct()
// work on the same one whatever the start-up order of other statics.
platform::SingletonSlot<QPaymentInstrumentManager>& paymentInstrumentManagerSlot() {
  static platform::SingletonSlot<QPaymentInstrumentManager> slot("QPaymentInstrumentManager");
  return slot;
}

using Text = QPaymentInstrumentManager::Text;

// Lengths count UTF-16 units, not bytes: "é" is two bytes of UTF-8 but one unit here.
size_t utf16Length(const std::string& text) { return platform::Utf16::length(text); }

// Only the ASCII hyphen goes. Blanks and other separators stay, so a number typed with spaces
// still fails the digit checks that follow.
std::string withoutDashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '-') out.push_back(c);
  }
  return out;
}

// A plain comparison accepts any byte: part of a multi-byte character, negative where char is
// signed, is simply not a digit, whereas std::isdigit is undefined for such a value.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's integer reading of a text: leading blanks skipped, an optional sign, then
// digits up to the first other character; 0 when there are none. Saturates instead of wrapping.
long long intValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  // The sign is consumed in the same step that reads it. A second sign then ends the digits at
  // once, so "--5" reads as 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    // The bound leaves room for one more digit: the largest value let through, 922337203685477579,
    // becomes at most 9223372036854775799, which still fits. Testing after the multiplication
    // would be too late, as signed overflow is undefined.
    if (value > (LLONG_MAX - 9) / 10) {
      value = LLONG_MAX;
      break;
    }
    value = value * 10 + (text[i] - '0');
  }
  // Negating cannot overflow, because value is never below 0 and -LLONG_MAX is representable.
  return negative ? -value : value;
}

// The integer value of the first six characters' leading digits; absent below six characters.
std::optional<long long> sixDigitPrefix(const Text& number) {
  // Below six characters there is no prefix to judge, so callers see an absent value rather than a
  // small number that might be compared with a range.
  if (!number || utf16Length(*number) < 6) return std::nullopt;
  const std::string head = platform::Utf16::substringTo(*number, 6);
  long long value = 0;
  for (char c : head) {
    // Reading stops at the first other character, so "5100-0" gives 5100, which lies in none of
    // the six-digit ranges. cardType() therefore strips the dashes before it asks for a brand.
    if (!isAsciiDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Both ends belong to the range.
bool within(long long value, long long low, long long high) { return value >= low && value <= high; }

// Numeric value of one member of the ELO list; members that are neither numbers nor digit
// texts match nothing.
std::optional<long long> binValue(const nlohmann::json& member) {
  if (member.is_number_integer()) return member.get<long long>();
  if (member.is_number_float()) {
    const double d = member.get<double>();
    // The range test has to come before the cast, since converting a double too large for the
    // integer type is undefined. 400444.0 is taken as 400444, while 400444.5 fails the round trip
    // and matches nothing.
    if (d >= 0 && d < 1e12 && d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
    return std::nullopt;
  }
  if (member.is_string()) {
    const auto& s = member.get_ref<const std::string&>();
    // Twelve digits are far inside the range of long long, so the reading below cannot saturate.
    // Signs and blanks, which intValue() would accept, are turned away by the digit loop first.
    if (s.empty() || s.size() > 12) return std::nullopt;
    for (char c : s) {
      if (!isAsciiDigit(c)) return std::nullopt;
    }
    return intValue(s);
  }
  return std::nullopt;
}

// Every character satisfies `allowed` (code points, invalid UTF-8 read as U+FFFD).
template <typename Allowed>
bool allCharacters(const std::string& text, Allowed allowed) {
  // An empty text passes, as there is no character to refuse; callers decide about empty input
  // beforehand. Malformed UTF-8 fails both name checks, because U+FFFD is neither a letter nor one
  // of the listed signs.
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  // Stepping by code point makes a character outside the basic plane, two UTF-16 units long, come
  // up once and whole instead of as two surrogates that would fail as letters.
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    if (!allowed(s.char32At(i))) return false;
  }
  return true;
}

// Letters of any script, as the platform's letter set has them (marks included).
bool isLetter(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

// Reads one part of today's date as a number: "yy" in 2031 gives "31" and so 31. The fixed POSIX
// locale keeps the digits ASCII whatever the device's language, which intValue() depends on.
std::optional<int> currentDatePart(const char* pattern) {
  const auto text = platform::DateFormatter::format(platform::Clock::current().wallTime(), pattern, "en_US_POSIX");
  if (!text) return std::nullopt;
  return static_cast<int>(intValue(*text));
}

}  // namespace

// The block runs only when the slot holds no manager, so the bin list is requested once for each
// instance made here.
std::shared_ptr<QPaymentInstrumentManager> QPaymentInstrumentManager::sharedInstance() {
  return paymentInstrumentManagerSlot().get([] {
    // The shared_ptr has to exist before fetchELOCardBins() is called, because that method takes
    // weak_from_this(), which is empty until a shared_ptr owns the object.
    auto made = std::make_shared<QPaymentInstrumentManager>();
    // Only a configured checkout talks to the service; a bare instance (checks, tests) does not.
    if (QSessionController::getMerchantAPIKey()) made->fetchELOCardBins();
    return made;
  });
}

// Card requests still under way hold their own reference to the old manager, so their answers land
// there and not in the next instance.
void QPaymentInstrumentManager::selfDestruct() { paymentInstrumentManagerSlot().reset(); }

// Lists a card already known, with no request. The first card with an id wins: a later one with
// the same id is dropped and the held one is not refreshed. Cards without an id are not compared
// and are all appended.
void QPaymentInstrumentManager::addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card) {
  if (!card) return;
  for (const auto& held : paymentInstruments_) {
    if (held->paymentInstrumentId && held->paymentInstrumentId == card->paymentInstrumentId) return;
  }
  paymentInstruments_.push_back(std::move(card));
}

// Gives the brand code for a number, or none when it is shorter than six characters or fits no
// rule. For example "371234" reads as 371234, lies within 370000 to 379999 and is American
// Express, while 272099 is the last MasterCard value of its lower range.
Text QPaymentInstrumentManager::determineCardType(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  if (!prefix) return std::nullopt;
  // ELO has to be asked first: its bins are single six-digit values, and one that also fits a
  // broader rule below would otherwise be given to that brand.
  if (isELO(number)) return QELOCard;
  // rfind() with position 0 can match only at the very start, which makes this a prefix test on
  // the text rather than on the number.
  if (number->rfind(QQuorCardPrefixedNumber, 0) == 0) return QQuorCard;
  if (within(*prefix, 340000, 349999) || within(*prefix, 370000, 379999)) return QAmericanExpressCard;
  if (within(*prefix, 601100, 601199) || within(*prefix, 644000, 659999)) return QDiscoverCard;
  if (within(*prefix, 222100, 272099) || within(*prefix, 510000, 559999)) return QMasterCard;
  return std::nullopt;
}

// Works on numbers still being typed: "3712-34" loses its dash, has exactly six digits left and is
// already recognised, while "3712-3" is still unknown. The brand code found is then read by the
// same table as brand names from the service.
QCardType QPaymentInstrumentManager::cardType(const Text& number) {
  if (!number) return QCardTypeUnknown;
  const std::string digits = withoutDashes(*number);
  if (utf16Length(digits) < 6) return QCardTypeUnknown;
  const Text code = determineCardType(digits);
  if (!code) return QCardTypeUnknown;
  return cardTypeFromCardBrandString(code);
}

// Accepts both the two-letter codes and the full brand names, in either case, by looking at the
// first letter: "am" and "AMEX" both give American Express. Only Q, E and O also depend on the
// length or the second letter. Absent, empty and other texts give QCardTypeUnknown.
QCardType QPaymentInstrumentManager::cardTypeFromCardBrandString(const Text& brand) {
  if (!brand || brand->empty()) return QCardTypeUnknown;
  const size_t n = utf16Length(*brand);
  switch ((*brand)[0]) {
    case 'Q':
    case 'q':
      // The Orbelin code "qe" is Orbelin, as the card screen's tables say; every other Q text is Quor.
      return (n == 2 && ((*brand)[1] == 'e' || (*brand)[1] == 'E')) ? QCardTypeQuorOrbelin : QCardTypeQuor;
    case 'M':
    case 'm':
      return QCardTypeMasterCard;
    case 'A':
    case 'a':
      return QCardTypeAmericanExpress;
    case 'D':
    case 'd':
      return QCardTypeDiscover;
    case 'E':
    case 'e':
      // Two units admit the code "el" and three the name "ELO"; a longer word starting with E is
      // not taken for the brand.
      return (n == 2 || n == 3) ? QCardTypeELO : QCardTypeUnknown;
    case 'O':
    case 'o':
      // Seven units is the length of "ORBELIN"; its two-letter code begins with Q and is caught
      // above.
      return n == 7 ? QCardTypeQuorOrbelin : QCardTypeUnknown;
    default:
      return QCardTypeUnknown;
  }
}

// Goes from number to type through cardType(), so dashes are allowed. An unrecognised number gives
// an empty string and not an absent value.
std::string QPaymentInstrumentManager::cardTypeString(const Text& number) {
  switch (cardType(number)) {
    case QCardTypeQuor:
      return QQuorCardTypeForMerchant;
    case QCardTypeMasterCard:
      return QMasterCardTypeForMerchant;
    case QCardTypeDinersClub:
      return QDinersClubCardTypeForMerchant;
    case QCardTypeAmericanExpress:
      return QAmericanExpressCardTypeForMerchant;
    case QCardTypeDiscover:
      return QDiscoverCardTypeForMerchant;
    case QCardTypeQuorOrbelin:
      return QQuorOrbelinCardTypeForMerchant;
    case QCardTypeELO:
      return QELOCardTypeForMerchant;
    default:
      return "";
  }
}

// An unknown type has no text at all, unlike cardTypeString(), so callers must check the result
// before they show it.
Text QPaymentInstrumentManager::cardBrandDisplayText(QCardType type) {
  switch (type) {
    case QCardTypeQuor:
      return QQuorCardBrandText;
    case QCardTypeMasterCard:
      return QMasterCardBrandText;
    case QCardTypeDinersClub:
      return QDinersClubBrandText;
    case QCardTypeAmericanExpress:
      return QAmericanExpressCardBrandText;
    case QCardTypeDiscover:
      return QDiscoverCardBrandText;
    case QCardTypeQuorOrbelin:
      return QQuorOrbelinCardBrandText;
    case QCardTypeELO:
      return QELOCardBrandText;
    default:
      return std::nullopt;
  }
}

// Takes a name or a code, whichever cardTypeFromCardBrandString() can read, and gives none for a
// brand it does not know.
Text QPaymentInstrumentManager::cardBrandDisplayTextFromBrandString(const Text& brand) {
  return cardBrandDisplayText(cardTypeFromCardBrandString(brand));
}

// Compares the first six digits with the list held by the shared manager. Asking can therefore
// create that manager and, in a configured checkout, start the request for the list; numbers
// judged before the answer see whatever list is held at that moment.
bool QPaymentInstrumentManager::isELO(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  if (!prefix) return false;
  const nlohmann::json bins = sharedInstance()->eloBinRange();
  if (!bins.is_array()) return false;
  for (const auto& member : bins) {
    // An unreadable member comes back absent, and an absent value never equals prefix, which is
    // known to be present here.
    if (binValue(member) == prefix) return true;
  }
  return false;
}

bool QPaymentInstrumentManager::isAmex(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  return prefix && (within(*prefix, 340001, 349998) || within(*prefix, 370001, 379998));
}

// Applies the Luhn checksum after removing dashes. In 4111111111111111 the eight undoubled ones
// give 8, seven doubled ones give 14 and the doubled 4 gives 8; the sum of 30 divides by ten, so
// the number passes.
bool QPaymentInstrumentManager::isValidCreditCardNumber(const Text& number) {
  if (!number) return false;
  const std::string digits = withoutDashes(*number);
  // This counts bytes, which is enough: a text holding anything but ASCII digits is refused in the
  // loop, so for every number that passes bytes and digits are the same.
  if (digits.size() < 13 || digits.size() > 19) return false;
  int sum = 0;
  bool doubled = false;
  // The walk starts at the right because the check digit stays undoubled and every second digit to
  // its left is doubled. Starting at the left would double the wrong ones in numbers with an even
  // count of digits.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (!isAsciiDigit(*it)) return false;
    int d = *it - '0';
    if (doubled) {
      d *= 2;
      // Subtracting 9 equals adding the two digits of the product: 7 doubled is 14, and both 14 -
      // 9 and 1 + 4 give 5.
      if (d > 9) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

// The form asks for more than the checksum: at least 15 characters as typed, dashes included,
// since the length is taken before they are stripped.
bool QPaymentInstrumentManager::isCardNumberFieldValid(const Text& number) {
  return number && utf16Length(*number) >= 15 && isValidCreditCardNumber(number);
}

// Expects month, one slash and a two-digit year, from the current month up to fifteen years ahead.
// In June 2031 "05/31" has expired, "06/31" and "01/46" are accepted and "01/47" is too far off.
bool QPaymentInstrumentManager::isExpirationFieldValid(const Text& expiry) {
  if (!expiry || expiry->empty()) return false;
  const size_t slash = expiry->find('/');
  // Exactly one slash is needed; without this a second one would go unnoticed, because intValue()
  // stops reading the year there.
  if (slash == std::string::npos || expiry->find('/', slash + 1) != std::string::npos) return false;
  const std::string monthPart = expiry->substr(0, slash);
  const std::string yearPart = expiry->substr(slash + 1);
  // The month needs its leading zero: "04/30" can pass, "4/30" cannot.
  if (utf16Length(monthPart) < 2) return false;
  const long long month = intValue(monthPart);
  if (month < 1 || month > 12) return false;
  const auto currentYear = currentDatePart("yy");
  const auto currentMonth = currentDatePart("MM");
  // Without a readable current date the field counts as invalid, as there is nothing to compare it
  // with.
  if (!currentYear || !currentMonth) return false;
  const long long year = intValue(yearPart);
  // Both years have two digits, so a year typed in full, such as 2030, is far above the upper
  // bound and is refused.
  if (year < *currentYear || year > *currentYear + 15) return false;
  // The month matters only in the current year, and a card is still good during the month it
  // expires in.
  return year != *currentYear || month >= *currentMonth;
}

namespace {
// A security code is ASCII digits only: no signs, exponents, other scripts' digits or controls.
bool isAsciiDigits(const QPaymentInstrumentManager::Text& text) {
  // all_of() is true for an empty text, so the length checks in the callers are what refuse an
  // empty code.
  return text && std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// An absent code counts as length 0, which no branch accepts. While no card number is known, three
// or four digits both pass; once there is one, isAmex() decides. A number still under six
// characters is not American Express to it and so asks for three digits.
bool QPaymentInstrumentManager::hasRequiredLengthForCvvForCardNumber(const Text& cvv, const Text& cardNumber) {
  if (cvv && !isAsciiDigits(cvv)) return false;
  const size_t n = cvv ? utf16Length(*cvv) : 0;
  if (!cardNumber || cardNumber->empty()) return n == 3 || n == 4;
  if (isAmex(cardNumber)) return n >= 4;
  return n == 3;
}

// For a saved card only the brand is at hand, so the length follows from it: four digits for
// American Express, three for the others and for an unknown brand.
bool QPaymentInstrumentManager::hasRequiredLengthForCvvForCardBrand(const Text& cvv, const Text& brand) {
  if (cvv && !isAsciiDigits(cvv)) return false;
  const size_t n = cvv ? utf16Length(*cvv) : 0;
  return cardTypeFromCardBrandString(brand) == QCardTypeAmericanExpress ? n == 4 : n == 3;
}

bool QPaymentInstrumentManager::isCVVFieldValidForCardNumber(const Text& cvv, const Text& cardNumber) {
  return cvv && !cvv->empty() && hasRequiredLengthForCvvForCardNumber(cvv, cardNumber);
}

bool QPaymentInstrumentManager::isCVVFieldValidForCardBrand(const Text& cvv, const Text& brand) {
  return cvv && !cvv->empty() && hasRequiredLengthForCvvForCardBrand(cvv, brand);
}

// The nickname is optional, so nothing entered is valid. "Émile's 2" passes, "a_b" does not, and
// digits of other scripts are refused although letters of any script are allowed.
bool QPaymentInstrumentManager::isCardNickNameFieldValid(const Text& nickname) {
  if (!nickname || nickname->empty()) return true;
  return allCharacters(
      *nickname, [](UChar32 c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '\'' || c == ' '; });
}

// The name is required, and digits are not among its characters, so a card number typed into the
// wrong field is refused.
bool QPaymentInstrumentManager::isCardholderNameFieldValid(const Text& name) {
  if (!name || name->empty()) return false;
  // The limit is in UTF-16 units, so a character outside the basic plane uses up two of them.
  if (static_cast<std::int64_t>(utf16Length(*name)) > kCardHolderNameLength) return false;
  return allCharacters(*name, [](UChar32 c) {
    return isLetter(c) || c == '.' || c == '-' || c == ' ' || c == '\'' || c == '~' || c == '`' || c == '"';
  });
}

namespace {

// All errors made here share one domain, so callers tell them apart by the code alone.
platform::Error cardErrorWithCode(long code) { return platform::Error(kQErrorDomain, code); }

// A 412's detail code names what was refused, alike for an add and an update; only the code for
// an unknown detail differs.
long refusedDetailCode(long detailCode, long unknownDetail) {
  switch (detailCode) {
    case 10100:
      return kQErrorCardInvalidAddress;
    case 10150:
      return kQErrorCardInvalidCardAndAddress;
    case 10200:
      return kQErrorCardInvalidCard;
    case 10300:
      return kQErrorCardInvalidNumber;
    case 10400:
      return kQErrorCardNumberNotAccepted;
    default:
      return unknownDetail;
  }
}

// The service's detail code: "responseStatus" then "code", as a number or digit text; 0 when
// missing.
long detailCodeOf(const platform::ResponseObject& body) {
  // Each missing or misshapen layer ends in 0. refusedDetailCode() has no case for 0, so such a
  // 412 gets the code its caller chose for unknown details.
  if (!body.isJSON()) return 0;
  const auto& root = body.json();
  if (!root.is_object()) return 0;
  const auto status = root.find("responseStatus");
  if (status == root.end() || !status->is_object()) return 0;
  const auto code = status->find("code");
  if (code == status->end()) return 0;
  if (code->is_number_integer()) return code->get<long>();
  if (code->is_number_float()) return static_cast<long>(code->get<double>());
  // Only leading digits count, and a text without any gives 0, the same as a missing code.
  if (code->is_string()) return static_cast<long>(intValue(code->get<std::string>()));
  return 0;
}

// A request that never got an answer has no response object. Its status of 0 matches no case in
// the error ladders and falls to their default, unless the transport code already said offline.
long cardReplyStatus(const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  return response ? response->statusCode() : 0;
}

// Two absent ids are not the same: a card or address without an id never matches another one.
// Comparing the optionals directly would treat all of them as one.
bool sameCardId(const Text& a, const Text& b) { return a && b && *a == *b; }

// The match is exact and the names are upper case, so text from outside has to be trimmed and
// upper-cased first. The codes returned are the form in which the accepted card list is kept.
std::optional<std::string> brandCodeForValue(const std::string& value) {
  static const std::pair<const char*, const char*> table[] = {{"QUOR", "qu"}, {"MASTERCARD", "mc"}, {"DISCOVER", "di"},
                                                              {"AMEX", "am"}, {"ORBELIN", "qe"},    {"ELO", "el"}};
  for (const auto& [name, code] : table) {
    if (value == name) return std::string(code);
  }
  return std::nullopt;
}

// Three texts A, B and C first become "A, B, C"; the last comma then gives way to the joining
// word, making "A, B or C". One text, or none, has no comma and stays as it is. The texts must
// hold no commas themselves, since the last one in the whole string is replaced.
std::string joinedWithOr(const std::vector<std::string>& texts) {
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) joined += ", ";
    joined += texts[i];
  }
  // The joining word is the customer's: " or" in English, " ou" in French.
  const auto comma = joined.rfind(',');
  // Only the comma is replaced and the blank after it stays, so the localized word brings a
  // leading blank but needs none at its end.
  if (comma != std::string::npos) joined.replace(comma, 1, QLocalizedString::localizedStringForKey(" or"));
  return joined;
}

}  // namespace

// The bins used when the list cannot be fetched. The reference stays valid for the life of the
// process.
const std::vector<long long>& QPaymentInstrumentManager::builtInELOBins() {
  static const std::vector<long long> bins = {400444, 401178, 401179, 407843, 431274, 431275, 431276,
                                              431277, 431278, 431279, 431280, 431281, 431282, 431283,
                                              438935, 457393, 457394, 457395, 457631, 457632, 475383};
  return bins;
}

// Replaces the bin list when the answer comes. The blocks hold the manager weakly, so a manager
// dropped in the meantime is not kept alive for a list nobody needs.
void QPaymentInstrumentManager::fetchELOCardBins() {
  std::weak_ptr<QPaymentInstrumentManager> weak = weak_from_this();
  QDataAccessManager::sharedInstance()->fetchELOCardBinsWithSuccess(
      [weak](const auto&, const auto&, const platform::ResponseObject& body) {
        auto self = weak.lock();
        if (!self) return;
        // A successful answer of another shape leaves this empty array, and then no number counts
        // as ELO; the built-in bins stand in only for a failed request.
        nlohmann::json bins = nlohmann::json::array();
        if (body.isJSON() && body.json().is_object()) {
          const auto cardBins = body.json().find("cardBins");
          // The order of these tests matters: element 0 may be looked at only once the array is
          // known to have one. Only the first entry's "eloBins" is used.
          if (cardBins != body.json().end() && cardBins->is_array() && !cardBins->empty() &&
              (*cardBins)[0].is_object()) {
            const auto elo = (*cardBins)[0].find("eloBins");
            if (elo != (*cardBins)[0].end() && elo->is_array()) bins = *elo;
          }
        }
        self->setEloBinRange(std::move(bins));
      },
      [weak](const auto&, const auto&, const auto&, const auto&) {
        auto self = weak.lock();
        if (!self) return;
        self->setEloBinRange(nlohmann::json(builtInELOBins()));
      });
}

// Keeps at most one card flagged as preferred by clearing the others before it flags this one.
// Another object with the same id is an older copy of the same card and keeps its flag.
void QPaymentInstrumentManager::markPreferredPaymentInstrument(const std::shared_ptr<QPaymentInstrument>& card) {
  if (!card) return;
  auto clearUnlessSame = [&card](const std::shared_ptr<QPaymentInstrument>& other) {
    if (other && other != card && !sameCardId(other->paymentInstrumentId, card->paymentInstrumentId)) {
      other->isPreferredCard = false;
    }
  };
  for (const auto& held : paymentInstruments_) clearUnlessSame(held);
  // The previous default is cleared on its own because it may no longer be in the list, for
  // instance after removeCardWithId() took it out during an update.
  clearUnlessSame(preferredPaymentInstrument_);
  card->isPreferredCard = true;
  preferredPaymentInstrument_ = card;
}

// The default card is settled before the button picture is requested, and the picture is fetched
// again only when the button type is 0.
void QPaymentInstrumentManager::preferReturnedCard(const std::shared_ptr<QPaymentInstrument>& card) {
  markPreferredPaymentInstrument(card);
  if (QSessionController::sharedInstance()->quorButtonType() == 0)
    QCheckoutButtonPictures::fetchDynamicCheckoutButton();
}

// Puts a preferred card at the front and any other at the end; only a preferred one changes the
// default card and the remembered card art. The card must not be null, and callers check that
// first.
void QPaymentInstrumentManager::placeReturnedCard(const std::shared_ptr<QPaymentInstrument>& card) {
  if (!card->isPreferredCard) {
    paymentInstruments_.push_back(card);
    return;
  }
  paymentInstruments_.insert(paymentInstruments_.begin(), card);
  const std::string artURL = card->cardArts.empty() ? std::string() : card->cardArts.front().url.value_or("");
  // The remembered value has three parts separated by bars, and missing parts stay empty: an ELO
  // card without art gives "1|ELO|".
  QSessionController::sharedInstance()->setCardArtBaseFileName("1|" + card->cardBrand.value_or("") + "|" + artURL);
  preferReturnedCard(card);
}

// Takes the address returned with a card into both the billing list here and the shipping list of
// QAddressManager. Both lists get the same object, so a later change to it shows in each.
void QPaymentInstrumentManager::takeInBillingAddress(const nlohmann::json& cardObject) {
  if (!cardObject.is_object()) return;
  auto address = std::make_shared<QAddress>();
  const auto billing = cardObject.find("billingAddress");
  if (billing != cardObject.end() && billing->is_object()) address->readFromJSONDictionary(*billing);
  auto addresses = QAddressManager::sharedInstance();
  if (address->isPreferredAddress) {
    // The old default has to lose its flag before the next line replaces it; afterwards the
    // manager would hand back the new address and that one would be cleared.
    if (const auto& old = addresses->preferredShippingAddress()) old->isPreferredAddress = false;
    addresses->setPreferredShippingAddress(address);
  }
  const auto id = cardObject.find("billingAddressId");
  // The id stands beside the address in the card object and not inside it. It is set after the
  // address has been read, so it overrides whatever id the reading left.
  address->addressID =
      id != cardObject.end() && id->is_string() ? std::optional<std::string>(id->get<std::string>()) : std::nullopt;
  // A match with the merchant's accepted countries only ever turns the flag on; without one the
  // flag keeps the value it already had.
  for (const auto& country : addresses->acceptedShippingCountriesByMerchant()) {
    if (country.is_string() && address->countryCode && country.get<std::string>() == *address->countryCode) {
      address->accepted = true;
      break;
    }
  }
  bool listed = false;
  for (const auto& held : billingAddresses_) listed = listed || sameCardId(held->addressID, address->addressID);
  if (!listed) billingAddresses_.push_back(address);
  // The two lists are checked separately, because an address can already be known for shipping and
  // still be new for billing, or the other way round.
  listed = false;
  for (const auto& held : addresses->shippingAddresses())
    listed = listed || sameCardId(held->addressID, address->addressID);
  if (!listed) addresses->shippingAddressesMutable().push_back(address);
}

// The card was saved with an address the customer already had, so only its id is at hand. An id
// QAddressManager cannot find adds nothing, and one already listed is not added twice.
void QPaymentInstrumentManager::addKnownBillingAddress(const Text& billingAddressId) {
  for (const auto& held : billingAddresses_) {
    if (sameCardId(held->addressID, billingAddressId)) return;
  }
  if (auto found = QAddressManager::getAddressObjectForAddressId(billingAddressId)) billingAddresses_.push_back(found);
}

// Takes out the first card with this id and leaves the preferred and selected cards alone. An
// unknown or absent id changes nothing.
void QPaymentInstrumentManager::removeCardWithId(const Text& paymentInstrumentId) {
  for (auto it = paymentInstruments_.begin(); it != paymentInstruments_.end(); ++it) {
    if (sameCardId((*it)->paymentInstrumentId, paymentInstrumentId)) {
      paymentInstruments_.erase(it);
      // Leaving at once is needed, because erase() has invalidated the iterator the loop would go
      // on to advance.
      return;
    }
  }
}

namespace {

// Gives null unless the answer is a JSON object with a "paymentInstrument" object in it. The raw
// object is copied out on request, because takeInBillingAddress() reads address fields from it
// after the card has been made.
std::shared_ptr<QPaymentInstrument> cardFromAnswer(const platform::ResponseObject& body, nlohmann::json* object) {
  if (!body.isJSON() || !body.json().is_object()) return nullptr;
  const auto found = body.json().find("paymentInstrument");
  if (found == body.json().end() || !found->is_object()) return nullptr;
  auto card = std::make_shared<QPaymentInstrument>();
  card->readFromJSONDictionary(*found);
  if (object) *object = *found;
  return card;
}

// Both ways of adding a card report a refusal alike.
auto addFailure(QPaymentInstrumentManager::CardCompletion completionHandler) {
  // The block owns the caller's handler, which has to outlive the call that started the request.
  // An empty handler is allowed and is tested first, since calling an empty std::function throws.
  return [completionHandler = std::move(completionHandler)](
             const auto&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
             const platform::Error& error, const platform::ResponseObject& body) {
    if (completionHandler) {
      completionHandler(QPaymentInstrumentManager::handleAddPIErrorWithErrorCode(
                            error.code(), cardReplyStatus(response), detailCodeOf(body)),
                        nullptr);
    }
  };
}

// Both ways of updating a card report a refusal alike, and drop a combo card's pending change
// of processing type.
auto updateRefusal(std::shared_ptr<QPaymentInstrumentManager> self, std::shared_ptr<QPaymentInstrument> card,
                   QPaymentInstrumentManager::CardCompletion completionHandler) {
  return [self = std::move(self), card = std::move(card), completionHandler = std::move(completionHandler)](
             const auto&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
             const platform::Error& error, const platform::ResponseObject& body) {
    // The card is the caller's own object, so the cleared flag is seen there too. It is cleared
    // before the handler runs, and a handler that tries again starts without the refused change.
    if (card->comboProcessMethodChanged) {
      card->comboProcessMethodChanged = false;
      self->setRequestedCardTypeForComboCard(std::nullopt);
    }
    if (completionHandler) {
      completionHandler(QPaymentInstrumentManager::handleUpdatePIErrorWithErrorCode(
                            error.code(), cardReplyStatus(response), detailCodeOf(body)),
                        nullptr);
    }
  };
}

}  // namespace

// Saves a card under an address the customer already has. The answered card, not the one passed
// in, is listed and selected, as it carries the service's id.
void QPaymentInstrumentManager::addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card,
                                                     const Text& withExistingBillingAddressId,
                                                     CardCompletion completionHandler) {
  // With no card nothing is sent and the handler is not called.
  if (!card) return;
  // The strong reference keeps the manager alive until the answer arrives, even if selfDestruct()
  // runs meanwhile. shared_from_this() throws unless a shared_ptr already owns the manager.
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->addUserEnteredPaymentInstrument(
      [self, withExistingBillingAddressId, completionHandler](const auto&, const auto&,
                                                              const platform::ResponseObject& body) {
        QSessionController::logGoogleAdTrackingEventForCategory("PI_ADDED");
        auto added = cardFromAnswer(body, nullptr);
        if (!added) {
          // An answer without the card: nothing to list.
          if (completionHandler) completionHandler(cardErrorWithCode(kQErrorCardUnexpected), nullptr);
          return;
        }
        self->placeReturnedCard(added);
        // The customer's only card is the default, whatever the answer says.
        if (self->paymentInstruments_.size() == 1 && self->preferredPaymentInstrument_ != added) {
          // Reached only when placeReturnedCard() has not made the card the default already, so
          // the button picture is not requested twice for one card.
          self->preferReturnedCard(added);
        }
        self->addKnownBillingAddress(withExistingBillingAddressId);
        self->selectedPaymentInstrument_ = added;
        // The handler comes after the lists and the selection are settled, so a screen that reads
        // them from inside it sees the new card.
        if (completionHandler) completionHandler(std::nullopt, added);
        QuorAdTrackingManager::addCampaignEventWithPaymentID(AdEvent_ADDPAYMENT, added->paymentInstrumentId);
      },
      addFailure(completionHandler), *card, withExistingBillingAddressId);
}

// Saves a card together with a newly typed address. The address joins the lists from the answer,
// because only there does it have an id.
void QPaymentInstrumentManager::addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card,
                                                     std::shared_ptr<QAddress> withBillingAddress,
                                                     CardCompletion completionHandler) {
  if (!card) return;
  // The address is dereferenced for the request below, so a missing one is replaced by a blank
  // one.
  if (!withBillingAddress) withBillingAddress = std::make_shared<QAddress>();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->addUserEnteredPaymentInstrument(
      [self, completionHandler](const auto&, const auto&, const platform::ResponseObject& body) {
        QSessionController::logGoogleAdTrackingEventForCategory("PI_ADDED");
        nlohmann::json object;
        auto added = cardFromAnswer(body, &object);
        if (!added) {
          // An answer without the card is no success: nothing to list or select.
          if (completionHandler) completionHandler(cardErrorWithCode(kQErrorCardUnexpected), nullptr);
          return;
        }
        self->placeReturnedCard(added);
        self->selectedPaymentInstrument_ = added;
        self->takeInBillingAddress(object);
        if (completionHandler) completionHandler(std::nullopt, added);
        QuorAdTrackingManager::addCampaignEventWithPaymentID(AdEvent_ADDPAYMENT, added->paymentInstrumentId);
      },
      addFailure(completionHandler), *card, *withBillingAddress);
}

// Changes a saved card and its billing address. As with adding, the held card is replaced by the
// one in the answer, and a refusal leaves the lists as they were.
void QPaymentInstrumentManager::updatePaymentInstrument(std::shared_ptr<QPaymentInstrument> card,
                                                        std::shared_ptr<QAddress> newAddress,
                                                        CardCompletion completionHandler) {
  if (!card) return;
  if (!newAddress) newAddress = std::make_shared<QAddress>();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->updateUserEnteredPaymentInstrument(
      [self, completionHandler](const auto&, const auto&, const platform::ResponseObject& body) {
        nlohmann::json object;
        auto updated = cardFromAnswer(body, &object);
        if (!updated) {
          if (completionHandler) completionHandler(cardErrorWithCode(kQErrorCardUnexpected), nullptr);
          return;
        }
        // The old entry goes before the new one is placed; otherwise the card would be listed
        // twice under one id. Its place can change, as a preferred card moves to the front and any
        // other to the end.
        self->removeCardWithId(updated->paymentInstrumentId);
        self->placeReturnedCard(updated);
        self->selectedPaymentInstrument_ = updated;
        self->takeInBillingAddress(object);
        if (completionHandler) completionHandler(std::nullopt, updated);
      },
      updateRefusal(self, card, completionHandler), *card, "ARMGUID", *newAddress);
}

// The same update for an address the customer already has: the answer's address is not read, and
// the known one is looked up by its id.
void QPaymentInstrumentManager::updatePaymentInstrument(std::shared_ptr<QPaymentInstrument> card,
                                                        const Text& existingBillingAddressId,
                                                        CardCompletion completionHandler) {
  if (!card) return;
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->updateUserEnteredPaymentInstrument(
      [self, existingBillingAddressId, completionHandler](const auto&, const auto&,
                                                          const platform::ResponseObject& body) {
        auto updated = cardFromAnswer(body, nullptr);
        if (!updated) {
          if (completionHandler) completionHandler(cardErrorWithCode(kQErrorCardUnexpected), nullptr);
          return;
        }
        self->removeCardWithId(updated->paymentInstrumentId);
        self->placeReturnedCard(updated);
        self->selectedPaymentInstrument_ = updated;
        self->addKnownBillingAddress(existingBillingAddressId);
        if (completionHandler) completionHandler(std::nullopt, updated);
      },
      updateRefusal(self, card, completionHandler), *card, "ARMGUID", existingBillingAddressId);
}

// Removes the card on the service first and touches the local state only on success. Success is
// reported even if the card was not in the local list.
void QPaymentInstrumentManager::deletePaymentInstrument(const Text& paymentInstrumentId,
                                                        DeleteCompletion completionHandler) {
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->deletePaymentInstrumentId(
      paymentInstrumentId, "ARMGUID",
      [self, paymentInstrumentId, completionHandler](const auto&, const auto&, const auto&) {
        std::shared_ptr<QPaymentInstrument> found;
        for (const auto& held : self->paymentInstruments_) {
          if (sameCardId(held->paymentInstrumentId, paymentInstrumentId)) {
            found = held;
            break;
          }
        }
        const auto& preferred = self->preferredPaymentInstrument_;
        if (preferred && sameCardId(preferred->paymentInstrumentId, paymentInstrumentId)) {
          // No default points at a deleted card, and its personalised picture goes; the remembered
          // card art is a Quor card's, so only a Quor card takes it along.
          const bool quorCard = preferred->cardBrand == std::optional<std::string>("QUOR");
          // The brand had to be read before this reset: preferred is a reference to this very
          // member and is empty from here on.
          self->preferredPaymentInstrument_.reset();
          QCheckoutButtonPictures::clearPersonalisedButton();
          if (quorCard) {
            QCheckoutButtonPictures::clearCardArtImage([](bool cleared) {
              // The express button is redrawn only once the stored art is really gone.
              if (cleared) QCheckoutButtonPictures::updateExpressCheckoutButton();
            });
          }
        }
        if (found) {
          auto& list = self->paymentInstruments_;
          const auto index = static_cast<size_t>(std::find(list.begin(), list.end(), found) - list.begin());
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
          if (list.empty()) {
            self->selectedPaymentInstrument_.reset();
          } else {
            // The list is already shortened here. Deleting B from A, B, C had index 1 and selects
            // A; deleting A had index 0 and selects B, now the first.
            self->selectedPaymentInstrument_ = index == 0 ? list.front() : list[index - 1];
          }
        }
        if (completionHandler) completionHandler(std::nullopt);
      },
      [completionHandler](const auto&, const auto&, const platform::Error& error, const auto&) {
        // A failed deletion has two outcomes only, offline or unable to process; the HTTP status
        // is not looked at.
        if (completionHandler)
          completionHandler(cardErrorWithCode(error.code() == platform::kURLErrorNotConnectedToInternet
                                                  ? kQErrorCardOffline
                                                  : kQErrorCardUnableToProcess));
      });
}

// Hands out the held object itself and not a copy, so changes made through it show in the list. An
// absent or unknown id gives null.
std::shared_ptr<QPaymentInstrument> QPaymentInstrumentManager::getPaymentInstrumentForId(
    const Text& paymentInstrumentId) {
  if (!paymentInstrumentId) return nullptr;
  for (const auto& held : sharedInstance()->paymentInstruments_) {
    if (sameCardId(held->paymentInstrumentId, paymentInstrumentId)) return held;
  }
  return nullptr;
}

// Being offline is tested first, as there is no useful status then. A 412 with detail 10300 gives
// the invalid number error, a 412 without a detail kQErrorCardAddDetailInvalid, and a status of 0
// the unexpected one.
platform::Error QPaymentInstrumentManager::handleAddPIErrorWithErrorCode(long errorCode, long responseCode,
                                                                         long detailCode) {
  if (errorCode == platform::kURLErrorNotConnectedToInternet) return cardErrorWithCode(kQErrorCardOffline);
  switch (responseCode) {
    case 400:
      return cardErrorWithCode(kQErrorCardAddInvalid);
    case 403:
      return cardErrorWithCode(kQErrorCardAddNotAllowed);
    case 404:
      return cardErrorWithCode(kQErrorCardAddNotFound);
    case 409:
      return cardErrorWithCode(kQErrorCardAlreadyExists);
    case 412:
      return cardErrorWithCode(refusedDetailCode(detailCode, kQErrorCardAddDetailInvalid));
    case 423:
      return cardErrorWithCode(kQErrorCardAccountLocked);
    case 500:
      return cardErrorWithCode(kQErrorCardUnableToProcess);
    default:
      return cardErrorWithCode(kQErrorCardUnexpected);
  }
}

// Has the same order as the ladder for adding but other results: 400, 409, 500 and a 412 with an
// unknown detail all become "unable to process". 423 has no case of its own here and falls to the
// default.
platform::Error QPaymentInstrumentManager::handleUpdatePIErrorWithErrorCode(long errorCode, long responseCode,
                                                                            long detailCode) {
  if (errorCode == platform::kURLErrorNotConnectedToInternet) return cardErrorWithCode(kQErrorCardOffline);
  switch (responseCode) {
    case 400:
      return cardErrorWithCode(kQErrorCardUnableToProcess);
    case 403:
      return cardErrorWithCode(kQErrorCardUpdateAttemptsExceeded);
    case 404:
      return cardErrorWithCode(kQErrorCardUpdateNotFound);
    case 409:
      return cardErrorWithCode(kQErrorCardUnableToProcess);
    case 412:
      return cardErrorWithCode(refusedDetailCode(detailCode, kQErrorCardUnableToProcess));
    case 500:
      return cardErrorWithCode(kQErrorCardUnableToProcess);
    default:
      return cardErrorWithCode(kQErrorCardUnexpected);
  }
}

// Expects a two-letter code such as "am" and compares it exactly. The accepted list is filled on
// the first call that finds it empty; if the payment information is not there yet it stays empty,
// the answer is no, and the next call tries again.
bool QPaymentInstrumentManager::isUserEnteredCardPresentInMerchantConfigArray(const Text& code) {
  if (!code || code->empty()) return false;
  auto self = sharedInstance();
  if (self->acceptedCardTypesByMerchant_.empty()) {
    if (const auto& info = QDataModel::sharedInstance()->paymentInfo()) {
      if (const auto& entries = info->acceptedPaymentTypesAndBrands()) {
        for (const auto& entry : *entries) {
          // Brands missing from the table are skipped. An entry " amex " is trimmed and
          // upper-cased to "AMEX" and stored as "am".
          if (auto mapped = brandCodeForValue(QStringAddition::trimmedUpper(entry)))
            self->acceptedCardTypesByMerchant_.push_back(*mapped);
        }
      }
    }
  }
  return std::find(self->acceptedCardTypesByMerchant_.begin(), self->acceptedCardTypesByMerchant_.end(), *code) !=
         self->acceptedCardTypesByMerchant_.end();
}

// Takes a full name or a code: "AMEX" is turned into "am", while "am" is not in the table and is
// passed on unchanged.
bool QPaymentInstrumentManager::isCardBrandSupportedByMerchant(const Text& brand) {
  if (!brand) return false;
  return isUserEnteredCardPresentInMerchantConfigArray(brandCodeForValue(*brand).value_or(*brand));
}

// A number too short or of no known brand has no code and counts as not supported.
bool QPaymentInstrumentManager::isCardBrandFromCardNumberSupportedByMerchant(const Text& number) {
  const auto code = determineCardType(number);
  return code && isUserEnteredCardPresentInMerchantConfigArray(code);
}

// Each stored code serves as the key of its localized name. The list is read as it stands and is
// not filled here, so the result is empty until isUserEnteredCardPresentInMerchantConfigArray() or
// another caller has filled it.
std::string QPaymentInstrumentManager::getAcceptedCardTypeListString() const {
  std::vector<std::string> texts;
  for (const auto& entry : acceptedCardTypesByMerchant_)
    texts.push_back(QLocalizedString::localizedStringForKey(entry));
  return joinedWithOr(texts);
}

}  // namespace quor
