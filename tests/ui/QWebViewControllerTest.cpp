/*
 * Drives the web page that shows the legal and cookie texts, opened from a form's footer links and
 * fed by a sandbox server that can answer, delay or fail. open() taps a link, waits out the push
 * and settles the load, so most checks start from a page that has finished or failed. The tests
 * follow which addresses load inside and which go to the application, how the shared overlay's
 * count rises and falls, and what the cookie switch stores. The overlay and the opened addresses
 * are shared state, so counts are compared around each step, and whatever a test holds or delays
 * is released before it ends.
 */
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "platform/base/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "services/QConstants.h"
#include "tests/support/ScreenTest.h"
#include "ui/QFooterView.h"
#include "ui/QLoadingViewController.h"
#include "ui/QWebViewController.h"

namespace quor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A form screen with the legal footer under it.
class WebFormScreen : public QViewController {
 public:
  void viewDidLoad() override {
    QViewController::viewDidLoad();
    auto footer = QFooterView::create({0, 560, 375, 40});
    view()->addSubview(footer);
    // Makes the screen the receiver of the footer's link taps, while setFooterView() lets a test
    // fetch the same footer back through footerView().
    footer->setDelegate(selfPointer());
    setFooterView(footer);
  }
  std::optional<std::string> accessibilityScreenName() override { return std::string("Form"); }
};

class QWebViewControllerTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto locale = QLocaleManager::sharedInstance();
    // Country and locale are set before the form is shown; the pages scripted in the tests lie
    // under /US/, the country chosen here.
    locale->setUserEnrolledCountry(std::string("US"));
    locale->setUserSelectedLocale(std::string("en-US"));
    form = show<WebFormScreen>();
  }

  // The page the footer link opens, once pushed and loaded (or failed).
  std::shared_ptr<QWebViewController> open(const std::string& link) {
    EXPECT_TRUE(driver->tap(link));
    driver->advance(platform::kTransitionDuration);
    auto page = std::dynamic_pointer_cast<QWebViewController>(topScreen());
    // Null when something other than a web page is on top. Callers assert on the result, because a
    // helper that returns a value cannot use the fatal ASSERT macros itself.
    if (!page) return nullptr;
    settle(page);
    return page;
  }
  void settle(const std::shared_ptr<QWebViewController>& page) {
    EXPECT_TRUE(waitFor([&] { return !page->websiteView()->isLoading(); }));
    // Runs work still queued when loading ends, so that overlay counts and alerts are read in
    // their final state.
    driver->drain();
  }
  // A count rather than a flag, which lets a test tell the page's share of the overlay from
  // somebody else's.
  std::int64_t overlayCount() const { return QLoadingViewController::sharedInstance()->spinnerLoadCount(); }
  // Empty when nothing is kept under the key, so a missing consent date can be told from a stored
  // one.
  static std::optional<nlohmann::json> stored(const char* key) {
    return QDataStorageManager::retrieveObjectForKey(key);
  }

  std::shared_ptr<WebFormScreen> form;
};

TEST_F(QWebViewControllerTest, TermsPageHidesTheCrossUntilTheCustomerGoesBack) {
  auto page = open("Terms");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pageKind(), QWebViewController::PageKind::Terms);
  EXPECT_EQ(page->request()->url(), QConstants::termsURL());
  EXPECT_EQ(page->request()->cachePolicy(), platform::URLRequestCachePolicy::ReloadRevalidatingCacheData);
  EXPECT_EQ(page->request()->timeoutInterval(), QNetworkTimeoutInteval);
  EXPECT_EQ(overlayCount(), 0);
  // Touch is allowed here because the load succeeded; after a failed load the web view stays
  // disabled although the overlay is down too.
  EXPECT_TRUE(page->websiteView()->isUserInteractionEnabled());
  EXPECT_FALSE(page->websiteView()->scrollView()->bounces());
  // A height of 0 folds the cookie panel away; on the cookie page the same constraint holds 150.
  EXPECT_EQ(page->cookieToggleViewHeightConstraint()->constant(), 0);
  expectDumpMatches("legal_terms_page.txt");

  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(topScreen(), form);
  EXPECT_THAT(dump(), HasSubstr("right: enabled hint=\"Double tap to cancel checkout.\" image=btn_cross.png\n"));
}

// Switched off, the choice is kept; switched on, it is kept with the day of consent.
TEST_F(QWebViewControllerTest, CookiePageRecordsTheConsent) {
  auto page = open("Cookies");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pageKind(), QWebViewController::PageKind::Cookie);
  // The constant is what was asked for, while the frame below shows that layout has really applied
  // it.
  EXPECT_EQ(page->cookieToggleViewHeightConstraint()->constant(), 150);
  EXPECT_EQ(page->cookieToggleView()->frame().height(), 150);
  expectDumpMatches("legal_cookie_page.txt");

  // The switch starts on, so this tap turns it off: the wipe flag becomes true and no consent date
  // is written.
  ASSERT_TRUE(driver->tap("cookieToggleSwitch"));
  EXPECT_EQ(stored(kQSDKCookieShouldBeWiped), nlohmann::json(true));
  EXPECT_FALSE(stored(kQSDKCookieBannerAcceptedDate));
  EXPECT_TRUE(QDataStorageManager::cookiesSuppressed());

  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(platform::kTransitionDuration);
  // A new page object is opened, so the "off" it shows has to come from what was stored, not from
  // the earlier switch.
  page = open("Cookies");
  ASSERT_TRUE(page);
  EXPECT_THAT(dump(), HasSubstr("Switch cookieToggleSwitch off"));

  // 5 March 2017, 12:00 UTC.
  dynamic_cast<platform::VirtualClock&>(platform::Clock::current()).setWallTime(1488715200);
  ASSERT_TRUE(driver->tap("cookieToggleSwitch"));
  EXPECT_EQ(stored(kQSDKCookieShouldBeWiped), nlohmann::json(false));
  EXPECT_EQ(stored(kQSDKCookieBannerAcceptedDate), nlohmann::json("05-March-2017"));
}

// A page that cannot load lowers the overlay, shows the central alert, and stays untouchable.
TEST_F(QWebViewControllerTest, AFailedLoadShowsTheCentralAlert) {
  struct Case {
    const char* name;
    bool timesOut;
  };
  for (const Case c : {Case{"server error", false}, Case{"time-out", true}}) {
    SCOPED_TRACE(c.name);
    // Held back either way, so the overlay is seen up first.
    sandbox::Sandbox::Scenario reply;
    // The time-out case needs a delay longer than QNetworkTimeoutInteval + 1, or the reply would
    // arrive before the page gives up. For the server error, 1 second just holds the reply long
    // enough to see the overlay.
    reply.delaySeconds = c.timesOut ? 120 : 1;
    if (!c.timesOut) {
      reply.status = 500;
      reply.body = "<title>Oops</title>";
      reply.contentType = "text/html";
    }
    sandbox->scriptNext("/US/pages/terms", reply);
    ASSERT_TRUE(driver->tap("Terms"));
    driver->advance(platform::kTransitionDuration);
    auto page = std::dynamic_pointer_cast<QWebViewController>(topScreen());
    ASSERT_TRUE(page);
    EXPECT_EQ(overlayCount(), 1);
    // Waits until the sandbox has the request, so the time advanced next acts on a load already
    // under way.
    ASSERT_TRUE(waitFor([&] { return sandbox->lastRequestTo("/US/pages/terms").has_value(); }));
    driver->advance(c.timesOut ? QNetworkTimeoutInteval + 1 : 1);
    settle(page);
    EXPECT_EQ(overlayCount(), 0);
    EXPECT_FALSE(page->websiteView()->isUserInteractionEnabled());
    const std::string shown = dump();
    EXPECT_THAT(shown, HasSubstr("untouchable"));
    EXPECT_THAT(shown, HasSubstr("experiencing some technical difficulties"));
    ASSERT_TRUE(driver->chooseAlertButton("OK"));
    ASSERT_TRUE(driver->tapLeftBarButton());
    driver->advance(platform::kTransitionDuration);
    sandbox->releaseDelayed();
    // Without this the next pass would find the old terms request in lastRequestTo() and stop
    // waiting too early.
    sandbox->clearRecord();
  }
}

// Only the wallet service's pages load inside; a link elsewhere goes to the application.
TEST_F(QWebViewControllerTest, ALinkToAnotherHostIsHandedToTheApplication) {
  auto page = open("Terms");
  ASSERT_TRUE(page);
  // Taken once the terms page has loaded, so an unchanged count later shows that the outside link
  // sent the sandbox nothing.
  const auto before = sandbox->requestCount();
  ASSERT_TRUE(driver->tapWebLink("Help Centre"));
  EXPECT_THAT(platform::Application::sharedApplication().openedURLs(),
              ::testing::ElementsAre("https://help.quor-riduvori.example/contact"));
  EXPECT_FALSE(page->websiteView()->isLoading());
  EXPECT_EQ(page->websiteView()->request()->url(), QConstants::termsURL());
  EXPECT_EQ(sandbox->requestCount(), before);

  // A link within the service loads in the same web view, so there is no push to wait for and the
  // same page object is settled again.
  ASSERT_TRUE(driver->tapWebLink("Privacy Policy"));
  settle(page);
  EXPECT_EQ(page->websiteView()->document().title, "Privacy Policy");
  EXPECT_EQ(overlayCount(), 0);

  // A page opened at another host never loads here, and leaves no overlay behind.
  auto outside = std::make_shared<QWebViewController>();
  outside->setUrl(std::string("https://elsewhere.example/terms"));
  push(outside);
  EXPECT_EQ(overlayCount(), 0);
  EXPECT_FALSE(outside->websiteView()->request());
  // Looks at the last entry because the Help Centre address opened earlier is still in the list.
  EXPECT_EQ(platform::Application::sharedApplication().openedURLs().back(), "https://elsewhere.example/terms");
}

// Only the customer leaves the page, by tapping a link, and only for an https page: a redirect
// (plain or secure) or a form the page submits by itself hands the application nothing.
TEST_F(QWebViewControllerTest, OnlyTheCustomersTapLeavesThePageAndOnlyOverHttps) {
  // The lambda returns a copy of the current list at each call; binding it to a const reference
  // keeps the closure alive for the whole test.
  const auto& opened = [] { return platform::Application::sharedApplication().openedURLs(); };
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  const std::vector<Case> cases = {
      {"redirect to http",
       [&] {
         sandbox::Sandbox::Scenario moved;
         moved.status = 302;
         moved.headers = {{"Location", "http://elsewhere.example/x?y=1"}};
         sandbox->scriptNext("/US/pages/terms", moved);
       }},
      {"redirect to https",
       [&] {
         sandbox::Sandbox::Scenario moved;
         moved.status = 302;
         moved.headers = {{"Location", "https://elsewhere.example/x"}};
         sandbox->scriptNext("/US/pages/terms", moved);
       }},
      {"self-submitting form",
       [&] {
         // The form submits itself on load, without a tap. Its target is https, so the scheme
         // alone must not be enough to leave the page.
         sandbox->answerNext("/US/pages/terms", 200,
                             "<body onload=\"document.forms[0].submit()\"><form action=\"https://elsewhere.example/"
                             "collect\"><input type=\"hidden\" name=\"who\" value=\"ana\"></form></body>",
                             "text/html");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Primes the answer to the next terms request, so it has to run before open() sends that
    // request.
    c.script();
    auto page = open("Terms");
    ASSERT_TRUE(page);
    // Settled once more after open(), so that a load started by the page itself also has time to
    // end.
    settle(page);
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(overlayCount(), 0);
    // Returns to the form, where the next pass finds the Terms link to tap.
    ASSERT_TRUE(driver->tapLeftBarButton());
    driver->advance(platform::kTransitionDuration);
  }

  // A tapped link leaves only for https.
  sandbox->answerNext("/US/pages/terms", 200,
                      "<title>Terms</title><a href=\"http://elsewhere.example/plain\">Plain</a> "
                      "<a href=\"https://elsewhere.example/secure\">Secure</a>",
                      "text/html");
  auto page = open("Terms");
  ASSERT_TRUE(page);
  // Tapped first: the http link opens nothing and leaves the page in place, so the secure link can
  // be tapped on it. ElementsAre below then proves that a single address went out.
  ASSERT_TRUE(driver->tapWebLink("Plain"));
  EXPECT_TRUE(opened().empty());
  ASSERT_TRUE(driver->tapWebLink("Secure"));
  EXPECT_THAT(opened(), ::testing::ElementsAre("https://elsewhere.example/secure"));
}

// A page lowers the shared overlay once for the one time it raised it, whatever else holds it
// and however many finishes its web view reports.
TEST_F(QWebViewControllerTest, TheOverlayIsLoweredOnceForEachTimeThePageRaisedIt) {
  // Something else holds the overlay (its touches blocked) while the screen opens the page.
  QLoadingViewController::sharedInstance()->showSpinner();
  sandbox->delayNext("/US/pages/terms", 1);
  form->footerViewDidClickTermsButton(*form->footerView(), form->footerView()->termsButton().get());
  driver->advance(platform::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<QWebViewController>(topScreen());
  ASSERT_TRUE(page);
  // One hold from showSpinner() above and one from the page that is loading.
  EXPECT_EQ(overlayCount(), 2);
  ASSERT_TRUE(waitFor([&] { return sandbox->lastRequestTo("/US/pages/terms").has_value(); }));
  driver->advance(1);
  settle(page);
  EXPECT_EQ(overlayCount(), 1);
  // Late reports after the load has ended: the page no longer holds the overlay, so the count has
  // to stay at 1, the hold taken by the test. The failure still brings up its alert, which is
  // answered next.
  page->webViewDidFinishLoad(*page->websiteView());
  page->webViewDidFailLoadWithError(*page->websiteView(), platform::Error("NSURLErrorDomain", -1001));
  EXPECT_EQ(overlayCount(), 1);
  ASSERT_TRUE(driver->chooseAlertButton("OK"));

  // Taken away before its page came (the session sends the customer back): the load stops and
  // the page lowers what it raised, once.
  sandbox->delayNext("/US/pages/privacy", 120);
  // Opened from the terms page itself. The long delay keeps the privacy page loading while it is
  // taken off the stack.
  page->footerViewDidClickPrivacyButton(*form->footerView(), nullptr);
  driver->advance(platform::kTransitionDuration);
  auto privacy = std::dynamic_pointer_cast<QWebViewController>(topScreen());
  ASSERT_TRUE(privacy);
  EXPECT_EQ(overlayCount(), 2);
  // Not animated, so a drain is enough and there is no transition to wait out.
  navigation()->popToRootViewControllerAnimated(false);
  driver->drain();
  EXPECT_EQ(overlayCount(), 1);
  EXPECT_FALSE(privacy->websiteView()->isLoading());
  // A load stopped because its page went away must not be reported to the customer as a failure.
  EXPECT_THAT(dump(), Not(HasSubstr("technical difficulties")));
  sandbox->releaseDelayed();
  // Gives up the hold taken at the start, which brings the shared count from 1 back to 0.
  QLoadingViewController::sharedInstance()->hideSpinner();
}

TEST_F(QWebViewControllerTest, ThePageKindFollowsTheAddress) {
  struct Case {
    std::string url;
    QWebViewController::PageKind kind;
  } cases[] = {
      {QConstants::termsURL(), QWebViewController::PageKind::Terms},
      {QConstants::privacyURL() + "#top", QWebViewController::PageKind::Privacy},
      {QConstants::electronicCommunicationURL(), QWebViewController::PageKind::ElectronicCommunication},
      {QConstants::cookieURL(), QWebViewController::PageKind::Cookie},
      {sandbox->baseURL() + "/US/pages/terms?country=GB", QWebViewController::PageKind::Other},
  };
  for (const auto& c : cases) {
    // The page is never shown, so its kind has to follow from the address alone, without a loaded
    // view.
    QWebViewController page;
    page.setUrl(c.url);
    EXPECT_EQ(page.pageKind(), c.kind) << c.url;
  }

  // Neither a legal text nor the cookie page: no panel, and the cross stays.
  auto other = std::make_shared<QWebViewController>();
  other->setUrl(sandbox->baseURL() + "/US/pages/terms?country=GB");
  push(other);
  settle(other);
  EXPECT_THAT(dump(), Not(HasSubstr("cookieToggleView")));
  EXPECT_THAT(dump(), HasSubstr("image=btn_cross.png\n"));
  // The image name alone does not say whether the cross can be seen, so its hidden form is ruled
  // out as well.
  EXPECT_THAT(dump(), Not(HasSubstr("hidden hint=\"Double tap to cancel checkout.\"")));
}

}  // namespace
}  // namespace quor
