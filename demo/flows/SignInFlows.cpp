#include "demo/flows/SignInFlows.h"

#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"

namespace quor::demo {

void SignInSteps::useSandboxMerchant() {
  run_.merchant().paymentInfo()->merchantInfo()->merchantAPIKey = "sandbox-demo-merchant-key";
}

std::shared_ptr<QSignInViewController> SignInSteps::signInScreen() const {
  return std::dynamic_pointer_cast<QSignInViewController>(platform::ScreenDump::topScreen());
}

bool SignInSteps::signInByPassword(const std::string& userName, const std::string& password) {
  auto screen = signInScreen();
  if (!run_.expect(screen != nullptr, "the sign-in screen")) return false;
  auto& ui = run_.ui();
  if (screen->usernameField()->editable()) {
    ui.tap(screen->usernameField()->textField());
    ui.type(userName);
  }
  ui.tap(screen->passwordField()->textField());
  ui.type(password);
  screen->view()->endEditing(true);
  run_.settle(0.2);
  run_.print("the form filled in");
  return run_.expect(ui.tap(screen->signInButtonForNewUser()), "the \"Sign In\" button");
}

}  // namespace quor::demo
