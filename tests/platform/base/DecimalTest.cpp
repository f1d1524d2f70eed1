/*
 * Checks decimal arithmetic through its results as text: a case parses literals, applies an
 * operation or a rounding, and compares the printed form or the ordering with an expected value.
 * Text that cannot be parsed gives an empty result, while arithmetic or rounding that does not fit
 * gives a not-a-number value, so the two kinds of failure are tested differently. The cases share
 * no state and may run in any order.
 */
#include <climits>

#include <gtest/gtest.h>

#include "platform/base/Decimal.h"

namespace quor::platform {
namespace {

// Text that fails to parse records a test failure and yields not-a-number, so the case goes on
// instead of dereferencing an empty result.
Decimal dec(const char* text) {
  auto d = Decimal::fromString(text);
  EXPECT_TRUE(d) << text;
  return d.value_or(Decimal::notANumber());
}

TEST(DecimalTest, ParsesMerchantTextsAndPrintsThemBack) {
  struct Case {
    const char* text;
    const char* plain;
    const char* description;
  };
  // toString() keeps the scale of the text, so 10.00 stays 10.00, while description() drops
  // trailing zeros and gives 10. Negative zero loses its sign in both.
  const Case cases[] = {
      {"10.00", "10.00", "10"},
      {"0.1", "0.1", "0.1"},
      {"-3.5", "-3.5", "-3.5"},
      {"1e2", "100", "100"},
      {"2.5E-3", "0.0025", "0.0025"},
      {"+7", "7", "7"},
      {".5", "0.5", "0.5"},
      {"5.", "5", "5"},
      {"-0.00", "0.00", "0"},
      {"007.50", "7.50", "7.5"},
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999",
       "99999999999999999999999999999999999999"},
  };
  for (const auto& c : cases) {
    auto d = dec(c.text);
    EXPECT_EQ(d.toString(), c.plain) << c.text;
    EXPECT_EQ(d.description(), c.description) << c.text;
  }
}

TEST(DecimalTest, InvalidTextIsAnErrorNotACrash) {
  // The run of nines at the end is longer than the one parsed above, and it is refused rather than
  // rounded to fit.
  for (const char* bad : {"", " ", "-", ".", "1.2.3", "1,000.00", " 1", "1 ", "abc", "NaN", "inf", "0x10", "1e", "1e+",
                          "--1", "1e99999999999999999999", "999999999999999999999999999999999999999"}) {
    EXPECT_FALSE(Decimal::fromString(bad)) << bad;
  }
}

TEST(DecimalTest, ArithmeticIsExactWhereBinaryFloatingPointIsNot) {
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), "0.3");
  EXPECT_EQ((dec("10.00") - dec("0.01")).toString(), "9.99");
  EXPECT_EQ((dec("0.01") - dec("10")).toString(), "-9.99");
  EXPECT_EQ((dec("19.99") * dec("3")).toString(), "59.97");
  EXPECT_EQ((dec("1.1") * dec("-1.1")).toString(), "-1.21");
  EXPECT_EQ((dec("1e2") + dec("0.5")).toString(), "100.5");
  EXPECT_EQ((-dec("2.50")).toString(), "-2.50");
}

TEST(DecimalTest, RoundsHalfCasesExactly) {
  struct Case {
    const char* value;
    int digits;
    Decimal::Rounding mode;
    const char* expected;
  };
  using R = Decimal::Rounding;
  // Up and Down move along the number line, not away from zero: -1.001 goes up to -1.00 and down
  // to -1.01. Plain sends a tie away from zero, and Bankers sends it to the even digit, so 0.125
  // gives 0.12 but 0.135 gives 0.14.
  const Case cases[] = {
      {"1.005", 2, R::Plain, "1.01"},  // a double holds 1.00499999...
      {"-1.005", 2, R::Plain, "-1.01"}, {"1.004", 2, R::Plain, "1.00"},   {"2.675", 2, R::Plain, "2.68"},
      {"0.125", 2, R::Bankers, "0.12"}, {"0.135", 2, R::Bankers, "0.14"}, {"1.001", 2, R::Up, "1.01"},
      {"-1.001", 2, R::Up, "-1.00"},    {"-1.001", 2, R::Down, "-1.01"},  {"10", 2, R::Plain, "10.00"},
      {"1e-100", 2, R::Plain, "0.00"},  {"1e-100", 2, R::Up, "0.01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec(c.value).rounded(c.digits, c.mode).toString(), c.expected) << c.value;
  }
  // "Equals itself rounded to two places" is how a whole-cent amount is recognised.
  EXPECT_EQ(dec("12.50"), dec("12.5").rounded(2));
  // The third decimal cannot survive, so the two sides differ whichever way the tie goes.
  EXPECT_NE(dec("12.505"), dec("12.505").rounded(2));
}

// Digit counts are the caller's: any int must give an answer, never a crash (near the integer
// minimum the scale arithmetic used to overflow and divide by zero).
TEST(DecimalTest, RoundsToAnyDigitCountWithoutCrashing) {
  using R = Decimal::Rounding;
  for (const char* value : {"12.34", "-12.34", "5e-20", "1e100", "0"}) {
    for (R mode : {R::Plain, R::Bankers, R::Down, R::Up}) {
      SCOPED_TRACE(value);
      for (int digits : {INT_MIN, INT_MIN + 1, INT_MIN + 2, -200, -129}) {
        EXPECT_EQ(dec(value).rounded(digits, mode).toString(), dec(value).rounded(-129, mode).toString());
      }
      // From 129 digits up there is nothing to cut off, and the printed scale must not grow
      // either.
      for (int digits : {INT_MAX, INT_MAX - 1, 200, 129}) {
        EXPECT_EQ(dec(value).rounded(digits, mode).toString(), dec(value).toString()) << digits;
      }
    }
  }
  EXPECT_TRUE(dec("12.34").rounded(INT_MIN).isNaN());  // a scale beyond the range does not fit
  // The nearest lower multiple of 10^128 is zero, which fits, unlike the scale above.
  EXPECT_EQ(dec("12.34").rounded(-128, R::Down).toString(), "0");
}

TEST(DecimalTest, ComparesNumericallyAcrossScales) {
  EXPECT_EQ(dec("1.50"), dec("1.5"));
  EXPECT_EQ(dec("0"), dec("-0.00"));
  EXPECT_LT(dec("-0.01"), Decimal());
  EXPECT_LT(dec("-2"), dec("-1.5"));
  // Bringing these two to one scale would take 61 digits, more than a parsed literal may have, yet
  // the order must come out right.
  EXPECT_GT(dec("1e30"), dec("0.000000000000000000000000000001"));
  EXPECT_LT(dec("1e-100"), dec("1e100"));
  EXPECT_GT(dec("1e100"), dec("99999999999999999999999999999999999999"));
}

TEST(DecimalTest, OverflowGivesNotANumberThatComparesWithNothing) {
  auto big = dec("99999999999999999999999999999999999999");
  auto nan = big + dec("1");
  EXPECT_TRUE(nan.isNaN());
  EXPECT_EQ(nan.toString(), "NaN");
  EXPECT_TRUE((big * big).isNaN());
  EXPECT_TRUE((nan - dec("1")).isNaN());
  // Not-a-number differs even from itself, so a result must be tested with isNaN() and not with
  // ==.
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < Decimal());
  EXPECT_FALSE(nan > Decimal());
}

}  // namespace
}  // namespace quor::platform
