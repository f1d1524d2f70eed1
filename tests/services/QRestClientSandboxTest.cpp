/*
 * Runs the client's request path end to end against a local sandbox server and checks both sides
 * of an exchange: what the server received and what the callbacks delivered. The fixture's send
 * starts a request and returns a record that whichever callback runs fills in; finish waits for
 * that record, and only then do tests read it or ask the sandbox what arrived. The merchant key,
 * session id, profiling id and access token live in shared objects, so a test sets the ones it
 * needs before it sends. Time moves through advance where a delay, a refresh or a time-out is
 * under test.
 */
#include <atomic>
#include <set>

#include "platform/base/DispatchQueue.h"
#include "platform/http/URLError.h"
#include "platform/kits/DeviceProfiler.h"
#include "records/QDataModel.h"
#include "services/QARMSessionManager.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

// What one request ended with.
struct RestOutcome {
  // Set by both callbacks, while success is set by the first one alone, so done without success
  // means the failure callback ran.
  bool done = false;
  bool success = false;
  std::optional<platform::Error> error;
  platform::ResponseObject body;
  std::optional<platform::URLRequest> request;
  // Stays 0 when a callback comes without an HTTP response, which lets a test tell a transport
  // failure from a refusal by the server.
  long status = 0;
  bool onMainThread = false;
};

class QRestClientSandboxTest : public testing::SandboxFixture {
 protected:
  // The base fixture is set up first, so the shared objects are fetched only after its preparation
  // has run.
  void SetUp() override {
    SandboxFixture::SetUp();
    security = QSecurityManager::sharedInstance();
    profiler = platform::DeviceProfiler::sharedProfiler();
  }

  // Returns at once, before any answer, with a record that is still blank. Both callbacks hold the
  // record by shared pointer, so an answer that arrives after a failed assertion has left the test
  // still writes to live memory. Literals fill the placeholders of the endpoint's path in order;
  // leaving them or the parameters out passes none.
  std::shared_ptr<RestOutcome> send(const std::string& key, std::optional<std::vector<std::string>> literals = {},
                                    std::optional<json> params = {}) {
    auto outcome = std::make_shared<RestOutcome>();
    QDataAccessManager::sharedInstance()->sendRequestForEndpointKey(
        key, literals, params,
        [outcome](const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>& response,
                  const platform::ResponseObject& body) {
          outcome->done = outcome->success = true;
          outcome->request = request;
          outcome->body = body;
          // The response pointer can be null, so it is tested before the status is read.
          outcome->status = response ? response->statusCode() : 0;
          outcome->onMainThread = platform::isMainThread();
        },
        [outcome](const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>& response,
                  const platform::Error& error, const platform::ResponseObject& body) {
          outcome->done = true;
          outcome->error = error;
          outcome->request = request;
          outcome->body = body;
          outcome->status = response ? response->statusCode() : 0;
          outcome->onMainThread = platform::isMainThread();
        });
    return outcome;
  }
  // Gives up and returns false once the limit of 10 is reached. Callers assert on the result,
  // because reading on would inspect a record no callback has filled. A true result says only that
  // a callback ran, not that the request succeeded.
  bool finish(const std::shared_ptr<RestOutcome>& o) {
    return waitFor([&] { return o->done; }, 10);
  }

  std::shared_ptr<QSecurityManager> security;
  std::shared_ptr<platform::DeviceProfiler> profiler;
};

TEST_F(QRestClientSandboxTest, ARequestReachesTheSandboxWithExactlyItsPathHeadersAndBody) {
  testing::setMerchantKey("sandbox-demo-merchant-key");
  // Set before sending, because the X-THMID header expected below carries this value.
  security->setThreatMetrixSessionId("P1");
  // The literal ends up as the apikey of the query and the JSON becomes the body, so the two can
  // be checked apart from each other.
  auto o = send(kIdentityLookup, std::vector<std::string>{"sandbox-demo-merchant-key"},
                json{{"userName", "returning.customer@example.com"}, {"context", {{"context", "PAY_ENROLL"}}}});
  ASSERT_TRUE(finish(o));
  ASSERT_TRUE(o->success) << (o->error ? o->error->localizedDescription() : "");
  EXPECT_TRUE(o->onMainThread);
  EXPECT_EQ(o->body.json()["lookupStatus"], "PRESENT");

  auto r = sandbox->lastRequestTo("/consumer-api/v1/lookupUserName");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "POST");
  EXPECT_EQ(r->query, "apikey=sandbox-demo-merchant-key");
  EXPECT_EQ(r->jsonBody(),
            (json{{"userName", "returning.customer@example.com"}, {"context", {{"context", "PAY_ENROLL"}}}}));
  EXPECT_EQ(r->header("X-MERCHANT-API-KEY"), "sandbox-demo-merchant-key");
  // This header repeats the userName of the body, so a change to the lookup parameters changes it
  // too.
  EXPECT_EQ(r->header("RATE_LIMITED_HDR"), "returning.customer@example.com");
  EXPECT_EQ(r->header("X-THMID"), "P1");
  EXPECT_EQ(r->header("x-sdk-version"), "3.8");
  EXPECT_EQ(r->header("Accept"), "application/json");
  EXPECT_EQ(r->header("X-CORRELATION-ID"), QDataModel::sharedInstance()->xCorrelationID());
  // The order in time matters here: the request left without a token, and its answer then brought
  // qt-1, so the header is absent although the session holds a token by now.
  EXPECT_FALSE(r->hasHeader("q-token")) << "no session token yet";
  EXPECT_EQ(security->sessionId(), "qt-1") << "the answer's token is taken over";
}

// Follows the session token through four requests. The first answer brings qt-1, the second
// request sends it back and keeps it, the third answer replaces it with qt-2, and the fourth
// request shows what an access token changes.
TEST_F(QRestClientSandboxTest, TokenRotationAcrossRequests) {
  auto first = send(kFetchCardMetaData);
  ASSERT_TRUE(finish(first));
  EXPECT_EQ(security->sessionId(), "qt-1");
  auto second = send(kFetchCardMetaData);
  ASSERT_TRUE(finish(second));
  EXPECT_EQ(sandbox->lastRequest()->header("q-token"), "qt-1");
  EXPECT_EQ(security->sessionId(), "qt-1");

  // Until this switch is on the sandbox repeats the token it gave, which is why the second answer
  // left qt-1 in place.
  sandbox->withState([](json& s) { s["session"]["rotateEveryAnswer"] = true; });
  auto third = send(kFetchCardMetaData);
  ASSERT_TRUE(finish(third));
  EXPECT_EQ(security->sessionId(), "qt-2");

  // From here the access token is sent in place of q-token, even though the session still holds a
  // token from the third answer.
  QTokenManager::sharedInstance()->setAccessToken("A1");
  auto fourth = send(kFetchCardMetaData);
  ASSERT_TRUE(finish(fourth));
  auto r = sandbox->lastRequest();
  EXPECT_EQ(r->header("access_token"), "A1");
  EXPECT_FALSE(r->hasHeader("q-token"));
}

// The connection opened ahead of need is the one the next request the customer waits for finds:
// the requests nobody waits for (event log, card metadata, campaign events, the checkout button's
// picture) started just before it go out on connections of their own.
TEST_F(QRestClientSandboxTest, BackgroundRequestsLeaveTheOpenedConnectionToTheAwaitedOne) {
  testing::setMerchantKey("sandbox-demo-merchant-key");
  security->setThreatMetrixSessionId("P1");
  auto client = QARMSessionManager::sharedInstance();
  auto opened = client->openConnectionToBackend();
  ASSERT_TRUE(opened);
  // The warm-up has to come back before the requests start, since a connection still busy with it
  // would not be free for the awaited request to pick up.
  ASSERT_TRUE(waitFor([&] { return opened->state() == platform::URLSessionDataTask::State::Completed; }));
  ASSERT_EQ(sandbox->connectionWarmUpPorts().size(), 1u);
  EXPECT_EQ(sandbox->requestCount(), 0u) << "the warm-up is no request to the service";

  // The background requests start first on purpose: if they drew on the same connections as the
  // awaited one, they would have the first chance to take the warm one and the port checks below
  // would fail.
  auto log = send(kCrashReporting, std::nullopt, json{{"E", "screen_load"}});
  auto bins = send(kFetchCardMetaData);
  auto campaign = send(kAddCampaignEvent, std::vector<std::string>{"G1"}, json::object());
  bool pictured = false;
  QDataAccessManager::sharedInstance()->fetchCheckoutButtonImageSuccess(
      [&](auto&&...) { pictured = true; }, json{{"apikey", "sandbox-demo-merchant-key"}});
  auto awaited = send(kIdentityLookup, std::vector<std::string>{"sandbox-demo-merchant-key"},
                      json{{"userName", "returning.customer@example.com"}});
  for (const auto& o : {log, bins, campaign, awaited}) ASSERT_TRUE(finish(o));
  ASSERT_TRUE(waitFor([&] { return pictured; }));
  // The client's port identifies a connection: an equal port on two requests means the same
  // connection was reused, a different port means another one was opened.
  const int warm = sandbox->connectionWarmUpPorts().front();
  EXPECT_EQ(sandbox->lastRequestTo("/consumer-api/v1/lookupUserName")->clientPort, warm);
  for (const char* path : {"/logging/logEvent", "/cardMetadataSvc/cardBins", "/wallet-services-web/xo/button.png"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(sandbox->lastRequestTo(path));
    EXPECT_NE(sandbox->lastRequestTo(path)->clientPort, warm);
  }
}

// While the customer acts, the connection is refreshed whenever it may have idled out, and only
// then: an awaited request's answer counts as an exchange; the keeping ends a while after the
// customer's latest act.
TEST_F(QRestClientSandboxTest, ConnectionKeptWarmWhileTheCustomerActs) {
  testing::setMerchantKey("sandbox-demo-merchant-key");
  security->setThreatMetrixSessionId("P1");
  auto client = QARMSessionManager::sharedInstance();
  const auto warmUps = [&] { return sandbox->connectionWarmUpPorts().size(); };
  // Runs the app for `seconds` of the clock, letting each refresh come back before going on.
  const auto live = [&](double seconds) {
    // Moves the clock in steps of 0.05 instead of one jump, so a refresh that falls due can be
    // sent and answered before the next one is due. A call with 0.3 makes about six steps.
    for (double t = 0; t < seconds; t += 0.05) {
      advance(0.05);
      // The predicate is never true, so this always waits its full 0.002, which gives pending
      // callbacks time to run.
      waitFor([] { return false; }, 0.002);
    }
  };

  client->keepConnectionToBackendWarm();
  ASSERT_TRUE(waitFor([&] { return warmUps() == 1; }));
  client->keepConnectionToBackendWarm();  // just refreshed: nothing to do
  live(0.3);
  EXPECT_EQ(warmUps(), 1u);

  auto awaited = send(kIdentityLookup, std::vector<std::string>{"sandbox-demo-merchant-key"},
                      json{{"userName", "returning.customer@example.com"}});
  ASSERT_TRUE(finish(awaited));
  // The sandbox keeps an idle connection for a second and says so: refreshed every half second.
  EXPECT_EQ(client->connectionRefreshSeconds(), 0.5);
  // Stops 0.1 short of the refresh interval: only 0.4 has passed since the answer, so a new
  // warm-up here would mean that the answer had not restarted the count.
  live(client->connectionRefreshSeconds() - 0.1);
  EXPECT_EQ(warmUps(), 1u) << "the awaited request's answer was an exchange";

  live(3);
  const std::size_t kept = warmUps();
  // Three seconds with a refresh each half second make about six, on top of the first warm-up;
  // asking for five leaves room for timing.
  EXPECT_GE(kept, 5u);
  // One port throughout shows that each refresh came in time. Had the connection idled for its
  // full second, the sandbox would have dropped it and the next warm-up would come from a new
  // port.
  for (int port : sandbox->connectionWarmUpPorts()) EXPECT_EQ(port, sandbox->connectionWarmUpPorts().front());
  EXPECT_EQ(sandbox->lastRequestTo("/consumer-api/v1/lookupUserName")->clientPort,
            sandbox->connectionWarmUpPorts().front());

  // The latest act already lies more than three seconds back, so running the whole keeping period
  // from here is sure to pass its end.
  live(QARMSessionManager::kKeepWarmSeconds);
  const std::size_t ended = warmUps();
  live(3);
  EXPECT_EQ(warmUps(), ended) << "no act of the customer for a while: the connection may idle out";
  // A new act starts the keeping again, with one warm-up straight away.
  client->keepConnectionToBackendWarm();
  ASSERT_TRUE(waitFor([&] { return warmUps() == ended + 1; }));
}

// The refresh follows the idle time the backend advertises: half of it, never under half a second.
TEST(QConnectionRefreshTest, AdvertisedIdleTimeIsReadFromKeepAlive) {
  const struct {
    std::optional<std::string> header;
    // Empty where no usable time can be read: no header, no timeout entry, or a value that is
    // missing, zero, not a number or too large. The position and the capital letter do not matter,
    // so "max=100, timeout=60" gives 60 and "Timeout=1" gives 1, but the whole name must match, so
    // "xtimeout=5" gives nothing.
    std::optional<double> seconds;
  } cases[] = {
      {"timeout=5, max=100", 5},  {"max=100, timeout=60", 60}, {"Timeout=1", 1}, {"timeout=0", std::nullopt},
      {"timeout=", std::nullopt}, {"timeout=abc", std::nullopt}, {"xtimeout=5", std::nullopt},
      {"max=5", std::nullopt},    {std::nullopt, std::nullopt}, {"timeout=99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.value_or("(none)"));
    EXPECT_EQ(QARMSessionManager::advertisedIdleSeconds(c.header), c.seconds);
  }
}

TEST_F(QRestClientSandboxTest, OnlyTheRequestsNobodyWaitsForAreBackgroundTraffic) {
  auto client = QARMSessionManager::sharedInstance();
  // Kept as a separate list so that the comparison works both ways: an endpoint wrongly treated as
  // background fails, and so does a listed one that is not. A new background endpoint has to be
  // added here.
  const std::set<std::string> background = {kCrashReporting, kCreateDeviceInfo, kFetchCardMetaData,
                                            kFetchCheckoutButton, kCreateCampaign, kAddCampaignEvent};
  for (const auto& [key, endpoint] : client->endpointDictionary()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(client->isBackgroundEndpoint(*endpoint), background.count(key) == 1);
  }
}

TEST_F(QRestClientSandboxTest, MethodsBodiesAndQueries) {
  testing::setMerchantKey("K");
  // DELETE parameters travel in the query, never in a body.
  auto del = send(kCancelIntent, std::vector<std::string>{"intent-1", "K"}, json{{"reason", "a b"}});
  ASSERT_TRUE(finish(del));
  auto r = sandbox->lastRequest();
  EXPECT_EQ(r->method, "DELETE");
  EXPECT_EQ(r->path, "/wallet-services-web/xo/intent/intent-1");
  EXPECT_EQ(r->param("apikey"), "K");
  EXPECT_EQ(r->param("reason"), "a b");
  EXPECT_TRUE(r->body.empty());

  // A literal cannot add a parameter of its own.
  auto cep = send(kGetBrazilAddressFromCEP, std::vector<std::string>{"01310&country=US"});
  ASSERT_TRUE(finish(cep));
  r = sandbox->lastRequest();
  // The whole literal arrives as the postal code, so its ampersand was escaped, and country keeps
  // the BR that the request carries by itself.
  EXPECT_EQ(r->param("postal_code"), "01310&country=US");
  EXPECT_EQ(r->params.count("country"), 1u);
  EXPECT_EQ(r->param("country"), "BR");

  // A token grant is held while there is no profiling id, so one is set to let this request go out
  // at once.
  security->setThreatMetrixSessionId("P1");
  auto form =
      send(kCreateOAuthAccessToken, std::nullopt,
           json{{"grant_type", "password"}, {"username", "symbols.customer@example.com"}, {"password", "p&=x"}});
  ASSERT_TRUE(finish(form));
  EXPECT_TRUE(form->success);
  r = sandbox->lastRequest();
  EXPECT_EQ(r->path, "/apps/qxo-mobile/oauth2/token");
  // Searching from position 0 only makes this a prefix test, so a charset after the media type is
  // allowed.
  EXPECT_EQ(r->header("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
  // The password contains both separators of a form body; unescaped, it would be cut at the
  // ampersand.
  EXPECT_EQ(r->formBody().at("password"), "p&=x");
  EXPECT_EQ(r->header("dfpSessionId"), "P1");
  EXPECT_FALSE(r->hasHeader("X-CORRELATION-ID"));
  EXPECT_EQ(form->body.json()["status"], "LOGIN_SUCCESS");
}

TEST_F(QRestClientSandboxTest, TheTokenGrantWaitsForAProfileRunAndOtherRowsDoNot) {
  profiler->setScriptedAnswer("S-42", platform::kProfileStatusOK);
  // The delay runs on the clock that advance moves, so the profile run cannot end before the test
  // says so.
  profiler->setDelay(3);
  auto versions = send(kGetSupportedSDKForSandboxOrProd);
  auto grant =
      send(kCreateOAuthAccessToken, std::nullopt,
           json{{"grant_type", "password"}, {"username", "returning.customer@example.com"}, {"password", "Sandbox1!"}});
  // Waiting for the other request first gives a grant that was not held the time to reach the
  // sandbox, which makes its absence below meaningful.
  ASSERT_TRUE(finish(versions));
  EXPECT_FALSE(sandbox->lastRequestTo("/mobile-sdk-version")->hasHeader("X-THMID"));
  EXPECT_FALSE(grant->done);
  EXPECT_FALSE(sandbox->lastRequestTo("/apps/qxo-mobile/oauth2/token")) << "held until a profiling id exists";
  advance(3);
  ASSERT_TRUE(finish(grant));
  EXPECT_TRUE(grant->success);
  auto r = sandbox->lastRequestTo("/apps/qxo-mobile/oauth2/token");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->header("dfpSessionId"), "S-42");
}

TEST_F(QRestClientSandboxTest, AFailedProfileRunReleasesTheHeldRequestWithAnError) {
  profiler->setScriptedAnswer("never", platform::kProfileStatusOK);
  profiler->setDelay(60);  // past the kit's time-out of 10 s
  auto grant = send(kRenewOAuthAccessToken, std::nullopt, json{{"grant_type", "access_token_renewal"}});
  // Stops half a second before the time-out; the queue and the main thread's work are then
  // emptied, so a release that came too early would show.
  advance(9.5);
  platform::DispatchQueue::global().waitUntilIdle();
  drain();
  EXPECT_FALSE(grant->done);
  // Completes the 10 seconds exactly, and the held request now ends through its failure callback
  // instead of waiting for the id.
  advance(0.5);
  ASSERT_TRUE(finish(grant));
  ASSERT_TRUE(grant->error);
  EXPECT_EQ(grant->error->code(), platform::kURLErrorTimedOut);
  EXPECT_FALSE(sandbox->lastRequestTo("/apps/qxo-mobile/oauth2/token/renewal")) << "nothing was sent";
}

TEST_F(QRestClientSandboxTest, FailuresHandTheBodyOverAndStillRotate) {
  // Scripts a refusal for the next request to this path, so the failure callback can be checked
  // for both the status and the parsed body.
  sandbox->answerNext("/wallet-services-web/merchant", 412, R"({"responseStatus":{"code":"QMG-00297","status":412}})");
  auto o = send(kFetchMerchantConfig, std::vector<std::string>{"demo", "K"});
  ASSERT_TRUE(finish(o));
  ASSERT_TRUE(o->error);
  EXPECT_EQ(o->status, 412);
  EXPECT_EQ(o->body.json()["responseStatus"]["code"], "QMG-00297");

  auto unknown = send("SetIntent");
  ASSERT_TRUE(finish(unknown));
  EXPECT_TRUE(unknown->error) << "an unknown key fails rather than sending";
}

TEST_F(QRestClientSandboxTest, TheHeaderImageFromAnotherHostGoesWithoutCredentials) {
  // The sandbox on "localhost" is another origin than the configured 127.0.0.1 backend.
  security->setSessionId("T1");
  security->setThreatMetrixSessionId("P1");
  QTokenManager::sharedInstance()->setAccessToken("A1");
  std::string elsewhere = "http://localhost:" + std::to_string(sandbox->port()) + "/images/merchant_header.png";
  auto o = send(kFetchMerchantHeaderImage, std::vector<std::string>{elsewhere});
  ASSERT_TRUE(finish(o));
  ASSERT_TRUE(o->success);
  EXPECT_TRUE(o->body.isImage());
  auto r = sandbox->lastRequestTo("/images/merchant_header.png");
  ASSERT_TRUE(r);
  for (const char* h : {"access_token", "q-token", "X-THMID", "X-CORRELATION-ID"}) EXPECT_FALSE(r->hasHeader(h)) << h;
  EXPECT_EQ(r->header("Accept"), "image/png");
}

TEST_F(QRestClientSandboxTest, EveryEndpointHasARoute) {
  testing::setMerchantKey("sandbox-demo-merchant-key");
  // With a profiling id in place no endpoint is held back waiting for a profile run.
  security->setThreatMetrixSessionId("P1");
  auto client = QARMSessionManager::sharedInstance();
  std::set<std::string> failed;
  for (const auto& [key, endpoint] : client->endpointDictionary()) {
    // Counts the "%@" placeholders, moving two characters past each match, so every endpoint gets
    // exactly as many literals as its path has slots.
    std::size_t slots = 0;
    for (auto p = endpoint->endpoint.find("%@"); p != std::string::npos; p = endpoint->endpoint.find("%@", p + 2)) {
      ++slots;
    }
    std::vector<std::string> literals(slots, "x1");
    // These two need literals the sandbox knows: a path that leads to an image and a merchant that
    // exists there.
    if (key == kFetchMerchantHeaderImage) literals = {"/images/merchant_header.png"};
    if (key == kFetchMerchantConfig) literals = {"demo", "sandbox-demo-merchant-key"};
    auto o = send(key, literals.empty() ? std::nullopt : std::optional(literals), json::object());
    ASSERT_TRUE(finish(o)) << key;
    // Answered by a route: a success, or a refusal of the empty request by the account routes.
    const auto& answer = o->body.json();
    // A 404 alone is not enough, since a route may give one itself; the error text marks the
    // answer for a path that no route matched.
    const bool unrouted = o->status == 404 && answer.is_object() && answer.value("error", "") == "no such route";
    // Keys are collected instead of asserted on, so one missing route does not hide the next.
    if (o->status == 0 || unrouted) failed.insert(key);
  }
  // The message is built only when the check fails, so begin is not dereferenced on an empty set.
  EXPECT_TRUE(failed.empty()) << *failed.begin();
}

}  // namespace
}  // namespace quor
