/*
 * Tries the formatter's steps singly, then the whole chain, the range translation and finally a
 * small model of a text field. A step edits the text in place and returns a bool. For the whole
 * chain, true means that characters were cut, dropped or trimmed, and the field model takes that
 * as a refusal of the edit. Lengths and ranges count UTF-16 units.
 */
#include <gtest/gtest.h>

#include "platform/base/Utf16.h"
#include "text/QFieldInputFactories.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "text/QPostProcessor.h"

namespace quor {
namespace {

using platform::TextRange;
using platform::Utf16;

// Sets no characters to remove or trim, so a result can be put down to the mask.
std::shared_ptr<QGlobalTextFieldFormatter> masked(const std::string& mask, std::int64_t maxLength = 16) {
  return std::make_shared<QGlobalTextFieldFormatter>(mask, maxLength, 0, std::nullopt, std::nullopt);
}

TEST(QGlobalTextFieldFormatterTest, MaskStep) {
  struct Case {
    std::string mask;
    std::string input;
    std::string output;
    bool dropped;
  };
  // A star takes one character, and the literals of the phone and postal masks appear as soon as
  // the group before them is full: "123" becomes "123-". Literals already in the input are not
  // doubled. Eleven digits exceed ten stars, so the last one goes and the result is true; adding
  // literals alone leaves it false.
  const Case cases[] = {
      {"***-***-****", "1234567890", "123-456-7890", false},
      {"***-***-****", "12345678901", "123-456-7890", true},
      {"***-***-****", "123", "123-", false},
      {"***-***-****", "123-456", "123-456-", false},
      {"***-***-****", "123-456-7890", "123-456-7890", false},
      {"(**)****-****", "1", "(1", false},
      {"(**)****-****", "12", "(12)", false},
      {"*****-***", "01310100", "01310-100", false},
      {"**-***", "12345", "12-345", false},
      {"**?", "12abc", "12abc", false},
      {"***-***-****", "", "", false},
      {"", "12345", "12345", false},
  };
  for (const auto& c : cases) {
    auto f = masked(c.mask);
    std::string text = c.input;
    EXPECT_EQ(f->processedWithFormatterString(text), c.dropped) << c.mask << " " << c.input;
    EXPECT_EQ(text, c.output) << c.mask << " " << c.input;
  }
  QGlobalTextFieldFormatter noMask;
  std::string text = "123";
  EXPECT_FALSE(noMask.processedWithFormatterString(text));
  EXPECT_FALSE(noMask.unProcessedWithFormatterString(text));
  EXPECT_EQ(text, "123");
}

TEST(QGlobalTextFieldFormatterTest, UnformatStep) {
  struct Case {
    std::string mask;
    std::string input;
    std::string output;
    bool removed;
  };
  // Here true means that anything was taken out, literals included, so bare digits give false. In
  // "123-456-7890-99" the mask covers 12 places and the remaining "-99" is lost along with the
  // hyphens.
  const Case cases[] = {
      {"(**)****-****", "(12)3456-7890", "1234567890", true},
      {"***-***-****", "123-", "123", true},
      {"***-***-****", "1234567890", "1234567890", false},
      {"***-***-****", "123-456-7890-99", "1234567890", true},  // beyond the mask is dropped
      {"*****-***", "01310-100", "01310100", true},
      {"**?", "12-abc", "12-abc", false},
      {"***-***-****", "", "", false},
  };
  for (const auto& c : cases) {
    auto f = masked(c.mask);
    std::string text = c.input;
    EXPECT_EQ(f->unProcessedWithFormatterString(text), c.removed) << c.mask << " " << c.input;
    EXPECT_EQ(text, c.output) << c.mask << " " << c.input;
  }
}

TEST(QGlobalTextFieldFormatterTest, LengthCharacterSetAndTrimSteps) {
  // A limit of zero or below cuts everything; it does not mean unlimited.
  QGlobalTextFieldFormatter zero(std::nullopt, 0, 0, std::nullopt, std::nullopt);
  std::string text = "abc";
  EXPECT_TRUE(zero.processedWithMaxLengthString(text));
  EXPECT_EQ(text, "");
  QGlobalTextFieldFormatter negative(std::nullopt, -3, 0, std::nullopt, std::nullopt);
  text = "abc";
  EXPECT_TRUE(negative.processedWithMaxLengthString(text));
  EXPECT_EQ(text, "");

  // Lengths are UTF-16 units: the emoji takes two.
  QGlobalTextFieldFormatter three(std::nullopt, 3, 0, std::nullopt, std::nullopt);
  text = "a\xF0\x9F\x98\x80z";
  EXPECT_TRUE(three.processedWithMaxLengthString(text));
  EXPECT_EQ(text, "a\xF0\x9F\x98\x80");
  // Four bytes but three units, so the text fits and is left alone.
  text = "ab\xC3\xA9";
  EXPECT_FALSE(three.processedWithMaxLengthString(text));

  QGlobalTextFieldFormatter removing(std::nullopt, 16, 0, QGlobalTextFieldFormatter::CharacterSet{U'-', U'\u00E9'},
                                     std::nullopt);
  text = "a-b\xC3\xA9-c";
  // Matching is by whole character, so both bytes of the accented letter go together. The second
  // call finds nothing to remove and returns false.
  EXPECT_TRUE(removing.processedwithNotAllowedCharacterSet(text));
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(removing.processedwithNotAllowedCharacterSet(text));

  struct TrimCase {
    std::string input;
    bool editing;
    std::string output;
    bool changed;
  };
  const TrimCase trims[] = {
      {" ab ", true, "ab ", true}, {" ab ", false, "ab", true}, {"ab", true, "ab", false}, {"ab", false, "ab", false},
      {"ab ", true, "ab ", false}, {"   ", false, "", true},    {"", true, "", false},
  };
  QGlobalTextFieldFormatter trimming(std::nullopt, 16, 0, std::nullopt, " ");
  for (const auto& c : trims) {
    std::string t = c.input;
    EXPECT_EQ(trimming.processedWithNotAllowedTrimCharacters(t, c.editing), c.changed) << "[" << c.input << "]";
    EXPECT_EQ(t, c.output) << "[" << c.input << "]";
  }
  // A trim set holding the letter y still trims only the leading end while editing.
  QGlobalTextFieldFormatter trimY(std::nullopt, 16, 0, std::nullopt, "y");
  text = "yay";
  EXPECT_TRUE(trimY.processedWithNotAllowedTrimCharacters(text, true));
  EXPECT_EQ(text, "ay");
  text = "";
  EXPECT_FALSE(trimY.processedWithNotAllowedTrimCharacters(text, true));

  // The argument is a set of characters, stripped from both ends in whatever order they come. A
  // blank between letters stays.
  EXPECT_EQ(QPostProcessor::trimFunction(" \t")("\t city \t"), "city");
  EXPECT_EQ(QPostProcessor::trimFunction(" ")("a b"), "a b");
}

TEST(QGlobalTextFieldFormatterTest, AllRequirementsRunInOrder) {
  // Mask first, then the 12-character cut: a full phone number fits exactly.
  QGlobalTextFieldFormatter phone("***-***-****", 12, 0, std::nullopt, std::nullopt);
  std::string text = "1234567890";
  EXPECT_FALSE(phone.processedWithAllRequirement(text, true));
  EXPECT_EQ(text, "123-456-7890");
  // Trimming runs last, after the cut.
  QGlobalTextFieldFormatter postal(std::nullopt, 7, 6, std::nullopt, " ");
  // Eight characters are cut to " K1A 0B" and then lose the leading blank. Trimming first would
  // have left "K1A 0B1", which fits the limit of 7 whole.
  text = " K1A 0B1";
  EXPECT_TRUE(postal.processedWithAllRequirement(text, true));
  EXPECT_EQ(text, "K1A 0B");
  text = "K1A ";
  EXPECT_FALSE(postal.processedWithAllRequirement(text, true));
  EXPECT_TRUE(postal.processedWithAllRequirement(text, false));
  EXPECT_EQ(text, "K1A");
}

TEST(QGlobalTextFieldFormatterTest, NeedFormat) {
  QGlobalTextFieldFormatter sixteen(std::nullopt, 16, 0, std::nullopt, std::nullopt);
  std::string text = "123456789012345";
  // Gives false when the edited text would pass unchanged: 15 characters plus one fill the limit
  // of 16. The next edit would make 17, so it gives true.
  EXPECT_FALSE(sixteen.needFormatWithInputString(text, {15, 0}, "6"));
  text = "1234567890123456";
  EXPECT_TRUE(sixteen.needFormatWithInputString(text, {16, 0}, "7"));
  EXPECT_FALSE(sixteen.needFormatWithInputString(text, {15, 1}, ""));
  // An edit location past the end of the normalised text.
  text = "12";
  EXPECT_TRUE(sixteen.needFormatWithInputString(text, {5, 0}, "3"));
  // A range running past the end is applied as far as the text goes.
  text = "12";
  EXPECT_FALSE(sixteen.needFormatWithInputString(text, {1, 9}, "x"));

  // The current text is normalised in place.
  QGlobalTextFieldFormatter trimming(std::nullopt, 16, 0, std::nullopt, " ");
  text = " ab";
  // The location counts in the normalised text: " ab" becomes "ab", so 2 is its end and the result
  // is "abc". A blank put in front would be trimmed again, hence true below.
  EXPECT_FALSE(trimming.needFormatWithInputString(text, {2, 0}, "c"));
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(trimming.needFormatWithInputString(text, {0, 0}, " "));
}

TEST(QGlobalTextFieldFormatterTest, RangeTranslation) {
  QGlobalTextFieldFormatter phone("***-***-****", 12, 0, std::nullopt, std::nullopt);
  struct Case {
    TextRange formatted;
    TextRange plain;
  };
  // Hyphens before the location are subtracted and those inside the range are not counted: in
  // "123-456-7890" place 6 is the sixth digit, plain index 5. A range over just the hyphen becomes
  // empty, {3, 0}. Past the mask both hyphens still count, so 20 becomes 18.
  const Case from[] = {
      {{6, 1}, {5, 1}}, {{3, 1}, {3, 0}}, {{0, 12}, {0, 10}}, {{4, 0}, {3, 0}}, {{11, 1}, {9, 1}}, {{20, 2}, {18, 2}},
  };
  for (const auto& c : from) {
    EXPECT_EQ(phone.translateRangeFromFormatedString(c.formatted), c.plain)
        << c.formatted.location << "," << c.formatted.length;
  }
  // In this table the first range is the input and the second the expected result. The location
  // passes through unchanged, as a place in the shown text; only the length grows by the literals
  // run over. From place 3, one character covers the hyphen and a digit, so its length becomes 2.
  const Case to[] = {
      {{3, 1}, {3, 2}}, {{0, 1}, {0, 1}}, {{2, 1}, {2, 2}}, {{0, 10}, {0, 12}}, {{12, 1}, {12, 1}}, {{4, 0}, {4, 0}},
  };
  for (const auto& c : to) {
    EXPECT_EQ(phone.translateRangeToFormattedString(c.formatted), c.plain)
        << c.formatted.location << "," << c.formatted.length;
  }
  QGlobalTextFieldFormatter none;
  EXPECT_EQ(none.translateRangeFromFormatedString({3, 1}), (TextRange{3, 1}));
  EXPECT_EQ(none.translateRangeToFormattedString({3, 1}), (TextRange{3, 1}));
}

TEST(QGlobalTextFieldFormatterTest, UnformatBlockHoldsItsFormatterWeakly) {
  auto f = masked("***-***-****");
  const auto unformat = f->unformatFunction();
  EXPECT_EQ(unformat("123-456-7890"), "1234567890");
  f->setFormatString("(**)****-****");
  // The block made before the mask changed uses the new one, so it reads the mask at each call.
  EXPECT_EQ(unformat("(12)3456-7890"), "1234567890");
  // This was the only owner, so the formatter is gone and the block returns its input as it is.
  f.reset();
  EXPECT_EQ(unformat("123-456-7890"), "123-456-7890");
}

// What a masked form field does with one edit, in the calling order the formatter is built for.
struct MaskedField {
  std::shared_ptr<QGlobalTextFieldFormatter> formatter;
  std::string text;
  size_t caret = 0;

  void edit(TextRange range, const std::string& replacement) {
    // Must use the shown text's range before the literals are removed, since both places and
    // lengths shift with them.
    const TextRange plainRange = formatter->translateRangeFromFormatedString(range);
    // Deleting a trailing literal is handled apart. On the normal path "555-" would unmask to
    // "555", lose nothing and be masked to "555-" again, so backspace could not get past the
    // hyphen.
    if (replacement.empty() && range.length == 1 && range.max() == Utf16::length(text) && plainRange.length == 0) {
      text = Utf16::replaceRange(text, range.location, range.length, "");
      caret = range.location;
      return;
    }
    // The edit is made on a copy, so a refused one leaves both text and caret as they were.
    std::string plain = text;
    formatter->unProcessedWithFormatterString(plain);
    std::string edited = Utf16::replaceRange(plain, plainRange.location, plainRange.length, replacement);
    if (formatter->processedWithAllRequirement(edited, true)) return;  // refused
    text = edited;
    caret = range.location;
    if (!replacement.empty()) {
      // The caret goes behind the inserted characters and the literals they run over; the minimum
      // keeps it within the text.
      const TextRange shown = formatter->translateRangeToFormattedString({range.location, Utf16::length(replacement)});
      caret = std::min(shown.max(), Utf16::length(text));
    }
  }
  void type(const std::string& keys) {
    for (char k : keys) edit({Utf16::length(text), 0}, std::string(1, k));
  }
  // Needs a non-empty text, since the range starts one place before its end.
  void backspace() { edit({Utf16::length(text) - 1, 1}, ""); }
};

TEST(QGlobalTextFieldFormatterTest, MaskedFieldKeyByKey) {
  // The telephone field of the US, as the factories set it up.
  auto phone = QFieldInputFactories::getPhoneFormatterFunction()(QCountryUS);
  phone->setFormatString(QFieldInputFactories::getPhoneFormatterStringFactory()(QCountryUS));
  MaskedField field{phone, "", 0};
  // The third and sixth digits bring their hyphen with them. The eleventh is refused by the mask,
  // which has ten stars, before the length limit of 16 matters.
  const std::pair<char, std::string> steps[] = {
      {'5', "5"},           {'5', "55"},           {'5', "555-"},         {'1', "555-1"},
      {'2', "555-12"},      {'3', "555-123-"},     {'4', "555-123-4"},    {'5', "555-123-45"},
      {'6', "555-123-456"}, {'7', "555-123-4567"}, {'8', "555-123-4567"},  // the mask is full: the key is refused
  };
  for (const auto& [key, shown] : steps) {
    field.type(std::string(1, key));
    EXPECT_EQ(field.text, shown) << key;
  }
  EXPECT_EQ(field.caret, 12u);
  EXPECT_EQ(phone->unformatFunction()(field.text), "5551234567");

  // Deleting: a digit goes and the literal before it is shown again; a trailing literal goes alone.
  field.text = "555-1";
  // The range {4, 1} maps to the fourth digit; "555" is left and masked to "555-". The next
  // backspace meets only the hyphen and takes the special path, and the third removes a digit.
  field.backspace();
  EXPECT_EQ(field.text, "555-");
  field.backspace();
  EXPECT_EQ(field.text, "555");
  field.backspace();
  EXPECT_EQ(field.text, "55");

  // Typing in the middle puts the caret after the typed digit (and a literal it runs over).
  field.text = "555-123-4567";
  field.edit({3, 1}, "");
  EXPECT_EQ(field.text, "555-123-4567");  // the hyphen maps to nothing: the plain text is unchanged
  field.text = "555-123-";
  // The plain text "555123" becomes "5595123" and is masked afresh. The 9 at place 2 is followed
  // by a hyphen, so the caret moves by two, to 4.
  field.edit({2, 0}, "9");
  EXPECT_EQ(field.text, "559-512-3");
  EXPECT_EQ(field.caret, 4u);

  // Pasting, with and without the literals, and too much.
  const std::tuple<std::string, std::string> pastes[] = {
      {"5551234567", "555-123-4567"}, {"555-123-4567", "555-123-4567"}, {"55512345678", ""}};
  for (const auto& [paste, shown] : pastes) {
    // A new field for each paste: eleven digits are refused as a whole rather than shortened, so
    // its text stays empty.
    MaskedField empty{phone, "", 0};
    empty.edit({0, 0}, paste);
    EXPECT_EQ(empty.text, shown) << paste;
  }

  // Brazil and Australia: the parenthesised mask within 13 characters.
  auto br = QFieldInputFactories::getPhoneFormatterFunction()(QCountryBR);
  br->setFormatString(QFieldInputFactories::getPhoneFormatterStringFactory()(QCountryBR));
  MaskedField brField{br, "", 0};
  brField.type("1198765432");
  EXPECT_EQ(brField.text, "(11)9876-5432");
  // Ten digits fill all the stars, so one more is dropped by the mask step and the edit is
  // refused.
  brField.type("1");
  EXPECT_EQ(brField.text, "(11)9876-5432");
}

}  // namespace
}  // namespace quor
