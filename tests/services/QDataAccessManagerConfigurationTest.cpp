/*
 * Sends QDataAccessManager's configuration, picture, logging and campaign calls to a sandbox
 * server and checks both the request that arrived and the outcome reported back. A test makes an
 * Outcome, passes callbacks that write into it, waits with finish and then reads the fields. The
 * merchant key, environment and correlation id live in shared state and must be set before the
 * call that uses them. Where no request is expected, time is moved on before the count is read.
 */
#include <gmock/gmock.h>

#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QValidSDKVersionInfo.h"
#include "services/QDataAccessManager.h"
#include "services/QUrls.h"
#include "services/analytics/AdTrackingParameters.h"
#include "session/QSDKManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

// Written by the callbacks and read by the test afterwards. A refused call leaves done true and
// success false, while a call that never answers leaves both false. The status stays 0 when no
// response came.
struct Outcome {
  bool done = false;
  bool success = false;
  long status = 0;
  platform::ResponseObject body;
};

class QDataAccessManagerConfigurationTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // Both environments point at the sandbox.
    platform::Settings::set(kSettingProductionServerURL, sandbox->baseURL());
  }
  std::shared_ptr<QDataAccessManager> dam() { return QDataAccessManager::sharedInstance(); }
  // The pair of blocks, writing into one outcome.
  std::pair<QDataAccessManager::SuccessBlock, QDataAccessManager::FailureBlock> blocks(
      const std::shared_ptr<Outcome>& o) {
    // Both lambdas hold the shared pointer by value, so the outcome lives as long as either block,
    // even after the test has returned. The response may be null, which gives status 0. The
    // failure block drops the error itself, so tests judge a failure by its status and body.
    return {[o](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& r,
                const platform::ResponseObject& body) {
              o->done = o->success = true;
              o->status = r ? r->statusCode() : 0;
              o->body = body;
            },
            [o](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& r,
                const platform::Error&, const platform::ResponseObject& body) {
              o->done = true;
              o->status = r ? r->statusCode() : 0;
              o->body = body;
            }};
  }
  // Waits on done alone. An outcome that has already finished would satisfy it before a new call
  // answers, so each awaited call needs one whose done is still false.
  bool finish(const std::shared_ptr<Outcome>& o) {
    return waitFor([&] { return o->done; });
  }
  // A picture operation's completion, writing into one outcome.
  QImageFetcher::Completion pictureInto(const std::shared_ptr<Outcome>& o) {
    return [o](std::shared_ptr<platform::Image> picture, std::string, std::optional<platform::Error> error) {
      o->done = true;
      // A picture counts when there is no error and the pointer is not null. The completion gets
      // no response, so status and body keep their defaults.
      o->success = !error && picture;
    };
  }
  // The name is the key of the entry as well as the profile name, so a second call with the same
  // name replaces the first. The status number picks the sandbox's answer: 101 leads to HTTP 400,
  // for example, and 103 to a 200 with an inactive merchant.
  void addMerchant(const std::string& name, const std::string& key, int status) {
    sandbox->withState([&](json& s) {
      s["merchants"][name] = {{"apiKey", key}, {"status", status}, {"name", name}, {"profileName", name}};
    });
  }
};

TEST_F(QDataAccessManagerConfigurationTest, SupportedVersionsPathFollowsTheEnvironment) {
  const std::pair<int, const char*> cases[] = {{1, "/mobile-sdk-version"},
                                               {2, "/mobile-sdk-version"},
                                               {3, "/resources/json/mobile-sdk/mobile-sdk-version.json"}};
  for (const auto& [server, path] : cases) {
    SCOPED_TRACE(server);
    QDataModel::sharedInstance()->setQuorServer(server);
    // Put back in each round, because the previous round left kRequestSent and the check below
    // would pass on that old value.
    QValidSDKVersionInfo::sharedInstance()->setSdkVersionCheckStatus(QValidSDKVersionInfo::kFetchStarted);
    auto o = std::make_shared<Outcome>();
    auto [ok, fail] = blocks(o);
    dam()->getSupportedSDKVersionsWithSuccess(ok, fail);
    // Read before finish, so the status has to change within the call itself and not when the
    // answer arrives.
    EXPECT_EQ(QValidSDKVersionInfo::sharedInstance()->sdkVersionCheckStatus(), QValidSDKVersionInfo::kRequestSent);
    ASSERT_TRUE(finish(o));
    EXPECT_TRUE(o->success);
    EXPECT_EQ(sandbox->lastRequest()->path, path);
  }
}

TEST_F(QDataAccessManagerConfigurationTest, MerchantConfigurationAnswersEveryFixtureStatus) {
  addMerchant("inactive", "k103", 103);
  addMerchant("bad", "k101", 101);
  addMerchant("unauthorised", "k102", 102);
  addMerchant("failing", "k104", 104);
  addMerchant("unavailable", "k105", 105);
  struct Case {
    std::optional<std::string> key;
    std::optional<std::string> profile;
    long status;
    std::string merchantStatus;
  };
  // An empty merchantStatus marks a row whose body is not examined. The profile has to fit the
  // key: the demo key gives 200 with demo but 404 with someone-else. An inactive merchant is still
  // a successful answer, with INACTIVE in the body.
  const Case cases[] = {
      {"sandbox-demo-merchant-key", std::nullopt, 200, "ACTIVE"},
      {"sandbox-demo-merchant-key", "demo", 200, "ACTIVE"},
      {"sandbox-demo-merchant-key", "someone-else", 404, ""},
      {"k103", std::nullopt, 200, "INACTIVE"},
      {"k101", std::nullopt, 400, ""},
      {"k102", std::nullopt, 401, ""},
      {"k104", std::nullopt, 500, ""},
      {"k105", std::nullopt, 503, ""},
      {std::nullopt, std::nullopt, 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.value_or("(none)") + "/" + c.profile.value_or("(none)"));
    // The optional is passed on as it is, so the last row clears the key set by the row before it.
    QDataModel::sharedInstance()->setMerchantapikey(c.key);
    auto o = std::make_shared<Outcome>();
    auto [ok, fail] = blocks(o);
    dam()->getMerchantConfigurationWithSuccess(ok, fail, "owner-not-sent", c.profile);
    ASSERT_TRUE(finish(o));
    EXPECT_EQ(o->status, c.status);
    auto request = sandbox->lastRequestTo("/wallet-services-web/merchant");
    EXPECT_EQ(request->param("profileName"), c.profile.value_or(""));
    EXPECT_EQ(request->param("apikey"), c.key.value_or(""));
    // The whole query is searched, so the owner would be found under any parameter name. Its
    // letters and hyphens need no percent-encoding and would show up unchanged.
    EXPECT_THAT(request->query, ::testing::Not(::testing::HasSubstr("owner-not-sent")));
    if (!c.merchantStatus.empty()) {
      EXPECT_EQ(o->body.json()["merchantStatus"], c.merchantStatus);
    }
  }
  // The active merchant's banner stem leads to its banner picture.
  QDataModel::sharedInstance()->setMerchantapikey("sandbox-demo-merchant-key");
  auto o = std::make_shared<Outcome>();
  auto [ok, fail] = blocks(o);
  dam()->getMerchantConfigurationWithSuccess(ok, fail, std::nullopt, std::nullopt);
  ASSERT_TRUE(finish(o));
  std::string banner = o->body.json()["merchantConfig"]["bannerURL"];
  // The configuration gives the address without its ending. The full address has to be stored
  // before the fetch, which takes no address of its own.
  QSDKManager::sharedInstance()->setMerchantHeaderURL(banner + "_iOS.png");
  auto image = std::make_shared<Outcome>();
  dam()->fetchMerchantHeaderImageSuccess(pictureInto(image));
  ASSERT_TRUE(finish(image));
  EXPECT_TRUE(image->success);
}

// An absent and an empty address are treated alike: the completion is not run at all, so a caller
// must not wait for it.
TEST_F(QDataAccessManagerConfigurationTest, ImageFetchesWithoutAnAddressSendNothing) {
  auto o = std::make_shared<Outcome>();
  dam()->fetchMerchantHeaderImageSuccess(pictureInto(o));  // no banner address known
  QSDKManager::sharedInstance()->setMerchantHeaderURL("");
  dam()->fetchMerchantHeaderImageSuccess(pictureInto(o));
  dam()->fetchImageWithPath(std::nullopt, pictureInto(o));
  dam()->fetchImageWithPath("", pictureInto(o));
  // Gives a delayed request or callback time to show up before the test claims there was none.
  advance(60);
  EXPECT_FALSE(o->done);
  EXPECT_EQ(sandbox->requestCount(), 0u);

  // The same outcome can serve again, because none of the calls above set done.
  dam()->fetchImageWithPath(sandbox->baseURL() + "/images/merchant_logo.png", pictureInto(o));
  ASSERT_TRUE(finish(o));
  EXPECT_TRUE(o->success);
}

TEST_F(QDataAccessManagerConfigurationTest, CheckoutButtonParametersGoUnchangedIntoTheQuery) {
  auto o = std::make_shared<Outcome>();
  dam()->fetchCheckoutButtonImageSuccess(pictureInto(o), json{{"apikey", "k 1"}, {"color", "neutral"}});
  ASSERT_TRUE(finish(o));
  EXPECT_TRUE(o->success);
  auto request = sandbox->lastRequestTo("/wallet-services-web/xo/button.png");
  ASSERT_TRUE(request);
  // The space has to survive encoding into the query and decoding again, so the parsed parameter
  // is compared and not the raw query.
  EXPECT_EQ(request->param("apikey"), "k 1");
  EXPECT_EQ(request->param("color"), "neutral");
}

TEST_F(QDataAccessManagerConfigurationTest, CrashAndDeviceRecordsReachTheLoggingEndpoint) {
  testing::setMerchantKey("merchant-key-1");
  // Keys common to the crash and device records. The sets are compared whole, so a missing key and
  // an extra one both fail, and a new field in the records must be entered here.
  const std::set<std::string> shared = {"O",
                                        "T",
                                        "LL",
                                        "TY",
                                        "RTY",
                                        "E",
                                        "TS",
                                        "S",
                                        "ENV",
                                        "MOBILE_OS",
                                        "MOBILE_DEVICE",
                                        "MOBILE_OS_VERSION",
                                        "MOBILE_SDK_VERSION",
                                        "MOBILE_SDK_VERSION_RELEASE",
                                        "x-merchant-api-key",
                                        "CHANNEL"};
  auto keys = [](const json& body) {
    std::set<std::string> out;
    for (const auto& [k, v] : body.items()) out.insert(k);
    return out;
  };

  auto o = std::make_shared<Outcome>();
  auto [ok, fail] = blocks(o);
  // The report brings its own time and key, and these must win over the current ones:
  // crash-time-key is expected although merchant-key-1 is set. A crash sent later thus keeps the
  // values it was recorded with.
  dam()->crashReportWithSuccess(
      ok, fail,
      json{
          {"exceptionDetails", "boom /n  () /n () /n "}, {"timeStamp", "1767225600123"}, {"apiKey", "crash-time-key"}});
  ASSERT_TRUE(finish(o));
  EXPECT_TRUE(o->success);
  // Taken before the device record is sent, because lastRequestTo on the same path would then
  // return that one.
  auto crash = sandbox->lastRequestTo("/logging/logEvent")->jsonBody();
  auto crashKeys = shared;
  crashKeys.insert({"ACTION_DURING_CRASH", "X"});
  EXPECT_EQ(keys(crash), crashKeys);
  EXPECT_EQ(crash["LL"], "SEVERE");
  EXPECT_EQ(crash["E"], "CRASH_INFO");
  EXPECT_EQ(crash["TS"], "1767225600123");
  EXPECT_EQ(crash["x-merchant-api-key"], "crash-time-key");
  // The key is sent with an empty text rather than left out.
  EXPECT_EQ(crash["ACTION_DURING_CRASH"], "");
  EXPECT_EQ(crash["X"], "boom /n  () /n () /n ");
  EXPECT_EQ(crash["ENV"], QUrls::apiEndpoint());

  auto d = std::make_shared<Outcome>();
  auto [dok, dfail] = blocks(d);
  dam()->createDeviceInfoWithSuccess(dok, dfail);
  ASSERT_TRUE(finish(d));
  EXPECT_TRUE(d->success);
  auto device = sandbox->lastRequestTo("/logging/logEvent")->jsonBody();
  EXPECT_EQ(keys(device), shared);
  EXPECT_EQ(device["LL"], "INFO");
  EXPECT_EQ(device["E"], "DEVICE_INFO");
  // With no key passed in, the device record takes the current merchant key, unlike the crash
  // record.
  EXPECT_EQ(device["x-merchant-api-key"], "merchant-key-1");
  EXPECT_EQ(device["MOBILE_SDK_VERSION"], "3.8");
  EXPECT_EQ(sandbox->state()["eventLog"].size(), 2u);
}

TEST_F(QDataAccessManagerConfigurationTest, CampaignsAreCreatedByNameAndEventsCarryTheirAttributes) {
  testing::setMerchantKey("merchant-key-1");
  QDataModel::sharedInstance()->setXCorrelationID("corr-1");
  // The lambda returns the outcome, so it cannot use ASSERT_TRUE, which returns without a value.
  // After a failed wait the test goes on, and the status check on the result fails as well.
  auto create = [&](std::optional<std::string> name) {
    auto o = std::make_shared<Outcome>();
    auto [ok, fail] = blocks(o);
    dam()->createCampaignWithSuccess(ok, fail, name);
    EXPECT_TRUE(finish(o));
    return o;
  };
  // An absent name falls back to ORGANIC. This call has to come first, since it creates the
  // campaign that the second one, giving the name outright, collides with to get 409.
  EXPECT_EQ(create(std::nullopt)->status, 201);
  EXPECT_EQ(sandbox->lastRequest()->jsonBody(), (json{{"campaignName", "ORGANIC"}}));
  EXPECT_EQ(create("ORGANIC")->status, 409);

  // Neither nicaller nor flow is set here, and the body is expected to carry them as empty texts.
  auto params = std::make_shared<AdTrackingParameters>();
  params->relationshipID = "rel-1";
  params->niflow = "flow-a";
  params->redirect = "https://merchant.example/back";
  struct Case {
    std::optional<std::string> intent, card;
    json attributes;
  };
  const json corr = {{"attributeKey", "correlationId"}, {"attributeValue", "corr-1"}};
  // At most one attribute follows the correlation id. The intent wins when both are given, the
  // card is used when there is no intent, and empty texts count as absent.
  const Case cases[] = {
      {"intent-1", "card-1", json::array({corr, {{"attributeKey", "intentId"}, {"attributeValue", "intent-1"}}})},
      {std::nullopt, "card-1",
       json::array({corr, {{"attributeKey", "paymentInstrumentGuid"}, {"attributeValue", "card-1"}}})},
      {"", "", json::array({corr})},
  };
  for (const auto& c : cases) {
    auto o = std::make_shared<Outcome>();
    auto [ok, fail] = blocks(o);
    dam()->addCampaignEventWithSuccess(ok, fail, params, "signin_success", std::nullopt, "campaign-1", c.intent,
                                       c.card);
    ASSERT_TRUE(finish(o));
    EXPECT_EQ(o->status, 201);
    auto body = sandbox->lastRequestTo("/marketing/v1/marketing/campaign/campaign-1/events")->jsonBody();
    EXPECT_EQ(body["campaignEventAttributes"], c.attributes);
    // Counts the top-level fields, so one added or dropped fails here even if no other check names
    // it.
    EXPECT_EQ(body.size(), 20u);
    EXPECT_EQ(body["caller"], "merchant-key-1");
    EXPECT_EQ(body["eventsRelationshipId"], "rel-1");
    EXPECT_EQ(body["niflow"], "flow-a");
    EXPECT_EQ(body["nicaller"], "");
    EXPECT_EQ(body["flow"], "");
    EXPECT_EQ(body["redirectURL"], "https://merchant.example/back");
  }
  // One stored event for each of the three rows, under the campaign id used in the path.
  EXPECT_EQ(sandbox->state()["campaigns"]["campaign-1"]["events"].size(), 3u);
}

// The two refusals look different to the caller: a missing key ends in the failure block, while
// refused cookies run neither block.
TEST_F(QDataAccessManagerConfigurationTest, CampaignOperationsSendNothingWithCookiesRefusedOrWithoutAKey) {
  auto o = std::make_shared<Outcome>();
  auto [ok, fail] = blocks(o);
  // Without a merchant key the event is refused before it leaves.
  dam()->addCampaignEventWithSuccess(ok, fail, nullptr, "e", "f", "campaign-1", std::nullopt, std::nullopt);
  // Lets the pending callback run before the outcome is read.
  drain();
  EXPECT_TRUE(o->done);
  EXPECT_FALSE(o->success);

  // With a key in place, its absence cannot be the reason for the silence checked below.
  testing::setMerchantKey("merchant-key-1");
  QDataStorageManager::storeObject(json(true), kQSDKCookieShouldBeWiped);
  ASSERT_TRUE(QDataStorageManager::cookiesSuppressed());
  // A new outcome is needed, because the first one is already done.
  auto r = std::make_shared<Outcome>();
  auto [rok, rfail] = blocks(r);
  dam()->createCampaignWithSuccess(rok, rfail, "spring");
  dam()->addCampaignEventWithSuccess(rok, rfail, nullptr, "e", "f", "campaign-1", "i", std::nullopt);
  advance(60);
  EXPECT_FALSE(r->done);
  // The count covers the whole test, including the event refused for lack of a key.
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

}  // namespace
}  // namespace quor
