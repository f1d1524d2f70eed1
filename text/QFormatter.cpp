/*
 * Adds taxpayer-number punctuation in one pass, counting UTF-16 units and not checking that the
 * input is digits.
 */
#include "text/QFormatter.h"

#include <unicode/unistr.h>

namespace quor {

std::string QFormatter::formatCPF(const std::string& digits) {
  const icu::UnicodeString in = icu::UnicodeString::fromUTF8(digits);
  icu::UnicodeString out;
  const int32_t n = in.length();
  for (int32_t i = 0; i < n; ++i) {
    out.append(in.charAt(i));
    const int32_t count = i + 1;
    // Stops before a separator could trail: "123" stays "123", while "1234" gives "123.4".
    if (count == n) break;
    if (count == 3 || count == 6) {
      out.append(u'.');
    } else if (count >= 9 && count % 3 == 0) {
      out.append(u'-');
    }
  }
  std::string result;
  out.toUTF8String(result);
  return result;
}

}  // namespace quor
