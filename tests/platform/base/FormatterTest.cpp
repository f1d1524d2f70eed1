/*
 * Checks that decimals, currency amounts and dates turn into text by pattern, locale and zone, and
 * that dates can be read back. Bad patterns, currency codes, zones and dates give an empty result.
 */
#include <gtest/gtest.h>

#include "platform/base/DateFormatter.h"
#include "platform/base/NumberFormatter.h"

namespace quor::platform {
namespace {

// Dereferences the parse result unchecked, so pass only literals that are known to parse.
Decimal decimal(const char* text) { return *Decimal::fromString(text); }

TEST(FormatterTest, NumbersAndCurrenciesFormatTheExactDecimal) {
  EXPECT_EQ(NumberFormatter::format(decimal("1234.5"), "en_US", "#,##0.00"), "1,234.50");
  EXPECT_EQ(NumberFormatter::format(decimal("1234.5"), "de_DE", "#,##0.00"), "1.234,50");
  // A double would carry 0.1 + 0.2 as 0.30000000000000004.
  EXPECT_EQ(NumberFormatter::format(decimal("0.1") + decimal("0.2"), "en_US", "0.################"), "0.3");
  // These 22 digits are more than a double can hold, so a detour through one would change the
  // tail.
  EXPECT_EQ(NumberFormatter::format(decimal("12345678901234567890.12"), "en_US", "0.00"), "12345678901234567890.12");
  EXPECT_EQ(NumberFormatter::formatCurrency(decimal("1234.5"), "en_US", "USD"), "$1,234.50");
  EXPECT_EQ(NumberFormatter::formatCurrency(decimal("-3.5"), "en_US", "usd"), "-$3.50");
  EXPECT_EQ(NumberFormatter::formatCurrency(decimal("1234.5"), "de_DE", "EUR"), "1.234,50\u00a0€");
  // The yen has no minor unit, so no decimals are printed.
  EXPECT_EQ(NumberFormatter::formatCurrency(decimal("5"), "ja_JP", "JPY"), "￥5");
  EXPECT_FALSE(NumberFormatter::formatCurrency(decimal("1"), "en_US", "US"));
  EXPECT_FALSE(NumberFormatter::formatCurrency(Decimal::notANumber(), "en_US", "USD"));
  // The quote in the pattern is never closed.
  EXPECT_FALSE(NumberFormatter::format(decimal("1"), "en_US", "#,##0.00'"));
}

TEST(FormatterTest, DatesFormatAndParseWithPatternLocaleAndZone) {
  const double t = 1767312000;  // 2026-01-02 00:00:00 UTC
  EXPECT_EQ(DateFormatter::format(t, "dd-MMMM-yyyy", "en_US", "UTC"), "02-January-2026");
  EXPECT_EQ(DateFormatter::format(t, "dd-MMMM-yyyy", "fr_FR", "UTC"), "02-janvier-2026");
  // New York is five hours behind UTC in January, so midnight becomes 19:00 on the day before.
  EXPECT_EQ(DateFormatter::format(t, "yyyy-MM-dd HH:mm", "en_US", "America/New_York"), "2026-01-01 19:00");
  EXPECT_EQ(DateFormatter::parse("02-January-2026", "dd-MMMM-yyyy", "en_US", "UTC"), t);
  // A day the month does not have is refused, not rolled over into March.
  EXPECT_FALSE(DateFormatter::parse("31-February-2026", "dd-MMMM-yyyy", "en_US", "UTC"));
  EXPECT_FALSE(DateFormatter::parse("02-January-2026 extra", "dd-MMMM-yyyy", "en_US", "UTC"));
  EXPECT_FALSE(DateFormatter::format(t, "yyyy", "en_US", "Not/AZone"));
}

}  // namespace
}  // namespace quor::platform
