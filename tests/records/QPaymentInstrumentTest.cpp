/*
 * Feeds wallet answers to QPaymentInstrument and checks which fields they fill, from a complete
 * card down to answers that are not objects. Texts of the wrong type read as absent and missing
 * flags as false, and the billing address record exists in either case. Cases use a fresh card
 * each, because a reading does not reset everything: isDomesticOnly keeps an earlier true. The
 * last two tests compare two cards for visible changes and read a billing address on its own.
 */
#include "records/QBillingAddress.h"
#include "records/QPaymentInstrument.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;

class QPaymentInstrumentTest : public testing::QuorTest {};

// The flags come in several forms on purpose: real booleans, the text "true" and the number 1. The
// id inside billingAddress is there to be overruled by billingAddressId.
const json kCard = {
    {"id", "PI-1"},
    {"nickName", "Travel"},
    {"nameOnCard", "ANA LIMA"},
    {"lastFourDigits", "1111"},
    {"expirationDate", {{"month", "09"}, {"year", "2031"}}},
    {"paymentType", {{"cardBrand", "QUOR"}, {"cardType", "CREDIT"}}},
    {"billingAddress", {{"id", "ignored"}, {"line1", "1 Main"}, {"billingAccepted", true}}},
    {"billingAddressId", "BA-1"},
    {"verificationStatus", "VERIFIED"},
    {"expired", false},
    {"cardArts", {{"front", {{{"baseImageFileName", "art.png"}, {"height", "100"}, {"width", "160"}}}}}},
    {"avsResponseCode", "Y"},
    {"productCode", "P1"},
    {"accepted", "true"},
    {"default", true},
    {"combinationCard", "C"},
    {"comboCardSet", 1},
    {"nonAcceptanceReason", "DOMESTIC_ONLY"}};

TEST_F(QPaymentInstrumentTest, ReadsAFullCard) {
  QPaymentInstrument card;
  card.readFromJSONDictionary(kCard);
  EXPECT_EQ(card.paymentInstrumentId, "PI-1");
  EXPECT_EQ(card.nickName, "Travel");
  EXPECT_EQ(card.nameOnCard, "ANA LIMA");
  EXPECT_EQ(card.lastFourDigits, "1111");
  EXPECT_EQ(card.expirationMonth, "09");
  EXPECT_EQ(card.expirationYear, "2031");
  EXPECT_EQ(card.cardBrand, "QUOR");
  EXPECT_EQ(card.cardType, "CREDIT");
  EXPECT_EQ(card.billingAddress->line1, "1 Main");
  EXPECT_TRUE(card.billingAddress->billingAccepted);
  // The address takes its id from the card's billingAddressId, not from the "ignored" inside the
  // nested object.
  EXPECT_EQ(card.billingAddress->addressID, "BA-1");
  EXPECT_EQ(card.billingAddressId, "BA-1");
  EXPECT_EQ(card.verificationStatus, CARD_VERIFIED);
  EXPECT_FALSE(card.expired);
  // Stops the test before an empty list would be indexed.
  ASSERT_EQ(card.cardArts.size(), 1u);
  EXPECT_EQ(card.cardArts[0].url, "art.png");
  EXPECT_EQ(card.cardArts[0].height, "100");
  EXPECT_EQ(card.cardArts[0].width, "160");
  EXPECT_EQ(card.avsResponseCode, "Y");
  EXPECT_EQ(card.productCode, "P1");
  EXPECT_TRUE(card.accepted);
  EXPECT_TRUE(card.isPreferredCard);
  EXPECT_TRUE(card.isCombinationCard);
  EXPECT_EQ(card.comboCardOption, 1);
  EXPECT_TRUE(card.isComboCardSet);
  EXPECT_TRUE(card.isDomesticOnly);
}

TEST_F(QPaymentInstrumentTest, MinimalNullAndWronglyTypedCardsReadAsAbsent) {
  // Nothing is converted to fit: the number 12 does not become the id "12", nor 1111 the last four
  // digits. "09/31" is not split into month and year, and a full card inside a list is not
  // unwrapped.
  const json cases[] = {
      json::object(),
      {{"id", nullptr},
       {"expirationDate", nullptr},
       {"paymentType", nullptr},
       {"billingAddress", nullptr},
       {"billingAddressId", nullptr},
       {"cardArts", nullptr},
       {"combinationCard", nullptr},
       {"default", nullptr}},
      {{"id", 12},
       {"expirationDate", "09/31"},
       {"paymentType", json::array({"QUOR"})},
       {"billingAddress", 5},
       {"billingAddressId", json::object()},
       {"cardArts", "art"},
       {"combinationCard", 1},
       {"default", "no"},
       {"lastFourDigits", 1111},
       {"accepted", 0.0},
       {"nonAcceptanceReason", 3}},
      json::array({kCard}),
      json("card"),
  };
  for (const auto& answer : cases) {
    QPaymentInstrument card;
    card.readFromJSONDictionary(answer);
    EXPECT_FALSE(card.paymentInstrumentId) << answer.dump();
    EXPECT_FALSE(card.lastFourDigits) << answer.dump();
    EXPECT_FALSE(card.expirationMonth) << answer.dump();
    EXPECT_FALSE(card.expirationYear) << answer.dump();
    EXPECT_FALSE(card.cardBrand) << answer.dump();
    // Callers can count on an address record even when the answer has none or holds a 5 in its
    // place. Its line1 is then an empty text, while its id is absent.
    ASSERT_TRUE(card.billingAddress) << answer.dump();
    EXPECT_FALSE(card.billingAddress->addressID) << answer.dump();
    EXPECT_EQ(card.billingAddress->line1, std::string()) << answer.dump();
    EXPECT_TRUE(card.cardArts.empty()) << answer.dump();
    EXPECT_FALSE(card.isPreferredCard || card.accepted || card.isCombinationCard || card.isDomesticOnly)
        << answer.dump();
    EXPECT_EQ(card.comboCardOption, 0) << answer.dump();
  }
}

// The wallet answers "" for a card without a nickname; blanks alone are no nickname either.
TEST_F(QPaymentInstrumentTest, ABlankNicknameReadsAsNone) {
  const struct {
    json nickName;
    Text read;
  } cases[] = {{"", std::nullopt}, {"   ", std::nullopt}, {"\t\n", std::nullopt}, {" Travel", " Travel"}};
  // Blanks decide just whether there is a nickname; they are not trimmed from a real one, so "
  // Travel" keeps its leading space.
  for (const auto& c : cases) {
    QPaymentInstrument card;
    card.readFromJSONDictionary({{"nickName", c.nickName}});
    EXPECT_EQ(card.nickName, c.read) << c.nickName.dump();
  }
}

TEST_F(QPaymentInstrumentTest, CardWithoutBillingAddressStillCarriesItsId) {
  QPaymentInstrument card;
  card.readFromJSONDictionary({{"billingAddressId", "BA-7"}});
  // The id is put on the address record even though the answer has no address to go with it.
  EXPECT_EQ(card.billingAddress->addressID, "BA-7");
  EXPECT_EQ(card.billingAddress->line1, std::string());
}

TEST_F(QPaymentInstrumentTest, FlagValuesFollowTheTruthRules) {
  const struct {
    json value;
    bool truth;
  } cases[] = {
      {true, true},
      {false, false},
      {1, true},
      {0, false},
      {-3, true},
      {0.0, false},
      {0.25, true},
      {1e300, true},
      {"YES", true},
      {"y", true},
      {"True", true},
      {"t", true},
      {"1", true},
      {"9x", true},
      {"0", false},
      {"01", false},
      {"no", false},
      {"", false},
      {" Y", false},
      {"false", false},
      {json::array({1}), false},
      {json::object(), false},
  };
  for (const auto& c : cases) {
    QPaymentInstrument card;
    // One value goes to three keys, so the flags cannot drift apart in how they read it.
    card.readFromJSONDictionary({{"expired", c.value}, {"accepted", c.value}, {"default", c.value}});
    EXPECT_EQ(card.expired, c.truth) << c.value.dump();
    EXPECT_EQ(card.accepted, c.truth) << c.value.dump();
    EXPECT_EQ(card.isPreferredCard, c.truth) << c.value.dump();
  }
}

TEST_F(QPaymentInstrumentTest, CombinationAndDomesticOnlyValues) {
  const struct {
    json combination;
    json reason;
    bool combo;
    bool domesticOnly;
  } cases[] = {
      {"A", "DOMESTIC_ONLY", true, true}, {"C", "OTHER", true, false}, {"B", "domestic_only", false, false},
      {"c", nullptr, false, false},       {"CA", 7, false, false},
  };
  for (const auto& c : cases) {
    QPaymentInstrument card;
    card.readFromJSONDictionary({{"combinationCard", c.combination}, {"nonAcceptanceReason", c.reason}});
    EXPECT_EQ(card.isCombinationCard, c.combo) << c.combination.dump();
    // comboCardOption follows the flag: 1 for a combination card, otherwise 0.
    EXPECT_EQ(card.comboCardOption, c.combo ? 1 : 0) << c.combination.dump();
    EXPECT_EQ(card.isDomesticOnly, c.domesticOnly) << c.reason.dump();
  }
  // Another reason leaves a flag already set as it was.
  QPaymentInstrument card;
  // Set by hand, since a new card starts with false and could not show that the value survives.
  card.isDomesticOnly = true;
  card.readFromJSONDictionary({{"nonAcceptanceReason", "OTHER"}});
  EXPECT_TRUE(card.isDomesticOnly);
}

TEST_F(QPaymentInstrumentTest, CardArtGroupsAsObjectOrList) {
  const json art1 = {{"baseImageFileName", "one.png"}};
  const json art2 = {{"baseImageFileName", "two.png"}, {"height", 20}};
  const struct {
    const char* what;
    json arts;
    std::vector<std::string> urls;
  } cases[] = {
      {"list of groups", json::array({json::array({art1, art2}), json::array({art2})}), {"one.png", "two.png"}},
      {"object of groups", {{"a", json::array({art1})}, {"b", json::array({art2})}}, {"one.png", "two.png"}},
      {"empty group and empty first object",
       json::array({json::array(), json::array({json::object(), art1}), json::array({art2})}),
       {"two.png"}},
      {"groups of the wrong type", json::array({"x", 3, art1, nullptr}), {}},
  };
  for (const auto& c : cases) {
    QPaymentInstrument card;
    card.readFromJSONDictionary({{"cardArts", c.arts}});
    std::vector<std::string> urls;
    // The marker keeps a picture without address visible in the comparison instead of letting it
    // pass as an empty text.
    for (const auto& art : card.cardArts) urls.push_back(art.url.value_or("<absent>"));
    EXPECT_EQ(urls, c.urls) << c.what;
  }
  QPaymentInstrument card;
  card.readFromJSONDictionary({{"cardArts", json::array({json::array({art2})})}});
  EXPECT_FALSE(card.cardArts[0].height);  // a number is not a text
}

TEST_F(QPaymentInstrumentTest, VisibleCardInfoChange) {
  // Sets just the nickname, month and year, the fields these cases vary. Passing {} leaves one
  // absent.
  auto card = [](Text nick, Text month, Text year) {
    QPaymentInstrument c;
    c.nickName = std::move(nick);
    c.expirationMonth = std::move(month);
    c.expirationYear = std::move(year);
    return c;
  };
  const struct {
    const char* what;
    QPaymentInstrument a, b;
    bool changed;
  } cases[] = {
      {"same", card("N", "01", "30"), card("N", "01", "30"), false},
      {"nickname", card("N", "01", "30"), card("M", "01", "30"), true},
      {"month", card("N", "01", "30"), card("N", "02", "30"), true},
      {"year", card("N", "01", "30"), card("N", "01", "31"), true},
      {"both lack a nickname", card({}, "01", "30"), card({}, "01", "30"), true},
      {"one lacks the year", card("N", "01", "30"), card("N", "01", {}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a.visibleCardInfoChangedFrom(c.b), c.changed) << c.what;
}

TEST_F(QPaymentInstrumentTest, BillingAddressRecordReadsItsKeys) {
  QBillingAddress address;
  // The same reading rules hold for the address alone: null and the number 5 leave their texts
  // absent, and "Y" sets the flag.
  address.readFromJSONDictionary(
      {{"personName", "Ana"}, {"line1", "1 Main"}, {"postalCode", nullptr}, {"countryCode", 5}, {"accepted", "Y"}});
  EXPECT_EQ(address.personName, "Ana");
  EXPECT_EQ(address.line1, "1 Main");
  EXPECT_FALSE(address.postalCode);
  EXPECT_FALSE(address.countryCode);
  EXPECT_TRUE(address.accepted);
}

}  // namespace
}  // namespace quor
