/*
 * Checks the advertising ping and the host app's analytics event, two outputs that logFBEvent
 * feeds from one event name. A ping is a GET whose eight values sit in the path; the sandbox plays
 * the ad host and records each ping in its state, while a registered analytics class collects the
 * host events. Both arrive later than the call, so the tests wait for the recorded pings. To show
 * that nothing more was sent, they first let a marked request make its round trip. Country,
 * display name, delegate and settings are process-wide and steer the outcome.
 */
#include <gmock/gmock.h>

#include "platform/base/AppFolders.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/kits/HostClassRegistry.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "sandbox/lib/AdRoutes.h"
#include "services/QEndpointConstants.h"
#include "services/QGoogleSessionManager.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

// A merchant delegate whose one changeable answer is whether host events are switched off, so a
// single object can serve every row of a table.
class AdPingMerchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return nullptr; }
  std::int32_t quorServer() override { return 2; }
  std::optional<bool> disableFBAppEvents() override { return disable; }
  // Absent means the merchant gives no answer. The cases below expect the same as for NO: the host
  // event still goes.
  std::optional<bool> disable;
};

class QGoogleSessionManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // Points the ad host at the sandbox, so pings are recorded there.
    platform::Settings::set(kSettingAdHost, sandbox->baseURL());
    platform::Settings::set("ADVERTISING_IDENTIFIER", "6d92078a-8246-4ba4-ae5b-76104861e7dc");
    platform::Settings::set("ADVERTISING_TRACKING_ENABLED", "1");
    platform::AppFolders::setDisplayName("My Shop");
    setCountry("US");
    // Registers an analytics class under the name the SDK looks up, so that host events end in
    // hostEvents. Removing the registration makes the SDK skip the event.
    platform::HostClassRegistry::registerClass(
        {QHostAnalyticsClassName(), [this](const std::string& name) { hostEvents.push_back(name); }});
  }
  void TearDown() override {
    // The display name is process-wide and would otherwise carry over into later tests.
    platform::AppFolders::setDisplayName(std::nullopt);
    SandboxFixture::TearDown();
  }

  // The country decides whether a ping can go at all: in the cases below GB has no source
  // identifier and gets none.
  void setCountry(const std::string& country) {
    auto locales = QLocaleManager::sharedInstance();
    locales->setUserLocale(locales->localeFromLanguageCode("en", country));
  }
  // The flag sits on the merchant info, which hangs on the payment info held by the data model.
  // All three have to be linked before an event is logged, or the ping says 0.
  void setChildDirected(bool on) {
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = "merchant-key-1";
    merchant->applyChildDirectedTreatment = on;
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(merchant);
    QDataModel::sharedInstance()->setPaymentInfo(payment);
  }
  // The state has no adPings array until the first ping arrives. An empty array is returned then,
  // so callers can compare sizes from the start.
  json pings() const {
    auto p = sandbox->state()["adPings"];
    return p.is_array() ? p : json::array();
  }
  // Runs the main queue until a later request has made the round trip: the host app's event is
  // due by then, and a ping that should not go would most likely have arrived.
  void settle() {
    bool done = false;
    auto client = QGoogleSessionManager::sharedInstance();
    // Eight literals fill the eight slots, and the first one makes src read "sentinel", which is
    // how sentPings recognises this request. Both callbacks set the flag, so the wait ends on
    // failure too.
    client->makeRequestForEndPoint(
        client->endpointForString(kGoogleAnalytics), std::vector<std::string>(8, "sentinel"), std::nullopt,
        [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
            const platform::ResponseObject&) { done = true; },
        [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
            const platform::Error&, const platform::ResponseObject&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    drain();
  }
  // The pings, without the settling request.
  json sentPings() const {
    json out = json::array();
    for (const auto& p : pings()) {
      // A ping with no src at all is kept, so an odd one is counted and not hidden.
      if (p["parameters"].value("src", "") != "sentinel") out.push_back(p);
    }
    return out;
  }

  std::vector<std::string> hostEvents;
};

TEST_F(QGoogleSessionManagerTest, PingCarriesTheEightValuesInThePathAndNoCredential) {
  setChildDirected(true);
  // A signed-in wallet session is going on: none of its credentials may reach the ad host.
  QTokenManager::sharedInstance()->setAccessToken("wallet-access-token");
  QSecurityManager::sharedInstance()->setSessionId("wallet-session-token");
  // An ad host that answers with a session token of its own (here on the backend's own origin).
  sandbox->route("GET", "/ddm/activity/.*", [](sandbox::Sandbox::RouteContext& c) {
    // This route answers in place of the usual one, so it has to record pings in the shape that
    // pings() and the checks below read: target and parameters.
    json& pings = c.state["adPings"];
    if (!pings.is_array()) pings = json::array();
    pings.push_back(
        {{"target", c.request.target}, {"parameters", sandbox::routes::adPingParameters(c.request.target)}});
    return sandbox::SandboxReply::json(json::object()).withHeader("q-token", "ad-host-token");
  });

  QSDKManager::logGoogleAdTrackingEventForCategory("QUC - New User Enroll");
  ASSERT_TRUE(waitFor([&] { return pings().size() == 1; }));

  const auto ping = pings()[0];
  const auto params = ping["parameters"];
  EXPECT_EQ(params["src"], "4710103");
  EXPECT_EQ(params["cat"], "quc-m0");
  EXPECT_EQ(params["type"], "zol-m0");
  EXPECT_EQ(params["dc_muid"], "f2d1311ca5c1ecb214c19a26e9ddbad0");  // MD5 of the upper-cased identifier
  EXPECT_EQ(params["tag_for_child_directed_treatment"], "1");
  EXPECT_EQ(params["dc_lat"], "0");
  EXPECT_EQ(params["u5"], "My Shop");
  // The number differs from ping to ping and may be negative, so only its form is checked.
  EXPECT_THAT(params["ord"].get<std::string>(), ::testing::MatchesRegex("-?[0-9]+"));
  // The comparison covers the fixed order of the values and stops at "ord=", where the varying
  // number begins. The blank in "My Shop" travels as %20 and is decoded in the parameters above.
  EXPECT_THAT(ping["target"].get<std::string>(),
              ::testing::StartsWith("/ddm/activity/src=4710103;cat=quc-m0;type=zol-m0;dc_muid="
                                    "f2d1311ca5c1ecb214c19a26e9ddbad0;tag_for_child_directed_treatment=1;dc_lat=0;"
                                    "u5=My%20Shop;ord="));

  auto request = sandbox->lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_TRUE(request->body.empty());
  EXPECT_EQ(request->header("Content-Type"), "application/json");
  EXPECT_EQ(request->header("Accept"), "application/json");
  for (const char* credential :
       {"access_token", "q-token", "Authorization", "X-CORRELATION-ID", "X-THMID", "x-merchant-api-key", "Cookie"}) {
    EXPECT_FALSE(request->hasHeader(credential)) << credential;
  }
  // The ad host's answer never rotates the wallet's session token.
  bool answered = false;
  auto client = QGoogleSessionManager::sharedInstance();
  // A second ping is sent only to see its answer. It shows that the q-token header did reach the
  // client, so the unchanged session token below is not due to a missing header. With no failure
  // callback, a failed request shows up as a time-out.
  client->makeRequestForEndPoint(
      client->endpointForString(kGoogleAnalytics), std::vector<std::string>(8, "x"), std::nullopt,
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
          const platform::ResponseObject&) {
        answered = true;
        EXPECT_EQ(response->valueForHTTPHeaderField("q-token"), "ad-host-token");
      },
      nullptr);
  ASSERT_TRUE(waitFor([&] { return answered; }));
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), "wallet-session-token");
}

TEST_F(QGoogleSessionManagerTest, EachPingHasItsOwnNumberAndTheSameDeviceValues) {
  QSDKManager::logGoogleAdTrackingEventForCategory("PI_ADDED");
  QSDKManager::logGoogleAdTrackingEventForCategory("PI_ADDED");
  // Logging the same event twice must send two pings; they are not merged.
  ASSERT_TRUE(waitFor([&] { return pings().size() == 2; }));
  const auto a = pings()[0]["parameters"], b = pings()[1]["parameters"];
  EXPECT_NE(a["ord"], b["ord"]);
  for (const char* same : {"dc_muid", "tag_for_child_directed_treatment", "dc_lat", "u5", "cat"}) {
    EXPECT_EQ(a[same], b[same]) << same;
  }
  EXPECT_EQ(a["cat"], "quc-m002");
  // setChildDirected was not called in this test, so the flag is "0".
  EXPECT_EQ(a["tag_for_child_directed_treatment"], "0");
}

TEST_F(QGoogleSessionManagerTest, LimitedTrackingStillPingsWithTheIdentifierThePlatformGives) {
  platform::Settings::clear("ADVERTISING_IDENTIFIER");
  // dc_lat is the reverse of this setting: "0" here gives "1", and the "1" from SetUp gave "0" in
  // the first test.
  platform::Settings::set("ADVERTISING_TRACKING_ENABLED", "0");
  QSDKManager::logGoogleAdTrackingEventForCategory("QUC - Existing User Continue Button");
  ASSERT_TRUE(waitFor([&] { return pings().size() == 1; }));
  const auto params = pings()[0]["parameters"];
  EXPECT_EQ(params["dc_lat"], "1");
  // With the stored identifier cleared, the platform supplies another, so the hash differs from
  // the first test's, but the slot is still filled.
  EXPECT_EQ(params["dc_muid"], "9f89c84a559f573636a47ff8daed0d33");
  EXPECT_EQ(params["cat"], "quc-m005");
}

TEST_F(QGoogleSessionManagerTest, HostEventAndPingFollowCountryNameDelegateAndCookies) {
  struct Case {
    const char* label;
    const char* country;
    const char* event;
    bool throughHostEntry;  // logFBEvent, else the ping alone
    std::optional<bool> disable;
    bool cookiesRefused;
    bool hostEvent;
    // No category means that no ping is expected.
    std::optional<const char*> category;
  };
  // The two outputs are decided separately. The delegate switch stops only the host event, as in
  // the AU row; a country without a source identifier or a name without a category stops only the
  // ping. Refused cookies stop both.
  const Case cases[] = {
      {"known name in a counted country", "US", "QUC - Welcome Back Landing Pg", true, std::nullopt, false, true,
       "quc-m00"},
      {"GB has no source identifier", "GB", "QUC - New User Enroll", true, std::nullopt, false, true, std::nullopt},
      {"delegate answers NO", "CA", "QUC - New User Create Account", true, false, false, true, "quc-m003"},
      {"delegate switches host events off", "AU", "QUC - New User Enrollment Complete", true, true, false, false,
       "quc-m004"},
      {"name without a category", "US", "QUC - Existing User Pymt and Shipping Pg", true, std::nullopt, false, true,
       std::nullopt},
      {"card added reaches only the ping", "BR", "PI_ADDED", false, std::nullopt, false, false, "quc-m002"},
      {"billing address", "NZ", "QUC - New User Adds Billing Address", true, std::nullopt, false, true, "quc-m001"},
      {"cookies refused", "US", "QUC - New User Enroll", true, std::nullopt, true, false, std::nullopt},
  };
  // Held in a local variable so that the loop can change its answer between rows.
  auto merchant = std::make_shared<AdPingMerchant>();
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    hostEvents.clear();
    // Drops the pings of the row before, so that each row counts only its own.
    sandbox->reset();
    merchant->disable = c.disable;
    setCountry(c.country);
    // The loop stores this marker but has no step to clear it, so the row that uses it has to stay
    // last.
    if (c.cookiesRefused) QDataStorageManager::storeObject(json(true), kQSDKCookieShouldBeWiped);

    if (c.throughHostEntry) {
      QSDKManager::logFBEvent(c.event);
    } else {
      QSDKManager::logGoogleAdTrackingEventForCategory(c.event);
    }
    // The host app hears of it on the next turn of the run loop, not at once.
    EXPECT_TRUE(hostEvents.empty());
    // The expected ping is awaited first. Settling afterwards gives an unwanted second ping, or a
    // ping where none is due, time to show up.
    if (c.category) {
      ASSERT_TRUE(waitFor([&] { return !sentPings().empty(); }));
    }
    settle();
    EXPECT_EQ(hostEvents, c.hostEvent ? std::vector<std::string>{c.event} : std::vector<std::string>{});
    const auto sent = sentPings();
    // Has to stop on a mismatch, because the first element is read next.
    ASSERT_EQ(sent.size(), c.category ? 1u : 0u);
    if (c.category) {
      EXPECT_EQ(sent[0]["parameters"]["cat"], *c.category);
    }
  }
}

TEST_F(QGoogleSessionManagerTest, WithoutAnAnalyticsClassTheHostEventIsSkippedAndThePingStillGoes) {
  platform::HostClassRegistry::unregisterClass(QHostAnalyticsClassName());
  QSDKManager::logFBEvent("QUC - New User Enroll");
  ASSERT_TRUE(waitFor([&] { return sentPings().size() == 1; }));
  // The host event would come only on a later turn of the run loop, so the list may be checked for
  // emptiness only after settling.
  settle();
  EXPECT_TRUE(hostEvents.empty());
}

TEST_F(QGoogleSessionManagerTest, PathNeedsExactlyEightLiteralsAndKeepsEachValueInItsSlot) {
  auto client = QGoogleSessionManager::sharedInstance();
  auto endpoint = client->endpointForString(kGoogleAnalytics);
  ASSERT_TRUE(endpoint);
  // With no literals the template comes back as it is, while a wrong number of them, seven or
  // nine, gives an empty path.
  EXPECT_EQ(QGoogleSessionManager::pathForEndpoint(*endpoint, std::nullopt), kGoogleAnalyticsURL);
  EXPECT_EQ(QGoogleSessionManager::pathForEndpoint(*endpoint, std::vector<std::string>(7, "x")), "");
  EXPECT_EQ(QGoogleSessionManager::pathForEndpoint(*endpoint, std::vector<std::string>(9, "x")), "");

  // Seven literals: the request goes to the activity address itself.
  bool done = false;
  // The request is still sent although the path is empty: resolving an empty path leaves the base
  // address, which here is the activity address.
  client->makeRequestForEndPoint(
      endpoint, std::vector<std::string>(7, "x"), std::nullopt,
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::ResponseObject&) { done = true; },
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::Error&,
          const platform::ResponseObject&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(sandbox->lastRequest()->target, "/ddm/activity/");
  // Removes that ping, so the wait for exactly one below counts only the next.
  sandbox->reset();

  // A display name holding the path's own separators stays one value.
  platform::AppFolders::setDisplayName("Shop;ord=1/../x?y");
  // The separators ; = / ? in the name become %3B %3D %2F %3F. Left as they are, the name would
  // bring in a second "ord" value and break up the path.
  QSDKManager::logGoogleAdTrackingEventForCategory("QUC - New User Enroll");
  ASSERT_TRUE(waitFor([&] { return sentPings().size() == 1; }));
  const auto ping = sentPings()[0];
  EXPECT_EQ(ping["parameters"]["u5"], "Shop;ord=1/../x?y");
  EXPECT_THAT(ping["parameters"]["ord"].get<std::string>(), ::testing::MatchesRegex("-?[0-9]+"));
  EXPECT_THAT(ping["target"].get<std::string>(), ::testing::HasSubstr("u5=Shop%3Bord%3D1%2F..%2Fx%3Fy;ord="));
}

TEST_F(QGoogleSessionManagerTest, ActivityAddressKeepsHttpsExceptOnTheLoopback) {
  // A bare host gets https, a port is kept, a trailing slash is not doubled, and plain http to an
  // ordinary host is raised to https. Only the loopback address keeps http.
  const std::pair<const char*, const char*> cases[] = {
      {"ads.example", "https://ads.example/ddm/activity/"},
      {"https://ads.example:8443/", "https://ads.example:8443/ddm/activity/"},
      {"http://ads.example", "https://ads.example/ddm/activity/"},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000/ddm/activity/"},
  };
  for (const auto& [setting, expected] : cases) {
    // The address follows the setting on each pass, so it has to be worked out per call and not
    // kept from the first one.
    platform::Settings::set(kSettingAdHost, setting);
    EXPECT_EQ(QAdActivityURL(), expected) << setting;
  }
}

}  // namespace
}  // namespace quor
