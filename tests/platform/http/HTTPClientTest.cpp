// The HTTP client end to end against a sandbox on a free loopback port.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/ImageResponseSerializer.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/http/SessionManager.h"
#include "platform/http/URLError.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "tests/platform/http/HangingResolver.h"
#include "tests/support/SandboxFixture.h"

namespace quor::platform {
namespace {

using sandbox::SandboxReply;

// What one request reported. The callbacks and the test share it by shared pointer, so a late
// callback still has somewhere to write. Success and failure raise the same counter, so a request
// that reported both ways would show two calls.
struct Outcome {
  int calls = 0;
  bool allOnMainThread = true;
  bool succeeded = false;
  URLRequest request;
  std::shared_ptr<const HTTPURLResponse> response;
  std::optional<Error> error;
  ResponseObject body;
};

// Gives each test a client rooted at the sandbox. send starts a request and finish waits for its
// single outcome; tests that must act while a request is in flight call waitFor and advance
// between the two.
class HTTPClientTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // The route takes any method, on /echo itself and on every path below it. The base class has
    // to set up first, because the sandbox is used here.
    sandbox->route("*", "/echo(/.*)?", [](sandbox::Sandbox::RouteContext&) {
      return SandboxReply::json({{"ok", true}});
    });
    client = SessionManager::managerWithBaseURL(sandbox->baseURL());
  }

  // Blocks that record what arrives, and on which thread.
  std::pair<SessionManager::SuccessBlock, SessionManager::FailureBlock> record(const std::shared_ptr<Outcome>& o) {
    auto success = [o](const URLRequest& request, const std::shared_ptr<const HTTPURLResponse>& response,
                       const ResponseObject& body) {
      ++o->calls;
      // Once a call arrives off the main thread the flag stays false, whatever later calls do.
      o->allOnMainThread = o->allOnMainThread && isMainThread();
      o->succeeded = true;
      o->request = request;
      o->response = response;
      o->body = body;
    };
    auto failure = [o](const URLRequest& request, const std::shared_ptr<const HTTPURLResponse>& response,
                       const Error& error, const ResponseObject& body) {
      ++o->calls;
      o->allOnMainThread = o->allOnMainThread && isMainThread();
      o->request = request;
      o->response = response;
      o->error = error;
      o->body = body;
    };
    return {success, failure};
  }

  // The path may be relative, start with a slash or be a full URL; the tests below use all three.
  // Null parameters mean none are sent.
  std::shared_ptr<Outcome> send(const std::string& method, const std::string& path,
                                const nlohmann::json& params = nullptr) {
    auto o = std::make_shared<Outcome>();
    auto [success, failure] = record(o);
    client->dataTaskWithHTTPMethod(method, path, params, success, failure)->resume();
    return o;
  }

  // Runs main-queue work until the outcome arrives, then a little more to catch a second call.
  void finish(const std::shared_ptr<Outcome>& o) {
    ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
    drain();
    EXPECT_EQ(o->calls, 1);
    EXPECT_TRUE(o->allOnMainThread);
  }

  std::shared_ptr<SessionManager> client;
};

TEST_F(HTTPClientTest, JsonBodyAndHeadersArriveAsSent) {
  auto serializer = JSONRequestSerializer::serializer();
  serializer->setHTTPShouldHandleCookies(false);
  serializer->setTimeoutInterval(30);
  serializer->setCachePolicy(URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  serializer->setValue("corr-1", "X-CORRELATION-ID");
  serializer->setValue("application/json", "Accept");
  serializer->setValue("soon gone", "X-THMID");
  // Setting a header to no value removes the one set just before, which the hasHeader check below
  // confirms.
  serializer->setValue(std::nullopt, "X-THMID");
  client->setRequestSerializer(serializer);

  const nlohmann::json params = {
      {"userName", "zo\u00eb@example.com"}, {"count", 3}, {"nested", {{"list", {1, "two"}}}}};
  auto o = send("POST", "echo/account", params);
  finish(o);

  ASSERT_TRUE(o->succeeded);
  EXPECT_EQ(o->response->statusCode(), 200);
  EXPECT_EQ(o->body.json(), nlohmann::json({{"ok", true}}));
  EXPECT_EQ(o->request.url(), sandbox->baseURL() + "/echo/account");

  auto sent = sandbox->lastRequestTo("/echo/account");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  // Both sides are compared as parsed JSON, so key order and the way the accented letter is
  // escaped do not matter.
  EXPECT_EQ(sent->jsonBody(), params);
  EXPECT_EQ(sent->header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(sent->header("X-CORRELATION-ID"), "corr-1");
  EXPECT_EQ(sent->header("Accept"), "application/json");
  // Nobody set this header by name: it is how the cache policy chosen above shows on the wire.
  EXPECT_EQ(sent->header("Cache-Control"), "no-cache");
  EXPECT_FALSE(sent->hasHeader("X-THMID"));
  EXPECT_FALSE(sent->hasHeader("Cookie"));
  // In HTTP this header announces a body and lets the client hold it back until the server agrees,
  // which can cost an extra round trip.
  EXPECT_FALSE(sent->hasHeader("Expect"));
}

TEST_F(HTTPClientTest, FormBodyIsPercentEncodedInKeyOrder) {
  auto o = send("POST", "/echo/token", {{"grant_type", "password"}, {"b", "x y&z=1"}, {"a", "\u00e9+/?"}});
  finish(o);
  ASSERT_TRUE(o->succeeded);
  auto sent = sandbox->lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  // Keys come out sorted although they were given as grant_type, b, a. The accented letter becomes
  // its two UTF-8 bytes, %C3%A9, and a space becomes %20 rather than a plus sign, so a real plus
  // has to be sent as %2B.
  EXPECT_EQ(sent->body, "a=%C3%A9%2B%2F%3F&b=x%20y%26z%3D1&grant_type=password");
  EXPECT_EQ(sent->formBody().at("b"), "x y&z=1");
}

TEST_F(HTTPClientTest, GetHeadAndDeleteCarryParametersInTheQuery) {
  for (const std::string method : {"GET", "HEAD", "DELETE"}) {
    SCOPED_TRACE(method);
    // Clears the previous pass's request, so that lastRequest can only return the one sent for
    // this method.
    sandbox->clearRecord();
    auto o = send(method, "echo/item?apikey=K1", {{"style", "color"}, {"size", 425}});
    finish(o);
    EXPECT_TRUE(o->succeeded);
    auto sent = sandbox->lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, method);
    // The query already in the path stays in front. The parameters follow in key order, size
    // before style, and the number 425 is written as plain text.
    EXPECT_EQ(sent->query, "apikey=K1&size=425&style=color");
    EXPECT_EQ(sent->body, "");
    EXPECT_FALSE(sent->hasHeader("Content-Type"));
  }
}

// Background traffic keeps connections of its own: started while the connection a default
// request left open is idle, it leaves that connection to the default request that follows.
TEST_F(HTTPClientTest, BackgroundTrafficKeepsConnectionsOfItsOwn) {
  finish(send("GET", "echo/first"));
  URLRequest ping(sandbox->baseURL() + "/echo/background");
  ping.setNetworkServiceType(URLRequestNetworkServiceType::Background);
  bool pinged = false;
  client->dataTaskWithRequest(ping, [&](const auto&, const auto&, const auto&) { pinged = true; })->resume();
  // Started without waiting for the background request, so both are under way while the first
  // connection is there to be taken.
  auto second = send("GET", "echo/second");
  finish(second);
  ASSERT_TRUE(waitFor([&] { return pinged; }));
  // The client's port as the sandbox saw it identifies the connection: equal ports here mean the
  // connection was reused, different ports mean another one was opened.
  const int opened = sandbox->lastRequestTo("/echo/first")->clientPort;
  EXPECT_EQ(sandbox->lastRequestTo("/echo/second")->clientPort, opened);
  EXPECT_NE(sandbox->lastRequestTo("/echo/background")->clientPort, opened);
}

// A slow service holds every background request it gets, and more of them wait for a connection.
// The awaited request started after them goes out at once and answers, over http and https. The
// waiting ones are sent as connections come free, here as the held ones time out: waiting for a
// connection does not count against their own time-out.
TEST_F(HTTPClientTest, AwaitedRequestNeverWaitsBehindHeldBackgroundTraffic) {
  auto cert = sandbox::SelfSignedCertificate::generate((appHome / "tls").string());
  ASSERT_TRUE(cert);
  // Lets the client accept the self-signed certificate, so that the same steps can run over https
  // in the second pass.
  Settings::set("HTTP_CA_FILE", cert->certificateFile);
  sandbox::Sandbox::Options options;
  options.certificateFile = cert->certificateFile;
  options.privateKeyFile = cert->privateKeyFile;
  sandbox::Sandbox secure(options);
  ASSERT_TRUE(secure.start());
  secure.route("*", "/echo(/.*)?", [](sandbox::Sandbox::RouteContext&) { return SandboxReply::json({{"ok", true}}); });
  // Nine background requests are started and six replies are delayed. Six reach the server and are
  // held there, while the other three wait in the client for a connection.
  constexpr int kHeld = 6, kBackground = 9;
  for (sandbox::Sandbox* server : {sandbox.get(), &secure}) {
    SCOPED_TRACE(server->baseURL());
    // The 40 second delay must stay longer than the 30 second time-out given to the requests
    // below. Otherwise the held ones would be answered instead of timing out.
    for (int i = 0; i < kHeld; ++i) server->delayNext("/echo/background", 40);
    // Keeps one ordinary connection busy, so the awaited request cannot succeed merely by taking
    // over an idle one.
    server->delayNext("/echo/warm", 20);
    auto warm = send("GET", server->baseURL() + "/echo/warm");
    std::vector<std::shared_ptr<Outcome>> background;
    for (int i = 0; i < kBackground; ++i) {
      URLRequest ping(server->baseURL() + "/echo/background");
      ping.setNetworkServiceType(URLRequestNetworkServiceType::Background);
      ping.setTimeoutInterval(30);
      auto o = std::make_shared<Outcome>();
      client->dataTaskWithRequest(ping, [o](const auto&, const auto&, const std::optional<Error>& error) {
        ++o->calls;
        o->succeeded = !error;
        o->error = error;
      })->resume();
      background.push_back(o);
    }
    auto awaited = send("POST", server->baseURL() + "/echo/grant");
    // The clock has not been advanced yet, so no held reply is due: an answer now shows that the
    // awaited request did not depend on any background one ending.
    ASSERT_TRUE(waitFor([&] { return awaited->calls > 0; }, 3));
    EXPECT_TRUE(awaited->succeeded);
    for (const auto& o : background) EXPECT_EQ(o->calls, 0);

    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/echo/background").size() == kHeld; }));
    // The count has just reached six; running the remaining main-queue work and counting again
    // would reveal a seventh request sent too early.
    drain();
    EXPECT_EQ(server->requestsTo("/echo/background").size(), static_cast<std::size_t>(kHeld));
    // 31 seconds lies past the 30 second time-out but short of the 40 second delay. The six held
    // requests therefore time out, which frees their connections for the three that waited.
    advance(31);
    ASSERT_TRUE(waitFor([&] {
      return std::all_of(background.begin(), background.end(), [](const auto& o) { return o->calls > 0; });
    }));
    EXPECT_EQ(server->requestsTo("/echo/background").size(), static_cast<std::size_t>(kBackground));
    for (int i = 0; i < kBackground; ++i) {
      SCOPED_TRACE(i);
      // Connections go out in starting order, so indexes 0 to 5 time out. Indexes 6 to 8 finish
      // without an error, which is compared as 0, although they too were started before the clock
      // moved 31 seconds.
      EXPECT_EQ(testing::codeOf(background[i]->error), i < kHeld ? kURLErrorTimedOut : 0);
    }
  }
  secure.stop();
}

// A request started while a warm-up of its host is on its way waits for it and goes out on its
// connection, rather than open one of its own beside it.
TEST_F(HTTPClientTest, RequestWaitsForTheConnectionBeingWarmed) {
  // Keeps the warm-up unanswered until the clock is advanced by the same half second further down.
  sandbox->delayNext("/echo/warm", 0.5);
  URLRequest warm(sandbox->baseURL() + "/echo/warm");
  warm.setWarmsConnection(true);
  bool warmed = false;
  client->dataTaskWithRequest(warm, [&](const auto&, const auto&, const auto&) { warmed = true; })->resume();
  // The warm-up must have reached the sandbox before the next request starts; only then is its
  // connection certain to be open and still in use.
  ASSERT_TRUE(waitFor([&] { return sandbox->lastRequestTo("/echo/warm").has_value(); }));
  auto awaited = send("GET", "echo/awaited");
  // The condition never holds, so this simply lets things run for a moment. A request wrongly sent
  // on a second connection would have time to show up.
  waitFor([] { return false; }, 0.05);
  EXPECT_FALSE(sandbox->lastRequestTo("/echo/awaited")) << "sent beside the warm-up";
  advance(0.5);
  finish(awaited);
  EXPECT_TRUE(warmed);
  ASSERT_TRUE(awaited->succeeded);
  // Equal client ports prove that the request went out on the warmed connection once the warm-up
  // was answered.
  EXPECT_EQ(sandbox->lastRequestTo("/echo/awaited")->clientPort, sandbox->lastRequestTo("/echo/warm")->clientPort);
}

TEST_F(HTTPClientTest, HeaderRemovedFromABuiltRequestIsNotSentEvenWithABody) {
  // As an endpoint template's null marker does to the encoder's content type.
  auto request =
      JSONRequestSerializer::serializer()->requestWithMethod("PUT", sandbox->baseURL() + "/echo/x", {{"a", 1}});
  ASSERT_TRUE(request);
  // The encoder has already set this header for the JSON body. Removing it must leave none at all,
  // with no default put in its place when the body is sent.
  request->setValue(std::nullopt, "Content-Type");
  auto o = std::make_shared<Outcome>();
  auto [success, failure] = record(o);
  // completionFor folds the success and failure blocks into the single completion that
  // dataTaskWithRequest takes.
  client->dataTaskWithRequest(*request, SessionManager::completionFor(*request, success, failure))->resume();
  finish(o);
  auto sent = sandbox->lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body, R"({"a":1})");
  EXPECT_FALSE(sent->hasHeader("Content-Type"));
}

TEST_F(HTTPClientTest, ErrorStatusReachesTheFailureBlockWithItsParsedBody) {
  const nlohmann::json errorBody = {{"responseStatus", {{"code", "QMG-00297"}, {"status", 404}}}};
  for (int status : {400, 401, 404, 500, 503}) {
    SCOPED_TRACE(status);
    // The prepared answer serves one request only, so each pass sets its own.
    sandbox->answerNext("/mobile-sdk-version", status, errorBody.dump());
    auto o = send("GET", "mobile-sdk-version");
    finish(o);
    ASSERT_FALSE(o->succeeded);
    // The error code is the same for every status in the list. The status itself has to be read
    // from the error's value below or from the response.
    EXPECT_EQ(o->error->code(), kURLErrorBadServerResponse);
    EXPECT_EQ(*o->error->value<long>(kHTTPStatusCodeErrorKey), status);
    ASSERT_TRUE(o->response);
    EXPECT_EQ(o->response->statusCode(), status);
    EXPECT_EQ(o->body.json(), errorBody);
  }
}

TEST_F(HTTPClientTest, RepliesTheJsonParserCannotReadAreFailuresNotCrashes) {
  struct Case {
    int status;
    std::string contentType;
    std::string body;
    std::string domain;  // empty: success
    long code;
  };
  // The rows show which check wins. A bad status outranks both a wrong content type (502 with
  // HTML) and an unreadable body (500 with "not json"). With status 200, HTML labelled as HTML
  // fails on its type, while the same text labelled as JSON fails in the parser. An empty body is
  // a success without a parsed object.
  const Case cases[] = {
      {200, "application/json", "{\"unterminated\": ", kCocoaErrorDomain, kPropertyListReadCorruptError},
      {200, "application/json", "<html>busy</html>", kCocoaErrorDomain, kPropertyListReadCorruptError},
      {200, "text/html", "<html>busy</html>", kResponseSerializationErrorDomain, kURLErrorCannotDecodeContentData},
      {502, "text/html", "<html>bad gateway</html>", kResponseSerializationErrorDomain, kURLErrorBadServerResponse},
      {500, "application/json", "not json", kResponseSerializationErrorDomain, kURLErrorBadServerResponse},
      {200, "application/json", "", "", 0},
      {204, "application/json", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body + " as " + c.contentType);
    sandbox->answerNext("/mobile-sdk-version", c.status, c.body, c.contentType);
    auto o = send("GET", "mobile-sdk-version");
    finish(o);
    // Holds for failures and successes alike: no row has a body that can be parsed, so none is
    // handed over.
    EXPECT_TRUE(o->body.isNone());
    if (c.domain.empty()) {
      EXPECT_TRUE(o->succeeded);
    } else {
      ASSERT_TRUE(o->error);
      EXPECT_EQ(o->error->domain(), c.domain);
      EXPECT_EQ(o->error->code(), c.code);
    }
  }
}

TEST_F(HTTPClientTest, DelayedReplyTimesOutOnTheClockOnlyPastTheTimeout) {
  struct Case {
    double delay, timeout, advanceBy;
    bool timesOut;
  };
  // In the first case 2.5 seconds passes the time-out of 2 but is far from the delay of 60. In the
  // second, 1.5 seconds passes the delay of 1 but not the time-out of 5, so the reply arrives in
  // time.
  for (const Case c : {Case{60, 2, 2.5, true}, Case{1, 5, 1.5, false}}) {
    SCOPED_TRACE(c.delay);
    sandbox->clearRecord();
    auto serializer = HTTPRequestSerializer::serializer();
    serializer->setTimeoutInterval(c.timeout);
    client->setRequestSerializer(serializer);
    sandbox->delayNext("/mobile-sdk-version", c.delay);
    auto o = send("GET", "mobile-sdk-version");
    // The clock may move only once the sandbox has the request. Moved earlier, the advance could
    // be over before the delay began to count.
    ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() == 1; }));
    EXPECT_EQ(o->calls, 0);
    advance(c.advanceBy);
    finish(o);
    if (c.timesOut) {
      ASSERT_TRUE(o->error);
      EXPECT_EQ(o->error->domain(), kURLErrorDomain);
      EXPECT_EQ(o->error->code(), kURLErrorTimedOut);
      EXPECT_FALSE(o->response);
    } else {
      EXPECT_TRUE(o->succeeded);
    }
    // After the first case the sandbox may still hold the 60 second reply; letting it go keeps it
    // out of the next pass.
    sandbox->releaseDelayed();
  }
}

TEST_F(HTTPClientTest, TransportFailuresMapToUrlErrorCodes) {
  // Starting and stopping a server yields an address on which nothing listens any more, so a
  // connection to it is refused.
  sandbox::Sandbox closed;
  ASSERT_TRUE(closed.start());
  const std::string closedURL = closed.baseURL();
  closed.stop();

  // The sandbox takes this request and then drops the connection without a reply, which differs
  // from never connecting at all.
  sandbox->dropNext("/mobile-sdk-version");
  auto dropped = send("GET", "mobile-sdk-version");
  finish(dropped);
  ASSERT_TRUE(dropped->error);
  EXPECT_EQ(dropped->error->code(), kURLErrorNetworkConnectionLost);

  auto refused = send("GET", closedURL + "/mobile-sdk-version");
  finish(refused);
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(refused->error->domain(), kURLErrorDomain);
  EXPECT_EQ(refused->error->code(), kURLErrorCannotConnectToHost);

  // Addresses that are not web addresses never leave the client.
  for (const std::string bad : {"file:///etc/passwd", "not a path", "ftp://127.0.0.1/x"}) {
    auto o = send("GET", bad);
    finish(o);
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code(), kURLErrorBadURL);
  }
  // Only the dropped request got here: the refused one went to the closed server's port, and the
  // three bad addresses were never sent.
  EXPECT_EQ(sandbox->requestCount(), 1u);
}

// Each transport failure carries the plain text its code stands for.
TEST(URLErrorTextTest, EachCodeReadsAsWhatItMeans) {
  const std::vector<std::pair<long, std::string>> texts = {
      {kURLErrorUnknown, "unknown error"},
      {kURLErrorUnsupportedURL, "unsupported URL"},
      {kURLErrorTimedOut, "The request timed out."},
      {kURLErrorCannotFindHost, "A server with the specified hostname could not be found."},
      {kURLErrorNotConnectedToInternet, "The Internet connection appears to be offline."},
      {kURLErrorCancelled, "cancelled"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(urlErrorDescription(code), text) << code;
  // Only a code without a meaning of its own reads as unknown.
  EXPECT_EQ(urlErrorDescription(-424242), "An unknown error occurred.");
}

TEST_F(HTTPClientTest, OfflineFailsAtOnceWithoutSending) {
  ReachabilityManager::setDeviceOffline(true);
  auto o = send("POST", "echo/x", {{"a", 1}});
  EXPECT_EQ(o->calls, 0);  // never inside the call itself
  // Draining is enough, without waitFor, because no network is involved: the failure is already
  // queued for the main thread.
  drain();
  EXPECT_EQ(o->calls, 1);
  ASSERT_TRUE(o->error);
  EXPECT_EQ(o->error->domain(), kURLErrorDomain);
  EXPECT_EQ(o->error->code(), kURLErrorNotConnectedToInternet);
  EXPECT_TRUE(o->allOnMainThread);

  // The offline switch is a static setting rather than part of this client, so it has to be turned
  // back before the next request can go out.
  ReachabilityManager::setDeviceOffline(false);
  auto back = send("GET", "echo/x");
  finish(back);
  EXPECT_TRUE(back->succeeded);
  // Only the second request was counted, so the offline one was neither sent at the time nor kept
  // for later.
  EXPECT_EQ(sandbox->requestCount(), 1u);
}

TEST_F(HTTPClientTest, SelfSignedTlsSandboxIsTrustedOnlyThroughTheCaFileSetting) {
  auto cert = sandbox::SelfSignedCertificate::generate((appHome / "tls").string());
  ASSERT_TRUE(cert);
  sandbox::Sandbox::Options options;
  options.certificateFile = cert->certificateFile;
  options.privateKeyFile = cert->privateKeyFile;
  sandbox::Sandbox secure(options);
  ASSERT_TRUE(secure.start());
  const std::string url = secure.baseURL() + "/mobile-sdk-version";
  // rfind with start position 0 can match only at the beginning, which makes this a prefix check.
  // It confirms that a certificate in the options turns the sandbox to https.
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u);

  auto refused = send("GET", url);
  finish(refused);
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(refused->error->code(), kURLErrorServerCertificateUntrusted);
  // The client gives up during the TLS handshake, before any HTTP request is sent, so the server
  // has nothing to count.
  EXPECT_EQ(secure.requestCount(), 0u);

  // The same client picks up the new setting on its next request; it does not have to be created
  // again.
  Settings::set("HTTP_CA_FILE", cert->certificateFile);
  auto accepted = send("GET", url);
  finish(accepted);
  ASSERT_TRUE(accepted->succeeded) << accepted->error->localizedDescription();
  EXPECT_EQ(accepted->body.json()["ios"]["mcom"].size(), 3u);
  secure.stop();
}

TEST_F(HTTPClientTest, FiftyConcurrentRequestsEachCompleteOnce) {
  std::vector<std::shared_ptr<Outcome>> outcomes;
  // All fifty are started before the test waits for any of them, so their outcomes can arrive in
  // any order.
  for (int i = 0; i < 50; ++i) outcomes.push_back(send("GET", "echo/" + std::to_string(i)));
  ASSERT_TRUE(waitFor([&] {
    for (const auto& o : outcomes) {
      if (o->calls == 0) return false;
    }
    return true;
  }));
  // Every request has reported once by now; this gives a second report the chance to arrive before
  // the counts are checked.
  drain();
  for (const auto& o : outcomes) {
    EXPECT_EQ(o->calls, 1);
    EXPECT_TRUE(o->succeeded);
    EXPECT_TRUE(o->allOnMainThread);
  }
  // Exactly fifty also rules out a request that was quietly sent twice while reporting only once.
  EXPECT_EQ(sandbox->requestCount(), 50u);
}

TEST_F(HTTPClientTest, CompressedRepliesAreAccepted) {
  // Whatever encodings the client offers by default, and gzip when a header asks for it alone.
  for (const auto& acceptEncoding : {std::optional<std::string>(), std::optional<std::string>("gzip")}) {
    SCOPED_TRACE(acceptEncoding.value_or("default"));
    auto serializer = JSONRequestSerializer::serializer();
    // An empty optional leaves the header unset, so the first pass uses the client's own offer.
    serializer->setValue(acceptEncoding, "Accept-Encoding");
    client->setRequestSerializer(serializer);
    auto o = send("GET", "mobile-sdk-version");
    finish(o);
    ASSERT_TRUE(o->succeeded);
    const std::string encoding = o->response->valueForHTTPHeaderField("Content-Encoding").value_or("");
    if (acceptEncoding) {
      EXPECT_EQ(encoding, "gzip");
    } else {
      // The default offer may contain several encodings, so the check asks only that the reply was
      // compressed, not how.
      EXPECT_FALSE(encoding.empty());
    }
    // The parsed body equals the plain fixture, so it was decompressed before the parser saw it.
    EXPECT_EQ(o->body.json(), sandbox->fixture("supported_versions"));
  }
}

TEST_F(HTTPClientTest, EachRequestIsReadByItsOwnParser) {
  auto serializer = JSONRequestSerializer::serializer();
  serializer->setValue("image/*", "Accept");
  auto imageRequest =
      serializer->requestWithMethod("GET", sandbox->baseURL() + "/wallet-services-web/xo/button.png", nullptr);
  ASSERT_TRUE(imageRequest);
  auto image = std::make_shared<Outcome>();
  auto [imageSuccess, imageFailure] = record(image);
  // The last argument gives this one task an image parser. The JSON request started next goes
  // through the same client and still gets the client's own parser, though both are in flight
  // together.
  client
      ->dataTaskWithRequest(*imageRequest, SessionManager::completionFor(*imageRequest, imageSuccess, imageFailure),
                            ImageResponseSerializer::serializer())
      ->resume();
  auto json = send("GET", "mobile-sdk-version");
  finish(image);
  finish(json);

  ASSERT_TRUE(image->succeeded);
  ASSERT_TRUE(image->body.isImage());
  EXPECT_EQ(image->body.image()->width, 425u);
  EXPECT_EQ(image->body.image()->height, 94u);
  // The body keeps the received bytes unchanged beside the decoded picture.
  EXPECT_EQ(image->body.data(), sandbox->fixtureFile("images/button.png").value());
  EXPECT_TRUE(json->body.isJSON());

  // An image parser refuses a JSON reply without handing over a body.
  auto wrong = std::make_shared<Outcome>();
  auto [s, f] = record(wrong);
  auto jsonRequest = serializer->requestWithMethod("GET", sandbox->baseURL() + "/mobile-sdk-version", nullptr);
  client
      ->dataTaskWithRequest(*jsonRequest, SessionManager::completionFor(*jsonRequest, s, f),
                            ImageResponseSerializer::serializer())
      ->resume();
  finish(wrong);
  ASSERT_TRUE(wrong->error);
  EXPECT_EQ(wrong->error->code(), kURLErrorCannotDecodeContentData);
  EXPECT_TRUE(wrong->body.isNone());
}

// A background request dropped while its host name is still being looked up (cancelled here; a
// time-out or a reset drops it alike) leaves the look-up behind: the awaited request after it is
// not held until the name server gives up.
TEST_F(HTTPClientTest, AwaitedRequestNeverWaitsForAnAbandonedNameLookup) {
  testing::HangingResolver resolver(".hanging.test");
  URLRequest ping("http://ad.hanging.test/ddm/activity/");
  ping.setNetworkServiceType(URLRequestNetworkServiceType::Background);
  auto pinged = std::make_shared<Outcome>();
  auto task = client->dataTaskWithRequest(ping, [pinged](const auto&, const auto&, const std::optional<Error>& error) {
    ++pinged->calls;
    pinged->error = error;
  });
  task->resume();
  // The look-up must be under way before the cancel. Cancelled sooner, the request might never
  // start one and the test would prove nothing.
  ASSERT_TRUE(waitFor([&] { return resolver.hanging() == 1; }));
  task->cancel();
  ASSERT_TRUE(waitFor([&] { return pinged->calls > 0; }, 3));
  EXPECT_EQ(testing::codeOf(pinged->error), kURLErrorCancelled);

  auto awaited = send("POST", sandbox->baseURL() + "/echo/grant");
  // The short limit is the point of the test: a request stuck behind the unanswered look-up would
  // not finish within it.
  ASSERT_TRUE(waitFor([&] { return awaited->calls > 0; }, 3));
  EXPECT_TRUE(awaited->succeeded);
  EXPECT_EQ(resolver.hanging(), 1) << "the look-up is still under way, on its own";
}

TEST_F(HTTPClientTest, CancelledTaskReportsCancelledOnce) {
  // The clock is never advanced in this test, so the 60 second reply cannot arrive before the
  // cancel.
  sandbox->delayNext("/mobile-sdk-version", 60);
  auto o = std::make_shared<Outcome>();
  auto [success, failure] = record(o);
  auto task = client->dataTaskWithHTTPMethod("GET", "mobile-sdk-version", nullptr, success, failure);
  task->resume();
  ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() == 1; }));
  task->cancel();
  // Cancelling again must change nothing: finish accepts exactly one call to the blocks.
  task->cancel();
  finish(o);
  ASSERT_TRUE(o->error);
  EXPECT_EQ(o->error->code(), kURLErrorCancelled);
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Completed);
}

}  // namespace
}  // namespace quor::platform
