// The session controller's biometric sign-in: the system prompt and the Touch ID opt-in alert.
#include <cstdlib>

#include "platform/base/Device.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "services/QSignInManager.h"
#include "session/QSDKManager.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

// Runs the two questions of biometric sign-in: the system prompt that checks the user, and the
// alert that asks whether the feature may be used. The prompt answers through a success or failure
// block, and biometricPromptShowing_ keeps a second prompt from starting meanwhile. The alert
// writes its answer to QSignInManager before it calls back. The alert's texts are looked up in the
// device language, the prompt's without naming a language.
constexpr const char* kBiometricReason = "Sign In to Quor Riduvori";
constexpr const char* kBiometricFallbackTitle = "More Options";

// Keeps the domain and code, so failure blocks can still tell one system error from another.
platform::Error errorFrom(const platform::AuthenticationError& error) {
  platform::Error converted(error.domain, error.code);
  converted.setUserInfoValue(platform::kLocalizedDescriptionKey, error.description);
  return converted;
}

std::string inDeviceLanguage(const std::string& key) {
  return QLocalizedString::localizedStringForKey(key, std::string(QLocalizedString::kDeviceLanguage));
}

// atoi stops at the first character that is not a digit, so "10.3.1" gives 10. Text without a
// leading number gives 0, which counts as too old for the alert.
int majorSystemVersion() { return std::atoi(platform::Device::current().systemVersion.c_str()); }

}  // namespace

void QSDKManager::setUpBiometricAuthenticationWithSuccess(BiometricSuccess success, BiometricFailure failure) {
  platform::AuthenticationContext context;
  context.setLocalizedFallbackTitle(QLocalizedString::localizedStringForKey(kBiometricFallbackTitle));
  platform::AuthenticationError cannot;
  // This failure is delivered before the call returns and before the prompt flag is touched, so it
  // can arrive even while another prompt is showing.
  if (!context.canEvaluatePolicy(platform::AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, &cannot)) {
    if (failure) failure(errorFrom(cannot));
    return;
  }
  // One prompt at a time: a second request while one shows is dropped.
  if (biometricPromptShowing_.exchange(true)) return;
  // A weak reference keeps the pending prompt from holding the session controller alive. If the
  // controller is gone by the time of the reply, the flag update is skipped but the blocks still
  // run.
  std::weak_ptr<QSDKManager> weak = shared_from_this();
  context.evaluatePolicy(platform::AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics,
                         QLocalizedString::localizedStringForKey(kBiometricReason),
                         [weak, context, success = std::move(success), failure = std::move(failure)](
                             bool passed, std::optional<platform::AuthenticationError> error) {
                           // Cleared before either block runs, so a block can start a new prompt
                           // without having it dropped.
                           if (auto self = weak.lock()) self->biometricPromptShowing_ = false;
                           if (passed) {
                             if (success) success(context);
                           } else if (failure) {
                             // A refusal that comes without an error is reported as a
                             // default-constructed one, so the failure block gets an error either
                             // way.
                             failure(errorFrom(error.value_or(platform::AuthenticationError{})));
                           }
                         });
}

void QSDKManager::showTouchIDAlert(const std::shared_ptr<platform::ViewController>& presenter,
                                   std::function<void()> completion) {
  if (!presenter || majorSystemVersion() < 8) return;
  auto alert = platform::AlertController::alertControllerWithTitle(
      inDeviceLanguage("Touch ID"),
      inDeviceLanguage(
          "Touch ID enables you to login faster to Quor Riduvori. Would you like to enable it within this app?"),
      platform::AlertControllerStyle::Alert);
  // Both buttons hold a copy of this closure, since they are tapped after this call has returned.
  // The completion comes last so that it finds both flags already set.
  auto record = [completion](bool allowed) {
    auto signIn = QSignInManager::sharedInstance();
    signIn->setTouchIDFeatureAllowedFlag(allowed);
    signIn->setTouchIDFeatureDecisionMadeFlag(true);
    if (completion) completion();
  };
  alert->addAction(platform::AlertAction::actionWithTitle(inDeviceLanguage("Not Now"),
                                                          platform::AlertActionStyle::Default,
                                                          [record](platform::AlertAction&) { record(false); }));
  alert->addAction(platform::AlertAction::actionWithTitle(inDeviceLanguage("Allow"),
                                                          platform::AlertActionStyle::Default,
                                                          [record](platform::AlertAction&) { record(true); }));
  presenter->presentViewController(alert, true);
}

}  // namespace quor
