/*
 * Declares the controller for the confirmation step of the password reset, together with the
 * marker strings, step names and sizes its code works with. The public part falls into layout
 * hooks, actions reached by link, button or VoiceOver tap, and plain accessors for the address and
 * some views. The caller sets the address before the view loads; from then on the private helpers
 * switch the screen between two states, notice open or closed.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/AttributedLabel.h"
#include "ui/QViewController.h"

namespace quor::platform {
// Forward declarations are enough here since the class holds these types by shared_ptr or
// reference; AttributedLabel.h is included because its delegate is a base class.
class GestureRecognizer;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

// The older reset by e-mailed link, second screen: the reset e-mail is on its way (if the
// address has an account; the wording holds either way), with tips, a resend link, a
// create-account link and a return to sign-in. Opened only by QForgotPasswordViewController.
// Layout "QForgotPasswordSuccessViewController". Main thread only.
class QForgotPasswordSuccessViewController : public QViewController, public platform::AttributedLabelDelegate {
 public:
  static constexpr const char* kStep = "otp_verification";
  static constexpr const char* kReturnToSignInStep = "return_to_sign_in";
  // Link markers.
  static constexpr const char* kReturnToSignInMarker = "returnToSignIn";
  // The markers must differ from one another, because the delegate tells the links apart by
  // comparing them.
  static constexpr const char* kResendMarker = "resendResetEmail";
  static constexpr const char* kCreateAccountMarker = "createAccountFromReset";
  static constexpr double kNoticeHeight = 30;
  static constexpr double kFlipDuration = 0.75;

  QForgotPasswordSuccessViewController();
  std::string className() const override { return "QForgotPasswordSuccessViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<std::string> accessibilityScreenName() override;
  void setupAccessibilityOnView() override;

  // --- actions
  void sendAgainAction();
  void pushCreateAccountScreen();
  void returnToSignIn();
  void sendAgainForAccessibility(platform::GestureRecognizer& recognizer);
  void createAccountForAccessibility(platform::GestureRecognizer& recognizer);
  void backAction();
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;
  void sendZNTLinkClick(const std::string& step);

  // --- state and outlets
  const std::optional<std::string>& username() const { return username_; }
  void setUsername(std::optional<std::string> username) { username_ = std::move(username); }
  const std::shared_ptr<platform::Label>& informationDescription() const { return informationDescription_; }
  const std::shared_ptr<platform::View>& resendEmailContainerView() const { return resendEmailContainerView_; }
  const std::shared_ptr<platform::LayoutConstraint>& anotherEmailConfirmatonMessageViewHeigtConstraint() const {
    return anotherEmailConfirmatonMessageViewHeigtConstraint_;
  }
  const std::shared_ptr<platform::AttributedLabel>& resendEmailInstructionsLabel() const {
    return resendEmailInstructionsLabel_;
  }
  const std::shared_ptr<platform::AttributedLabel>& ifYouStillDontReceiveLabel() const {
    return ifYouStillDontReceiveLabel_;
  }
  const std::shared_ptr<platform::AttributedLabel>& returnToSignInAttributedLabel() const {
    return returnToSignInAttributedLabel_;
  }

 private:
  // Ends a resend started by sendAgainAction: hides the spinner, then shows the notice or reports
  // the error.
  void resendAnswered(const std::optional<platform::Error>& error);
  void setNoticeShown(bool shown);
  // Replaces the stack by `screen` under a flip from the left.
  void flipTo(const std::shared_ptr<QViewController>& screen);
  // Repositions the panel and the footer space from the notice's current height; needed after a
  // change of it.
  void stackViews();

  // Absent counts as empty, both in the text and in a resend.
  std::optional<std::string> username_;
  std::shared_ptr<platform::Label> headerLabel_;
  std::shared_ptr<platform::Label> informationDescription_;
  std::shared_ptr<platform::Label> dontSeeEmailLabel_;
  std::shared_ptr<platform::Label> youCanEmailLabel_;
  std::shared_ptr<platform::Label> checkForSPAMLabel_;
  std::shared_ptr<platform::Label> waitForFewMinsLabel_;
  std::shared_ptr<platform::Label> emailSentSuccessLabel_;
  std::shared_ptr<platform::AttributedLabel> resendEmailInstructionsLabel_;
  std::shared_ptr<platform::AttributedLabel> ifYouStillDontReceiveLabel_;
  std::shared_ptr<platform::AttributedLabel> returnToSignInAttributedLabel_;
  std::shared_ptr<platform::View> attributedLabelContainerView_;
  std::shared_ptr<platform::View> resendEmailContainerView_;
  // The outlet string in bindLayout has the same spelling and must match the layout, so do not
  // correct it there alone.
  std::shared_ptr<platform::LayoutConstraint> anotherEmailConfirmatonMessageViewHeigtConstraint_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  // Kept so that setupAccessibilityOnView can take the same recogniser off the label later; null
  // while no VoiceOver tap is attached.
  std::shared_ptr<platform::GestureRecognizer> resendTap_;
  std::shared_ptr<platform::GestureRecognizer> createAccountTap_;
};

}  // namespace quor
