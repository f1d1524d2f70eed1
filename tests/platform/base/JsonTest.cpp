/*
 * Checks the readers that take members out of JSON which may have the wrong shape, the depth limit
 * for outside text, and the wrapped forms for bytes and dates. A missing key, a null and a wrong
 * type all come back as absent, so callers need one check and no exception handling. Refused text
 * comes back as a discarded value, which has to be tested before use.
 */
#include <gtest/gtest.h>

#include "platform/base/Json.h"

namespace quor::platform {
namespace {

TEST(JsonTest, NullAndMissingMembersReadAsAbsent) {
  auto obj = nlohmann::json::parse(R"({"a": null, "b": "text", "c": 0, "d": false, "e": {}, "f": 2.5})");
  EXPECT_FALSE(q_nilOrObjectForKey(obj, "a"));
  EXPECT_FALSE(q_nilOrObjectForKey(obj, "missing"));
  EXPECT_EQ(q_nilOrObjectForKey(obj, "b"), nlohmann::json("text"));
  // Falsy values are present values.
  EXPECT_EQ(q_nilOrObjectForKey(obj, "c"), nlohmann::json(0));
  EXPECT_EQ(q_nilOrObjectForKey(obj, "d"), nlohmann::json(false));
  EXPECT_EQ(q_nilOrObjectForKey(obj, "e"), nlohmann::json::object());

  EXPECT_EQ(q_stringForKey(obj, "b"), "text");
  EXPECT_FALSE(q_stringForKey(obj, "a"));
  EXPECT_FALSE(q_stringForKey(obj, "c"));  // wrong type reads as absent, never throws
  EXPECT_EQ(q_numberForKey(obj, "f"), 2.5);
  EXPECT_FALSE(q_numberForKey(obj, "b"));
  EXPECT_EQ(q_boolForKey(obj, "d"), false);
  // The number 0 is not taken for false; no conversion between types is made.
  EXPECT_FALSE(q_boolForKey(obj, "c"));
}

// Members the service writes as a string or a number, read as text.
TEST(JsonTest, TextOrNumberMembers) {
  auto obj = nlohmann::json::parse(
      R"({"s": "QMG-00201", "i": 412, "n": -7, "u": 18446744073709551615, "f": 2.5, "z": null, "b": true, "o": {}})");
  EXPECT_EQ(q_textOrNumberForKey(obj, "s"), "QMG-00201");
  EXPECT_EQ(q_textOrNumberForKey(obj, "i"), "412");
  EXPECT_EQ(q_textOrNumberForKey(obj, "n"), "-7");
  // 2^64 - 1 does not fit a signed 64-bit integer and would lose digits as a double, so it has to
  // be read as unsigned.
  EXPECT_EQ(q_textOrNumberForKey(obj, "u"), "18446744073709551615");
  EXPECT_EQ(q_textOrNumberForKey(obj, "f"), "2.5");
  for (const char* absent : {"z", "b", "o", "missing"}) EXPECT_FALSE(q_textOrNumberForKey(obj, absent)) << absent;
  // An array has no keys, and "0" is not treated as an index.
  EXPECT_FALSE(q_textOrNumberForKey(nlohmann::json::array({1}), "0"));
}

TEST(JsonTest, NonObjectReceiverReadsEveryKeyAsAbsent) {
  for (const auto& receiver : {nlohmann::json(), nlohmann::json("x"), nlohmann::json::array({1, 2})}) {
    EXPECT_FALSE(q_nilOrObjectForKey(receiver, "a"));
    EXPECT_FALSE(q_stringForKey(receiver, "a"));
  }
}

TEST(JsonTest, OutsideTextNestedPastTheLimitIsRefused) {
  // Builds depth opening brackets followed by as many closing ones, so the text is valid JSON and
  // only its depth can get it refused.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_FALSE(parseJsonText(nested(kMaxJsonNestingDepth)).is_discarded());
  EXPECT_TRUE(parseJsonText(nested(kMaxJsonNestingDepth + 1)).is_discarded());
  EXPECT_TRUE(parseJsonText(nested(1000000)).is_discarded());
  // Brackets inside texts (escaped quotes included) do not count; unbalanced closers do no harm.
  const std::string inText = "{\"a\": \"" + std::string(1000, '[') + "\\\"[[\"}";
  // 1000 brackets, one escaped quote and two more brackets make 1003 characters.
  EXPECT_EQ(parseJsonText(inText)["a"].get<std::string>().size(), 1003u);
  EXPECT_TRUE(jsonNestingWithin("]]]]{}"));
  EXPECT_TRUE(parseJsonText("{\"a\": ").is_discarded());

  const auto obj = nlohmann::json::parse(R"({"a": null, "b": {"c": 1}})");
  // A null member and a missing one both give a null pointer, so this reader cannot tell them
  // apart.
  EXPECT_EQ(q_memberForKey(obj, "a"), nullptr);
  EXPECT_EQ(q_memberForKey(obj, "missing"), nullptr);
  ASSERT_NE(q_memberForKey(obj, "b"), nullptr);
  EXPECT_EQ(q_memberForKey(obj, "b"), &obj["b"]);  // the member itself, not a copy
}

TEST(JsonTest, DataAndDateConventions) {
  // These two bytes are not valid UTF-8, so they could not travel as a plain JSON string.
  auto data = jsonData(std::string("\0\xff", 2));
  EXPECT_TRUE(isJsonData(data));
  EXPECT_EQ(jsonDataBytes(data), std::string("\0\xff", 2));
  EXPECT_FALSE(jsonDataBytes(nlohmann::json("text")));
  auto date = jsonDate(1700000000.5);
  EXPECT_TRUE(isJsonDate(date));
  EXPECT_EQ(jsonDateSeconds(date), 1700000000.5);
  // The key alone does not make a date; its value must have the right type as well.
  EXPECT_FALSE(isJsonDate(nlohmann::json{{"$date", "x"}}));
}

}  // namespace
}  // namespace quor::platform
