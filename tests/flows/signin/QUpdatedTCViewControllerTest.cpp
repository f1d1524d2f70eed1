/*
 * Drives the updated-terms screen and its re-authorisation variant against a sandbox service,
 * using simulated taps and time, then checks the requests sent and the screen left on top. SetUp
 * gives the customer an access token; openTerms pushes the screen and waits for the busy overlay
 * to go. The OAuth flag picks the path: when off, terms are fetched and then accepted; when on,
 * the given identifiers go out with a token grant. That flag, the locale and replies for requests
 * made on opening must therefore be set before the screen is pushed.
 */
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/WebView.h"
#include "services/QTokenManager.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "tests/support/SandboxAccounts.h"
#include "ui/QLoadingViewController.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {
namespace {

using testing::kAcceptPath;
using testing::kTermsPath;

using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char* kTermsGrantPath = "/apps/qxo-mobile/oauth2/token/tnc";

class QUpdatedTCViewControllerTest : public testing::SignInScreenTest {
 protected:
  void SetUp() override {
    SignInScreenTest::SetUp();
    // setCheckoutLocale covers the country, the selected locale and the user locale but not the
    // enrolled language, so it is set here.
    QLocaleManager::sharedInstance()->setUserEnrolledLanguage(std::string("en-US"));
    // A signed-in customer whose access token the sandbox knows.
    sandbox->withState(
        [](json& state) { state["credentials"]["issued"]["access"]["at-seed"] = testing::kReturningCustomer; });
    // This must be the same string as the key just written to the sandbox's state, or the token
    // would belong to no customer there.
    QTokenManager::sharedInstance()->setAccessToken(std::string("at-seed"));
  }
  // T lets the re-authorisation variant share this helper. The wait's result is dropped: if the
  // overlay stays up, the screen is returned anyway and the caller's own checks have to fail.
  template <typename T = QUpdatedTCViewController>
  std::shared_ptr<T> openTerms(std::optional<json> guids = json::array({json{{"guid", "tc-2024-terms"}}})) {
    show(std::make_shared<QViewController>());
    auto screen = push(std::make_shared<T>(std::move(guids)));
    settleUntil([&] { return overlayDown(); });
    return screen;
  }
  // Searches the dumped text, so it notices only alerts worded this way.
  bool alertShown() const { return dump().find("We apologize") != std::string::npos; }
};

TEST_F(QUpdatedTCViewControllerTest, TheDisagreeButtonShowsInEuropeOnly) {
  struct Case {
    const char* country;
    const char* locale;
    bool shown;
  };
  // The US row expects a hidden, disabled button of height 0; the GB row expects a visible,
  // enabled one of height 44.
  const Case cases[] = {{"US", "en-US", false}, {"GB", "en-GB", true}, {"FR", "fr-FR", true},
                        {"IE", "en-IE", true},  {"PL", "pl-PL", true}, {"ES", "es-ES", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    // The locale comes first and every round opens a new screen, so no screen has to react to a
    // change of country while it is open.
    setCheckoutLocale(c.country, c.locale);
    auto screen = openTerms();
    EXPECT_EQ(screen->disagreeButton()->isHidden(), !c.shown);
    EXPECT_EQ(screen->disagreeButton()->isEnabled(), c.shown);
    EXPECT_EQ(screen->disagreeButton()->frame().height(), c.shown ? 44 : 0);
  }
  // The loop ended on Spain, so the United States settings are put back before the dump is
  // compared.
  setCheckoutLocale("US", "en-US");
  openTerms();
  expectDumpMatches("terms_united_states.txt");

  // Disagreeing signs the customer out, back to sign-in.
  setCheckoutLocale("GB", "en-GB");
  auto screen = openTerms();
  QSDKManager::sharedInstance()->setCurrentSDKStatus(QSDKManager::kStatusActive);
  ASSERT_TRUE(driver->tap(screen->disagreeButton()));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignInViewController"; }));
}

TEST_F(QUpdatedTCViewControllerTest, OutsideTheTokenFlowTheFetchedTermsAreAcceptedThenTheCustomerIsRouted) {
  auto screen = openTerms();
  auto fetch = sandbox->lastRequestTo(kTermsPath);
  ASSERT_TRUE(fetch);
  auto page = sandbox->lastRequestTo("/legal/policy_updates");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->param("country"), "US");
  EXPECT_EQ(page->param("locale"), "en-US");
  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  auto accept = sandbox->lastRequestTo(kAcceptPath);
  ASSERT_TRUE(accept);
  // openTerms passed in just tc-2024-terms, yet two identifiers are accepted: the list comes from
  // the fetched reply and not from the constructor's argument.
  EXPECT_EQ(accept->jsonBody(),
            (json{{"serviceName", "zol"},
                  {"termsGUIDs", json::array({json{{"guid", "tc-2024-terms"}}, json{{"guid", "tc-2024-privacy"}}})}}));
  EXPECT_FALSE(sandbox->lastRequestTo(kTermsGrantPath));
  // The terms screen stays beneath the review.
  const auto& stack = navigation()->viewControllers();
  EXPECT_EQ(stack[stack.size() - 2], screen);
}

TEST_F(QUpdatedTCViewControllerTest, TheTokenFlowSendsTheGivenIdentifiersAndLeavesForCardEntry) {
  QSDKManager::sharedInstance()->setOAuthFlowEnabled(true);
  sandbox->withState([](json& state) { state["customers"]["returning"]["cards"] = json::array(); });
  auto screen = openTerms();
  // The identifiers arrived with the constructor, so opening the screen in this flow must not ask
  // the service for them.
  EXPECT_FALSE(sandbox->lastRequestTo(kTermsPath));
  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
  auto grant = sandbox->lastRequestTo(kTermsGrantPath);
  ASSERT_TRUE(grant);
  // The identifier is looked for in the raw body, which keeps the check independent of how the
  // list around it is encoded.
  EXPECT_THAT(grant->body, HasSubstr("tc-2024-terms"));
  EXPECT_EQ(std::dynamic_pointer_cast<QPaymentInstrumentViewController>(topScreen())->currentUserFlow(), 2u);
  // Back from card entry does not show the terms again.
  for (const auto& s : navigation()->viewControllers()) EXPECT_NE(s, screen);
}

TEST_F(QUpdatedTCViewControllerTest, TermsThatCouldNotBeFetchedAreNeverAcceptedEmpty) {
  // One call scripts one reply. This failure covers the fetch made on opening, the second has to
  // be scripted again, and the third attempt gets the sandbox's ordinary answer.
  sandbox->answerNext(kTermsPath, 500, "{}");
  auto screen = openTerms();
  EXPECT_TRUE(alertShown());
  driver->chooseAlertButton("OK");
  driver->advance(1);
  // Agreeing fetches again; a second failure is reported and nothing is accepted.
  sandbox->answerNext(kTermsPath, 500, "{}");
  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  // The request count is part of the condition because the overlay may still be down right after
  // the tap; waiting for the overlay alone could end before the second fetch begins.
  ASSERT_TRUE(settleUntil([&] { return sandbox->requestsTo(kTermsPath).size() == 2 && overlayDown(); }));
  EXPECT_TRUE(alertShown());
  EXPECT_FALSE(sandbox->lastRequestTo(kAcceptPath));
  EXPECT_EQ(topScreen(), screen);
  driver->chooseAlertButton("OK");
  driver->advance(1);
  // Fetched at last: the terms named by the service are accepted.
  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  ASSERT_TRUE(settleUntil([&] { return sandbox->lastRequestTo(kAcceptPath).has_value(); }));
}

// Once loaded, the policy page takes touches, sits at its top and does not bounce; a link to the
// service's own pages loads inside, a link anywhere else is not loaded.
TEST_F(QUpdatedTCViewControllerTest, ThePolicyPageLoadsOnlyTheServicesPages) {
  auto screen = openTerms();
  auto web = screen->websiteView();
  EXPECT_TRUE(web->isUserInteractionEnabled());
  ASSERT_FALSE(web->subviews().empty());
  auto inner = std::dynamic_pointer_cast<platform::ScrollView>(web->subviews().front());
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->bounces());
  ASSERT_TRUE(driver->tapWebLink("Partner offers"));
  // Waiting here gives a wrongly started load time to show up in the URL checks that follow.
  settleUntil([&] { return overlayDown(); });
  EXPECT_THAT(web->request()->url(), HasSubstr("/legal/policy_updates"));
  EXPECT_THAT(web->request()->url(), ::testing::Not(HasSubstr("page=earlier")));
  ASSERT_TRUE(driver->tapWebLink("Earlier updates"));
  ASSERT_TRUE(settleUntil([&] { return overlayDown() && !web->isLoading(); }));
  EXPECT_THAT(web->request()->url(), HasSubstr("page=earlier"));
}

// The notice is a link for VoiceOver; while VoiceOver runs a tap on it offers the two pages.
TEST_F(QUpdatedTCViewControllerTest, VoiceOverTapsTheNoticeForItsPages) {
  auto screen = openTerms();
  auto notice = screen->attributedLabel();
  EXPECT_TRUE(notice->accessibilityTraits() & platform::kAccessibilityTraitLink);
  EXPECT_TRUE(notice->gestureRecognizers().empty());
  driver->setVoiceOverRunning(true);
  // The recogniser exists only while VoiceOver runs: none before, exactly one now, none again once
  // it is switched off.
  ASSERT_EQ(notice->gestureRecognizers().size(), 1u);
  driver->tap(notice);
  ASSERT_TRUE(screen->sharedActionSheet());
  EXPECT_TRUE(screen->sharedActionSheet()->isVisible());
  driver->setVoiceOverRunning(false);
  EXPECT_TRUE(notice->gestureRecognizers().empty());
}

// Leaving while the page still loads (the busy overlay keeps the customer's finger off the bar,
// so the screen is left the way its Cancel leaves): the page's overlay goes with the screen, and
// the page arriving later lowers no one else's.
TEST_F(QUpdatedTCViewControllerTest, LeavingWhileThePageLoadsTakesItsOverlayAlong) {
  QSDKManager::sharedInstance()->setOAuthFlowEnabled(true);  // nothing fetched: the page is the only wait
  sandbox->delayNext("/legal/policy_updates", 60);
  show(std::make_shared<QViewController>());
  // Pushed directly, since openTerms would wait for the overlay to go down and this test needs it
  // up.
  auto screen = push(std::make_shared<QUpdatedTCViewController>(json::array()));
  driver->advance(1);
  ASSERT_FALSE(overlayDown());
  screen->leftBarButtonAction();
  driver->advance(1);
  EXPECT_NE(topScreen(), screen);
  EXPECT_TRUE(overlayDown());
  // Leaving brought the overlay's count to 0 and this raises it to 1. If the late page lowered it
  // once more, the count would be 0 and the check after the release would fail.
  QLoadingViewController::sharedInstance()->showSpinner();  // another wait begins
  sandbox->releaseDelayed();
  driver->advance(2);
  EXPECT_FALSE(overlayDown());
  // Balances the showSpinner above, so the shared overlay does not stay up after this test.
  QLoadingViewController::sharedInstance()->hideSpinner();
}

TEST_F(QUpdatedTCViewControllerTest, TheReauthenticationVariantRunsThePendingActionOrPutsTheTokenBack) {
  int ran = 0;
  auto next = std::make_shared<QPaymentInstrumentViewController>();
  // The first grant is refused and the second is left to the sandbox, so one screen goes through
  // both outcomes. After the refusal the action has not run, the restriction stands and the screen
  // remains; after the pass the counter is 1, not 2.
  sandbox->answerNext(kTermsGrantPath, 401, "{}");
  auto screen = openTerms<QReauthorizeUpdatedTCViewController>();
  QTokenManager::sharedInstance()->saveAccessTokenSnapshot();
  screen->setDelegateFunctionActivity([&] { ++ran; });
  screen->setNextController(next);
  QSDKManager::sharedInstance()->setRestrictedAccess(true);
  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(topScreen(), screen);
  EXPECT_TRUE(QSDKManager::sharedInstance()->restrictedAccess());
  driver->chooseAlertButton("OK");
  driver->advance(1);

  ASSERT_TRUE(driver->tap(screen->agreeAndContinueButton()));
  ASSERT_TRUE(settleUntil([&] { return topScreen() == next; }));
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
  for (const auto& s : navigation()->viewControllers()) EXPECT_NE(s, screen);

  // Leaving another one by the bar's button puts the earlier token back.
  auto other = openTerms<QReauthorizeUpdatedTCViewController>();
  // The order matters: at-before is set, saved as the snapshot, then replaced by at-new. The
  // snapshot is taken after the screen opened, so the expected at-before shows that leaving uses
  // the snapshot of that moment.
  QTokenManager::sharedInstance()->setAccessToken(std::string("at-before"));
  QTokenManager::sharedInstance()->saveAccessTokenSnapshot();
  QTokenManager::sharedInstance()->setAccessToken(std::string("at-new"));
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_EQ(QTokenManager::sharedInstance()->accessToken(), "at-before");
}

}  // namespace
}  // namespace quor
