/*
 * Formats decimals by handing ICU their text. The two public methods differ only in how they build
 * the formatter, from an explicit pattern or from the locale's currency style, and then share one
 * helper for the conversion.
 */
#include "platform/base/NumberFormatter.h"

#include <memory>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace quor::platform {

namespace {

std::optional<std::string> formatWith(icu::NumberFormat& fmt, const Decimal& value) {
  if (value.isNaN()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::string text = value.toString();
  icu::Formattable number(icu::StringPiece(text), status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString out;
  fmt.format(number, out, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string result;
  out.toUTF8String(result);
  return result;
}

}  // namespace

std::optional<std::string> NumberFormatter::format(const Decimal& value, const std::string& localeId,
                                                   const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(localeId.c_str());
  auto* symbols = new icu::DecimalFormatSymbols(locale, status);  // adopted by the format below
  if (U_FAILURE(status)) {
    // No format has adopted the symbols yet, so this path must free them; from the constructor
    // call below on, they belong to the format.
    delete symbols;
    return std::nullopt;
  }
  icu::DecimalFormat fmt(icu::UnicodeString::fromUTF8(pattern), symbols, status);
  if (U_FAILURE(status)) return std::nullopt;
  return formatWith(fmt, value);
}

std::optional<std::string> NumberFormatter::formatCurrency(const Decimal& value, const std::string& localeId,
                                                           const std::string& currencyCode) {
  if (currencyCode.size() != 3) return std::nullopt;
  // Three letters plus the terminating zero that ICU expects.
  char16_t code[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    char c = currencyCode[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    // Only letters get this far, so testing against 'a' is enough to spot lower case: "usd"
    // becomes "USD".
    code[i] = static_cast<char16_t>(c >= 'a' ? c - 'a' + 'A' : c);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> fmt(
      icu::NumberFormat::createCurrencyInstance(icu::Locale(localeId.c_str()), status));
  if (U_FAILURE(status) || !fmt) return std::nullopt;
  // This also applies the currency's own number of decimals, so yen amounts show none even in a
  // locale whose currency has two.
  fmt->setCurrency(code, status);
  if (U_FAILURE(status)) return std::nullopt;
  return formatWith(*fmt, value);
}

}  // namespace quor::platform
