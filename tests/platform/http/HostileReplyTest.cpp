// The HTTP client against a service that answers badly on purpose: redirects that would carry
// credentials elsewhere, replies that trickle in, replies too large or nested too deep.
#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/HTTPTransport.h"
#include "platform/http/ImageResponseSerializer.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/http/URLError.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "tests/support/SandboxFixture.h"

namespace quor::platform {
namespace {

using sandbox::Sandbox;

// Filled in by the completion handler and shared with it through a shared_ptr, so an answer that
// comes after a test has given up still writes into live memory. The other fields mean something
// only once calls is above 0: before that, succeeded is false and error is empty as well.
struct HostileOutcome {
  int calls = 0;
  bool succeeded = false;
  std::optional<Error> error;
  ResponseObject body;
};

class HostileReplyTest : public testing::SandboxFixture {
 protected:
  // Sends `request` through the client and waits for its one answer.
  std::shared_ptr<HostileOutcome> send(const URLRequest& request, std::shared_ptr<HTTPResponseSerializer> parser =
                                                                      JSONResponseSerializer::serializer()) {
    // The outcome is returned as soon as the task has been resumed, not when the answer is in. A
    // test therefore waits with waitFor until calls is above 0, and only then reads the rest.
    auto o = std::make_shared<HostileOutcome>();
    auto client = SessionManager::manager();
    client
        ->dataTaskWithRequest(
            request,
            [o](const std::shared_ptr<const HTTPURLResponse>&, const ResponseObject& body,
                const std::optional<Error>& error) {
              // Counted rather than flagged, so that a test can also notice a handler that runs
              // twice, as the trickling test does with its check for exactly 1.
              ++o->calls;
              o->succeeded = !error;
              o->error = error;
              o->body = body;
            },
            std::move(parser))
        ->resume();
    return o;
  }

  // A sign-in form as the backend client sends it: password, token and device id included.
  static URLRequest credentialRequest(const std::string& url) {
    // The token and device id are set on the encoder and so travel as headers, while user name and
    // password become the form body. A redirect could leak either part. The result is dereferenced
    // unchecked, so url has to be one the encoder accepts.
    auto encoder = HTTPRequestSerializer::serializer();
    encoder->setValue("token-abc", "access_token");
    encoder->setValue("device-123", "deviceID");
    auto request = encoder->requestWithMethod("POST", url, {{"username", "ana"}, {"password", "s3cret!"}});
    return *request;
  }

  // The location may be a full address or just a path on the same service. The default status is
  // 307 because HTTP requires a client that follows it to repeat the same method and body, which
  // is the case where a password would travel on.
  static Sandbox::Scenario redirectTo(const std::string& location, int status = 307) {
    Sandbox::Scenario s;
    s.status = status;
    s.body = "";
    s.headers = {{"Location", location}};
    return s;
  }
};

// The second sandbox listens on another port of the same host, which is enough to make it another
// origin. All five redirect statuses are tried, since clients treat them differently: a 303 is
// followed with a GET, a 307 or 308 with the original method and body.
TEST_F(HostileReplyTest, RedirectNeverTakesCredentialsOrBodyToAnotherOrigin) {
  Sandbox elsewhere;
  ASSERT_TRUE(elsewhere.start());
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    sandbox->scriptNext("/login", redirectTo(elsewhere.baseURL() + "/collect", status));
    auto o = send(credentialRequest(sandbox->baseURL() + "/login"));
    ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->domain(), kURLErrorDomain);
    EXPECT_EQ(o->error->code(), kURLErrorBadServerResponse);
    // The same error code also stands for plain HTTP failures such as a 404, so the text is what
    // shows that the redirect itself was refused.
    EXPECT_NE(o->error->localizedDescription().find("another origin"), std::string::npos);
  }
  // The error alone would not prove that nothing leaked: the request could have been sent and then
  // reported as failed. The other service must have seen no request at all. The five requests to
  // /login, one for each status, show that nothing was retried either.
  EXPECT_EQ(elsewhere.requestCount(), 0u);
  // A port is part of the origin: another service on the same host is elsewhere too.
  EXPECT_EQ(sandbox->requestsTo("/login").size(), 5u);
}

TEST_F(HostileReplyTest, RedirectWithinTheOriginIsFollowedWithItsBody) {
  // The route answers POST only and echoes the user name from the form, so "ana" can come back
  // only if the redirected request kept both its method and its body.
  sandbox->route("POST", "/moved", [](Sandbox::RouteContext& c) {
    return sandbox::SandboxReply::json({{"got", c.request.formBody()["username"]}});
  });
  sandbox->scriptNext("/login", redirectTo("/moved"));
  auto o = send(credentialRequest(sandbox->baseURL() + "/login"));
  ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
  ASSERT_TRUE(o->succeeded) << o->error->localizedDescription();
  EXPECT_EQ(o->body.json()["got"], "ana");
}

TEST_F(HostileReplyTest, RedirectFromHttpsToPlainHttpIsRefusedEvenWhereOtherOriginsAreAllowed) {
  auto cert = sandbox::SelfSignedCertificate::generate((appHome / "tls").string());
  ASSERT_TRUE(cert);
  Sandbox::Options options;
  options.certificateFile = cert->certificateFile;
  options.privateKeyFile = cert->privateKeyFile;
  Sandbox secure(options);
  ASSERT_TRUE(secure.start());
  // A self-signed certificate is its own authority, so the client gets it as its CA file. Without
  // that, the TLS handshake would fail before any redirect could be read.
  Settings::set("HTTP_CA_FILE", cert->certificateFile);
  // The target is another origin and also plain HTTP. Both rounds expect the secure-connection
  // error, so the downgrade is reported ahead of the origin rule when that applies, and still
  // refused when the request has waived it.
  for (bool crossOriginAllowed : {false, true}) {
    SCOPED_TRACE(crossOriginAllowed);
    secure.scriptNext("/login", redirectTo(sandbox->baseURL() + "/collect"));
    URLRequest request = credentialRequest(secure.baseURL() + "/login");
    request.setAllowsCrossOriginRedirects(crossOriginAllowed);
    auto o = send(request);
    ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code(), kURLErrorAppTransportSecurityRequiresSecureConnection);
  }
  EXPECT_EQ(sandbox->requestCount(), 0u);
  secure.stop();
}

TEST_F(HostileReplyTest, PictureRequestMayFollowToAnotherOrigin) {
  Sandbox elsewhere;
  ASSERT_TRUE(elsewhere.start());
  sandbox->scriptNext("/picture", redirectTo(elsewhere.baseURL() + "/mobile-sdk-version", 302));
  URLRequest request(sandbox->baseURL() + "/picture");
  // The permission belongs to the single request. A request that doesn't ask for it is refused, as
  // the credential test above shows. The target path answers with JSON because send uses the JSON
  // parser unless told otherwise.
  request.setAllowsCrossOriginRedirects(true);
  auto o = send(request);
  ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
  EXPECT_TRUE(o->succeeded);
  EXPECT_EQ(elsewhere.requestCount(), 1u);
}

// A picture takes long to decode; it is decoded off the transfer thread, so a service request
// made meanwhile is answered without waiting for it.
TEST_F(HostileReplyTest, APictureBeingDecodedDelaysNoOtherRequest) {
  // Lets the test hold a parser in the middle of its work. The order of the members matters:
  // opened is initialised from open, so open must be declared first. Parser and test share the
  // gate, so it outlives whichever of them finishes first.
  struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> decoding{false};
  };
  // A real picture parser that stops before decoding. If the client ran it on the transfer thread,
  // that thread would be stuck here and the second request could not be answered.
  class SlowPictureParser : public ImageResponseSerializer {
   public:
    explicit SlowPictureParser(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                             std::optional<Error>* error) const override {
      // Raised before the wait, so once the test sees it, the parser is known to be holding its
      // thread and the second request really competes with it.
      gate_->decoding = true;
      gate_->opened.wait_for(std::chrono::seconds(20));  // bounded: a failing test still ends
      return ImageResponseSerializer::responseObjectForResponse(response, std::move(data), error);
    }

   private:
    std::shared_ptr<Gate> gate_;
  };
  auto gate = std::make_shared<Gate>();
  auto picture =
      send(URLRequest(sandbox->baseURL() + "/images/card_art.png"), std::make_shared<SlowPictureParser>(gate));
  ASSERT_TRUE(waitFor([&] { return gate->decoding.load(); }));
  auto answer = send(URLRequest(sandbox->baseURL() + "/mobile-sdk-version"));
  // Taken while the gate is still shut and checked only after it has opened, so the parser is let
  // go whatever the result is.
  const bool answeredMeanwhile = waitFor([&] { return answer->calls > 0; });
  gate->open.set_value();
  EXPECT_TRUE(answeredMeanwhile);
  EXPECT_EQ(picture->calls, 0);
  ASSERT_TRUE(waitFor([&] { return picture->calls > 0 && answer->calls > 0; }));
  EXPECT_TRUE(answer->succeeded);
  EXPECT_TRUE(picture->succeeded);
  EXPECT_TRUE(picture->body.isImage());
}

TEST_F(HostileReplyTest, ReplyThatTricklesInEndsWithATimeOut) {
  // One byte every 2 s never lets the 10 s idle time-out run out; the overall limit ends it.
  Sandbox::Scenario drip;
  // 10000 bytes at one every 2 s would take 20000 s, so the reply cannot end by itself before a
  // time limit does.
  drip.dripSeconds = 2;
  drip.dripBytes = 10000;
  drip.contentType = "application/octet-stream";  // not compressed: each byte goes out as it comes
  sandbox->scriptNext("/slow", drip);
  URLRequest request(sandbox->baseURL() + "/slow");
  request.setTimeoutInterval(10);
  const double started = now();
  auto o = send(request, HTTPResponseSerializer::serializer());
  // The clock may move only once the request has reached the sandbox. Otherwise virtual time would
  // pass before the reply had begun to drip.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() == 1; }));
  // Virtual time moves in small steps, each giving the sandbox and the transfer a moment to act.
  for (int step = 0; step < 400 && o->calls == 0; ++step) {
    // 400 steps of 0.5 s cover at most 200 virtual seconds, so the overall limit of 10 *
    // kOverallTimeLimitFactor must stay below that or the loop ends without an answer. Each step
    // costs at most about 5 ms of real waiting.
    advance(0.5);
    waitFor([&] { return o->calls > 0; }, 0.005);
  }
  ASSERT_EQ(o->calls, 1);
  ASSERT_TRUE(o->error);
  EXPECT_EQ(o->error->code(), kURLErrorTimedOut);
  // The failure may come from 1 s before the overall limit to 10 s after it, which leaves room for
  // the coarse steps of the clock.
  EXPECT_GE(now() - started, 10 * HTTPTransport::kOverallTimeLimitFactor - 1);
  EXPECT_LT(now() - started, 10 * HTTPTransport::kOverallTimeLimitFactor + 10);
}

TEST_F(HostileReplyTest, HugeReplyFailsWithASizeErrorAsItArrives) {
  // 100 MB, sent plain and compressed (the limit counts the inflated body).
  for (const char* encoding : {"identity", "gzip"}) {
    SCOPED_TRACE(encoding);
    Sandbox::Scenario huge;
    // The sandbox streams the body, so the error has to come from counting what arrives. In the
    // gzip round few bytes cross the wire, and a limit on the transferred size would miss it.
    huge.streamBytes = 100u * 1024u * 1024u;
    sandbox->scriptNext("/huge", huge);
    URLRequest request(sandbox->baseURL() + "/huge");
    request.setValue(std::string(encoding), "Accept-Encoding");
    auto o = send(request);
    ASSERT_TRUE(waitFor([&] { return o->calls > 0; }, 30));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->domain(), kURLErrorDomain);
    EXPECT_EQ(o->error->code(), kURLErrorDataLengthExceedsMaximum);
  }
  // A parser with its own limit: a small one stops a small reply.
  auto parser = HTTPResponseSerializer::serializer();
  // The reply is 1001 bytes against a limit of 1000, so a single byte too many is enough to fail.
  parser->setMaximumBodyLength(1000);
  Sandbox::Scenario small;
  small.streamBytes = 1001;
  sandbox->scriptNext("/small", small);
  auto o = send(URLRequest(sandbox->baseURL() + "/small"), parser);
  ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
  ASSERT_TRUE(o->error);
  EXPECT_EQ(o->error->code(), kURLErrorDataLengthExceedsMaximum);
}

TEST_F(HostileReplyTest, AnswerNestedAMillionDeepIsAParseError) {
  for (const char* open : {"[", "{\"a\":"}) {
    SCOPED_TRACE(open);
    // The text is well-formed JSON: a million openers, the value 1, and a million closers, which
    // makes 2000001 bytes for arrays and 6000001 for objects. Only its depth can make it fail, and
    // a parser that recursed once per level would run out of stack.
    const std::size_t depth = 1000000;
    std::string body;
    for (std::size_t i = 0; i < depth; ++i) body += open;
    body += "1";
    // Picks the closer that matches the opener. The 1 in the middle is needed by the object form,
    // where a key without a value would be a syntax error and the depth would not be what is
    // tested.
    body += std::string(depth, open[0] == '[' ? ']' : '}');
    sandbox->answerNext("/deep", 200, body);
    auto o = send(URLRequest(sandbox->baseURL() + "/deep"));
    ASSERT_TRUE(waitFor([&] { return o->calls > 0; }, 30));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->domain(), kCocoaErrorDomain);
    EXPECT_EQ(o->error->code(), kPropertyListReadCorruptError);
  }
  // Nesting up to the limit still reads.
  std::string body = std::string(kMaxJsonNestingDepth, '[') + std::string(kMaxJsonNestingDepth, ']');
  // Exactly kMaxJsonNestingDepth arrays, the innermost one empty, so the limit itself is still
  // allowed.
  sandbox->answerNext("/deep", 200, body);
  auto o = send(URLRequest(sandbox->baseURL() + "/deep"));
  ASSERT_TRUE(waitFor([&] { return o->calls > 0; }));
  EXPECT_TRUE(o->succeeded);
}

}  // namespace
}  // namespace quor::platform
