/*
 * Carries out the sign-in and reset steps that several demo flows share, by tapping and typing on
 * whatever screen is on top. The steps hold nothing but the run, so each one relies on the screen
 * the previous one left: openSignIn ends on the sign-in screen, where signInByPassword starts,
 * while resetWithEmailedCode needs the code screen to be open already. A false result tells the
 * flow to stop.
 */
#include "demo/flows/SignInFlows.h"

#include "demo/Gestures.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "text/QLocalizedString.h"
#include "ui/QGlobalFormTextField.h"

namespace quor::demo {

namespace {

// What the screen shows for an English text, in the checkout's language.
std::string shownText(const char* english) { return QLocalizedString::localizedStringForKey(english); }

}  // namespace

// openSignIn does not do this itself; a flow that wants this merchant calls it before opening the
// checkout.
void SignInSteps::useSandboxMerchant() {
  run_.merchant().paymentInfo()->merchantInfo()->merchantAPIKey = "sandbox-demo-merchant-key";
}

// Null when another screen is on top, which signInByPassword checks before it uses the result.
std::shared_ptr<QSignInViewController> SignInSteps::signInScreen() const {
  return std::dynamic_pointer_cast<QSignInViewController>(platform::ScreenDump::topScreen());
}

bool SignInSteps::openSignIn() {
  if (!run_.expect(run_.openCheckout(), "a checkout screen")) return false;
  // The first screen may be sign-up or sign-in, so there is no single class to wait for; its class
  // is read once things are at rest.
  run_.waitUntilSettled();
  run_.settle();
  if (run_.topScreenClass() == "QSignUpViewController") {
    run_.print("the first screen: sign-up, as on every device that never checked out");
    if (!run_.expect(tapShown(run_, shownText("Sign In")).done, "the \"Sign In\" link on the sign-up screen"))
      return false;
  }
  if (!run_.waitForScreen("QSignInViewController")) return false;
  run_.print("the sign-in screen");
  return true;
}

bool SignInSteps::signInByPassword(const std::string& userName, const std::string& password) {
  auto screen = signInScreen();
  if (!run_.expect(screen != nullptr, "the sign-in screen")) return false;
  // A remembered customer's name is shown and cannot be typed over.
  if (screen->usernameField()->editable()) {
    // The field goes by one of two labels. The || tries the second only when the first is not
    // found, so the field is tapped once.
    run_.expect(tapShown(run_, shownText("Email or Mobile number")).done || tapShown(run_, shownText("Email address")).done,
                "the e-mail field");
    typeText(run_, userName);
  }
  run_.expect(tapShown(run_, shownText("Password")).done, "the password field");
  typeText(run_, password);
  run_.settle(0.2);
  run_.print("the form filled in");
  // True means only that the button was tapped. The caller waits for what follows: review, an
  // alert or a step-up.
  return run_.expect(tapShown(run_, shownText("Sign In")).done, "the \"Sign In\" button");
}

bool SignInSteps::resetWithEmailedCode(const std::string& email, const std::string& newPassword) {
  // Looked up by address, so the code must have been requested for this same e-mail; an empty
  // result ends the step before anything is typed.
  const std::string code = run_.lastCodeSentTo(email);
  if (!run_.expect(!code.empty(), "a reset code e-mailed to " + email)) return false;
  run_.say("The customer reads the code in the e-mail and types it.");
  run_.expect(tapShown(run_, "Enter Code").done && typeText(run_, code).done, "the code field");
  run_.print("the code typed");
  tapShown(run_, "Submit");
  if (!run_.waitForScreen("QOTPCreatePasswordViewController")) return false;
  run_.expect(tapShown(run_, "New Password").done && typeText(run_, newPassword).done, "the new-password field");
  run_.print("new password typed");
  tapShown(run_, "Create Password");
  if (!run_.waitForScreen("QReviewAndContinueViewController")) return false;
  run_.settle(0.5);
  return true;
}

}  // namespace quor::demo
