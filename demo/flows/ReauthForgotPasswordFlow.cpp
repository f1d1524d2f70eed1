// A customer signed in by fingerprint wants to add a card: the password prompt, "Forgot
// Password?", a code sent, then second thoughts: back out, still signed in on review, and the next
// change asks for the password again.
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace {

// The customer swipes the card carousel to its add tile and taps it.
bool tapAddCardTile(quor::demo::DemoRun& run) {
  // The cast gives null when another screen is on top, and the helper then reports false instead
  // of touching a carousel that is not there.
  auto review = std::dynamic_pointer_cast<quor::QReviewAndContinueViewController>(quor::platform::ScreenDump::topScreen());
  if (!review) return false;
  auto carousel = review->paymentCarousel();
  // The add tile sits behind the cards: with four items it has index 3.
  const auto last = carousel->numberOfItems() - 1;
  // Eight swipes at most, so a carousel that stops moving cannot hold the flow forever. When the
  // add tile is already in front, the loop does not run at all.
  for (int swipes = 0; swipes < 8 && carousel->currentIndex() != last; ++swipes) {
    // A negative x drags to the left, towards higher indexes. Half the width is one tile's pitch,
    // so a carousel 320 wide is dragged by -160. The settle that follows lets the index catch up
    // before the loop reads it again.
    run.ui().drag(carousel, -carousel->frame().width() / 2, 0, {.seconds = 0.3, .steps = 8, .rest = 0.2});
    run.settle();
  }
  // The index is checked once more because the loop also ends when the swipes run out; the && then
  // keeps the finger off a tile that is not in front.
  return carousel->currentIndex() == last && run.ui().tap(carousel->viewForIndex(last));
}

}  // namespace

QUOR_DEMO_FLOW("62-reauth-forgot-password-back", "A re-authentication's \"Forgot Password?\" abandoned") {
  quor::demo::SignInSteps steps(run);
  auto& sensor = quor::platform::Biometrics::shared();
  steps.useSandboxMerchant();
  sensor.setAvailable(true);
  // Comes before openCheckout, as this flow waits for the sign-in screen directly and does not
  // take the sign-up detour that openSignIn handles.
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  if (!steps.signInByPassword(quor::demo::kDemoCustomer, quor::demo::kDemoPassword)) return false;
  // The wait's own result is not looked at: if no alert came up, choosing "Allow" on the next line
  // is the check that fails.
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.expect(run.ui().chooseAlertButton("Allow"), "Touch ID allowed");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(run.ui().tapRightBarButton() && run.ui().chooseAlertButton("OK"), "the first checkout left");
  // The shop must have received the outcome of the first checkout before the app restarts, or the
  // restart could cut the leaving short.
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });

  // The app starts again; the customer's finger opens a restricted session.
  run.restartApp();
  // The merchant key and the sensor's availability are set again before the second openCheckout,
  // so this launch does not depend on what the restart keeps.
  steps.useSandboxMerchant();
  auto& ui = run.ui();
  ui.actAsCustomer();
  sensor.setAvailable(true);
  // The answer is scripted before the checkout opens, because the fingerprint is asked for on the
  // way to review. An empty optional plays the recognised finger.
  sensor.scriptAnswer(std::nullopt);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in by fingerprint: review, changes need the password");
  // Kept from before the detour, to be compared once the customer is back on review: an abandoned
  // reset must not swap the session's token.
  const auto token = quor::QTokenManager::sharedInstance()->accessToken();

  run.expect(tapAddCardTile(run), "the card carousel's add tile");
  if (!run.waitForScreen("QReauthorizeSignInViewController")) return false;
  run.print("the password prompt");
  // Fetched after waitForScreen has seen this class on top, since the cast gives null for any
  // other screen.
  auto prompt = std::dynamic_pointer_cast<quor::QReauthorizeSignInViewController>(quor::platform::ScreenDump::topScreen());
  run.expect(ui.tap(prompt->signinForgotPasswordButton()), "the \"Forgot Password?\" link");
  if (!run.waitForScreen("QOTPEnterEmailViewController")) return false;
  auto email = std::dynamic_pointer_cast<quor::QOTPEnterEmailViewController>(quor::platform::ScreenDump::topScreen());
  // The address is typed only into an empty field, so one that the screen has already filled in is
  // left as it is.
  if (email->enterEmailField()->getAnswer().empty()) {
    run.expect(ui.tap(email->enterEmailField()->textField()) && ui.type(quor::demo::kDemoCustomer), "the address");
  }
  run.print("forgot password, from the prompt");
  run.expect(ui.tap(email->sendCodeButton()), "the send button");
  if (!run.waitForScreen("QOTPEnterCodeViewController")) return false;
  run.print("a code was sent; the customer changes their mind");
  // One step back from the code screen leads straight to the password prompt, not to the e-mail
  // screen in between; the second step back then reaches review.
  run.expect(ui.tapLeftBarButton(), "back to the prompt");
  if (!run.waitForScreen("QReauthorizeSignInViewController")) return false;
  run.expect(ui.tapLeftBarButton(), "back to review");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("back on review, still signed in");
  auto sdk = quor::QSDKManager::sharedInstance();
  run.expect(sdk->currentSDKStatus() == quor::QSessionController::kStatusActive, "the session still active");
  // Checked together with the active status: the abandoned reset may neither end the session nor
  // lift the password guard from it.
  run.expect(sdk->restrictedAccess(), "changes still guarded by the password");
  run.expect(quor::QTokenManager::sharedInstance()->accessToken() == token, "the session's access token kept");
  // Works wherever the carousel was left: if the add tile is still in front, the helper taps it
  // without a swipe.
  run.expect(tapAddCardTile(run), "the add tile again");
  if (!run.waitForScreen("QReauthorizeSignInViewController")) return false;
  run.print("the next change asks for the password again");
  return !run.failed();
}
