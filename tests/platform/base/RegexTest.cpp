/*
 * Checks whole-text matching, searching, captures and replacement, with text counted in characters
 * and match positions in UTF-16 units. A pattern is compiled once with make(), which gives an
 * empty result if it is invalid, or passed directly to matches(), which then reports no match.
 */
#include <gtest/gtest.h>

#include "platform/base/Regex.h"

namespace quor::platform {
namespace {

TEST(RegexTest, WholeTextMatchDiffersFromSearch) {
  const std::string email = "[A-Z0-9a-z._+-]+@[A-Za-z0-9._-]+\\.[A-Za-z]{2,4}";
  struct Case {
    const char* text;
    bool whole;
    bool found;
  };
  const Case cases[] = {
      {"jo@example.com", true, true},
      {"mail jo@example.com now", false, true},
      {"jo@example.comm5", false, true},
      {"jo@example", false, false},
      {"", false, false},
  };
  auto re = Regex::make(email);
  ASSERT_TRUE(re);
  for (const auto& c : cases) {
    EXPECT_EQ(re->matchesWhole(c.text), c.whole) << c.text;
    EXPECT_EQ(Regex::matches(c.text, email), c.whole) << c.text;
    EXPECT_EQ(re->search(c.text), c.found) << c.text;
  }
}

TEST(RegexTest, BackReferencesCaseAndUnicodeFollowThePlatformSyntax) {
  // One character and two repeats of it, so three equal ones in a row.
  auto run = Regex::make("([a-zA-Z0-9])\\1{2}");
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->search("pass111word"));
  EXPECT_FALSE(run->search("passAaaword"));  // case counts
  EXPECT_TRUE(Regex::make("caf[é]", true)->matchesWhole("CAFÉ"));
  EXPECT_FALSE(Regex::make("caf[é]")->matchesWhole("CAFÉ"));
  // Letters of any script, counted as characters.
  EXPECT_TRUE(Regex::matches("Zoë", "\\p{L}{3}"));
  EXPECT_TRUE(Regex::matches("😀", "."));
}

TEST(RegexTest, FirstMatchReportsUtf16RangesAndGroups) {
  auto re = Regex::make("(\\d+)(x)?");
  ASSERT_TRUE(re);
  auto m = re->firstMatch("é😀 42 7x");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->location, 4u);  // é is one unit, the emoji two, then a blank
  EXPECT_EQ(m->length, 2u);
  // Entry 0 is the whole match, followed by the two groups. A group that took no part stays empty,
  // which differs from matching an empty text.
  ASSERT_EQ(m->groups.size(), 3u);
  EXPECT_EQ(m->groups[1], "42");
  EXPECT_FALSE(m->groups[2]);
  EXPECT_FALSE(re->firstMatch("none"));
  // The optional x belongs to the match, so it is replaced along with 22.
  EXPECT_EQ(re->replaceAll("a1 b22x", "<$1>"), "a<1> b<22>");
}

// An invalid pattern is not compared literally instead: abc( does not even match itself.
TEST(RegexTest, InvalidPatternIsAnErrorAndMatchesNothing) {
  std::string error;
  EXPECT_FALSE(Regex::make("([a-z", false, &error));
  EXPECT_FALSE(error.empty());
  // Identifiers used as patterns may hold characters that make no valid pattern.
  EXPECT_FALSE(Regex::matches("abc(", "abc("));
  EXPECT_FALSE(Regex::matches("x", "*"));
}

}  // namespace
}  // namespace quor::platform
