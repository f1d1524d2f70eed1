#include <gtest/gtest.h>

#include "platform/base/Utf16.h"

namespace quor::platform {
namespace {

TEST(Utf16Test, LengthsCountUtf16Units) {
  struct Case {
    const char* text;
    size_t units;
  };
  const Case cases[] = {
      {"", 0},           {"abc", 3}, {"café", 4},  // precomposed é: one unit, two UTF-8 bytes
      {"cafe\u0301", 5},                           // e + combining accent: two units
      {"😀", 2},                                    // outside the basic plane: a surrogate pair
      {"👍🏽", 4},                             // emoji with skin-tone modifier
      {"日本", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16::length(c.text), c.units) << c.text;
}

TEST(Utf16Test, SlicingAndReplacingUseUnitRangesAndClamp) {
  const std::string text = "a😀bé";
  EXPECT_EQ(Utf16::substring(text, 1, 2), "😀");
  EXPECT_EQ(Utf16::substringFrom(text, 3), "bé");
  EXPECT_EQ(Utf16::substringTo(text, 3), "a😀");
  EXPECT_EQ(Utf16::substring(text, 3, 100), "bé");
  EXPECT_EQ(Utf16::substring(text, 100, 2), "");
  EXPECT_EQ(Utf16::replaceRange(text, 1, 2, "-"), "a-bé");
  EXPECT_EQ(Utf16::replaceRange(text, 5, 0, "!"), "a😀bé!");
  EXPECT_EQ(Utf16::replaceRange(text, 4, 99, ""), "a😀b");
  // Cutting through a surrogate pair never yields invalid UTF-8.
  EXPECT_EQ(Utf16::substring(text, 0, 2), "a\uFFFD");
}

}  // namespace
}  // namespace quor::platform
