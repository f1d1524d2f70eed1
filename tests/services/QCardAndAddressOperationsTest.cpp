/*
 * Checks how cards and addresses are added, changed and deleted: the JSON bodies sent, the lists
 * and defaults held by the two managers afterwards, and the error code chosen for each failure. A
 * test either scripts the next answer for a path or lets the sandbox wallet answer from its own
 * state, which then has to be seeded with the same ids. Completions are recorded in shared result
 * objects and waited for. The managers are singletons that keep their lists between calls, so
 * tests with several cases destroy them to start afresh.
 */
#include <gmock/gmock.h>

#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "platform/http/URLError.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "services/QAddressManager.h"
#include "services/QDataAccessManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

// Requests for an existing card or address add "/" and its id to these paths, for example
// ".../paymentinstrument/c-1".
const std::string kCards = "/wallet-services-web/pi/account/ARMGUID/paymentinstrument";
const std::string kAddresses = "/wallet-services-web/account/ARMGUID/address";

// Tests pass an empty id for a card yet to be added; the real id arrives with the answer.
std::shared_ptr<QPaymentInstrument> card(const std::string& id, bool preferred = false) {
  auto c = std::make_shared<QPaymentInstrument>();
  c->paymentInstrumentId = id;
  c->isPreferredCard = preferred;
  return c;
}

// As with cards, an empty id stands for an address that the service has not numbered yet.
std::shared_ptr<QAddress> address(const std::string& id, bool preferred = false) {
  auto a = std::make_shared<QAddress>();
  a->addressID = id;
  a->isPreferredAddress = preferred;
  return a;
}

class QCardAndAddressOperationsTest : public testing::SandboxFixture {
 protected:
  // The base fixture comes first because the ad host below is read from its sandbox.
  void SetUp() override {
    SandboxFixture::SetUp();
    testing::setMerchantKey("merchant-key");
    // Conversion pings of a card addition stay on the sandbox.
    platform::Settings::set(kSettingAdHost, sandbox->baseURL());
  }
  // The manager is looked up on each call and not stored, so that after selfDestruct() a test gets
  // the new one.
  std::shared_ptr<QPaymentInstrumentManager> cards() { return QPaymentInstrumentManager::sharedInstance(); }
  std::shared_ptr<QAddressManager> addresses() { return QAddressManager::sharedInstance(); }
  void answer(const std::string& path, int status, const json& body) { sandbox->answerNext(path, status, body.dump()); }
  // The request is dereferenced unchecked, so call this only after one has gone to the path.
  json sentBody(const std::string& path) { return sandbox->lastRequestTo(path)->jsonBody(); }
  // The sandbox customer's stored cards or addresses, by id.
  void seed(const char* list, const std::vector<std::string>& ids) {
    // Needed where the sandbox answers by itself: it must know the ids that the manager holds. The
    // other fields are the same for each entry.
    sandbox->withState([&](json& state) {
      json entries = json::array();
      for (const auto& id : ids) entries.push_back({{"id", id}, {"line1", "1 Road"}, {"countryCode", "US"}});
      state["customers"]["returning"][list] = entries;
    });
  }

  // done is kept apart from error because a success leaves error empty and would otherwise look
  // like no answer yet.
  struct CardResult {
    bool done = false;
    std::optional<platform::Error> error;
    std::shared_ptr<QPaymentInstrument> card;
  };
  std::shared_ptr<CardResult> cardResult() { return std::make_shared<CardResult>(); }
  // The completion shares ownership of the result, so it can be called after the test body has let
  // go of its own pointer.
  QPaymentInstrumentManager::CardCompletion into(const std::shared_ptr<CardResult>& r) {
    return [r](const auto& e, const auto& c) {
      r->done = true;
      r->error = e;
      r->card = c;
    };
  }
  // Like the card result, plus the flag telling that the service offered suggestions.
  struct AddressResult {
    bool done = false;
    std::optional<platform::Error> error;
    std::shared_ptr<QAddress> address;
    bool suggestions = false;
  };
  QAddressManager::AddressCompletion into(const std::shared_ptr<AddressResult>& r) {
    return [r](const auto& e, const auto& a, bool s) {
      r->done = true;
      r->error = e;
      r->address = a;
      r->suggestions = s;
    };
  }
};

// ---- Bodies ----

TEST_F(QCardAndAddressOperationsTest, ShippingAddressRecordIsStrippedAndFallsBack) {
  QAddress a;
  a.firstName = "Ana";
  a.lastName = "Lima";
  a.line1 = "";
  a.line1Raw = "Rua A 1";
  a.countryCode = "";
  a.verificationStatus = std::nullopt;
  const json body = QDataAccessManager::shippingAddressBody(a);
  // Without an intent for the session the key is still sent, with an empty value.
  EXPECT_EQ(body["intentId"], "");
  // Flags travel as the texts "true" and "false". Validation is asked for as long as the address
  // is not verified and switched off once it is, as the second body shows.
  EXPECT_EQ(body["validate"], "true");
  const json& record = body["address"];
  EXPECT_EQ(record["personName"], "Ana Lima");
  // An empty line1 falls back to line1Raw.
  EXPECT_EQ(record["line1"], "Rua A 1");
  // Fields without a value are left out of the record and not sent empty.
  EXPECT_FALSE(record.contains("line2"));
  EXPECT_FALSE(record.contains("phone"));
  EXPECT_EQ(record["addressVerificationStatusOverride"], "NOT_VERIFIED");
  EXPECT_EQ(record["default"], "false");
  // No country of its own: the locale's.
  EXPECT_TRUE(record.contains("countryCode"));
  EXPECT_FALSE(record["countryCode"].get<std::string>().empty());

  a.verificationStatus = "VERIFIED";
  a.countryCode = "BR";
  a.nickName = "Home";
  QIntentManager::sharedInstance()->setIntentIdForSession("intent-1");
  const json verified = QDataAccessManager::shippingAddressBody(a);
  EXPECT_EQ(verified["validate"], "false");
  EXPECT_EQ(verified["intentId"], "intent-1");
  EXPECT_EQ(verified["address"]["addressVerificationStatusOverride"], "VERIFIED");
  EXPECT_EQ(verified["address"]["countryCode"], "BR");
  // A nickname takes the place of the first and last name.
  EXPECT_EQ(verified["address"]["personName"], "Home");
}

TEST_F(QCardAndAddressOperationsTest, CardBodiesCarryOnlyTheirKeys) {
  QPaymentInstrument c;
  c.accountNumber = "4111111111111111";
  // The cvv is set but empty, which matters for the two update bodies below.
  c.cvv = "";
  c.billingAddress->firstName = "Ana";
  c.billingAddress->lastName = "Lima";
  QAddress billing;
  billing.firstName = "Rui";
  billing.lastName = "Sa";
  billing.line2 = "Apto 2";

  const json add = QDataAccessManager::addCardBody(c, std::optional<std::string>("addr-1"));
  EXPECT_FALSE(add["paymentInstrument"].contains("nickName"));
  // With just an address id, the name on the card comes from the card's own billing address; with
  // a new address, as further down, it comes from that one.
  EXPECT_EQ(add["paymentInstrument"]["nameOnCard"], "Ana Lima");
  EXPECT_EQ(add["billingAddressId"], "addr-1");
  c.nickName = "Mine";
  EXPECT_EQ(QDataAccessManager::addCardBody(c, billing)["paymentInstrument"]["nickName"], "Mine");
  const json addNew = QDataAccessManager::addCardBody(c, billing);
  EXPECT_EQ(addNew["paymentInstrument"]["nameOnCard"], "Rui Sa");
  // The second address line was filled in, yet the body for adding leaves it out; the body for
  // updating carries it.
  EXPECT_FALSE(addNew["newBillingAddress"].contains("line2"));

  const json update = QDataAccessManager::updateCardBody(c, std::optional<std::string>("addr-1"));
  const json& updated = update["paymentInstrument"];
  // Changing a card does not resend its number. Flags that are not set are left out and not sent
  // as "false".
  EXPECT_FALSE(updated.contains("accountNumber"));
  EXPECT_FALSE(updated.contains("cvv"));
  EXPECT_FALSE(updated.contains("default"));
  EXPECT_FALSE(updated.contains("comboProcessMethodChanged"));
  EXPECT_FALSE(updated.contains("paymentType"));

  // With both flags set the body gains the cvv, the payment type and the two flags. The cvv is
  // sent although it is empty, unlike in the body above.
  c.comboProcessMethodChanged = true;
  c.isPreferredCard = true;
  const json updateNew = QDataAccessManager::updateCardBody(c, billing);
  EXPECT_EQ(updateNew["paymentInstrument"]["cvv"], "");
  EXPECT_EQ(updateNew["paymentInstrument"]["default"], "true");
  EXPECT_EQ(updateNew["paymentInstrument"]["comboProcessMethodChanged"], "true");
  EXPECT_TRUE(updateNew["paymentInstrument"].contains("paymentType"));
  EXPECT_EQ(updateNew["newBillingAddress"]["line2"], "Apto 2");
  // The billing address goes either by id or in full, not both ways.
  EXPECT_FALSE(updateNew.contains("billingAddressId"));
}

// ---- Card manager ----

TEST_F(QCardAndAddressOperationsTest, AddedDefaultCardGoesFirstAndTakesOverTheDefault) {
  auto old = card("c-1", true);
  // Two cards are held, the first as default, so the answer below has a default to replace.
  cards()->setPaymentInstruments({old, card("c-2")});
  cards()->setPreferredPaymentInstrument(old);
  answer(kCards, 200, {{"paymentInstrument", {{"id", "c-3"}, {"default", true}, {"cardBrand", "QUOR"}}}});
  auto r = cardResult();
  cards()->addPaymentInstrument(card(""), std::optional<std::string>("addr-9"), into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  ASSERT_FALSE(r->error);
  // The flag on the old card object must be cleared as well, or two cards would claim to be the
  // default.
  EXPECT_FALSE(old->isPreferredCard);
  EXPECT_EQ(cards()->paymentInstruments().front(), r->card);
  EXPECT_EQ(cards()->preferredPaymentInstrument(), r->card);
  EXPECT_EQ(cards()->selectedPaymentInstrument(), r->card);
  EXPECT_EQ(sentBody(kCards)["billingAddressId"], "addr-9");
}

TEST_F(QCardAndAddressOperationsTest, FirstCardBecomesDefaultOnlyWithAnExistingAddress) {
  // The answer says nothing about a default. Being the first card and using an address known by id
  // is what makes it one.
  answer(kCards, 200, {{"paymentInstrument", {{"id", "c-1"}}}});
  auto r = cardResult();
  cards()->addPaymentInstrument(card(""), std::optional<std::string>("addr-1"), into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  EXPECT_TRUE(r->card->isPreferredCard);
  EXPECT_EQ(cards()->preferredPaymentInstrument(), r->card);

  // A new manager has an empty list, so the second card is again a first card and the new address
  // is the only difference.
  QPaymentInstrumentManager::selfDestruct();
  addresses()->setAcceptedShippingCountriesByMerchant({"US", "BR"});
  answer(kCards, 200,
         {{"paymentInstrument",
           {{"id", "c-2"}, {"billingAddressId", "addr-2"}, {"billingAddress", {{"countryCode", "BR"}}}}}});
  auto second = cardResult();
  cards()->addPaymentInstrument(card(""), address(""), into(second));
  ASSERT_TRUE(waitFor([&] { return second->done; }));
  EXPECT_FALSE(second->card->isPreferredCard);
  EXPECT_FALSE(cards()->preferredPaymentInstrument());
  ASSERT_EQ(cards()->billingAddresses().size(), 1u);
  // Accepted because the answer's country, BR, is among the merchant's countries set above.
  EXPECT_TRUE(cards()->billingAddresses()[0]->accepted);
  EXPECT_EQ(cards()->billingAddresses()[0]->addressID, "addr-2");
  // The new billing address is offered for shipping too.
  EXPECT_EQ(addresses()->shippingAddresses().size(), 1u);
}

TEST_F(QCardAndAddressOperationsTest, AddAnswerWithoutTheCardIsAnError) {
  cards()->setPaymentInstruments({card("c-1")});
  // Both overloads are tried, since the new address and the address id take separate ways into the
  // manager.
  for (bool newAddress : {true, false}) {
    SCOPED_TRACE(newAddress);
    // The status is 200 and says OK, but without a card in the body there is nothing to add. It is
    // reported as an error and the list keeps its one card.
    answer(kCards, 200, {{"responseStatus", {{"status", "OK"}}}});
    auto r = cardResult();
    if (newAddress) {
      cards()->addPaymentInstrument(card(""), address(""), into(r));
    } else {
      cards()->addPaymentInstrument(card(""), std::optional<std::string>("addr-1"), into(r));
    }
    ASSERT_TRUE(waitFor([&] { return r->done; }));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code(), 100096);
    EXPECT_FALSE(r->card);
    EXPECT_EQ(cards()->paymentInstruments().size(), 1u);
  }
}

TEST_F(QCardAndAddressOperationsTest, NewDefaultCardAsksForThePersonalisedButtonOnceAndNamesItsCampaignEvent) {
  QDataStorageManager::storeObject(json("ana@example.com"), kQSDKUserLoginDetails);
  const std::string button = "/wallet-services-web/xo/button.png";
  // Button type 0 fetches the picture once, whether the card is default by the answer or by being
  // the first; type 1 does not fetch it.
  struct Case {
    std::int64_t buttonType;
    bool answerMarksDefault;
    std::size_t fetches;
  } cases[] = {{0, true, 1}, {0, false, 1}, {1, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttonType) + (c.answerMarksDefault ? " default" : " first card"));
    QPaymentInstrumentManager::selfDestruct();
    // The wait below looks for this flag to turn true, so a value left from the previous case
    // would end it too early.
    QDataModel::sharedInstance()->setDynamicButtonAvailable(false);
    QSDKManager::sharedInstance()->setQuorButtonType(c.buttonType);
    // Requests are counted per case, and the events search must not find the previous case's
    // event.
    sandbox->clearRecord();
    answer(kCards, 200, {{"paymentInstrument", {{"id", "c-7"}, {"default", c.answerMarksDefault}}}});
    auto r = cardResult();
    cards()->addPaymentInstrument(card(""), std::optional<std::string>("addr-1"), into(r));
    ASSERT_TRUE(waitFor([&] { return r->done; }));
    ASSERT_FALSE(r->error);
    EXPECT_EQ(cards()->preferredPaymentInstrument(), r->card);
    if (c.fetches) {
      ASSERT_TRUE(waitFor([&] { return QDataModel::sharedInstance()->dynamicButtonAvailable(); }));
    }
    // Gives a second or unwanted fetch the chance to be recorded before the count is compared.
    drain();
    EXPECT_EQ(sandbox->requestsTo(button).size(), c.fetches);

    // The campaign event of the addition carries the card's id.
    json event;
    ASSERT_TRUE(waitFor([&] {
      for (const auto& request : sandbox->requests()) {
        if (request.path.find("/events") != std::string::npos) event = request.jsonBody();
      }
      return !event.is_null();
    }));
    EXPECT_EQ(event["eventName"], "ADD_PAYMENT_INSTRUMENT");
    // The text comparison relies on dump() writing no spaces and sorting keys, which puts
    // attributeKey before attributeValue.
    EXPECT_THAT(event["campaignEventAttributes"].dump(),
                ::testing::HasSubstr(R"({"attributeKey":"paymentInstrumentGuid","attributeValue":"c-7"})"));
  }
}

TEST_F(QCardAndAddressOperationsTest, UpdatedCardThatIsNotDefaultMovesToTheEnd) {
  cards()->setPaymentInstruments({card("c-1"), card("c-2"), card("c-3")});
  // The answer does not mark the card as default, so it leaves its place: c-1, c-2, c-3 becomes
  // c-2, c-3, c-1.
  answer(kCards + "/c-1", 200, {{"paymentInstrument", {{"id", "c-1"}}}});
  auto r = cardResult();
  cards()->updatePaymentInstrument(card("c-1"), std::optional<std::string>("addr-1"), into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  ASSERT_FALSE(r->error);
  ASSERT_EQ(cards()->paymentInstruments().size(), 3u);
  EXPECT_EQ(cards()->paymentInstruments().back()->paymentInstrumentId, "c-1");
  // The changed card also becomes the selected one.
  EXPECT_EQ(cards()->selectedPaymentInstrument(), r->card);
}

TEST_F(QCardAndAddressOperationsTest, DeletingACardSelectsItsNeighbourAndNeverLeavesItTheDefault) {
  struct Case {
    int cards;
    std::string removed;
    std::optional<std::string> selected;
    std::string defaultBrand = "QUOR";
  };
  // Removing the last card selects the one before it, removing the first selects the one after,
  // and removing the sole card leaves no selection. The fourth row repeats the second with another
  // brand, for the sake of the card art.
  for (const Case& c : {Case{3, "c-3", "c-2"}, Case{3, "c-1", "c-2"}, Case{1, "c-1", std::nullopt},
                        Case{3, "c-1", "c-2", "MASTERCARD"}}) {
    QPaymentInstrumentManager::selfDestruct();
    // The default card's personalised picture is kept until that card goes, and the card art
    // until the default goes when it is a Quor card.
    QDataStorageManager::storeObject(platform::jsonData("art"), kQSDKRememberedCardArt);
    QDataStorageManager::storeObject(platform::jsonData("button"), kQSDKQXOArt);
    QDataModel::sharedInstance()->setDynamicButtonAvailable(true);
    std::vector<std::shared_ptr<QPaymentInstrument>> list;
    for (int i = 1; i <= c.cards; ++i) list.push_back(card("c-" + std::to_string(i)));
    // The first card is the default in every case, so its brand decides whether the art goes with
    // it.
    list[0]->cardBrand = c.defaultBrand;
    cards()->setPaymentInstruments(list);
    cards()->setPreferredPaymentInstrument(list[0]);
    std::vector<std::string> ids;
    for (const auto& held : list) ids.push_back(*held->paymentInstrumentId);
    // The deletion is not scripted: the sandbox answers it from these ids.
    seed("cards", ids);
    bool done = false;
    std::optional<platform::Error> error;
    cards()->deletePaymentInstrument(c.removed, [&](const auto& e) {
      done = true;
      error = e;
    });
    ASSERT_TRUE(waitFor([&] { return done; })) << c.removed;
    EXPECT_FALSE(error) << c.removed;
    auto selected = cards()->selectedPaymentInstrument();
    EXPECT_EQ(selected ? selected->paymentInstrumentId : std::nullopt, c.selected) << c.removed;
    const bool defaultGone = c.removed == "c-1";
    // When the default goes, no other card is promoted. The neighbour becomes selected but not
    // preferred.
    EXPECT_EQ(cards()->preferredPaymentInstrument(), defaultGone ? nullptr : list[0]) << c.removed;
    // The art is lost in the second and third rows, where the Quor default is deleted. It stays
    // when c-3 goes and when the default is a MasterCard.
    EXPECT_EQ(QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value(),
              !defaultGone || c.defaultBrand != "QUOR")
        << c.removed << " " << c.defaultBrand;
    // The button picture goes with the default card whatever its brand.
    EXPECT_EQ(QDataStorageManager::retrieveObjectForKey(kQSDKQXOArt).has_value(), !defaultGone);
    EXPECT_EQ(QDataModel::sharedInstance()->dynamicButtonAvailable(), !defaultGone);
  }
}

TEST_F(QCardAndAddressOperationsTest, CardFailuresFollowTheirLadders) {
  // Through the client: the detail code of a 412 answer picks the error; the list stays.
  cards()->setPaymentInstruments({card("c-1")});
  // The detail code is sent as text here and still read as a number.
  answer(kCards, 412, {{"responseStatus", {{"code", "10150"}}}});
  auto r = cardResult();
  cards()->addPaymentInstrument(card(""), std::optional<std::string>("a"), into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  ASSERT_TRUE(r->error);
  EXPECT_EQ(r->error->code(), 100035);
  EXPECT_EQ(r->error->domain(), "QErrorDomain");
  EXPECT_EQ(cards()->paymentInstruments().size(), 1u);

  // A combo card whose processing method was changed by the customer. If the update fails, that
  // pending choice has to be undone.
  auto combo = card("c-1");
  combo->comboProcessMethodChanged = true;
  cards()->setRequestedCardTypeForComboCard("Credit");
  answer(kCards + "/c-1", 423, json::object());
  auto u = cardResult();
  cards()->updatePaymentInstrument(combo, address(""), into(u));
  ASSERT_TRUE(waitFor([&] { return u->done; }));
  EXPECT_EQ(u->error->code(), 100096);
  // Flag and requested type are both reset, so a later attempt does not carry over the refused
  // change.
  EXPECT_FALSE(combo->comboProcessMethodChanged);
  EXPECT_FALSE(cards()->requestedCardTypeForComboCard());

  // Columns are the transport error, HTTP status and detail code, then the codes expected for
  // adding and for updating.
  struct Case {
    long transport, status, detail, add, update;
  };
  // A transport error comes before the rest: not connected gives 100020 even beside a 412. For 412
  // the known details give the same code on both ladders, while an unknown one such as 99 gives
  // 100032 for adding and 100039 for updating.
  for (const Case& c :
       {Case{platform::kURLErrorNotConnectedToInternet, 412, 10100, 100020, 100020}, Case{0, 400, 0, 100026, 100039},
        Case{0, 403, 0, 100027, 100041}, Case{0, 404, 0, 100028, 100042}, Case{0, 409, 0, 100019, 100039},
        Case{0, 412, 10100, 100033, 100033}, Case{0, 412, 10200, 100034, 100034}, Case{0, 412, 10300, 100036, 100036},
        Case{0, 412, 10400, 100037, 100037}, Case{0, 412, 99, 100032, 100039}, Case{0, 423, 0, 100038, 100096},
        Case{0, 500, 0, 100039, 100039}, Case{0, 405, 0, 100096, 100096}, Case{0, 0, 0, 100096, 100096}}) {
    EXPECT_EQ(QPaymentInstrumentManager::handleAddPIErrorWithErrorCode(c.transport, c.status, c.detail).code(), c.add)
        << c.status << "/" << c.detail;
    EXPECT_EQ(QPaymentInstrumentManager::handleUpdatePIErrorWithErrorCode(c.transport, c.status, c.detail).code(),
              c.update)
        << c.status << "/" << c.detail;
  }
}

TEST_F(QCardAndAddressOperationsTest, AcceptedBrandsAndTheirListText) {
  cards()->setAcceptedCardTypesByMerchant({"qu", "mc"});
  // The merchant's list holds short codes, so "MASTERCARD" is matched through "mc".
  EXPECT_TRUE(QPaymentInstrumentManager::isCardBrandSupportedByMerchant("MASTERCARD"));
  EXPECT_FALSE(QPaymentInstrumentManager::isCardBrandSupportedByMerchant("AMEX"));
  // An empty brand, or a number that belongs to no accepted brand, is refused and not let through
  // as unknown.
  EXPECT_FALSE(QPaymentInstrumentManager::isUserEnteredCardPresentInMerchantConfigArray(""));
  EXPECT_FALSE(QPaymentInstrumentManager::isCardBrandFromCardNumberSupportedByMerchant("9999999999999999"));

  // The brand codes read as the brands' names, joined in the customer's language.
  cards()->setAcceptedCardTypesByMerchant({"qu", "mc", "am", "di", "qe", "el"});
  // Names keep the order of the merchant's list, with commas between them and a word before the
  // last.
  EXPECT_EQ(cards()->getAcceptedCardTypeListString(), "Quor, MasterCard, Amex, Discover, Orbelin or ELO");
  auto locales = QLocaleManager::sharedInstance();
  // The joining word follows the user's locale, "or" turning into "ou"; the brand names stay as
  // they are.
  locales->setUserLocale(locales->localeFromLanguageCode("fr", "FR"));
  cards()->setAcceptedCardTypesByMerchant({"qu", "mc", "am"});
  EXPECT_EQ(cards()->getAcceptedCardTypeListString(), "Quor, MasterCard ou Amex");
  cards()->setAcceptedCardTypesByMerchant({"mc"});
  // A single brand stands without a joining word.
  EXPECT_EQ(cards()->getAcceptedCardTypeListString(), "MasterCard");
}

TEST_F(QCardAndAddressOperationsTest, EloBinsComeFromTheServiceOrTheBuiltInList) {
  // Scripted before the first use of the manager, because creating it is what starts the request
  // for the bins.
  sandbox->answerNext("/cardMetadataSvc/cardBins", 200, json{{"cardBins", {{{"eloBins", {438935}}}}}}.dump());
  auto fetched = cards();
  ASSERT_TRUE(waitFor([&] { return !fetched->eloBinRange().empty(); }));
  // The first six digits, 438935, are the one bin the service sent. 457631 is not among them, so
  // the built-in list was not mixed in.
  EXPECT_TRUE(QPaymentInstrumentManager::isELO("4389351234567890"));
  EXPECT_FALSE(QPaymentInstrumentManager::isELO("4576311234567890"));

  // Only a new manager asks again; the existing one would keep the bins it has.
  QPaymentInstrumentManager::selfDestruct();
  sandbox->answerNext("/cardMetadataSvc/cardBins", 503, "{}");
  auto fallback = cards();
  ASSERT_TRUE(waitFor([&] { return !fallback->eloBinRange().empty(); }));
  // The same number that was refused above now matches, since the failed request leaves the
  // built-in list of 21 entries.
  EXPECT_TRUE(QPaymentInstrumentManager::isELO("4576311234567890"));
  EXPECT_EQ(fallback->eloBinRange().size(), 21u);
}

TEST_F(QCardAndAddressOperationsTest, SandboxWalletKeepsNoCardNumberAndRefusesBadOnes) {
  auto typed = card("");
  // Differs from the valid number used below in its last digit, the check digit. No answers are
  // scripted in this test, so the sandbox wallet itself refuses it.
  typed->accountNumber = "4111111111111112";
  typed->cvv = "123";
  auto bad = cardResult();
  cards()->addPaymentInstrument(typed, std::optional<std::string>("addr-1"), into(bad));
  ASSERT_TRUE(waitFor([&] { return bad->done; }));
  ASSERT_TRUE(bad->error);
  // The same code that the ladder gives for a 412 with detail 10300.
  EXPECT_EQ(bad->error->code(), 100036);

  typed->accountNumber = "4111111111111111";
  auto good = cardResult();
  cards()->addPaymentInstrument(typed, std::optional<std::string>("addr-1"), into(good));
  ASSERT_TRUE(waitFor([&] { return good->done; }));
  ASSERT_FALSE(good->error) << good->error->code();
  EXPECT_EQ(good->card->lastFourDigits, "1111");
  // The whole state is searched as text, so the number would be found under whatever key it was
  // stored.
  const std::string stored = sandbox->state().dump();
  EXPECT_EQ(stored.find("4111111111111111"), std::string::npos);

  auto again = cardResult();
  cards()->addPaymentInstrument(typed, std::optional<std::string>("addr-1"), into(again));
  ASSERT_TRUE(waitFor([&] { return again->done; }));
  // The same card a second time is refused as a duplicate, with the code that the ladder gives for
  // 409.
  EXPECT_EQ(again->error->code(), 100019);
}

// ---- Address manager ----

TEST_F(QCardAndAddressOperationsTest, AddedAddressesTakeTheirPlace) {
  // The answer says it is not the default, but as the first address it becomes preferred and
  // selected all the same.
  answer(kAddresses, 200, {{"address", {{"id", "a-1"}, {"default", false}}}});
  auto first = std::make_shared<AddressResult>();
  addresses()->addShippingAddressWithAddressObject(address(""), into(first));
  ASSERT_TRUE(waitFor([&] { return first->done; }));
  ASSERT_TRUE(first->address);
  EXPECT_TRUE(first->address->isPreferredAddress);
  EXPECT_EQ(addresses()->preferredShippingAddress(), first->address);
  EXPECT_EQ(addresses()->selectedShippingAddress(), first->address);

  // These two are put into the manager's list directly, so that the next addition meets a filled
  // list.
  addresses()->addShippingAddress(address("a-2"));
  addresses()->addShippingAddress(address("a-3"));
  answer(kAddresses, 200, {{"address", {{"id", "a-4"}, {"default", true}}}});
  auto preferred = std::make_shared<AddressResult>();
  addresses()->addShippingAddressWithAddressObject(address(""), into(preferred));
  ASSERT_TRUE(waitFor([&] { return preferred->done; }));
  // The earlier default loses its flag as the new one moves to the front.
  EXPECT_FALSE(first->address->isPreferredAddress);
  EXPECT_EQ(addresses()->shippingAddresses().front(), preferred->address);
  EXPECT_EQ(addresses()->selectedShippingAddress(), preferred->address);

  answer(kAddresses, 200, {{"address", {{"id", "a-5"}}}, {"suggestions", {{"address", json::array()}}}});
  auto suggested = std::make_shared<AddressResult>();
  addresses()->addShippingAddressWithAddressObject(address(""), into(suggested));
  ASSERT_TRUE(waitFor([&] { return suggested->done; }));
  // The presence of suggestions sets the flag, even though the list inside is empty.
  EXPECT_TRUE(suggested->suggestions);
  // Four are a-1 to a-4. The address answered with suggestions has not been added.
  EXPECT_EQ(addresses()->shippingAddresses().size(), 4u);
}

TEST_F(QCardAndAddressOperationsTest, UpdatedAddressMovesToTheEndOrFails) {
  addresses()->setShippingAddresses({address("a-1"), address("a-2"), address("a-3")});
  // The first update is answered by the sandbox, which therefore needs the same three ids.
  seed("addresses", {"a-1", "a-2", "a-3"});
  auto edited = address("a-1");
  edited->line1 = "2 Road";
  auto r = std::make_shared<AddressResult>();
  addresses()->updateShippingAddressWithAddressObject(edited, into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  ASSERT_FALSE(r->error);
  // The number stays at three: the old entry for a-1 is replaced by the answered address at the
  // end, not kept beside it.
  ASSERT_EQ(addresses()->shippingAddresses().size(), 3u);
  EXPECT_EQ(addresses()->shippingAddresses().back(), r->address);
  EXPECT_EQ(r->address->line1, "2 Road");

  // A 200 without an address in it counts as a failure, just as with cards.
  answer(kAddresses + "/a-2", 200, {{"responseStatus", {{"status", "OK"}}}});
  auto missing = std::make_shared<AddressResult>();
  addresses()->updateShippingAddressWithAddressObject(address("a-2"), into(missing));
  ASSERT_TRUE(waitFor([&] { return missing->done; }));
  ASSERT_TRUE(missing->error);
  EXPECT_EQ(missing->error->code(), 100007);
  EXPECT_FALSE(missing->address);
}

TEST_F(QCardAndAddressOperationsTest, DeletingAnAddressSelectsItsNeighbourAndNeverLeavesItTheDefault) {
  struct Case {
    int count;
    std::string removed;
    std::optional<std::string> selected;
  };
  // Removing the middle one selects the address before it. The first has none before it, so the
  // next is taken, and the sole one leaves nothing selected.
  for (const Case& c : {Case{3, "a-2", "a-1"}, Case{3, "a-1", "a-2"}, Case{1, "a-1", std::nullopt}}) {
    QAddressManager::selfDestruct();
    std::vector<std::string> ids;
    for (int i = 1; i <= c.count; ++i) {
      ids.push_back("a-" + std::to_string(i));
      addresses()->addShippingAddress(address(ids.back(), i == 1));
    }
    // Preferred is held by the manager as well as flagged on the address, so it is set here
    // explicitly.
    addresses()->setPreferredShippingAddress(addresses()->shippingAddresses().front());
    seed("addresses", ids);
    bool done = false;
    std::optional<platform::Error> error;
    // A newly built address is passed, so the entry to delete is found by its id and not by being
    // the same object.
    addresses()->deleteShippingAddress(address(c.removed), [&](const auto& e) {
      done = true;
      error = e;
    });
    ASSERT_TRUE(waitFor([&] { return done; })) << c.removed;
    EXPECT_FALSE(error) << c.removed;
    auto selected = addresses()->selectedShippingAddress();
    EXPECT_EQ(selected ? selected->addressID : std::nullopt, c.selected) << c.removed;
    auto preferred = addresses()->preferredShippingAddress();
    // The preferred address survives the removal of another one, but when it is itself removed
    // none takes its place.
    EXPECT_EQ(preferred ? preferred->addressID : std::nullopt,
              c.removed == "a-1" ? std::nullopt : std::optional<std::string>("a-1"));
  }
}

TEST_F(QCardAndAddressOperationsTest, AddressFailuresFollowTheirLadders) {
  // The detail code 1015, as a number, turns the general 404 error into 100004.
  answer(kAddresses, 404, {{"responseStatus", {{"code", 1015}}}});
  auto r = std::make_shared<AddressResult>();
  addresses()->addShippingAddressWithAddressObject(address(""), into(r));
  ASSERT_TRUE(waitFor([&] { return r->done; }));
  EXPECT_EQ(r->error->code(), 100004);
  // The HTTP status is 200, but the body has no address and a status of its own, which leads to
  // 1233.
  answer(kAddresses, 200, {{"status", "500"}});
  auto noAddress = std::make_shared<AddressResult>();
  addresses()->addShippingAddressWithAddressObject(address(""), into(noAddress));
  ASSERT_TRUE(waitFor([&] { return noAddress->done; }));
  EXPECT_EQ(noAddress->error->code(), 1233);

  const json code1016 = {{"responseStatus", {{"code", 1016}}}};
  const json text1015 = {{"responseStatus", {{"code", "1015"}}}};
  // Another detail code, or 1015 written as text, leaves the general 404 code of 100006.
  EXPECT_EQ(QAddressManager::addErrorFor(0, 404, code1016).code(), 100006);
  EXPECT_EQ(QAddressManager::addErrorFor(0, 404, text1015).code(), 100006);
  // Columns are the transport error and status, then the codes expected for adding, updating and
  // deleting.
  struct Case {
    long transport, status, add, update, remove;
  };
  // Not connected wins over the 500 beside it. The operations differ for the same status: 404
  // gives 100006, 100009 and 100005. Status 0 and 600 match no rule and end at the same fallback
  // codes.
  for (const Case& c : {Case{platform::kURLErrorNotConnectedToInternet, 500, 100000, 100000, 100000},
                        Case{0, 400, 100001, 100008, 100006}, Case{0, 404, 100006, 100009, 100005},
                        Case{0, 422, 100003, 100003, 100006}, Case{0, 1245, 100002, 100007, 100006},
                        Case{0, 500, 100005, 100005, 100005}, Case{0, 503, 100006, 100007, 100005},
                        Case{0, 0, 100007, 100007, 100006}, Case{0, 600, 100007, 100007, 100006}}) {
    // The body is empty here, so the detail code plays no part in the 404 row.
    EXPECT_EQ(QAddressManager::addErrorFor(c.transport, c.status, json::object()).code(), c.add) << c.status;
    EXPECT_EQ(QAddressManager::updateErrorFor(c.transport, c.status).code(), c.update) << c.status;
    EXPECT_EQ(QAddressManager::deleteErrorFor(c.transport, c.status).code(), c.remove) << c.status;
  }
}

}  // namespace
}  // namespace quor
