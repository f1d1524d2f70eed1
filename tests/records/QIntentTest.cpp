/*
 * Feeds JSON answers to a QIntent and checks both the fields it keeps and what it pushes into the
 * shared merchant configuration, payment instrument manager and address manager. Those three are
 * singletons, so a second answer within one test acts on what the first left behind, and tests
 * that expect nothing held need them to start out empty. The managers are mostly read back as id
 * lists in held order, so a duplicate, a gap or a changed order shows up in a single comparison.
 */
#include "records/QIntent.h"
#include "records/QMerchantConfig.h"
#include "services/QAddressManager.h"
#include "services/QImageFetcher.h"
#include "services/QPaymentInstrumentManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;

class QIntentTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    // Image requests are answered synchronously with no image and a loading error, so reading
    // cards here never waits for the network or depends on it.
    QImageFetcher::setTransportForTests([](const std::string&, QImageFetcher::Completion done) {
      done(nullptr, std::string(), platform::Error("NSURLErrorDomain", -1004));
    });
  }

  // The nested billing address has no id of its own, so the ids seen through billingIds() come
  // from billingAddressId. Its line1 repeats the card id, which gives two cards sharing a billing
  // id different address text: they merge by id, not by content.
  static json card(const std::string& id, const std::string& billingId, bool preferred = false) {
    return {{"id", id}, {"billingAddressId", billingId}, {"default", preferred}, {"billingAddress", {{"line1", id}}}};
  }
  static json address(const std::string& id, bool preferred = false) {
    return {{"id", id}, {"line1", id}, {"default", preferred}};
  }
  // A card without an id is listed as "<absent>" instead of being skipped, so it makes the
  // comparison fail visibly.
  static std::vector<std::string> cardIds() {
    std::vector<std::string> ids;
    for (const auto& c : QPaymentInstrumentManager::sharedInstance()->paymentInstruments()) {
      ids.push_back(c->paymentInstrumentId.value_or("<absent>"));
    }
    return ids;
  }
  static std::vector<std::string> billingIds() {
    std::vector<std::string> ids;
    for (const auto& a : QPaymentInstrumentManager::sharedInstance()->billingAddresses()) {
      ids.push_back(a->addressID.value_or("<absent>"));
    }
    return ids;
  }
  static std::vector<std::string> shippingIds() {
    std::vector<std::string> ids;
    for (const auto& a : QAddressManager::sharedInstance()->shippingAddresses()) {
      ids.push_back(a->addressID.value_or("<absent>"));
    }
    return ids;
  }
};

TEST_F(QIntentTest, FullAnswerFillsRecordConfigurationAndManagers) {
  // In nlohmann::json a braced list of pairs that start with a string becomes an object, and other
  // lists become arrays. So {{"countryCode", "US"}} is one region object, and the extra braces
  // around it make a list, even for a single region.
  const json answer = {{"intentId", "INT-1"},
                       {"consumerTermsConditions", "terms"},
                       {"responseStatus", {{"code", "0"}}},
                       {"merchantConfig",
                        {{"merchantCountryCode", "US"},
                         {"shippingConstraints",
                          {{"acceptedRegions", {{"region", {{{"countryCode", "US"}}, {{"countryCode", "CA"}}}}}}}},
                         {"billingConstraints", {{"acceptedRegions", {{"region", {{{"countryCode", "US"}}}}}}}},
                         {"paymentConstraints", {{"paymentTypes", {{"paymentType", {{{"cardBrand", "AMEX"}}}}}}}}}},
                       {"paymentInstrument", {card("PI-1", "BA-1"), card("PI-2", "BA-1", true), card("PI-3", "BA-2")}},
                       {"shippingAddress", {address("SA-1"), address("SA-2", true)}}};
  QIntent intent;
  intent.readFromJSONDictionary(answer);

  EXPECT_EQ(intent.intentId(), "INT-1");
  EXPECT_EQ(intent.consumerTermsAndConditions(), "terms");
  EXPECT_EQ(intent.responseStatus(), (json{{"code", "0"}}));
  EXPECT_EQ(QMerchantConfig::sharedInstance()->country(), "US");

  auto cards = QPaymentInstrumentManager::sharedInstance();
  // Card brands are held in a short form: "AMEX" in the answer is reported as "am".
  EXPECT_EQ(cards->acceptedCardTypesByMerchant(), std::vector<std::string>{"am"});
  EXPECT_EQ(cardIds(), (std::vector<std::string>{"PI-1", "PI-2", "PI-3"}));
  EXPECT_EQ(billingIds(), (std::vector<std::string>{"BA-1", "BA-2"}));  // a shared billing address once
  // Selected and preferred are separate choices. The default flag on PI-2 decides only the
  // preferred card, while the selection goes to the first card held; the two addresses below
  // behave the same way.
  EXPECT_EQ(cards->selectedPaymentInstrument()->paymentInstrumentId, "PI-1");
  EXPECT_EQ(cards->preferredPaymentInstrument()->paymentInstrumentId, "PI-2");
  EXPECT_FALSE(cards->selectedPaymentInstrument()->isPreferredCard);

  auto addresses = QAddressManager::sharedInstance();
  EXPECT_EQ(addresses->acceptedShippingCountriesByMerchant(), (std::vector<json>{"US", "CA"}));
  EXPECT_EQ(addresses->acceptedBillingCountriesByMerchant(), std::vector<json>{"US"});
  EXPECT_EQ(shippingIds(), (std::vector<std::string>{"SA-1", "SA-2"}));
  EXPECT_EQ(addresses->selectedShippingAddress()->addressID, "SA-1");
  EXPECT_EQ(addresses->preferredShippingAddress()->addressID, "SA-2");
}

TEST_F(QIntentTest, MissingListsLeaveManagersAloneAndEmptyListsReselect) {
  QIntent first;
  first.readFromJSONDictionary(
      {{"paymentInstrument", {card("PI-1", "BA-1"), card("PI-2", "BA-2")}}, {"shippingAddress", {address("SA-1")}}});
  auto cards = QPaymentInstrumentManager::sharedInstance();
  auto addresses = QAddressManager::sharedInstance();
  // Both selections are moved off what a fresh selection would pick, the second card instead of
  // the first and no address instead of SA-1. Without this, an unwanted reselect in the loop below
  // would go unnoticed.
  cards->setSelectedPaymentInstrument(cards->paymentInstruments()[1]);
  addresses->setSelectedShippingAddress(nullptr);

  // An absent key, a null and a value that is not a list count alike as no list. The last answer
  // has a string for the cards and a single object, not wrapped in a list, for the address.
  const json untouched[] = {json::object(),
                            {{"paymentInstrument", nullptr}, {"shippingAddress", nullptr}},
                            {{"paymentInstrument", "PI-9"}, {"shippingAddress", {{"id", "SA-9"}}}}};
  for (const auto& answer : untouched) {
    QIntent intent;
    intent.readFromJSONDictionary(answer);
    EXPECT_EQ(cardIds(), (std::vector<std::string>{"PI-1", "PI-2"})) << answer.dump();
    EXPECT_EQ(cards->selectedPaymentInstrument()->paymentInstrumentId, "PI-2") << answer.dump();
    EXPECT_FALSE(addresses->selectedShippingAddress()) << answer.dump();
  }

  QIntent intent;
  // These are real lists, although they yield no records: one is empty, the other holds only a
  // number and a string. Nothing is added, but the selection is made again from what is already
  // held, so PI-2 gives way to PI-1 and the cleared address to SA-1.
  intent.readFromJSONDictionary({{"paymentInstrument", json::array()}, {"shippingAddress", json::array({1, "x"})}});
  EXPECT_EQ(cards->selectedPaymentInstrument()->paymentInstrumentId, "PI-1");
  EXPECT_EQ(addresses->selectedShippingAddress()->addressID, "SA-1");
}

TEST_F(QIntentTest, EmptyListWithNoHeldCardsSelectsNothing) {
  QIntent intent;
  // An empty list triggers a reselect even when nothing is held, and the result must then be null,
  // not an access to the first element of an empty list.
  intent.readFromJSONDictionary({{"paymentInstrument", json::array()}, {"shippingAddress", json::array()}});
  EXPECT_FALSE(QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument());
  EXPECT_FALSE(QPaymentInstrumentManager::sharedInstance()->preferredPaymentInstrument());
  EXPECT_FALSE(QAddressManager::sharedInstance()->selectedShippingAddress());
}

TEST_F(QIntentTest, WithoutDefaultTheFirstBecomesSelectedAndPreferred) {
  QIntent intent;
  intent.readFromJSONDictionary({{"paymentInstrument", {card("PI-1", "B1"), card("PI-2", "B2"), card("PI-3", "B3")}},
                                 {"shippingAddress", {address("SA-1"), address("SA-2")}}});
  auto cards = QPaymentInstrumentManager::sharedInstance();
  // The pointers are compared, not the ids: the preferred card is the same object as the first
  // list entry. That is why the flag set on it, though its JSON said false, can be read through
  // the list.
  EXPECT_EQ(cards->preferredPaymentInstrument(), cards->paymentInstruments().front());
  EXPECT_TRUE(cards->paymentInstruments().front()->isPreferredCard);
  EXPECT_FALSE(cards->paymentInstruments()[1]->isPreferredCard);
  auto addresses = QAddressManager::sharedInstance();
  EXPECT_EQ(addresses->preferredShippingAddress(), addresses->shippingAddresses().front());
  EXPECT_TRUE(addresses->shippingAddresses().front()->isPreferredAddress);
}

TEST_F(QIntentTest, SecondAnswerAddsOnlyNewIdsButDefaultFlagStillCounts) {
  QIntent first;
  // No card is marked default here, so PI-1 receives the flag, which the second answer must take
  // away again.
  first.readFromJSONDictionary({{"paymentInstrument", {card("PI-1", "B1"), card("PI-2", "B2")}}});
  auto cards = QPaymentInstrumentManager::sharedInstance();
  // Kept to tell the PI-2 object held now from the one the second answer creates.
  const auto heldSecond = cards->paymentInstruments()[1];

  QIntent second;
  // PI-2 is already known, so the list grows only by PI-4 and PI-2 keeps its place. Its default
  // flag still counts and makes the newly read object the preferred one, so compare it with
  // earlier cards by id, not by pointer.
  second.readFromJSONDictionary({{"paymentInstrument", {card("PI-2", "B2", true), card("PI-4", "B4")}}});
  EXPECT_EQ(cardIds(), (std::vector<std::string>{"PI-1", "PI-2", "PI-4"}));
  EXPECT_EQ(billingIds(), (std::vector<std::string>{"B1", "B2", "B4"}));
  const auto preferred = cards->preferredPaymentInstrument();
  ASSERT_TRUE(preferred);
  EXPECT_EQ(preferred->paymentInstrumentId, "PI-2");
  EXPECT_NE(preferred, heldSecond);                               // the newly read copy
  EXPECT_FALSE(cards->paymentInstruments()[0]->isPreferredCard);  // the first answer's default gave way
}

TEST_F(QIntentTest, TwoDefaultCardsLeaveOneDefault) {
  QIntent intent;
  // The last default wins: PI-1 is marked first, then PI-3 takes over and PI-1 has to lose its
  // flag.
  intent.readFromJSONDictionary(
      {{"paymentInstrument", {card("PI-1", "B1", true), card("PI-2", "B2"), card("PI-3", "B3", true)}}});
  auto cards = QPaymentInstrumentManager::sharedInstance();
  EXPECT_EQ(cards->preferredPaymentInstrument()->paymentInstrumentId, "PI-3");
  std::vector<std::string> flagged;
  for (const auto& c : cards->paymentInstruments()) {
    // Collects the flagged cards from the whole list, because the preferred pointer alone would
    // not show a stale flag on PI-1. The id is dereferenced unchecked, which works since each card
    // here has one.
    if (c->isPreferredCard) flagged.push_back(*c->paymentInstrumentId);
  }
  EXPECT_EQ(flagged, std::vector<std::string>{"PI-3"});
}

TEST_F(QIntentTest, BillingIdsAreComparedAsPlainText) {
  QIntent intent;
  // The order matters. Read as a regular expression, "B.1" would match the earlier "BX1" and ".*"
  // would match anything, so both would be dropped as duplicates, while "[" is not even a valid
  // expression.
  intent.readFromJSONDictionary(
      {{"paymentInstrument", {card("PI-1", "BX1"), card("PI-2", "B.1"), card("PI-3", ".*"), card("PI-4", "[")}}});
  EXPECT_EQ(billingIds(), (std::vector<std::string>{"BX1", "B.1", ".*", "["}));
}

TEST_F(QIntentTest, AnswerWithoutConfigurationPushesTheEarlierOne) {
  auto config = QMerchantConfig::sharedInstance();
  // The shared configuration is filled directly, without an intent. The intent below brings a null
  // merchantConfig, yet reading it must still hand ELO and BR from here to the managers.
  config->readFromJSONDictionary(
      {{"paymentConstraints", {{"paymentTypes", {{"paymentType", {{{"cardBrand", "ELO"}}}}}}}},
       {"billingConstraints", {{"acceptedRegions", {{"region", {{{"countryCode", "BR"}}}}}}}}});
  QIntent intent;
  intent.readFromJSONDictionary({{"intentId", "INT-2"}, {"merchantConfig", nullptr}});
  EXPECT_EQ(QPaymentInstrumentManager::sharedInstance()->acceptedCardTypesByMerchant(), std::vector<std::string>{"el"});
  EXPECT_EQ(QAddressManager::sharedInstance()->acceptedBillingCountriesByMerchant(), std::vector<json>{"BR"});
  // The configuration read "shippingConstraints" as absent: nothing pushed.
  EXPECT_TRUE(QAddressManager::sharedInstance()->acceptedShippingCountriesByMerchant().empty());
}

TEST_F(QIntentTest, AnswersOfTheWrongShapeReadAsAbsent) {
  // The shapes go from a wrong top level (null, array, string) through wrong field types to a card
  // list without a single object. A number is not converted, so intentId 5 reads as absent and not
  // as "5".
  const json answers[] = {json(),
                          json::array({1}),
                          json("x"),
                          {{"intentId", 5}, {"responseStatus", nullptr}, {"merchantConfig", "x"}},
                          {{"paymentInstrument", {nullptr, 3, json::array()}}}};
  for (const auto& answer : answers) {
    QIntent intent;
    intent.readFromJSONDictionary(answer);
    EXPECT_FALSE(intent.intentId()) << answer.dump();
    EXPECT_FALSE(intent.responseStatus()) << answer.dump();
  }
  // Checked once after the loop: the manager is shared, so a card created by one of the answers
  // would still be there.
  EXPECT_TRUE(QPaymentInstrumentManager::sharedInstance()->paymentInstruments().empty());
}

}  // namespace
}  // namespace quor
