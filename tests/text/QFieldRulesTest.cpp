/*
 * Feeds tables of text to the field rules, and tables of countries to the factories that pick a
 * rule or a formatter. A rule returns the message to show, and an empty message means the text is
 * accepted. A factory getter returns a function, which then takes the country, hence the doubled
 * calls. Formatters are handed out without a mask, so where one applies it is fetched from a
 * second factory and set before any text is run through.
 */
#include <gtest/gtest.h>

#include "text/QFieldInputFactories.h"
#include "text/QFieldRules.h"

namespace quor {
namespace {

using Rule = QFieldRules::Rule;

// One rule applied to one text. The name only labels a failure, so it may repeat; an empty message
// is the expected result for accepted text.
struct RuleCase {
  const char* name;
  Rule rule;
  std::string text;
  std::string message;
};

// Here n counts copies, not bytes: 24 copies of a two-byte letter are 48 bytes but 24 characters.
// Zero copies give an empty string.
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(QFieldRulesTest, RulesAndTheirMessages) {
  // The long texts sit on the edges of the limits: a first name passes at 24 characters and fails
  // at 25, a global state passes at 100 and fails at 101. The 51 sharp s letters are within 100 as
  // typed but make 102 once upper-cased. The postal code with a NUL is built with an explicit
  // length of 5, because the plain literal would end at "1234" and test only a short code.
  const RuleCase cases[] = {
      {"first", QFieldRules::validationFirstName(), "", "Enter first name"},
      {"first", QFieldRules::validationFirstName(), repeat("a", 24), ""},
      {"first", QFieldRules::validationFirstName(), repeat("a", 25), "Invalid first name"},
      {"first", QFieldRules::validationFirstName(), repeat("\xC3\xA9", 24), ""},  // counts characters, not bytes
      {"last", QFieldRules::validationLastName(), "", "Enter last name"},
      {"last", QFieldRules::validationLastName(), repeat("b", 25), "Invalid last name"},
      {"email", QFieldRules::validationUserEmail(), "", "Enter email address"},
      {"email", QFieldRules::validationUserEmail(), "not-an-address", "Invalid email address"},
      {"email", QFieldRules::validationUserEmail(), "ann@example.com", ""},
      {"line1", QFieldRules::validationAddressLine1(), "", "Enter address"},
      {"line1", QFieldRules::validationAddressLine1ForBR(), repeat("x", 140), ""},
      {"line1", QFieldRules::validationAddressLine1ofCNHK(), repeat("x", 141), "Invalid address"},
      {"line2 BR", QFieldRules::validationAddressLine2ofBR(), "", "Enter neighborhood"},
      {"line2 BR", QFieldRules::validationAddressLine2ofBR(), "Centro", ""},
      {"line2", QFieldRules::validationAddressLine2forGeneral(), "", ""},
      {"complement", QFieldRules::validationAddressComplementofBR(), repeat("x", 500), ""},
      {"line3", QFieldRules::validationAddressLine3(), "", ""},
      {"city", QFieldRules::validationCity(), "", "Enter city/town"},
      {"city", QFieldRules::validationCityForCNHK(), repeat("c", 101), "Invalid city Error Label"},
      {"city opt", QFieldRules::validationCityOptional(), "", ""},
      {"city opt", QFieldRules::validationCityOptional(), repeat("c", 101), "Invalid city Error Label"},
      {"state AU", QFieldRules::validationStateforAU(), "", "Enter state Error Label"},
      {"state US", QFieldRules::validationStateforUS(), "ny", ""},
      {"state BR", QFieldRules::validationStateforBR(), "", "Enter"},
      {"state CNHK", QFieldRules::validationStateforCNHK(), "", ""},
      {"state global", QFieldRules::validationStateforEnGlobal(), "", ""},
      {"state global", QFieldRules::validationStateforEnGlobal(), repeat("s", 100), ""},
      {"state global", QFieldRules::validationStateforEnGlobal(), repeat("s", 101), "Invalid state Error Label"},
      // Upper-casing comes first: each sharp s becomes two letters.
      {"state global", QFieldRules::validationStateforEnGlobal(), repeat("\xC3\x9F", 51), "Invalid state Error Label"},
      {"zip US", QFieldRules::validationZipCodeForUS(), "", "Enter zip/postal code"},
      {"zip US", QFieldRules::validationZipCodeForUS(), "abcde", ""},
      {"zip US", QFieldRules::validationZipCodeForUS(), "1234", "Invalid zip code Error Label"},
      {"zip US", QFieldRules::validationZipCodeForUS(), "123456", "Invalid zip code Error Label"},
      // A postal code holds no control character and no digit but "0" to "9".
      {"zip US", QFieldRules::validationZipCodeForUS(), std::string("1234\0", 5), "Invalid zip code Error Label"},
      {"zip US", QFieldRules::validationZipCodeForUS(), "\u0661\u0662\u0663\u0664\u0665",
       "Invalid zip code Error Label"},
      {"zip US", QFieldRules::validationZipCodeForUS(), "1234\x7f", "Invalid zip code Error Label"},
      {"zip IN", QFieldRules::validationZipCodeForIN(), "\u0967\u0967\u0966\u0966\u0966\u0967",
       "Invalid zip code Error Label"},
      {"zip GB", QFieldRules::validationZipCodeForGB(), "SW1A\t1AA\x01", "Invalid zip code Error Label"},
      {"zip CA", QFieldRules::validationZipCodeForCA(), "K1A 0B1", ""},
      {"zip CA", QFieldRules::validationZipCodeForCA(), "K1A0B", "Invalid zip code Error Label"},
      {"zip AU", QFieldRules::validationZipCodeForAU(), "2000", ""},
      {"zip NZ", QFieldRules::validationZipCodeForNZ(), "60110", "Invalid zip code Error Label"},
      {"zip CN", QFieldRules::validationZipCodeForCN(), "100000", ""},
      {"zip IN", QFieldRules::validationZipCodeForIN(), "110001", ""},
      {"zip IN", QFieldRules::validationZipCodeForIN(), "- - - ", "Invalid zip code Error Label"},
      {"zip BR", QFieldRules::validationZipCodeForBR(), "01310-100", ""},
      {"zip BR", QFieldRules::validationZipCodeForBR(), "-- -", "Invalid zip code Error Label"},
      {"zip BR", QFieldRules::validationZipCodeForBR(), repeat("1", 17), "Invalid zip code Error Label"},
      {"zip GB", QFieldRules::validationZipCodeForGB(), "", "Enter zip/postal code"},
      {"zip GB", QFieldRules::validationZipCodeForGB(), "x", ""},
      {"zip global", QFieldRules::validationZipCodeForEnGlobal(), "", "Enter zip/postal code"},
      {"zip optional", QFieldRules::validationZipCodeForEnGlobalOptional(), "", ""},
      {"zip COHKAE", QFieldRules::validationZipCodeForCOHKAE(), "", ""},
      {"house", QFieldRules::validationBrazilStreetNumber(), "", "Enter House Number"},
      {"phone US", QFieldRules::validationPhoneNumberForUS_CA(), "", "Enter phone number"},
      {"phone US", QFieldRules::validationPhoneNumberForUS_CA(), "12", "Invalid phone number"},
      {"phone AU", QFieldRules::validationPhoneNumberForAU(), "12", "Invalid phone number"},
      {"phone BR", QFieldRules::validationPhoneNumberForBR(), "(11)9876-543", "Invalid phone number"},
      {"phone BR", QFieldRules::validationPhoneNumberForBR(), "(11)9876-5432", ""},
      {"phone NZ", QFieldRules::validationPhoneNumberForNZ_Global(), "", "Enter phone number"},
      {"phone NZ", QFieldRules::validationPhoneNumberForNZ_Global(), "1", ""},
      {"CEP", QFieldRules::validationCEPFieldForBrazil(), "", "Enter CEP"},
      {"CEP", QFieldRules::validationCEPFieldForBrazil(), "01310-10", "Invalid CEP"},
      {"CEP", QFieldRules::validationCEPFieldForBrazil(), "01310-100", ""},
  };
  // Messages are compared word for word, so a change to the wording fails here. The brackets make
  // empty and blank inputs visible in the failure output.
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.text), c.message) << c.name << " [" << c.text << "]";
}

// The question here is which rule a country gets. The empty text parts required fields from
// optional ones and from fields that have no rule.
TEST(QFieldRulesTest, RulesByCountry) {
  // Empty and over-long texts through every factory, per country: "" valid, "E" a message
  // for the empty text, "-" no rule.
  struct Row {
    QCountryEnum country;
    const char* line2;
    const char* city;
    const char* state;
    const char* zip;
    const char* house;
    const char* phone;
  };
  // The last two rows cast plain numbers to the enum and expect the same answers as the AR row:
  // postal code and phone required, no house number rule, the other columns optional.
  const Row rows[] = {
      {QCountryAU, "", "Enter city/town", "Enter state Error Label", "Enter zip/postal code", "-",
       "Enter phone number"},
      {QCountryNZ, "", "", "Enter state Error Label", "Enter zip/postal code", "-", "Enter phone number"},
      {QCountryCN, "Enter address", "Enter city/town", "", "Enter zip/postal code", "-", "Enter phone number"},
      {QCountryHK, "Enter address", "Enter city/town", "", "", "-", "Enter phone number"},
      {QCountryAR, "", "", "", "Enter zip/postal code", "-", "Enter phone number"},
      {QCountryCO, "", "", "", "", "-", "Enter phone number"},
      {QCountryMY, "", "Enter city/town", "", "Enter zip/postal code", "-", "Enter phone number"},
      {QCountryBR, "Enter neighborhood", "Enter city/town", "Enter", "Enter zip/postal code", "Enter House Number",
       "Enter phone number"},
      {QCountryPL, "", "Enter city/town", "", "Enter zip/postal code", "Enter House Number", "Enter phone number"},
      {QCountryIE, "", "Enter city/town", "", "Enter zip/postal code", "-", "Enter phone number"},
      {QCountryGB, "", "Enter city/town", "", "Enter zip/postal code", "-", "Enter phone number"},
      {static_cast<QCountryEnum>(40), "", "", "", "Enter zip/postal code", "-", "Enter phone number"},
      {static_cast<QCountryEnum>(-1), "", "", "", "Enter zip/postal code", "-", "Enter phone number"},
  };
  // A factory may return no rule, so the rule is tested before the call. Answering "-" keeps that
  // case apart from a rule that accepts the empty text, which gives "".
  const auto message = [](const Rule& rule) { return rule ? rule("") : std::string("-"); };
  for (const auto& r : rows) {
    // Called without the helper above, so the country of each row must have a rule for the first
    // address line, and that rule must refuse empty text.
    EXPECT_EQ(QFieldRules::validationAddressLine1ofCountry()(r.country)(""), "Enter address") << r.country;
    EXPECT_EQ(message(QFieldRules::validationAddressLine2ofCountry()(r.country)), r.line2) << r.country;
    EXPECT_EQ(message(QFieldRules::getCityValicationFactory()(r.country)), r.city) << r.country;
    EXPECT_EQ(message(QFieldRules::validationStateofCountry()(r.country)), r.state) << r.country;
    EXPECT_EQ(message(QFieldRules::validationZipCodeofCountry()(r.country)), r.zip) << r.country;
    EXPECT_EQ(message(QFieldRules::validationStreetNumberFactory()(r.country)), r.house) << r.country;
    EXPECT_EQ(message(QFieldRules::validationPhoneNumberofCountry()(r.country)), r.phone) << r.country;
  }
  // Empty text cannot reveal a length limit: AR and HK both accept it, yet AR refuses 101
  // characters and HK takes them.
  const std::string state101 = repeat("s", 101);
  EXPECT_EQ(QFieldRules::validationStateofCountry()(QCountryAR)(state101), "Invalid state Error Label");
  EXPECT_EQ(QFieldRules::validationStateofCountry()(QCountryHK)(state101), "");
  // Wrong-length texts show which rule was picked. Four digits satisfy the AU rule ("2000" in the
  // first test) but not the US one, and IN refuses five digits where it took the six of "110001".
  EXPECT_EQ(QFieldRules::validationZipCodeofCountry()(QCountryUS)("1234"), "Invalid zip code Error Label");
  EXPECT_EQ(QFieldRules::validationZipCodeofCountry()(QCountryIN)("11000"), "Invalid zip code Error Label");
  EXPECT_EQ(QFieldRules::validationPhoneNumberofCountry()(QCountryBR)("(11)9876-543"), "Invalid phone number");
}

TEST(QFieldRulesTest, WholeFieldChecks) {
  // The whole-field check can be laxer than the country's rule: for BR the rule answers "Enter" to
  // an empty state, while this check accepts it.
  EXPECT_TRUE(QFieldRules::isStateFieldValid("", "BR"));
  EXPECT_TRUE(QFieldRules::isStateFieldValid("", "FR"));  // outside the sixteen
  EXPECT_FALSE(QFieldRules::isStateFieldValid("", "US"));
  EXPECT_FALSE(QFieldRules::isStateFieldValid(repeat("s", 101), "AR"));
  EXPECT_TRUE(QFieldRules::isStateFieldValid(repeat("s", 100), "AR"));
  EXPECT_TRUE(QFieldRules::isZipcodeFieldValid("", "HK"));
  // The same holds for GB, whose postal code rule asks for input when the text is empty.
  EXPECT_TRUE(QFieldRules::isZipcodeFieldValid("", "GB"));
  EXPECT_FALSE(QFieldRules::isZipcodeFieldValid("", "MX"));
  EXPECT_FALSE(QFieldRules::isZipcodeFieldValid("", "NZ"));
  EXPECT_FALSE(QFieldRules::isNameFieldValid(repeat("n", 25), "US"));
  EXPECT_TRUE(QFieldRules::isAddressLine2FieldValid("", "US"));
  EXPECT_FALSE(QFieldRules::isAddressLine3_SuburbFieldValid(repeat("x", 101), "NZ"));
  // The result is a number, not a bool. In a condition the 0 for a non-empty text would read as
  // false and the 2 for an empty one as true.
  EXPECT_EQ(QFieldRules::validateAddressText(""), 2);
  EXPECT_EQ(QFieldRules::validateAddressText("x"), 0);

  // The dictionary carries both a switch and texts. The switch decides which key is looked up for
  // an empty field, and the standard message is itself the key of its replacement, so "Invalid
  // email address" comes out as "Bad address".
  const auto mobile = QFieldRules::validationUserEmailWithDictionaryForErrors(
      {{"supportsMobileAsUserName", "1"},
       {"noInputWhileSupportingMobile", "Enter email or mobile"},
       {"Invalid email address", "Bad address"}});
  EXPECT_EQ(mobile(""), "Enter email or mobile");
  EXPECT_EQ(mobile("nope"), "Bad address");
  EXPECT_EQ(mobile("ann@example.com"), "");
  const auto plain = QFieldRules::validationUserEmailWithDictionaryForErrors({});
  // A key without an entry is returned as the message itself, so a caller that wants readable text
  // here has to supply one.
  EXPECT_EQ(plain(""), "noInputWithoutMobileSupport");
  EXPECT_EQ(plain("nope"), "Invalid email address");
}

TEST(QFieldInputFactoriesTest, SettingsByCountry) {
  using platform::AutocapitalizationType;
  using platform::KeyboardType;
  // An empty optional means the country has none of that setting: no mask, no characters to trim,
  // or no street number formatter at all.
  struct Row {
    QCountryEnum country;
    KeyboardType zipKeyboard;
    std::optional<std::string> zipMask;
    std::int64_t zipMax;
    std::optional<std::string> zipTrim;
    std::optional<std::string> phoneMask;
    std::int64_t phoneMax;
    std::int64_t stateMax;
    AutocapitalizationType stateCaps;
    std::optional<std::int64_t> houseMax;
  };
  const auto words = AutocapitalizationType::Words;
  const auto all = AutocapitalizationType::AllCharacters;
  const auto pad = KeyboardType::NumberPad;
  const auto def = KeyboardType::Default;
  // Limits count the literals of a mask too: ten digits and two hyphens fill the CA phone limit of
  // 12 exactly. The US has the same mask under a limit of 16, so there the mask ends the input
  // first, as the 6 places of the PL postal mask do. The cast numbers 22 and -5 share the fallback
  // settings, which equal those of IE.
  const Row rows[] = {
      {QCountryUS, pad, {}, 5, {}, "***-***-****", 16, 2, all, {}},
      {QCountryCA, def, {}, 7, " ", "***-***-****", 12, 2, all, {}},
      {QCountryAU, pad, {}, 4, {}, "(**)****-****", 16, 3, all, {}},
      {QCountryBR, def, {}, 16, " ", "(**)****-****", 16, 2, all, 15},
      {QCountryPL, pad, "**-***", 16, {}, {}, 16, 100, words, 15},
      {QCountryGB, def, {}, 8, " ", {}, 16, 100, words, {}},
      {QCountryCN, pad, {}, 6, " ", {}, 16, 100, words, {}},
      {QCountryIN, pad, {}, 6, " ", {}, 16, 100, words, {}},
      {QCountryFR, pad, {}, 5, {}, {}, 16, 100, words, {}},
      {QCountryES, pad, {}, 5, {}, {}, 16, 100, words, {}},
      {QCountryNZ, pad, {}, 4, {}, {}, 16, 100, words, {}},
      {QCountryIE, def, {}, 16, {}, {}, 16, 100, words, {}},
      {static_cast<QCountryEnum>(22), def, {}, 16, {}, {}, 16, 100, words, {}},
      {static_cast<QCountryEnum>(-5), def, {}, 16, {}, {}, 16, 100, words, {}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(QFieldInputFactories::getZipcodeKeyBoardFunction()(r.country), r.zipKeyboard) << r.country;
    EXPECT_EQ(QFieldInputFactories::getZipcodeFormatterStringFactory()(r.country), r.zipMask) << r.country;
    const auto zip = QFieldInputFactories::getZipcodeFormatterFunction()(r.country);
    // Fatal, because the lines below dereference the formatter.
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->maxLength(), r.zipMax) << r.country;
    EXPECT_EQ(zip->notAllowedTrimCharacters(), r.zipTrim) << r.country;
    // True even for PL, which has a mask: until setFormatString is called, its formatter would
    // leave the digits without a hyphen.
    EXPECT_FALSE(zip->formatString()) << r.country;
    EXPECT_EQ(QFieldInputFactories::getPhoneFormatterStringFactory()(r.country), r.phoneMask) << r.country;
    EXPECT_EQ(QFieldInputFactories::getPhoneFormatterFunction()(r.country)->maxLength(), r.phoneMax) << r.country;
    EXPECT_EQ(QFieldInputFactories::getStateFormatterFunction()(r.country)->maxLength(), r.stateMax) << r.country;
    EXPECT_EQ(QFieldInputFactories::getStateAutocapFunction()(r.country), r.stateCaps) << r.country;
    const auto house = QFieldInputFactories::getStreetNumberFormaterFunction()(r.country);
    // A null formatter becomes nullopt, so one comparison covers both whether there is a formatter
    // and what its limit is.
    EXPECT_EQ(house ? std::optional<std::int64_t>(house->maxLength()) : std::nullopt, r.houseMax) << r.country;
  }
  // The rows list only upper limits. With the lower ones, an AU state spans 2 to 3 characters and
  // a GB postal code 6 to 8.
  EXPECT_EQ(QFieldInputFactories::getStateFormatterFunction()(QCountryAU)->minLength(), 2);
  EXPECT_EQ(QFieldInputFactories::getZipcodeFormatterFunction()(QCountryGB)->minLength(), 6);
}

TEST(QFieldInputFactoriesTest, FieldsFollowTheirCountry) {
  // A Canadian postal code loses a leading blank while typed and a trailing one when editing ends.
  auto zip = QFieldInputFactories::getZipcodeFormatterFunction()(QCountryCA);
  // CA has no mask, so this sets an empty optional and the mask step leaves the text alone.
  zip->setFormatString(QFieldInputFactories::getZipcodeFormatterStringFactory()(QCountryCA));
  std::string text = " K1A ";
  // The flag says that editing goes on. The trailing blank has to survive it, or the blank inside
  // "K1A 0B1" could not be typed. The result is true because the leading blank was removed.
  EXPECT_TRUE(zip->processedWithAllRequirement(text, true));
  EXPECT_EQ(text, "K1A ");
  EXPECT_TRUE(zip->processedWithAllRequirement(text, false));
  EXPECT_EQ(text, "K1A");

  // The Polish postal code is masked and unformats to its digits.
  auto pl = QFieldInputFactories::getZipcodeFormatterFunction()(QCountryPL);
  pl->setFormatString(QFieldInputFactories::getZipcodeFormatterStringFactory()(QCountryPL));
  text = "00950";
  // False although the text changed: an added hyphen is not reported, only the loss of characters
  // is. Five digits fill the five stars, so nothing is lost.
  EXPECT_FALSE(pl->processedWithAllRequirement(text, true));
  EXPECT_EQ(text, "00-950");
  EXPECT_EQ(pl->unformatFunction()(text), "00950");

  // The state of AU takes at most three characters.
  auto state = QFieldInputFactories::getStateFormatterFunction()(QCountryAU);
  std::string st = "NSWX";
  // Four characters meet a limit of 3, so the X is cut and the loss is reported as true.
  EXPECT_TRUE(state->processedWithAllRequirement(st, true));
  EXPECT_EQ(st, "NSW");

  // Each call gives a formatter of its own.
  EXPECT_NE(QFieldInputFactories::getPhoneFormatterFunction()(QCountryUS),
            QFieldInputFactories::getPhoneFormatterFunction()(QCountryUS));
}

}  // namespace
}  // namespace quor
