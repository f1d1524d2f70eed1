#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/signin/QBaseSignInViewController.h"

namespace quor {

class QChallengeInfo;

// The password prompt before a restricted change (a session opened with the stored refresh token):
// the remembered user name, fixed, and the password. A correct password lifts the restriction,
// runs the pending action (`delegateFunctionActivity`), pushes the next screen (`nextController`)
// and leaves the stack; a step-up challenge or new terms hand the whole context on to the screen
// that finishes the job. Going back performs nothing and keeps the restriction.
class QReauthorizeSignInViewController : public QBaseSignInViewController, public QSignInViewControllerProtocol {
 public:
  using Activity = std::function<void()>;

  QReauthorizeSignInViewController();
  std::string className() const override { return "QReauthorizeSignInViewController"; }

  void viewDidLoad() override;
  void setUpAuthenticationMethod() override;
  void loadDataIntoView() override;
  void setupLocalizationOnView() override;
  void viewDidLayoutSubviews() override;
  void globalTextFieldDidBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  void leftBarButtonAction() override;

  void signInButtonClicked() override;
  void loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info);
  void loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids);

  const Activity& delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(Activity activity) { delegateFunctionActivity_ = std::move(activity); }

 private:
  void grantAnswered(const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge,
                     bool acceptNewTerms, const std::optional<nlohmann::json>& guids);
  void hideRememberMeArea();
  // The explanation under the heading, as tall as its text; the form below makes room for it.
  void placeExplanationUnderHeading();

  Activity delegateFunctionActivity_;
  // The token flow as the prompt found it, put back on the way out.
  bool oAuthFlowEnabledBefore_ = true;
};

}  // namespace quor
