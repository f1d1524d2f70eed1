/*
 * Loads pages into a web view against a sandbox server and checks what the delegate is asked and
 * told, which requests reach the server and what document results. The delegate keeps one ordered
 * log beside the full requests, navigation types and errors, and its replaceable allow function
 * answers the questions. Loads end asynchronously, so tests run the main queue with settle()
 * before they read a result, and look at the log directly after a call to see what happened at
 * once. Time-outs follow a virtual clock that the test advances.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/http/URLError.h"
#include "platform/ui/WebView.h"
#include "tests/support/SandboxFixture.h"

namespace quor::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using WebLog = std::vector<std::string>;

// Writes down every question and report, and answers the questions with `allow`.
class RecordingDelegate : public WebViewDelegate {
 public:
  // The request is recorded before it is answered, so refused requests appear too. asked and types
  // grow together, and the same index in both means the same question.
  bool webViewShouldStartLoadWithRequest(WebView&, const URLRequest& request, WebViewNavigationType type) override {
    asked.push_back(request);
    types.push_back(type);
    log.push_back("should " + request.httpMethod() + " " + request.url());
    return allow(request);
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { log.push_back("finish"); }
  void webViewDidFailLoadWithError(WebView&, const Error& error) override {
    log.push_back("fail " + std::to_string(error.code()));
    errors.push_back(error);
  }

  // Tests replace this midway to change the answer for the questions that follow.
  std::function<bool(const URLRequest&)> allow = [](const URLRequest&) { return true; };
  std::vector<URLRequest> asked;
  std::vector<WebViewNavigationType> types;
  std::vector<Error> errors;
  WebLog log;
};

class WebViewTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // The base class has to run first, because the address comes from the sandbox it sets up.
    base = sandbox->baseURL();
    web = std::make_shared<WebView>(Rect{0, 0, 375, 500});
    delegate = std::make_shared<RecordingDelegate>();
    web->setDelegate(delegate);
  }
  void TearDown() override {
    // The web view goes before the fixture's own teardown, so that it does not outlast the sandbox
    // it loads from.
    web.reset();
    SandboxFixture::TearDown();
  }
  // Runs the main queue until the load in progress (and any follow-up it posts) is over.
  void settle() {
    // One wait is not enough: a page that submits its own form begins a second load after the
    // first is over. drain() runs that posted step, and the second wait covers the load it starts.
    // A failing ASSERT leaves just this helper, so the calling test goes on.
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    drain();
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
  }
  // The body is sent as given, so the caller must pass it already form-encoded.
  static URLRequest formPost(const std::string& url, const std::string& body) {
    URLRequest post(url);
    post.setHTTPMethod("POST");
    post.setValue(std::string("application/x-www-form-urlencoded"), "Content-Type");
    post.setHTTPBody(body);
    return post;
  }
  std::string attributes() const {
    std::vector<std::string> out;
    web->describeAttributes(out);
    std::string all;
    // A space follows the last attribute too, which is why the expected string ends in one.
    for (const auto& a : out) all += a + " ";
    return all;
  }

  std::string base;
  std::shared_ptr<WebView> web;
  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewTest, LoadsAPageAfterAskingWithTheWholeRequest) {
  URLRequest request(base + "/US/pages/terms?country=US");
  request.setValue(std::string("yes"), "X-Asked");
  request.setCachePolicy(URLRequestCachePolicy::ReloadRevalidatingCacheData);
  request.setTimeoutInterval(30);
  web->loadRequest(request);
  // The question and the start report come from within loadRequest, before the main queue has run.
  EXPECT_EQ(delegate->log, (WebLog{"should GET " + request.url(), "start"}));
  EXPECT_TRUE(web->isLoading());
  EXPECT_THAT(attributes(), HasSubstr("loading"));
  settle();

  EXPECT_EQ(delegate->log.back(), "finish");
  ASSERT_EQ(delegate->asked.size(), 1u);
  EXPECT_EQ(delegate->types[0], WebViewNavigationType::Other);
  EXPECT_EQ(delegate->asked[0].valueForHTTPHeaderField("X-Asked"), "yes");
  EXPECT_EQ(web->request()->cachePolicy(), URLRequestCachePolicy::ReloadRevalidatingCacheData);
  EXPECT_EQ(web->request()->timeoutInterval(), 30);
  EXPECT_EQ(web->document().title, "Terms of Service");
  // The exact match also shows that "loading" is gone from the attributes.
  EXPECT_EQ(attributes(), "url=\"" + request.url() + "\" title=\"Terms of Service\" ");
  auto sent = sandbox->lastRequestTo("/US/pages/terms");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->header("X-Asked"), "yes");

  // A request with a body goes out whole, and the delegate sees the body.
  sandbox->route("POST", "/echo", [](sandbox::Sandbox::RouteContext& c) {
    // The body comes back as the page title, so the test can read from the loaded document what
    // the server received.
    return sandbox::SandboxReply::text(200, "<title>" + c.request.body + "</title>", "text/html");
  });
  web->loadRequest(formPost(base + "/echo", "a=1&b=2"));
  settle();
  EXPECT_EQ(delegate->asked.back().httpBody(), "a=1&b=2");
  EXPECT_EQ(web->document().title, "a=1&b=2");
}

TEST_F(WebViewTest, ARefusedRequestIsNeverSent) {
  delegate->allow = [](const URLRequest&) { return false; };
  web->loadRequest(URLRequest(base + "/US/pages/terms"));
  // There is no load to wait for; the queue is drained so that a wrongly posted step would still
  // show up in the checks.
  drain();
  EXPECT_EQ(delegate->log, (WebLog{"should GET " + base + "/US/pages/terms"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(sandbox->requestCount(), 0u);
  // A refused request does not become the view's current request.
  EXPECT_FALSE(web->request());
}

// Each redirect is asked of the delegate; a refusal ends the load there.
TEST_F(WebViewTest, RedirectsAreAskedOneAtATime) {
  sandbox->route("*", "/moved", [](sandbox::Sandbox::RouteContext& c) {
    // A POST is answered with 303 and other methods with 302, so one route serves both parts of
    // the test.
    return sandbox::SandboxReply::text(c.request.method == "POST" ? 303 : 302, "")
        .withHeader("Location", "/US/pages/privacy");
  });
  web->loadRequest(URLRequest(base + "/moved"));
  settle();
  // Two requests are asked about, but start and finish are reported once for the whole chain.
  EXPECT_EQ(delegate->log,
            (WebLog{"should GET " + base + "/moved", "start", "should GET " + base + "/US/pages/privacy", "finish"}));
  EXPECT_EQ(delegate->types[1], WebViewNavigationType::Other);
  EXPECT_EQ(web->request()->url(), base + "/US/pages/privacy");
  EXPECT_EQ(web->document().title, "Privacy Policy");

  // After a POST, a 303 goes on as a GET without the body.
  web->loadRequest(formPost(base + "/moved", "x=1"));
  settle();
  EXPECT_EQ(delegate->asked.back().httpMethod(), "GET");
  EXPECT_EQ(delegate->asked.back().httpBody(), "");
  EXPECT_FALSE(delegate->asked.back().valueForHTTPHeaderField("Content-Type"));

  // Clears the server's record, so the final check sees this load alone and not the earlier visits
  // to the same page.
  sandbox->clearRecord();
  delegate->log.clear();
  delegate->allow = [&](const URLRequest& r) { return r.url() == base + "/moved"; };
  web->loadRequest(URLRequest(base + "/moved"));
  settle();
  // The load had already started when the redirect was refused, so it must end with a failure.
  // Refusing the very first request brings no report at all.
  EXPECT_EQ(delegate->log,
            (WebLog{"should GET " + base + "/moved", "start", "should GET " + base + "/US/pages/privacy", "fail 102"}));
  EXPECT_EQ(delegate->errors.back().domain(), kWebKitErrorDomain);
  EXPECT_TRUE(sandbox->requestsTo("/US/pages/privacy").empty());
}

TEST_F(WebViewTest, FailuresEndTheLoadWithTheirCodes) {
  sandbox->answerNext("/US/pages/terms", 500, "<title>Oops</title>", "text/html");
  web->loadRequest(URLRequest(base + "/US/pages/terms"));
  settle();
  ASSERT_EQ(delegate->errors.size(), 1u);
  // The reply has a readable HTML page, but a 500 status still counts as a failure. The status
  // itself travels in the error under kHTTPStatusCodeErrorKey.
  EXPECT_EQ(delegate->errors[0].code(), kURLErrorBadServerResponse);
  ASSERT_TRUE(delegate->errors[0].value<long>(kHTTPStatusCodeErrorKey));
  EXPECT_EQ(*delegate->errors[0].value<long>(kHTTPStatusCodeErrorKey), 500);

  sandbox->dropNext("/US/pages/terms");
  web->loadRequest(URLRequest(base + "/US/pages/terms"));
  settle();
  EXPECT_EQ(delegate->errors.back().code(), kURLErrorNetworkConnectionLost);

  // The delegate allows this one, so the failure comes from the web view. It still counts as a
  // started load in the totals below.
  web->loadRequest(URLRequest("mailto:someone@example.org"));
  settle();
  EXPECT_EQ(delegate->errors.back().code(), kURLErrorUnsupportedURL);

  // The request's time-out, on the virtual clock.
  URLRequest slow(base + "/US/pages/terms");
  slow.setTimeoutInterval(30);
  sandbox->delayNext("/US/pages/terms", 120);
  web->loadRequest(slow);
  // The third request is this one, after the 500 and the dropped connection; the mailto load sent
  // nothing. Waiting for it makes sure the request is under way before the clock moves.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo("/US/pages/terms").size() == 3; }));
  // 29 is still inside the limit of 30; another 1.5 makes 30.5 and passes it.
  advance(29);
  drain();
  EXPECT_TRUE(web->isLoading());
  advance(1.5);
  settle();
  EXPECT_EQ(delegate->errors.back().code(), kURLErrorTimedOut);
  sandbox->releaseDelayed();
  // Every load that started ended once.
  const auto count = [&](const std::string& what) {
    // rfind with position 0 matches only at the beginning, so "fail" counts the failures whatever
    // code follows. The four are the 500, the dropped connection, the mailto address and the
    // time-out.
    return std::count_if(delegate->log.begin(), delegate->log.end(),
                         [&](const std::string& l) { return l.rfind(what, 0) == 0; });
  };
  EXPECT_EQ(count("start"), 4);
  EXPECT_EQ(count("fail"), 4);
}

TEST_F(WebViewTest, ANewLoadCancelsTheOneInProgress) {
  // The first reply is held back, so that load is still in progress when the second one is
  // requested.
  sandbox->delayNext("/US/pages/terms", 60);
  web->loadRequest(URLRequest(base + "/US/pages/terms"));
  web->loadRequest(URLRequest(base + "/US/pages/privacy"));
  settle();
  // The old load is reported as failed with -999 after the new request was allowed and before the
  // new start, so the two loads never overlap in the log.
  EXPECT_EQ(delegate->log, (WebLog{"should GET " + base + "/US/pages/terms", "start",
                                   "should GET " + base + "/US/pages/privacy", "fail -999", "start", "finish"}));
  EXPECT_EQ(web->document().title, "Privacy Policy");
  sandbox->releaseDelayed();
}

// The one script a page may have: it submits its single form once the page has loaded. The
// customer follows links and fills in forms; no other script runs.
TEST_F(WebViewTest, SelfSubmittingFormsLinksAndCustomerForms) {
  sandbox->route("POST", "/acs", [](sandbox::Sandbox::RouteContext&) {
    return sandbox::SandboxReply::text(200, R"html(<title>Issuer</title>
        <a href="javascript:alert(1)">Script</a> <a href="help?topic=1">Help</a>
        <a href="mailto:help@issuer.example">Mail</a> <a href="#top">Top</a>
        <form action="/acs/answer?old=1" method="get"><input name="code"><input type="hidden" name="MD" value="m 1"></form>)html",
                                       "text/html");
  });
  // The form's action is a full address because the page is loaded without a base address to
  // resolve against. The parser also has to cope with the stray closing input tag.
  const std::string page = R"html(<html><body onload="document.forms[0].submit()">
      <form method="post" action=")html" +
                           base + R"html(/acs">
      <input type="hidden" name="TermUrl" value="https://term.example/">
      <input type="hidden" name="PaReq" value="eJy+/=">
      <input type="hidden" name="MD" value="">
      </input></form></body></html>)html";
  web->loadHTMLString(page, std::nullopt);
  EXPECT_EQ(delegate->log, (WebLog{"should GET about:blank", "start"}));
  // Waits for both loads, the page itself and the POST that its form sends.
  settle();
  ASSERT_EQ(delegate->asked.size(), 2u);
  EXPECT_EQ(delegate->types[1], WebViewNavigationType::FormSubmitted);
  const auto& post = delegate->asked[1];
  EXPECT_EQ(post.httpMethod(), "POST");
  EXPECT_EQ(post.url(), base + "/acs");
  // Fields go out in page order with reserved characters escaped: "eJy+/=" becomes "eJy%2B%2F%3D".
  // A field with an empty value is still sent, as "MD=".
  EXPECT_EQ(post.httpBody(), "TermUrl=https%3A%2F%2Fterm.example%2F&PaReq=eJy%2B%2F%3D&MD=");
  EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
  auto received = sandbox->lastRequestTo("/acs");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->formBody().at("PaReq"), "eJy+/=");
  EXPECT_EQ(web->document().title, "Issuer");
  // The issuer's page has a script link and a form, neither of which runs by itself.
  EXPECT_EQ(delegate->asked.size(), 2u);

  // The result tells whether a link with that text exists, not whether a load began. Script links
  // and links within the page are found but never reach the delegate.
  EXPECT_TRUE(web->clickLinkWithText("Script"));
  EXPECT_TRUE(web->clickLinkWithText("Top"));
  EXPECT_FALSE(web->clickLinkWithText("No such link"));
  EXPECT_EQ(delegate->asked.size(), 2u);

  // Refusing keeps the issuer's page in place while the clicks are still recorded, so its form is
  // there for the submissions below.
  delegate->allow = [](const URLRequest&) { return false; };
  EXPECT_TRUE(web->clickLinkWithText("Mail"));
  EXPECT_TRUE(web->clickLinkWithText("Help"));
  EXPECT_EQ(delegate->asked[2].url(), "mailto:help@issuer.example");
  // The relative "help" replaces the last part of the page's path "/acs", which gives "/help".
  EXPECT_EQ(delegate->asked[3].url(), base + "/help?topic=1");
  EXPECT_EQ(delegate->types[3], WebViewNavigationType::LinkClicked);

  delegate->allow = [](const URLRequest&) { return true; };
  // A field name that the form does not have makes the submission fail.
  EXPECT_FALSE(web->submitForm(0, {{"no-such-field", "1"}}));
  EXPECT_TRUE(web->submitForm(0, {{"code", "12 34"}}));
  // A GET form puts its fields in place of the action's own query, so "old=1" disappears. Spaces
  // turn into plus signs, and the hidden MD field goes along with the typed code.
  EXPECT_EQ(delegate->asked.back().url(), base + "/acs/answer?code=12+34&MD=m+1");
  EXPECT_EQ(delegate->types.back(), WebViewNavigationType::FormSubmitted);
  settle();
  EXPECT_TRUE(sandbox->lastRequestTo("/acs/answer"));
}

TEST_F(WebViewTest, APageWithOtherScriptSubmitsNothing) {
  // The body has the same submit call as the self-submitting page, but the extra script element
  // makes the view leave the form alone.
  web->loadHTMLString(R"html(<body onload="document.forms[0].submit()"><script>steal()</script>
      <form method="post" action="/acs"><input type="hidden" name="PaReq" value="x"></form></body>)html",
                      base + "/start");
  settle();
  EXPECT_EQ(delegate->log, (WebLog{"should GET " + base + "/start", "start", "finish"}));
  // The markup was passed in directly, so even the page's own address is asked about without being
  // fetched.
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

// Reading a page takes time in proportion to the page: it happens off the main thread, which
// stays free meanwhile, and the load can still be stopped.
TEST_F(WebViewTest, PagesAreReadOffTheMainThread) {
  // Shared between the test and the thread that reads the page, hence the atomics. The future is a
  // shared one because the reader waits on it for two pages, and a plain future gives its result
  // once.
  struct Reading {
    std::promise<void> go;
    std::shared_future<void> allowed = go.get_future().share();
    std::atomic<int> started{0};
    std::atomic<bool> onMainThread{false};
  };
  auto reading = std::make_shared<Reading>();
  WebView::setPageReaderForTests(
      [reading](const std::string& body, const std::string& mime, const std::optional<std::string>& charset) {
        // Once set, the flag stays set, so the single check at the end covers both readings.
        reading->onMainThread = reading->onMainThread || isMainThread();
        ++reading->started;
        reading->allowed.wait_for(std::chrono::seconds(20));  // bounded: a failing test still ends
        (void)mime;
        return HTMLDocument::parseHTML(body, charset);
      });
  web->loadRequest(URLRequest(base + "/US/pages/terms"));
  // From here the reader is blocked until go is set, so the checks below run while the page is
  // being read.
  ASSERT_TRUE(waitFor([&] { return reading->started == 1; }));
  bool otherWorkRan = false;
  DispatchQueue::main().async([&] { otherWorkRan = true; });
  drain();
  EXPECT_TRUE(otherWorkRan);
  EXPECT_TRUE(web->isLoading());
  EXPECT_THAT(attributes(), HasSubstr("loading"));

  // Stopped while its page is read: the page never shows.
  web->stopLoading();
  // The order matters: the reader is let go after the stop, so its finished page arrives for a
  // load that is already cancelled.
  reading->go.set_value();
  // The reader must finish and its posted result must have had a chance to run. Without both
  // waits, the missing "finish" would prove nothing.
  DispatchQueue::global().waitUntilIdle();
  drain();
  EXPECT_EQ(delegate->log, (WebLog{"should GET " + base + "/US/pages/terms", "start", "fail -999"}));
  EXPECT_TRUE(web->document().title.empty());

  // go is already set, so this second reading passes its wait at once.
  web->loadRequest(URLRequest(base + "/US/pages/privacy"));
  settle();
  EXPECT_EQ(web->document().title, "Privacy Policy");
  EXPECT_FALSE(reading->onMainThread);
  EXPECT_EQ(reading->started, 2);
}

}  // namespace
}  // namespace quor::platform
