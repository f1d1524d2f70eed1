#include "services/QPaymentInstrumentManager.h"

#include <climits>
#include <mutex>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Utf16.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QPaymentInstrumentManager>& instanceSlot() {
  static std::shared_ptr<QPaymentInstrumentManager> instance;
  return instance;
}

using Text = QPaymentInstrumentManager::Text;

size_t length(const std::string& text) { return platform::Utf16::length(text); }

std::string withoutDashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '-') out.push_back(c);
  }
  return out;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's integer reading of a text: leading blanks skipped, an optional sign, then
// digits up to the first other character; 0 when there are none. Saturates instead of wrapping.
long long intValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    if (value > (LLONG_MAX - 9) / 10) {
      value = LLONG_MAX;
      break;
    }
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// The integer value of the first six characters' leading digits; absent below six characters.
std::optional<long long> sixDigitPrefix(const Text& number) {
  if (!number || length(*number) < 6) return std::nullopt;
  const std::string head = platform::Utf16::substringTo(*number, 6);
  long long value = 0;
  for (char c : head) {
    if (!isAsciiDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool within(long long value, long long low, long long high) { return value >= low && value <= high; }

// Numeric value of one member of the ELO list; members that are neither numbers nor digit
// texts match nothing.
std::optional<long long> binValue(const nlohmann::json& member) {
  if (member.is_number_integer()) return member.get<long long>();
  if (member.is_number_float()) {
    const double d = member.get<double>();
    if (d >= 0 && d < 1e12 && d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
    return std::nullopt;
  }
  if (member.is_string()) {
    const auto& s = member.get_ref<const std::string&>();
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
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    if (!allowed(s.char32At(i))) return false;
  }
  return true;
}

// Letters of any script, as the platform's letter set has them (marks included).
bool isLetter(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

std::optional<int> currentDatePart(const char* pattern) {
  const auto text = platform::DateFormatter::format(platform::Clock::current().wallTime(), pattern, "en_US_POSIX");
  if (!text) return std::nullopt;
  return static_cast<int>(intValue(*text));
}

}  // namespace

std::shared_ptr<QPaymentInstrumentManager> QPaymentInstrumentManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QPaymentInstrumentManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QPaymentInstrumentManager>();
  return instanceSlot();
}

void QPaymentInstrumentManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

void QPaymentInstrumentManager::addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card) {
  if (!card) return;
  for (const auto& held : paymentInstruments_) {
    if (held->paymentInstrumentId && held->paymentInstrumentId == card->paymentInstrumentId) return;
  }
  paymentInstruments_.push_back(std::move(card));
}

Text QPaymentInstrumentManager::determineCardType(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  if (!prefix) return std::nullopt;
  if (isELO(number)) return QELOCard;
  if (number->rfind(QQuorCardPrefixedNumber, 0) == 0) return QQuorCard;
  if (within(*prefix, 340000, 349999) || within(*prefix, 370000, 379999)) return QAmericanExpressCard;
  if (within(*prefix, 601100, 601199) || within(*prefix, 644000, 659999)) return QDiscoverCard;
  if (within(*prefix, 222100, 272099) || within(*prefix, 510000, 559999)) return QMasterCard;
  return std::nullopt;
}

QCardType QPaymentInstrumentManager::cardType(const Text& number) {
  if (!number) return QCardTypeUnknown;
  const std::string digits = withoutDashes(*number);
  if (length(digits) < 6) return QCardTypeUnknown;
  const Text code = determineCardType(digits);
  if (!code) return QCardTypeUnknown;
  return cardTypeFromCardBrandString(code);
}

QCardType QPaymentInstrumentManager::cardTypeFromCardBrandString(const Text& brand) {
  if (!brand || brand->empty()) return QCardTypeUnknown;
  const size_t n = length(*brand);
  switch ((*brand)[0]) {
    case 'Q':
    case 'q': return QCardTypeQuor;
    case 'M':
    case 'm': return QCardTypeMasterCard;
    case 'A':
    case 'a': return QCardTypeAmericanExpress;
    case 'D':
    case 'd': return QCardTypeDiscover;
    case 'E':
    case 'e': return (n == 2 || n == 3) ? QCardTypeELO : QCardTypeUnknown;
    case 'O':
    case 'o': return n == 7 ? QCardTypeQuorOrbelin : QCardTypeUnknown;
    default: return QCardTypeUnknown;
  }
}

std::string QPaymentInstrumentManager::cardTypeString(const Text& number) {
  switch (cardType(number)) {
    case QCardTypeQuor: return QQuorCardTypeForMerchant;
    case QCardTypeMasterCard: return QMasterCardTypeForMerchant;
    case QCardTypeDinersClub: return QDinersClubCardTypeForMerchant;
    case QCardTypeAmericanExpress: return QAmericanExpressCardTypeForMerchant;
    case QCardTypeDiscover: return QDiscoverCardTypeForMerchant;
    case QCardTypeQuorOrbelin: return QQuorOrbelinCardTypeForMerchant;
    case QCardTypeELO: return QELOCardTypeForMerchant;
    default: return "";
  }
}

Text QPaymentInstrumentManager::cardBrandDisplayText(QCardType type) {
  switch (type) {
    case QCardTypeQuor: return QQuorCardBrandText;
    case QCardTypeMasterCard: return QMasterCardBrandText;
    case QCardTypeDinersClub: return QDinersClubBrandText;
    case QCardTypeAmericanExpress: return QAmericanExpressCardBrandText;
    case QCardTypeDiscover: return QDiscoverCardBrandText;
    case QCardTypeQuorOrbelin: return QQuorOrbelinCardBrandText;
    case QCardTypeELO: return QELOCardBrandText;
    default: return std::nullopt;
  }
}

Text QPaymentInstrumentManager::cardBrandDisplayTextFromBrandString(const Text& brand) {
  return cardBrandDisplayText(cardTypeFromCardBrandString(brand));
}

bool QPaymentInstrumentManager::isELO(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  if (!prefix) return false;
  const nlohmann::json bins = sharedInstance()->eloBinRange();
  if (!bins.is_array()) return false;
  for (const auto& member : bins) {
    if (binValue(member) == prefix) return true;
  }
  return false;
}

bool QPaymentInstrumentManager::isAmex(const Text& number) {
  const auto prefix = sixDigitPrefix(number);
  return prefix && (within(*prefix, 340001, 349998) || within(*prefix, 370001, 379998));
}

bool QPaymentInstrumentManager::isValidCreditCardNumber(const Text& number) {
  if (!number) return false;
  const std::string digits = withoutDashes(*number);
  if (digits.size() < 13 || digits.size() > 19) return false;
  int sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (!isAsciiDigit(*it)) return false;
    int d = *it - '0';
    if (doubled) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

bool QPaymentInstrumentManager::isCardNumberFieldValid(const Text& number) {
  return number && length(*number) >= 15 && isValidCreditCardNumber(number);
}

bool QPaymentInstrumentManager::isExpirationFieldValid(const Text& expiry) {
  if (!expiry || expiry->empty()) return false;
  const size_t slash = expiry->find('/');
  if (slash == std::string::npos || expiry->find('/', slash + 1) != std::string::npos) return false;
  const std::string monthPart = expiry->substr(0, slash);
  const std::string yearPart = expiry->substr(slash + 1);
  if (length(monthPart) < 2) return false;
  const long long month = intValue(monthPart);
  if (month < 1 || month > 12) return false;
  const auto currentYear = currentDatePart("yy");
  const auto currentMonth = currentDatePart("MM");
  if (!currentYear || !currentMonth) return false;
  const long long year = intValue(yearPart);
  if (year < *currentYear || year > *currentYear + 15) return false;
  return year != *currentYear || month >= *currentMonth;
}

bool QPaymentInstrumentManager::hasRequiredLengthForCvvForCardNumber(const Text& cvv, const Text& cardNumber) {
  const size_t n = cvv ? length(*cvv) : 0;
  if (!cardNumber || cardNumber->empty()) return n == 3 || n == 4;
  if (isAmex(cardNumber)) return n >= 4;
  return n == 3;
}

bool QPaymentInstrumentManager::hasRequiredLengthForCvvForCardBrand(const Text& cvv, const Text& brand) {
  const size_t n = cvv ? length(*cvv) : 0;
  return cardTypeFromCardBrandString(brand) == QCardTypeAmericanExpress ? n == 4 : n == 3;
}

bool QPaymentInstrumentManager::isCVVFieldValidForCardNumber(const Text& cvv, const Text& cardNumber) {
  return cvv && !cvv->empty() && hasRequiredLengthForCvvForCardNumber(cvv, cardNumber);
}

bool QPaymentInstrumentManager::isCVVFieldValidForCardBrand(const Text& cvv, const Text& brand) {
  return cvv && !cvv->empty() && hasRequiredLengthForCvvForCardBrand(cvv, brand);
}

bool QPaymentInstrumentManager::isCardNickNameFieldValid(const Text& nickname) {
  if (!nickname || nickname->empty()) return true;
  return allCharacters(*nickname, [](UChar32 c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '\'' || c == ' ';
  });
}

bool QPaymentInstrumentManager::isCardholderNameFieldValid(const Text& name) {
  if (!name || name->empty()) return false;
  if (static_cast<std::int64_t>(length(*name)) > kCardHolderNameLength) return false;
  return allCharacters(*name, [](UChar32 c) {
    return isLetter(c) || c == '.' || c == '-' || c == ' ' || c == '\'' || c == '~' || c == '`' || c == '"';
  });
}

}  // namespace quor
