#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "flows/verify/QStepupContinuation.h"
#include "ui/QViewController.h"

namespace quor::platform {
class GestureRecognizer;
class Label;
class LayoutConstraint;
class TableView;
class View;
}  // namespace quor::platform

namespace quor {

class QChallengeInfo;

// The choice a challenged sign-in leads to: answer the account's security
// questions ("Confirm Account Details") or receive a verification code by
// e-mail ("Receive a Verification Code"); a link signs the customer out and
// returns to sign-in. It sends no request itself.
//
// Entry points: the sign-in screens (challenge and user name), the reset-code
// check (`otpFlow`, next controller the new-password screen) and the
// re-authentication screen (`reAuthorizeFlow`, the pending action and the next
// screen; it saves the old access token in the token manager,
// `QTokenManager::saveAccessTokenSnapshot`, before its grant). Whatever the
// flow, the code row keeps it: the code request gets the user name and a
// continuation with the flow's purpose.
class QStepupOptionsViewController : public QViewController {
 public:
  static constexpr const char *kLoadStep = "StepUp_Options";
  static constexpr const char *kChallengeStep = "StepUp_Options_Challenge_Selected";
  static constexpr const char *kCodeStep = "StepUp_Options_OTP_Selected";
  static constexpr const char *kCellIdentifier = "optionsCell";
  static constexpr long kQuestionsRow = 0;
  static constexpr long kCodeRow = 1;

  QStepupOptionsViewController();
  ~QStepupOptionsViewController() override;
  std::string className() const override { return "QStepupOptionsViewController"; }

  void bindLayout(platform::LayoutBinder &binder) override;
  void viewDidLoad() override;
  void customizeView();
  void setUpHeaderTitleLabel();
  void setupSubTitleLabel();
  void setUpSignInLinkView();

  // Rows (the table asks through a small adapter the screen owns).
  long numberOfRows() const { return 2; }
  void didSelectRow(long row);
  void switchToSignIn(platform::GestureRecognizer &recognizer);
  // Back. Leaving a re-authorisation's options without a pass puts the earlier access token back.
  void leftBarButtonAction() override;

  // --- inputs, set by the opener before the screen shows
  const std::shared_ptr<QChallengeInfo> &challengeInfo() const { return challengeInfo_; }
  void setChallengeInfo(std::shared_ptr<QChallengeInfo> info) { challengeInfo_ = std::move(info); }
  const std::optional<std::string> &emailUserName() const { return emailUserName_; }
  void setEmailUserName(std::optional<std::string> userName) { emailUserName_ = std::move(userName); }
  bool otpFlow() const { return otpFlow_; }
  void setOtpFlow(bool otp) { otpFlow_ = otp; }
  bool reAuthorizeFlow() const { return reAuthorizeFlow_; }
  void setReAuthorizeFlow(bool reAuthorize) { reAuthorizeFlow_ = reAuthorize; }
  const std::function<void()> &delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(std::function<void()> activity) { delegateFunctionActivity_ = std::move(activity); }

  // The user name the code goes to: the one given, else (reset) the one the
  // code screens keep, else (re-authorisation) the remembered customer's.
  std::optional<std::string> userNameForCode() const;
  // Where a passed code leads in this screen's flow.
  QStepupContinuation continuationForCode() const;

  const std::shared_ptr<platform::TableView> &optionsTableView() const { return optionsTableVIew_; }

 private:
  class Table;
  std::shared_ptr<QChallengeInfo> challengeInfo_;
  std::optional<std::string> emailUserName_;
  bool otpFlow_ = false;
  bool reAuthorizeFlow_ = false;
  std::function<void()> delegateFunctionActivity_;
  std::shared_ptr<Table> table_;
  std::shared_ptr<platform::Label> viewHeaderTitleLabel_;
  std::shared_ptr<platform::Label> viewSubtitleLabel_;
  std::shared_ptr<platform::TableView> optionsTableVIew_;
  std::shared_ptr<platform::Label> signInLabel_;
  std::shared_ptr<platform::View> signInLinkView_;
  std::shared_ptr<platform::View> separatorView_;
  std::shared_ptr<platform::LayoutConstraint> separatorViewHeightConstraint_;
};

}  // namespace quor
