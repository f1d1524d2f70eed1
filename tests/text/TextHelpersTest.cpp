/*
 * Checks small text, JSON, hashing, URL, list and network helpers by comparing literal inputs with
 * literal results. The tests use no fixture and share no state, so they can run in any order. Many
 * cases keep an absent value, an empty optional, apart from a present but empty one, because
 * several helpers answer differently for the two.
 */
#include <gtest/gtest.h>

#include "text/ArrayReversal.h"
#include "text/ObjectsUpperCase.h"
#include "text/QAdditions.h"
#include "text/QNetworkUtility.h"
#include "text/QStringAddition.h"
#include "text/QUtility.h"
#include "text/URLEncoding.h"
#include "text/compare.h"

namespace quor {
namespace {

using Json = nlohmann::json;
using Text = std::optional<std::string>;

TEST(TextHelpersTest, NullReadsAsAbsent) {
  const auto reply = Json::parse(R"({"a": null, "b": "", "c": 0})");
  EXPECT_FALSE(QUtility::q_nilOrObjectForKey(reply, "a"));
  EXPECT_FALSE(QUtility::q_nilOrObjectForKey(reply, "missing"));
  // An empty string and a zero are real values and must come through; a check for truthiness would
  // lose them.
  EXPECT_EQ(QUtility::q_nilOrObjectForKey(reply, "b"), Json(""));
  EXPECT_EQ(QUtility::q_nilOrObjectForKey(reply, "c"), Json(0));
  // Asking an array for a named key gives an absent result instead of the type error
  // nlohmann::json throws from at().
  EXPECT_FALSE(QUtility::q_nilOrObjectForKey(Json::array({1}), "a"));
}

TEST(TextHelpersTest, BlankAndDigitTests) {
  struct Case {
    Text text;
    bool blank;
    bool allDigits;
    std::string digits;
  };
  // Empty text counts as all digits but absent text does not, so a caller that needs at least one
  // digit must test for emptiness separately. Blank covers Unicode spaces such as U+00A0 and
  // U+2028 as well as ASCII ones. The digits column drops signs and punctuation, so "-5" becomes
  // "5".
  const std::vector<Case> cases{
      {std::nullopt, true, false, ""},
      {"", true, true, ""},
      {" \t\r\n\u00a0\u2028", true, false, ""},
      {" \t x \n", false, false, ""},
      {"0123", false, true, "0123"},
      {"12 34", false, false, "1234"},
      {"-5", false, false, "5"},
      {"(415) 555-0100", false, false, "4155550100"},
      // Digits are "0" to "9": those of other scripts (Arabic-Indic, full-width) are not.
      {"\u0661\u0662", false, false, ""},
      {"1\u0662\uff13", false, false, "1"},
  };
  for (const auto& c : cases) {
    const auto label = c.text.value_or("(absent)");
    EXPECT_EQ(QAdditions::isStringEmptyOrWhitespace(c.text), c.blank) << label;
    EXPECT_EQ(QAdditions::isAllDigits(c.text), c.allDigits) << label;
    EXPECT_EQ(QAdditions::getPlainNumberFromFormatedString(c.text), c.digits) << label;
  }
}

TEST(TextHelpersTest, ReservedEscapesDecodeAndOthersStay) {
  struct Case {
    std::string in, out;
  };
  // "%25" is left alone: decoding it would turn "%2523" into "%23", which a second pass would read
  // as "#". Escapes match in upper case only, so "%2f" stays, and "%20" stays because a space is
  // not a reserved character.
  for (const auto& c : {Case{"a%2Fb%3Dc%2523", "a/b=c%2523"}, Case{"a%2fb", "a%2fb"},
                        Case{"%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D", "!#$&'()*+,/:;=?@[]"},
                        Case{"PaRes=ab%2Bc%20d", "PaRes=ab+c%20d"}}) {
    EXPECT_EQ(QAdditions::stringByReplacingPercentEncodingForReservedCharacter(c.in), c.out) << c.in;
  }
  EXPECT_FALSE(QAdditions::stringByReplacingPercentEncodingForReservedCharacter(std::nullopt));
}

TEST(TextHelpersTest, ContainmentTrimmingAndComparison) {
  EXPECT_TRUE(QAdditions::containsString("Hello World", std::string("World")));
  EXPECT_FALSE(QAdditions::containsString("Hello World", std::string("world")));
  // An empty search text is never found here, the opposite of std::string::find, which reports a
  // match at 0.
  EXPECT_FALSE(QAdditions::containsString("Hello", std::string("")));
  EXPECT_FALSE(QAdditions::containsString("Hello", std::nullopt));
  // The match needs full case folding, where "ß" equals "ss"; lowering letters one by one would
  // miss it.
  EXPECT_TRUE(QAdditions::containsStringCaseInsensitive("Straße Nord", std::string("STRASSE")));

  EXPECT_EQ(QStringAddition::trimmedString(" \tabc \t"), "abc");
  // Trimming takes spaces and tabs but leaves a newline, so input read with line ends keeps them.
  EXPECT_EQ(QStringAddition::trimmedString(" abc\n"), "abc\n");

  EXPECT_TRUE(compare::isEqualToSecondString(std::string(""), std::string("")));
  // The order of the arguments matters: an empty first string equals an absent second one, but an
  // absent first string does not equal an empty second one.
  EXPECT_TRUE(compare::isEqualToSecondString(std::string(""), std::nullopt));
  EXPECT_FALSE(compare::isEqualToSecondString(std::string("abc"), std::string("abd")));
  EXPECT_FALSE(compare::isEqualToSecondString(std::nullopt, std::string("")));
}

TEST(TextHelpersTest, Md5IsLowerCaseHex) {
  EXPECT_EQ(QStringAddition::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(QStringAddition::MD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(TextHelpersTest, UrlEncoding) {
  struct Case {
    std::string in, out;
  };
  // "&", "=" and "?" are kept, so query separators survive, but they also survive inside a value.
  // "%" is escaped, so text that is already encoded gets encoded twice.
  for (const auto& c : {Case{"a b", "a%20b"}, Case{"é", "%C3%A9"}, Case{"abc&d=e?f", "abc&d=e?f"},
                        Case{"!*'\"();:@+$,/%#[]", "%21%2A%27%22%28%29%3B%3A%40%2B%24%2C%2F%25%23%5B%5D"},
                        Case{"a-b_c.d~e", "a-b_c.d~e"}}) {
    EXPECT_EQ(URLEncoding::urlEncodeUsingEncoding(c.in), c.out) << c.in;
  }
  // The escapes follow the bytes of the chosen encoding: "é" is two bytes in UTF-8 above but one
  // here. The euro sign has no ISO-8859-1 byte, so the result is absent rather than partial.
  EXPECT_EQ(URLEncoding::urlEncodeUsingEncoding("é", "ISO-8859-1"), "%E9");
  EXPECT_FALSE(URLEncoding::urlEncodeUsingEncoding("€", "ISO-8859-1"));
}

TEST(TextHelpersTest, Collections) {
  EXPECT_EQ(ArrayReversal::reversedArray(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(ArrayReversal::reversedArray(std::vector<int>{}).empty());

  // Strings are trimmed, newline included, and upper-cased, while the number 5 is dropped. With an
  // empty key the list comes back untouched, number and spaces included.
  const auto list = Json::array({" us ", "ca\n", 5});
  EXPECT_EQ(ObjectsUpperCase::convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(
                list, std::string("countryCode")),
            Json::parse(R"([{"countryCode": "US"}, {"countryCode": "CA"}])"));
  EXPECT_EQ(ObjectsUpperCase::convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(list, std::string()),
            list);
}

TEST(TextHelpersTest, IpAddressPreference) {
  using Map = std::map<std::string, std::string>;
  EXPECT_EQ(QNetworkUtility::pickAddress(std::nullopt, true), "0.0.0.0");
  const Map cellularV6{{"pdp_ip0/ipv6", "fe80::1"}};
  EXPECT_EQ(QNetworkUtility::pickAddress(cellularV6, true), "fe80::1");
  EXPECT_EQ(QNetworkUtility::pickAddress(cellularV6, false), "fe80::1");
  const Map both{{"en0/ipv4", "10.0.0.2"}, {"en0/ipv6", "fe80::2"}};
  EXPECT_EQ(QNetworkUtility::pickAddress(both, true), "10.0.0.2");
  EXPECT_EQ(QNetworkUtility::pickAddress(both, false), "fe80::2");
}

}  // namespace
}  // namespace quor
