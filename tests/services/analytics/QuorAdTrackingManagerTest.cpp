/*
 * Tests how a launch text becomes a campaign record, how that record is kept between launches and
 * how it labels marketing events. AdTrackingParameters parses the text and converts itself to and
 * from JSON. QuorAdTrackingManager holds such a record, stores it while a campaign is active and
 * restores it when a later text brings none. The storage tests need only a clock moved by hand;
 * the last group talks to a sandbox server. There, registration yields the identifier that becomes
 * part of the event path, so its answer must arrive before events that should carry it.
 */
#include <gmock/gmock.h>

#include "platform/http/HTTPURLResponse.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "services/analytics/AdTrackingParameters.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;

class AdTrackingParametersTest : public testing::QuorTest {};

TEST_F(AdTrackingParametersTest, LaunchTextsGiveTheirCampaign) {
  struct Case {
    const char* label;
    const char* launchText;
    Text campaignName, url, niflow, nicmp, country;
  };
  // The QURL value may be Base64 or percent-encoded text. With ni values only, nicmp=b sorts
  // before niflow=a and gives "ba". In the fallback case ni=2 and nix=3 give "23", while n=1 is
  // left out because its name does not start with ni. A value that cannot be decoded gives an
  // empty campaign name, not an absent one.
  const Case cases[] = {
      {"base64 with a campaign id", "a=1&QURL=Y21waWQ9U1BSSU5HJm5pZmxvdz1h&b=2", "SPRING", "cmpid=SPRING&niflow=a", "a",
       std::nullopt, std::nullopt},
      // Without "cmpid" the ni values are joined in name order.
      {"ni values only", "QURL=bmlmbG93PWEmbmljbXA9Yg==", "ba", "niflow=a&nicmp=b", "a", "b", std::nullopt},
      {"plain text, a=b=c skipped", "QURL=cmpid%3DX%26country%3DUS%26x%3Da%3Db%3Dc", "X", "cmpid=X&country=US&x=a=b=c",
       std::nullopt, std::nullopt, "US"},
      {"plus is a blank, a later name wins", "QURL=cmpid%3DA+B%26cmpid%3DC+D", "C D", "cmpid=A B&cmpid=C D",
       std::nullopt, std::nullopt, std::nullopt},
      {"empty campaign id falls back to ni values", "QURL=cmpid%3D%26n%3D1%26ni%3D2%26nix%3D3", "23",
       "cmpid=&n=1&ni=2&nix=3", std::nullopt, std::nullopt, std::nullopt},
      {"decoded bytes not UTF-8", "QURL=//79/A==", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"malformed escape", "QURL=cmpid%3DX%2", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AdTrackingParameters p;
    // Taken before the update to show that parsing replaces the campaign fields but keeps the
    // record's own identifier.
    const auto relationship = p.relationshipID;
    p.niplc = "earlier";
    p.updateWithString(std::string(c.launchText));
    EXPECT_EQ(p.campaignName, c.campaignName);
    EXPECT_EQ(p.url, c.url);
    EXPECT_EQ(p.niflow, c.niflow);
    EXPECT_EQ(p.nicmp, c.nicmp);
    EXPECT_EQ(p.country, c.country);
    EXPECT_EQ(p.niplc, std::nullopt);  // earlier values are dropped
    EXPECT_EQ(p.relationshipID, relationship);
    // This holds for the two undecodable texts as well: a QURL value that is not empty is enough
    // to leave the organic state.
    EXPECT_TRUE(p.isCampaignFlow());
  }
}

TEST_F(AdTrackingParametersTest, TextsWithoutACampaignPartChangeNothing) {
  // The third text has campaign names but no QURL around them, and the fourth has a QURL with an
  // empty value; neither counts as a campaign.
  for (Text text : {Text(), Text(""), Text("cmpid=X&niflow=a"), Text("a=1&QURL=&b=2")}) {
    AdTrackingParameters p;
    // The JSON form includes the relationship identifier, so equal texts also show that no new
    // identifier was made.
    const auto before = p.getJSONString();
    p.updateWithString(text);
    EXPECT_EQ(p.getJSONString(), before);
    EXPECT_FALSE(p.isCampaignFlow());
  }
}

TEST_F(AdTrackingParametersTest, StoredFormRoundTripsAndLeavesAbsentFieldsOut) {
  AdTrackingParameters p;
  p.updateWithString(std::string("QURL=Y21waWQ9U1BSSU5HJm5pZmxvdz1h"));
  const json stored = json::parse(p.getJSONString());
  // Compared as parsed JSON, so the order of members does not matter. Fields that were not set,
  // such as nicmp and country, must be missing rather than null.
  EXPECT_EQ(stored, (json{{"cmpid", "SPRING"},
                          {"niflow", "a"},
                          {"url", "cmpid=SPRING&niflow=a"},
                          {"relationshipID", *p.relationshipID}}));
  const auto back = AdTrackingParameters::initFromJSONString(p.getJSONString());
  EXPECT_EQ(back.getJSONString(), p.getJSONString());

  // An absent member replaces the organic defaults; damaged text leaves an organic record.
  const auto partial = AdTrackingParameters::initFromJSONString(R"({"niflow": "a"})");
  EXPECT_EQ(partial.campaignName, std::nullopt);
  EXPECT_EQ(partial.relationshipID, std::nullopt);
  // There is no campaign name here, so the answer does not depend on cmpid being present.
  EXPECT_TRUE(partial.isCampaignFlow());
  // Three kinds of damage: no text, text that is not JSON, and valid JSON that is not an object.
  for (const char* text : {"", "not json", "[1]"}) {
    const auto organic = AdTrackingParameters::initFromJSONString(text);
    EXPECT_EQ(organic.campaignName, "ORGANIC") << text;
    // 36 characters is the length of a UUID written with hyphens.
    EXPECT_EQ(organic.relationshipID->size(), 36u) << text;
  }
}

// Works on storage without a server. A new manager object plays the part of a new launch: its
// memory is empty while the stored entry remains, so a campaign it knows without being given one
// was restored.
class QuorAdTrackingStorageTest : public testing::QuorTest {
 protected:
  static std::shared_ptr<QuorAdTrackingManager> fresh() { return std::make_shared<QuorAdTrackingManager>(); }
  static bool stored() { return QDataStorageManager::retrieveObjectForKey(kQSDKAdParameterKeychainKey).has_value(); }
};

TEST_F(QuorAdTrackingStorageTest, StoredCampaignIsRestoredForThreeDaysAndThenRemoved) {
  struct Case {
    double age;
    bool restored;
  };
  // The limit is 3 * 24 * 3600 = 259200 seconds: that age is still accepted and one second more is
  // too old. Each pass stores its campaign anew, so the ages do not add up.
  for (const auto& c : {Case{0, true}, Case{259200, true}, Case{259201, false}}) {
    SCOPED_TRACE(c.age);
    auto launch = fresh();
    launch->updateParameters(std::string("QURL=cmpid%3DSPRING%26niflow%3Da"));
    ASSERT_TRUE(stored());
    advance(c.age);
    auto later = fresh();
    // A text without a campaign makes the manager turn to the stored entry.
    later->updateParameters(std::string("no campaign here"));
    if (c.restored) {
      EXPECT_EQ(later->parameters()->campaignName, "SPRING");
      EXPECT_EQ(later->parameters()->niflow, "a");
      // The same identifier shows that the earlier record itself came back, not a new record with
      // the same campaign.
      EXPECT_EQ(later->parameters()->relationshipID, launch->parameters()->relationshipID);
      EXPECT_TRUE(stored());
    } else {
      EXPECT_EQ(later->parameters()->campaignName, "ORGANIC");
      // An expired entry is deleted when it is met, not just ignored.
      EXPECT_FALSE(stored());
    }
  }
}

TEST_F(QuorAdTrackingStorageTest, EveryCampaignUpdateRenewsTheStoredTime) {
  fresh()->updateParameters(std::string("QURL=cmpid%3DSPRING"));
  advance(200000);
  auto restored = fresh();
  restored->updateParameters(std::nullopt);  // restores
  restored->updateParameters(std::nullopt);  // a campaign now: stored again
  // By now 400000 seconds have passed since the first store, more than the 259200 allowed. The
  // campaign survives because the second update on the restored manager renewed the time, which
  // leaves an age of 200000.
  advance(200000);
  auto later = fresh();
  later->updateParameters(std::nullopt);
  EXPECT_EQ(later->parameters()->campaignName, "SPRING");
}

TEST_F(QuorAdTrackingStorageTest, DamagedStoredValueIsRemovedAndRefusedCookiesStoreNothing) {
  // A bare JSON string stands where a stored record is expected. The manager must stay organic and
  // remove the entry.
  QDataStorageManager::storeObject(json("just text"), kQSDKAdParameterKeychainKey);
  auto m = fresh();
  m->updateParameters(std::nullopt);
  EXPECT_EQ(m->parameters()->campaignName, "ORGANIC");
  EXPECT_FALSE(stored());

  // With this flag set, the campaign is used in memory for the current launch but not written to
  // storage.
  QDataStorageManager::storeObject(json(true), kQSDKCookieShouldBeWiped);
  auto refused = fresh();
  refused->updateParameters(std::string("QURL=cmpid%3DSPRING"));
  EXPECT_EQ(refused->parameters()->campaignName, "SPRING");
  EXPECT_FALSE(stored());
}

TEST_F(QuorAdTrackingStorageTest, CampaignIdentifierComesFromTheLocationHeader) {
  using Headers = platform::HTTPHeaderFields;
  // The identifier is the part after "/campaign/", found with either spelling of the header name
  // and in a full or a relative address. A path without that segment gives none.
  const std::pair<Headers, Text> cases[] = {
      {{{"Location", "https://api.example/marketing/v1/marketing/campaign/ABC"}}, "ABC"},
      {{{"location", "/campaign/XYZ"}}, "XYZ"},
      {{}, std::nullopt},
      {{{"Location", "https://api.example/marketing/other/ABC"}}, std::nullopt},
  };
  for (const auto& [headers, expected] : cases) {
    // The status is 409 throughout, so reading the identifier does not depend on a successful
    // answer.
    auto response = std::make_shared<platform::HTTPURLResponse>("https://api.example/", 409, headers);
    EXPECT_EQ(QuorAdTrackingManager::getGUIDFromResponse(response), expected);
  }
  EXPECT_EQ(QuorAdTrackingManager::getGUIDFromResponse(nullptr), std::nullopt);
}

// Runs the shared manager against the sandbox, with a merchant key and a correlation identifier
// set before the first request.
class QuorAdTrackingManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    testing::setMerchantKey("merchant-key-1");
    QDataModel::sharedInstance()->setXCorrelationID("corr-1");
  }
  std::shared_ptr<QuorAdTrackingManager> manager() { return QuorAdTrackingManager::sharedInstance(); }
  // Registration answers change the identifier; waits for the answer to arrive.
  void registerCampaign() {
    // Counted before sending, so that the wait ends on this registration and not on an earlier
    // one.
    const auto before = sandbox->requestsTo("/marketing/v1/marketing/campaign").size();
    QuorAdTrackingManager::addCampaign();
    ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo("/marketing/v1/marketing/campaign").size() > before; }));
    // The answer reaches the main queue shortly after the sandbox recorded the request.
    settle();
  }
  void settle() {
    QuorAdTrackingManager::addCampaignEvent("SETTLE");
    ASSERT_TRUE(waitFor([&] {
      for (const auto& r : sandbox->requests()) {
        // The default "" lets the search pass over bodies that have no eventName.
        if (r.jsonBody().value("eventName", "") == "SETTLE") return true;
      }
      return false;
    }));
    // The registration's answer was written before the settling event left; let what is
    // already on the main queue run.
    drain();
    // Removes the registration and the marker event from the record, so later request counts start
    // at zero. The campaigns held in the sandbox state stay.
    sandbox->clearRecord();
  }
};

TEST_F(QuorAdTrackingManagerTest, RegistrationTakesTheIdentifierFromCreatedAndExistingCampaigns) {
  registerCampaign();
  EXPECT_TRUE(waitFor([&] { return manager()->campaignGUID() == Text("campaign-1"); }));
  // Cleared so that the second answer has to supply the identifier; otherwise the next wait would
  // succeed on the old value.
  manager()->updateCampaignGUID(std::nullopt);
  registerCampaign();  // "ORGANIC" exists now: 409 names it
  EXPECT_TRUE(waitFor([&] { return manager()->campaignGUID() == Text("campaign-1"); }));
  EXPECT_EQ(sandbox->state()["campaigns"].size(), 1u);

  // A 400 changes nothing; a success without "Location" leaves no identifier.
  sandbox->answerNext("/marketing/v1/marketing/campaign", 400, R"({"responseStatus": {"code": "QMG-00400"}})");
  registerCampaign();
  // Waiting for an unchanged value would succeed at once, so this check relies on
  // registerCampaign() having let the answer run.
  EXPECT_EQ(manager()->campaignGUID(), Text("campaign-1"));
  sandbox->answerNext("/marketing/v1/marketing/campaign", 201, "{}");
  registerCampaign();
  EXPECT_TRUE(waitFor([&] { return !manager()->campaignGUID().has_value(); }));
}

TEST_F(QuorAdTrackingManagerTest, EventsCarryTheCampaignFlowAndIdentifiers) {
  // Must come before the registration, which takes its campaign name from these parameters.
  manager()->updateParameters(std::string("QURL=Y21waWQ9U1BSSU5HJm5pZmxvdz1h"));
  registerCampaign();
  ASSERT_TRUE(waitFor([&] { return manager()->campaignGUID().has_value(); }));
  const std::string guid = *manager()->campaignGUID();
  EXPECT_EQ(sandbox->state()["campaigns"][guid]["campaignName"], "SPRING");
  QuorAdTrackingManager::updateFlow(AdFlow_PAY_ENROLL);

  QuorAdTrackingManager::addCampaignEvent(AdEvent_LOGIN);
  QuorAdTrackingManager::addCampaignEventWithIntentID(AdEvent_SET_INTENT, "intent-7");
  QuorAdTrackingManager::addCampaignEventWithPaymentID(AdEvent_ADDPAYMENT, "card-3");
  const std::string path = "/marketing/v1/marketing/campaign/" + guid + "/events";
  ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo(path).size() == 3; }));

  std::map<std::string, json> byName;
  // Keyed by name, so the checks below do not depend on the order in which the requests arrive.
  for (const auto& r : sandbox->requestsTo(path)) byName[r.jsonBody()["eventName"]] = r.jsonBody();
  ASSERT_EQ(byName.size(), 3u);
  for (const auto& [name, body] : byName) {
    SCOPED_TRACE(name);
    EXPECT_EQ(body["flow"], "PAY_ENROLL");
    EXPECT_EQ(body["niflow"], "a");
    EXPECT_EQ(body["url"], "cmpid=SPRING&niflow=a");
    EXPECT_EQ(body["eventsRelationshipId"], *manager()->parameters()->relationshipID);
  }
  // A plain event has a single attribute; the intent and payment variants put their identifier
  // after it, at index 1.
  EXPECT_EQ(byName["LOGIN"]["campaignEventAttributes"].size(), 1u);
  EXPECT_EQ(byName["SET_INTENT"]["campaignEventAttributes"][1],
            (json{{"attributeKey", "intentId"}, {"attributeValue", "intent-7"}}));
  EXPECT_EQ(byName["ADD_PAYMENT_INSTRUMENT"]["campaignEventAttributes"][1],
            (json{{"attributeKey", "paymentInstrumentGuid"}, {"attributeValue", "card-3"}}));
}

TEST_F(QuorAdTrackingManagerTest, EventsBeforeTheRegistrationAnsweredCarryNoIdentifier) {
  QuorAdTrackingManager::addCampaignEvent(AdEvent_ENROLLMENT);
  // Without an identifier its path segment is empty, hence the double slash. The event is sent
  // anyway and not held back until a registration.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo("/marketing/v1/marketing/campaign//events").size() == 1; }));
  EXPECT_EQ(sandbox->lastRequest()->jsonBody()["eventName"], "ENROLLMENT");
  EXPECT_EQ(sandbox->lastRequest()->jsonBody()["flow"], "");
}

}  // namespace
}  // namespace quor
