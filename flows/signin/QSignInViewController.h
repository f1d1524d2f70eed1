#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/signin/QBaseSignInViewController.h"
#include "platform/base/Error.h"

namespace quor::platform {
class AuthenticationContext;
}

namespace quor {

class QChallengeInfo;

// The returning customer's sign-in: user name and password, or for a remembered customer who
// allowed biometric sign-in and keeps a refresh token, a fingerprint. On success it keeps or
// forgets the user name as the tick box says, then opens the step-up check, the updated terms, or
// creates the intent and routes: cards to review, no card to the card screen (behind the
// shipping-address form when the merchant requires an address and the wallet has none).
class QSignInViewController : public QBaseSignInViewController, public QSignInViewControllerProtocol {
 public:
  // Seconds after load before the biometric prompt of a remembered customer.
  static constexpr double kBiometricPromptDelay = 0.3;
  // The remember-me status the button-click record carries; never the user name.
  static constexpr const char* kRememberMeOnStatus = "remember_me_on";

  QSignInViewController();
  std::string className() const override { return "QSignInViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void setupLocalizationOnView() override;

  void setUpAuthenticationMethod() override;
  void setUpBiometricAuthentication();
  void signInButtonClicked() override;
  void signInActionAfterTouchIDFeatureChoice();
  void signInWithOAuthAPI();
  void signInAndGetRefreshToken();
  // The refresh-token grant, through the context whose biometric evaluation just passed.
  void signInWithRefreshToken(const platform::AuthenticationContext& context);
  void toggleStorage();
  void handleSignInErrorViewUpdatesForNonTouchIDFlow();
  void handleSignInErrorViewUpdatesForTouchIDFlow();
  void loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info);
  void loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids);
  void performCreateIntentCallForObject();
  // The button-click record, with "USER_STATUS" "remember_me_on" or "remember_me_off".
  void sendZNTButtonClick(const std::string& step);

  const std::optional<std::string>& userEmail() const { return userEmail_; }

 private:
  enum class Grant { Password, PasswordKeepingRefreshToken, RefreshToken };
  void sendGrant(Grant grant);
  void grantAnswered(Grant grant, const std::optional<platform::Error>& error,
                     const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                     const std::optional<nlohmann::json>& tncEntryInfo);
  void routeAfterIntent(bool hasCards);

  std::optional<std::string> userEmail_;
};

}  // namespace quor
