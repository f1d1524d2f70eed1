/*
 * Runs the static card checks of QPaymentInstrumentManager: brand from a number or a text, Luhn
 * and field length, expiry, security code and name fields. Tables of inputs go through one or more
 * functions, with an empty optional standing for an absent value. The ELO prefixes are state held
 * by the shared instance, so a test that expects ELO from a number has to call setEloBinRange
 * first. The expiry results depend on the date the fixture sets.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "services/QPaymentInstrumentManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using M = QPaymentInstrumentManager;
using Text = std::optional<std::string>;

class QCardChecksTest : public testing::QuorTest {
 protected:
  // 2026-06-15 12:00 UTC: the current month is 06, the current year 26.
  void SetUp() override {
    QuorTest::SetUp();
    // The cast to a reference throws std::bad_cast if the current clock is not a VirtualClock, so
    // the tests stop rather than run on real time.
    dynamic_cast<platform::VirtualClock&>(platform::Clock::current()).setWallTime(1781524800);
  }
};

TEST_F(QCardChecksTest, BrandByPrefix) {
  // One prefix is a JSON number and the other a string. Both must match the first six digits of a
  // card number, as 438935 does for 4389350000000002.
  M::sharedInstance()->setEloBinRange({438935, "457631"});
  struct Case {
    Text number;
    Text code;
    QCardType type;
  };
  // Many rows sit at the edges of the ranges: MasterCard holds 2221 and 2720 but neither 2219 nor
  // 2721, and Discover holds 6011 but not 6012. Without a brand the code is absent and the type is
  // QCardTypeUnknown.
  const Case cases[] = {
      {"4111-1111-1111-1111", "qu", QCardTypeQuor},
      {"4389350000000002", "el", QCardTypeELO},
      {"4576310000000000", "el", QCardTypeELO},
      {"2221000000000009", "mc", QCardTypeMasterCard},
      {"2720990000000000", "mc", QCardTypeMasterCard},
      {"2721000000000000", {}, QCardTypeUnknown},
      {"2219990000000000", {}, QCardTypeUnknown},
      {"5100000000000000", "mc", QCardTypeMasterCard},
      {"5599990000000000", "mc", QCardTypeMasterCard},
      {"6011000000000004", "di", QCardTypeDiscover},
      {"6599990000000000", "di", QCardTypeDiscover},
      {"6012000000000000", {}, QCardTypeUnknown},
      {"6440000000000000", "di", QCardTypeDiscover},
      {"3400000000000000", "am", QCardTypeAmericanExpress},
      {"379999000000000", "am", QCardTypeAmericanExpress},
      {"36000000000000", {}, QCardTypeUnknown},
      {"41111", {}, QCardTypeUnknown},  // below six characters: no brand
      {"", {}, QCardTypeUnknown},
      {{}, {}, QCardTypeUnknown},
  };
  for (const auto& c : cases) {
    const std::string label = c.number.value_or("(absent)");
    EXPECT_EQ(M::determineCardType(c.number), c.code) << label;
    EXPECT_EQ(M::cardType(c.number), c.type) << label;
  }
  // Dashes go before the six-character test of the type, not of the code.
  EXPECT_EQ(M::cardType("4-1-1-1-1-1"), QCardTypeQuor);
  // Without dashes this is 411, three digits and too short for a brand. The number above leaves
  // 411111, exactly six.
  EXPECT_EQ(M::cardType("4-1-1"), QCardTypeUnknown);
  EXPECT_EQ(M::cardTypeString("4111111111111111"), "QUOR");
  EXPECT_EQ(M::cardTypeString("5100000000000000"), "MASTERCARD");
  EXPECT_EQ(M::cardTypeString("3400000000000000"), "AMEX");
  EXPECT_EQ(M::cardTypeString("4389350000000002"), "ELO");
  // With no brand the text is empty, whereas determineCardType gives no value at all.
  EXPECT_EQ(M::cardTypeString("9999990000000000"), "");
}

TEST_F(QCardChecksTest, EloListMembers) {
  EXPECT_FALSE(M::isELO("4389350000000002"));  // nothing has answered yet
  // The string and the floating-point number must both work as prefixes, 457631.0 matching like
  // 457631. The word, the null and the object must neither throw nor keep the good members from
  // matching.
  M::sharedInstance()->setEloBinRange({"438935", 457631.0, "junk", nullptr, nlohmann::json::object()});
  EXPECT_TRUE(M::isELO("4389350000000002"));
  EXPECT_TRUE(M::isELO("4576310000000000"));
  EXPECT_FALSE(M::isELO("abcdef0000000000"));  // a junk member matches nothing
  // Five digits cannot fill a six-digit prefix, even though 43893 begins a listed one.
  EXPECT_FALSE(M::isELO("43893"));
  // The list belongs to one checkout.
  M::selfDestruct();
  // The number that matched above no longer does, so a new checkout has to be given its list
  // again.
  EXPECT_FALSE(M::isELO("4389350000000002"));
}

TEST_F(QCardChecksTest, BrandTexts) {
  struct Case {
    Text brand;
    QCardType type;
    Text display;
  };
  // Two-letter codes and full names both lead to a type. The code qe must match whole to mean
  // Orbelin, since qex falls back to Quor. A leading EL is not enough for ELO, as ELECTRONIC
  // shows, and DINERSCLUB is folded into Discover.
  const Case cases[] = {
      {"qu", QCardTypeQuor, "Quor"},
      {"qe", QCardTypeQuorOrbelin, "Orbelin"},  // the Orbelin code, not Quor
      {"QE", QCardTypeQuorOrbelin, "Orbelin"},
      {"qex", QCardTypeQuor, "Quor"},
      {"QUOR", QCardTypeQuor, "Quor"},
      {"Quor", QCardTypeQuor, "Quor"},
      {"mc", QCardTypeMasterCard, "MasterCard"},
      {"MASTERCARD", QCardTypeMasterCard, "MasterCard"},
      {"AMEX", QCardTypeAmericanExpress, "Amex"},
      {"am", QCardTypeAmericanExpress, "Amex"},
      {"di", QCardTypeDiscover, "Discover"},
      {"DINERSCLUB", QCardTypeDiscover, "Discover"},
      {"el", QCardTypeELO, "ELO"},
      {"ELO", QCardTypeELO, "ELO"},
      {"ELECTRONIC", QCardTypeUnknown, {}},
      {"ORBELIN", QCardTypeQuorOrbelin, "Orbelin"},
      {"Orbelin", QCardTypeQuorOrbelin, "Orbelin"},
      {"ORB", QCardTypeUnknown, {}},
      {"VISA", QCardTypeUnknown, {}},
      {"", QCardTypeUnknown, {}},
      {{}, QCardTypeUnknown, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(M::cardTypeFromCardBrandString(c.brand), c.type) << c.brand.value_or("(absent)");
    EXPECT_EQ(M::cardBrandDisplayTextFromBrandString(c.brand), c.display) << c.brand.value_or("(absent)");
  }
  // This type keeps a display text of its own, although the brand text DINERSCLUB leads to
  // Discover.
  EXPECT_EQ(M::cardBrandDisplayText(QCardTypeDinersClub), "DinersClub");
  EXPECT_EQ(M::cardBrandDisplayText(static_cast<QCardType>(42)), std::nullopt);
}

TEST_F(QCardChecksTest, NumberLengthAndLuhn) {
  struct Case {
    Text number;
    bool luhn;
    bool field;
  };
  // The Luhn check doubles every second digit from the right, takes 9 off a result above 9 and
  // wants a sum divisible by 10. For 4222222222222 that is six doubled twos, 24, plus six plain
  // twos, 12, plus the leading 4, which makes 40. Thirteen zeros sum to 0 and pass too. The field
  // check also wants at least 15 characters, so a row may pass the first and fail the second.
  const Case cases[] = {
      {"4111-1111-1111-1111", true, true},
      {"4111-1111-1111-1112", false, false},
      {"4111111111111111", true, true},
      {"340001000000007", true, true},
      {"4222222222222", true, false},          // 13 digits pass the check but the field wants 15 characters
      {"4222-2222-22222", true, true},         // dashes count for the field
      {"411111111111", false, false},          // 12 digits
      {"41111111111111111111", false, false},  // 20 digits
      {"4111 1111 1111 1111", false, false},
      {"4111111111111a11", false, false},
      {"0000000000000", true, false},
      {"", false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(M::isValidCreditCardNumber(c.number), c.luhn) << c.number.value_or("(absent)");
    EXPECT_EQ(M::isCardNumberFieldValid(c.number), c.field) << c.number.value_or("(absent)");
  }
}

TEST_F(QCardChecksTest, Expiry) {
  struct Case {
    Text expiry;
    bool valid;
  };
  // The current month still counts, so 06/26 passes and 05/26 does not. The furthest year is 15
  // ahead, 26 + 15 = 41, which lets 12/41 through and stops 01/42. Month and year need two digits
  // each, hence the refusal of 6/26 and 07/2026.
  const Case cases[] = {
      {"06/26", true},    {"05/26", false}, {"12/26", true},  {"01/27", true},  {"12/41", true},  {"01/42", false},
      {"12/25", false},   {"6/26", false},  {"00/27", false}, {"13/27", false}, {"06/", false},   {"06", false},
      {"06/26/1", false}, {"/26", false},   {"", false},      {{}, false},      {"ab/27", false}, {"07/2026", false},
  };
  for (const auto& c : cases) EXPECT_EQ(M::isExpirationFieldValid(c.expiry), c.valid) << c.expiry.value_or("(absent)");
}

TEST_F(QCardChecksTest, SecurityCode) {
  struct Case {
    Text cvv;
    Text number;
    bool byNumber;
  };
  // A number under the Amex rule takes four digits or, as here, five; the other numbers take
  // exactly three. With an empty or absent number the brand is open, and three or four digits will
  // do.
  const Case byNumber[] = {
      {"1234", "3400010000000000", true},
      {"12345", "3400010000000000", true},
      {"123", "3400010000000000", false},
      {"123", "3400000000000000", true},
      {"1234", "3400000000000000", false},
      {"123", "3499990000000000", true},
      {"123", "4111111111111111", true},
      {"1234", "4111111111111111", false},
      {"123", "", true},
      {"1234", {}, true},
      {"12", {}, false},
      {"", {}, false},
      {{}, "4111111111111111", false},
  };
  for (const auto& c : byNumber) {
    EXPECT_EQ(M::isCVVFieldValidForCardNumber(c.cvv, c.number), c.byNumber)
        << c.cvv.value_or("(absent)") << " " << c.number.value_or("(absent)");
  }
  // The prefix 340000 does not count for the four-digit rule, though cardType calls it American
  // Express, while 340001 does.
  EXPECT_FALSE(M::isAmex("3400000000000000"));
  EXPECT_TRUE(M::isAmex("3400010000000000"));
  EXPECT_TRUE(M::isCVVFieldValidForCardBrand("1234", "AMEX"));
  EXPECT_FALSE(M::isCVVFieldValidForCardBrand("123", "AMEX"));
  // By brand the Amex length is exactly four, so the 12345 accepted by number above is refused
  // here.
  EXPECT_FALSE(M::isCVVFieldValidForCardBrand("12345", "am"));
  EXPECT_TRUE(M::isCVVFieldValidForCardBrand("123", "QUOR"));
  EXPECT_FALSE(M::isCVVFieldValidForCardBrand("", "QUOR"));
  EXPECT_TRUE(M::hasRequiredLengthForCvvForCardBrand("123", {}));
}

TEST_F(QCardChecksTest, SecurityCodeIsAsciiDigitsOnly) {
  // Right length, wrong characters: letters, a sign, an exponent, a NUL, Arabic-Indic digits.
  const std::string cases[] = {"abc", "-12", "1e2", std::string("12\0", 3), "\u0661\u0662\u0663", " 12", "12 "};
  // The explicit length keeps the NUL as a third character; built from the literal alone, the
  // string would end at 12 and fail for its length instead.
  for (const std::string& cvv : cases) {
    SCOPED_TRACE(cvv);
    EXPECT_FALSE(M::isCVVFieldValidForCardNumber(cvv, "4111111111111111"));
    // With no number both three and four digits would do, so this refusal cannot come from the
    // card's brand.
    EXPECT_FALSE(M::isCVVFieldValidForCardNumber(cvv, std::nullopt));
    EXPECT_FALSE(M::isCVVFieldValidForCardBrand(cvv, "QUOR"));
  }
  // Three ASCII digits pass with the same number, so the refusals above come from the characters.
  EXPECT_TRUE(M::isCVVFieldValidForCardNumber("738", "4111111111111111"));
}

TEST_F(QCardChecksTest, NicknameAndCardholder) {
  // A nickname is optional, so empty and absent both pass, while the cardholder name below is
  // refused when empty.
  EXPECT_TRUE(M::isCardNickNameFieldValid(""));
  EXPECT_TRUE(M::isCardNickNameFieldValid({}));
  EXPECT_TRUE(M::isCardNickNameFieldValid("Ann's card-2"));
  EXPECT_TRUE(M::isCardNickNameFieldValid("Cart\xC3\xA3o \xE5\x8D\xA1"));
  EXPECT_FALSE(M::isCardNickNameFieldValid("card \xF0\x9F\x92\xB3"));
  EXPECT_FALSE(M::isCardNickNameFieldValid("card.1"));
  EXPECT_FALSE(M::isCardNickNameFieldValid("card\xD9\xA3"));  // digits other than ASCII

  // The allowed characters differ from the nickname's: a full stop is accepted here and a digit is
  // not.
  EXPECT_TRUE(M::isCardholderNameFieldValid("J. O'Neil-Smith ~`\""));
  EXPECT_TRUE(M::isCardholderNameFieldValid(std::string(120, 'a')));
  EXPECT_FALSE(M::isCardholderNameFieldValid(std::string(121, 'a')));
  EXPECT_FALSE(M::isCardholderNameFieldValid(""));
  EXPECT_FALSE(M::isCardholderNameFieldValid("Ann 2"));
}

}  // namespace
}  // namespace quor
