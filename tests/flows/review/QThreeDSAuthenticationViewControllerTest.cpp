#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/base/Decimal.h"
#include "platform/base/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QDataModel.h"
#include "records/QIntent.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "records/QuorThreeDSSetUp.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "services/QIntentManager.h"
#include "services/analytics/QGATracking.h"
#include "session/QSDKManager.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QLoadingViewController.h"

namespace quor {
namespace {

using testing::kMerchantKey;

using nlohmann::json;
using ::testing::HasSubstr;
using Text = std::optional<std::string>;

class ThreeDSMerchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return nullptr; }
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>&) override {}
  void checkoutCancelled() override { ++cancelled; }
  int cancelled = 0;
};

// Stands where the review screen stands: it pushes the 3-D Secure screen with the service's
// challenge and records what it is handed. What the review screen does with the result is walked
// with the real screens in tests/journeys/ThreeDSJourneysTest.cpp.
class ResultRecorder : public QViewController {
 public:
  void initiate3DSAuthentication(const json& answer) {
    auto data = answer.value("threeDSData", json::object());
    auto screen = std::make_shared<QThreeDSAuthenticationViewController>();
    if (data.contains("acsURL")) screen->setAcsURL(data["acsURL"].get<std::string>());
    if (data.contains("payload")) screen->setPayload(data["payload"].get<std::string>());
    screen->setCardBrand(cardBrand);
    screen->setParentVC(std::dynamic_pointer_cast<ResultRecorder>(shared_from_this()));
    threeDSVC = screen;
    navigationController()->pushViewController(screen, true);
  }
  void updateIntentAfter3DSAuthenticationForPaResPayload(const Text& paResPayload) { results.push_back(paResPayload); }

  Text cardBrand = std::string("QUOR");
  Text intentId;
  std::weak_ptr<QThreeDSAuthenticationViewController> threeDSVC;
  std::vector<Text> results;
};

// Over a TLS sandbox: the issuer's address must be https, as a real one is.
class ThreeDSScreenTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto cert = sandbox::SelfSignedCertificate::generate((appHome / "tls").string());
    ASSERT_TRUE(cert);
    sandbox->stop();
    sandbox::Sandbox::Options options;
    options.certificateFile = cert->certificateFile;
    options.privateKeyFile = cert->privateKeyFile;
    sandbox = std::make_unique<sandbox::Sandbox>(options);
    ASSERT_TRUE(sandbox->start());
    platform::Settings::set("SANDBOX_BASE_URL", sandbox->baseURL());
    platform::Settings::set("HTTP_CA_FILE", cert->certificateFile);

    merchant = std::make_shared<ThreeDSMerchant>();
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
    auto info = std::make_shared<QuorMerchantInfo>();
    info->merchantAPIKey = kMerchantKey;
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(info);
    payment->setCurrency("usd");
    payment->setAmount(platform::Decimal::fromString("10.00"));
    auto setup = std::make_shared<QuorThreeDSSetUp>();
    setup->threeDSActive = QuorActivate3DS;
    payment->setThreeDSSetUp(setup);
    QDataModel::sharedInstance()->setQuorServer(2);
    QDataModel::sharedInstance()->setPaymentInfo(payment);
    review = show<ResultRecorder>();
  }

  // The service's challenge for a fresh intent, as the review screen gets it.
  json challenge() {
    bool created = false;
    QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto& intent, const auto& error) {
      EXPECT_FALSE(error);
      if (intent) review->intentId = intent->intentId();
      created = true;
    });
    EXPECT_TRUE(waitFor([&] { return created; }));
    std::optional<json> answer;
    QIntentManager().updateIntentWithCompletion([&](const auto& body, const auto&) { answer = body.value_or(json()); },
                                                std::string("card-1"), std::string("addr-1"), review->intentId);
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->value("threeDSRequired", false), true);
    return *answer;
  }
  // Pushes the 3-D Secure screen for `answer` and waits for the issuer's first page (or a failure).
  std::shared_ptr<QThreeDSAuthenticationViewController> open(const json& answer) {
    review->initiate3DSAuthentication(answer);
    driver->advance(platform::kTransitionDuration);
    auto screen = review->threeDSVC.lock();
    EXPECT_TRUE(screen);
    if (screen) settle(screen);
    return screen;
  }
  void settle(const std::shared_ptr<QThreeDSAuthenticationViewController>& screen) {
    EXPECT_TRUE(waitFor([&] { return !screen->authenticationWebView()->isLoading(); }));
    driver->drain();
    EXPECT_TRUE(waitFor([&] { return !screen->authenticationWebView()->isLoading(); }));
  }
  // The customer answers the issuer's page; the screen hands the issuer's result over.
  void answerIssuer(const std::string& outcome) {
    sandbox->withState([&](json& s) { s[sandbox::routes::kThreeDSStateKey]["outcome"] = outcome; });
    EXPECT_TRUE(driver->submitWebForm({{"code", "123456"}}));
    EXPECT_TRUE(waitFor([&] { return !review->results.empty() && overlayCount() == 0; }));
  }
  std::string intentPath() const { return "/wallet-services-web/xo/intent/" + review->intentId.value_or(""); }
  static std::int64_t overlayCount() { return QLoadingViewController::sharedInstance()->spinnerLoadCount(); }
  static std::vector<std::shared_ptr<platform::PresentedAlert>> alerts() {
    return platform::AlertStack::shared().visible();
  }
  // Asks the screen as its web view would, for a request that was not sent.
  static bool asks(QThreeDSAuthenticationViewController& screen, const std::string& method, const std::string& url,
                   const std::string& body = "") {
    platform::URLRequest request(url);
    request.setHTTPMethod(method);
    request.setHTTPBody(body);
    return screen.webViewShouldStartLoadWithRequest(*screen.authenticationWebView(), request,
                                                    platform::WebViewNavigationType::FormSubmitted);
  }

  std::shared_ptr<ThreeDSMerchant> merchant;
  std::shared_ptr<ResultRecorder> review;
};

TEST_F(ThreeDSScreenTest, ThePassedCheckHandsOverOneResult) {
  auto screen = open(challenge());
  ASSERT_TRUE(screen);
  // The issuer got the form the checkout posts, straight from the web view.
  auto posted = sandbox->lastRequestTo("/acs");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(posted->body,
            "TermUrl=https%3A%2F%2Fterm.example.com&PaReq=pareq-" + review->intentId.value_or("") + "&MD=");
  EXPECT_EQ(screen->termURL(), kQThreeDSDefaultTermURL);
  EXPECT_EQ(overlayCount(), 0);
  EXPECT_EQ(
      records.at(0),
      (ZNTLogger::Record{{"E", "screen_load"}, {"ACTION", "load"}, {"STEP", "threeDS_step_up"}, {"TYPE", "screen"}}));
  EXPECT_EQ(screen->currentAbondonScreenForZNT(), "threeDS_step_up");
  EXPECT_EQ(QGATracking::sharedInstance()->errorOccuredOnScreen(), "3DS");
  expectDumpMatches("threeds_issuer_page.txt");

  answerIssuer(sandbox::routes::kThreeDSOutcomePass);
  // "+", "/" and "=" travel escaped and arrive as they were.
  const std::string paRes = sandbox::routes::threeDSPassResult("pareq-" + review->intentId.value_or(""));
  EXPECT_EQ(review->results, (std::vector<Text>{paRes}));
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(overlayCount(), 0);
  // The term address never left the device: the last page is the issuer's.
  EXPECT_THAT(screen->authenticationWebView()->request()->url(), HasSubstr("/acs/answer"));
}

// A refused check hands the issuer's result over; an abandoned one (no "PaRes" in the post)
// hands over none.
TEST_F(ThreeDSScreenTest, AFailedOrAbandonedCheckHandsOverWhatTheIssuerPosted) {
  struct Case {
    const char* outcome;
    Text handedOver;
  };
  for (const Case& c : {Case{sandbox::routes::kThreeDSOutcomeFail, std::string("fail")},
                        Case{sandbox::routes::kThreeDSOutcomeAbandon, std::nullopt}}) {
    SCOPED_TRACE(c.outcome);
    review->results.clear();
    auto screen = open(challenge());
    ASSERT_TRUE(screen);
    answerIssuer(c.outcome);
    driver->drain();
    EXPECT_EQ(review->results, (std::vector<Text>{c.handedOver}));
    EXPECT_EQ(overlayCount(), 0);
    navigation()->popViewControllerAnimated(false);
    driver->drain();
  }
}

// The issuer's post is caught only at the term address itself, and only once.
TEST_F(ThreeDSScreenTest, OnlyTheFirstPostToTheTermAddressItselfIsCaught) {
  auto screen = open(challenge());
  ASSERT_TRUE(screen);
  struct Case {
    const char* url;
    bool isTerm;
  } cases[] = {
      {"https://term.example.com", true},
      {"https://term.example.com/", true},
      {"https://TERM.Example.COM:443/?session=1", true},
      {"https://term.example.com.evil.test/", false},
      {"https://evil.test/other?u=https://term.example.com", false},
      {"https://evil.test/https://term.example.com", false},
      {"https://term.example.com@evil.test/", false},
      {"https://term.example.com:8443/", false},
      {"https://term.example.com/other", false},
      {"http://term.example.com/", false},
      {"not an address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(QThreeDSAuthenticationViewController::isTermAddress(c.url, screen->termURL()), c.isTerm);
  }

  for (const char* setting : {"http://term.example.org", "term.example.org", ""}) {
    platform::Settings::set("THREEDS_TERM_URL", setting);
    EXPECT_EQ(QThreeDSAuthenticationViewController::configuredTermURL(), kQThreeDSDefaultTermURL) << setting;
  }
  platform::Settings::set("THREEDS_TERM_URL", "https://pay.example.org/3ds/term");
  EXPECT_EQ(QThreeDSAuthenticationViewController::configuredTermURL(), "https://pay.example.org/3ds/term");

  // Look-alikes on other servers are not caught: no result, and (https) they would load.
  EXPECT_TRUE(asks(*screen, "POST", "https://term.example.com.evil.test/", "PaRes=x"));
  EXPECT_TRUE(asks(*screen, "POST", "https://127.0.0.1/other?u=https://term.example.com", "PaRes=x"));
  driver->drain();
  EXPECT_TRUE(review->results.empty());

  EXPECT_FALSE(asks(*screen, "POST", "https://term.example.com", "MD=&PaRes=first"));
  EXPECT_FALSE(asks(*screen, "POST", "https://term.example.com", "PaRes=second"));
  // Handed over on a later turn than the question.
  EXPECT_TRUE(review->results.empty());
  ASSERT_TRUE(waitFor([&] { return !review->results.empty() && overlayCount() == 0; }));
  driver->drain();
  EXPECT_EQ(review->results, (std::vector<Text>{std::string("first")}));
}

// Near misses of the term address on its own server (another path, an escaped or upper-case
// spelling, a GET): nothing goes there, and no result is handed over (which the review screen
// takes as a failed check) instead of leaving the customer on a page that never comes.
TEST_F(ThreeDSScreenTest, AnyOtherWayToTheTermServerHandsOverNoResult) {
  // The sandbox, by another name, is the term server here, so that what reaches it is on record.
  std::string termServer = sandbox->baseURL();
  termServer.replace(termServer.find("127.0.0.1"), 9, "localhost");
  platform::Settings::set("THREEDS_TERM_URL", termServer + "/term");
  std::string nearMiss;
  std::string method;
  sandbox->route("POST", "/acs/answer", [&](sandbox::Sandbox::RouteContext&) {
    return sandbox::SandboxReply::text(200,
                                       "<body onload=\"document.forms[0].submit()\"><form method=\"" + method +
                                           "\" action=\"" + nearMiss +
                                           "\"><input type=\"hidden\" name=\"PaRes\" value=\"Y\"></form></body>",
                                       "text/html");
  });
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"post", "/term/"}, {"post", "/%74erm"}, {"post", "/TERM"}, {"post", "/term/../other"}, {"get", "/term"}};
  for (const auto& [how, path] : cases) {
    SCOPED_TRACE(how + " " + path);
    method = how;
    nearMiss = termServer + path;
    review->results.clear();
    auto screen = open(challenge());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver->submitWebForm({{"code", "123456"}}));
    ASSERT_TRUE(waitFor([&] { return !review->results.empty() && overlayCount() == 0; }));
    EXPECT_EQ(review->results, (std::vector<Text>{std::nullopt}));
    navigation()->popViewControllerAnimated(false);
    driver->drain();
  }
  for (const auto& request : sandbox->requests()) {
    std::string path = request.path;
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(path.rfind("/term", 0), 0u) << request.path;
    EXPECT_NE(path.rfind("/other", 0), 0u) << request.path;
  }
}

// The issuer's page may be slow to come: the page waits under the overlay, but the bar's Cancel
// (and Back) stay usable the whole time.
TEST_F(ThreeDSScreenTest, TheBarsCancelStaysUsableWhileAnIssuerPageLoads) {
  auto answer = challenge();
  sandbox->delayNext("/acs", 60);
  review->initiate3DSAuthentication(answer);
  driver->advance(platform::kTransitionDuration);
  auto screen = review->threeDSVC.lock();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->authenticationWebView()->isLoading());
  EXPECT_EQ(overlayCount(), 1);
  EXPECT_FALSE(screen->authenticationWebView()->isUserInteractionEnabled());
  EXPECT_TRUE(driver->tapRightBarButton());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->alertTag(), QViewController::kCancelConfirmationAlertTag);
  EXPECT_TRUE(driver->chooseAlertButton("OK"));
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(merchant->cancelled, 1);
  EXPECT_EQ(overlayCount(), 0);
  sandbox->releaseDelayed();
}

TEST_F(ThreeDSScreenTest, OnlyHttpsLoadsInside) {
  auto answer = challenge();
  const std::string acs = answer["threeDSData"]["acsURL"];
  ASSERT_EQ(acs.rfind("https://127.0.0.1:", 0), 0u);
  sandbox->clearRecord();
  // An issuer address in the clear, of the device or relative: nothing is posted anywhere.
  for (const char* bad : {"http://127.0.0.1:1/acs", "/acs", "file:///etc/passwd", "data:text/html,<form>", "quor://acs",
                          "javascript:alert(1)"}) {
    SCOPED_TRACE(bad);
    answer["threeDSData"]["acsURL"] = bad;
    auto screen = open(answer);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->authenticationWebView()->request());
    EXPECT_EQ(overlayCount(), 0);
    for (const char* other : {"http://127.0.0.1/acs", "file:///etc/passwd", "data:text/html,x", "quor://x"})
      EXPECT_FALSE(asks(*screen, "GET", other)) << other;
    EXPECT_TRUE(asks(*screen, "GET", acs));
    navigation()->popViewControllerAnimated(false);
    driver->drain();
  }
  EXPECT_TRUE(sandbox->requestsTo("/acs").empty());
}

// What the issuer's post holds, read by name; escapes decoded in either case.
TEST_F(ThreeDSScreenTest, TheResultIsReadFromTheFormBodyByName) {
  struct Case {
    const char* body;
    Text paRes;
    Text md;
  } cases[] = {
      {"PaRes=ab%2Bc%2Fd%3D&MD=m", "ab+c/d=", "m"},
      {"PaRes=ab%2bc%2fd%3d", "ab+c/d=", std::nullopt},
      {"MD=m%20d&PaRes=x+y", "x+y", "m d"},
      {"PaRes=50%25&MD=", "50%", ""},
      {"PaRes=a%26b=c&MD=z", "a&b=c", "z"},
      {"PaRes=%zz%2", "%zz%2", std::nullopt},
      {"paRes=lower&PARES=upper", std::nullopt, std::nullopt},
      {"PaResX=1&XPaRes=2", std::nullopt, std::nullopt},
      {"Pa%52es=named", "named", std::nullopt},
      {"PaRes=first&PaRes=second", "first", std::nullopt},
      {"PaRes", "", std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"PaRes=caf\xc3\xa9", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(QThreeDSAuthenticationViewController::formValueForName(c.body, "PaRes"), c.paRes);
    EXPECT_EQ(QThreeDSAuthenticationViewController::formValueForName(c.body, "MD"), c.md);
  }
}

TEST_F(ThreeDSScreenTest, BrandLineFollowsTheCardBrand) {
  auto answer = challenge();
  struct Case {
    Text brand;
    const char* logo;
    double width;
    const char* start;
  } cases[] = {
      {"QUOR", "3ds_verified_quor_logo", 49, "This card is enrolled in Verified by Quor."},
      {"MASTERCARD", "3ds_mc_securecode", 55, "This card is enrolled in MasterCard\u00ae SecureCode\u2122."},
      {"quor", nullptr, 0, ""},
      {"VISA", nullptr, 0, ""},
      {std::nullopt, nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brand.value_or("none"));
    review->cardBrand = c.brand;
    auto screen = open(answer);
    ASSERT_TRUE(screen);
    auto logo = screen->brandLogoImageView()->image();
    EXPECT_EQ(logo ? logo->source() : "", c.logo ? c.logo : "");
    EXPECT_EQ(screen->brandLogoWidthConstraint()->constant(), c.width);
    EXPECT_EQ(screen->messageLabel()->text().rfind(c.start, 0), 0u);
    EXPECT_EQ(screen->messageLabel()->font().pointSize(), 10);
    // The form goes to the issuer whatever the brand.
    EXPECT_TRUE(screen->authenticationWebView()->request());
    navigation()->popViewControllerAnimated(false);
    driver->drain();
  }
}

TEST_F(ThreeDSScreenTest, WithoutARequestTheIssuerGetsTheTermAddressAlone) {
  auto answer = challenge();
  answer["threeDSData"].erase("payload");
  auto screen = open(answer);
  ASSERT_TRUE(screen);
  auto posted = sandbox->lastRequestTo("/acs");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, "TermUrl=https%3A%2F%2Fterm.example.com");
  // The issuer refuses it: the load fails quietly, the overlay is down, the customer may leave.
  EXPECT_EQ(overlayCount(), 0);
  EXPECT_TRUE(alerts().empty());
  EXPECT_TRUE(review->results.empty());
}

TEST_F(ThreeDSScreenTest, BackLeavesWithoutAResultAndLowersTheOverlay) {
  auto answer = challenge();
  auto screen = open(answer);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(driver->tapLeftBarButton());
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(navigation()->topViewController(), review);
  EXPECT_TRUE(review->results.empty());
  EXPECT_EQ(overlayCount(), 0);

  // Sent away while the issuer has not answered yet: the overlay it raised goes with it.
  sandbox->delayNext("/acs", 60);
  review->initiate3DSAuthentication(answer);
  driver->advance(platform::kTransitionDuration);
  ASSERT_TRUE(review->threeDSVC.lock()->authenticationWebView()->isLoading());
  EXPECT_EQ(overlayCount(), 1);
  navigation()->popViewControllerAnimated(true);
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(overlayCount(), 0);
  sandbox->releaseDelayed();
  driver->drain();
  EXPECT_TRUE(review->results.empty());
  EXPECT_EQ(overlayCount(), 0);
}

TEST_F(ThreeDSScreenTest, CancelAsksAndReportsTheThreeDSStep) {
  auto screen = open(challenge());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(driver->tapRightBarButton());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->alertTag(), QViewController::kCancelConfirmationAlertTag);
  EXPECT_TRUE(driver->chooseAlertButton("Cancel"));
  EXPECT_EQ(navigation()->topViewController(), screen);
  EXPECT_EQ(merchant->cancelled, 0);

  records.clear();
  EXPECT_TRUE(driver->tapRightBarButton());
  EXPECT_TRUE(driver->chooseAlertButton("OK"));
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(merchant->cancelled, 1);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0],
            (ZNTLogger::Record{{"E", "flow_abandoned"}, {"ACTION", "flow_abandoned"}, {"STEP", "threeDS_step_up"}}));
  EXPECT_TRUE(review->results.empty());
  EXPECT_EQ(overlayCount(), 0);
  EXPECT_TRUE(waitFor([&] {
    return sandbox->lastRequestTo(intentPath()).has_value() && sandbox->lastRequestTo(intentPath())->method == "DELETE";
  }));
}

}  // namespace
}  // namespace quor
