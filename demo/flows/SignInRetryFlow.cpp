// A returning customer mistypes the password, reads the alert, taps the password field again,
// retypes it and lands on review.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"

QUOR_DEMO_FLOW("22-sign-in-retry", "A mistyped password, retyped, signs in") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  auto& ui = run.ui();
  ui.actAsCustomer();  // a pause after each action, taps only where a finger reaches
  // Must come before openCheckout, since the flow waits for sign-in as the first screen.
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  auto screen = steps.signInScreen();
  // Held on to because the same field is tapped again after the alert, on the same screen.
  auto password = screen->passwordField()->textField();
  run.expect(ui.tap(screen->usernameField()->textField()) && ui.type(quor::demo::kDemoCustomer), "the user name typed");
  run.expect(ui.tap(password) && ui.type("Wrong1pass"), "a wrong password typed");
  run.print("the form with a mistyped password");
  run.expect(ui.tap(screen->signInButtonForNewUser()), "the \"Sign In\" button");
  // The refusal arrives as an alert over the sign-in screen, so there is no new screen class to
  // wait for.
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.settle(0.5);
  run.print("the service refuses the password");
  // The alert has to be closed before the form can be used again.
  run.expect(ui.chooseAlertButton("OK"), "an \"OK\" button");
  // A tap alone is not enough: the field must also hold the focus, or the retyped password would
  // go nowhere.
  run.expect(ui.tap(password) && password->isFirstResponder(), "the password field focused again by a tap");
  // No step clears the field, so the typing has to replace "Wrong1pass"; otherwise both strings
  // would be sent together and refused again.
  run.expect(ui.type(quor::demo::kDemoPassword), "the password retyped");
  run.print("the password retyped, the field still focused");
  run.expect(ui.tap(screen->signInButtonForNewUser()), "the \"Sign In\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in at the second try: review");
  return !run.failed();
}
