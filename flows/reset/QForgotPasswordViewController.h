#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/NotificationCenter.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QViewController.h"

namespace quor::platform {
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;

// The older password reset by e-mailed link, first screen: the customer types the account's
// e-mail address and asks for the reset e-mail; the sent screen follows. Nothing in the checkout
// opens it; it works when created and shown.
//
// An address that is not on record leads to the sent screen like one that is (whose wording
// holds for both), so the screen never tells whether an address has an account; a connection
// failure is reported as one. Other failures show the inline message under the field. Layout
// "QForgotPasswordViewController". Main thread only.
class QForgotPasswordViewController : public QViewController, public QGlobalFormTextFieldProtocol {
 public:
  static constexpr const char* kStep = "forgot_password";
  static constexpr double kInlineMessageHeight = 40;
  static constexpr std::size_t kMaximumLength = 256;

  QForgotPasswordViewController();
  ~QForgotPasswordViewController() override;
  std::string className() const override { return "QForgotPasswordViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<std::string> accessibilityScreenName() override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  // --- validation and the button
  bool isFormValid() const;
  // The rule's message for the field's text ("" when valid), shown under the field.
  void validateTextField(QGlobalFormTextField& field);
  bool isTextFieldValid(const QGlobalFormTextField& field) const;
  bool hasTextFieldReachedMaxLength(const platform::TextField& textField) const;
  void enableDisableRightNavBarItem();

  // --- actions
  void sendEmailAction();
  void backAction();
  void keyboardDidShow(const platform::Notification& notification);
  void keyboardWillHide(const platform::Notification& notification);

  // --- field delegate
  bool globalTextFieldShouldBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  void globalTextFieldDidBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  void globalTextFieldDidEndEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField& field,
                                                                 platform::TextField& textField,
                                                                 platform::TextRange range,
                                                                 const std::string& replacement) override;
  void globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldShouldReturn(QGlobalFormTextField& field, platform::TextField& textField) override;

  // --- state and outlets
  const std::optional<std::string>& username() const { return username_; }
  void setUsername(std::optional<std::string> username) { username_ = std::move(username); }
  bool allowEditing() const { return allowEditing_; }
  const std::shared_ptr<QGlobalFormTextField>& usernameTextField() const { return usernameTextField_; }
  const std::shared_ptr<QGlobalCTAButton>& sendEmailButton() const { return sendEmailButton_; }
  const std::shared_ptr<platform::View>& forgotPasswordErrorView() const { return forgotPasswordErrorView_; }
  const std::shared_ptr<platform::Label>& forgotPasswordErrorText() const { return forgotPasswordErrorText_; }
  const std::shared_ptr<platform::LayoutConstraint>& forgotPasswordErrorMessageViewHeigtConstraint() const {
    return forgotPasswordErrorMessageViewHeigtConstraint_;
  }

 private:
  void emailAnswered(const std::optional<platform::Error>& error, const std::string& sentTo);
  void setInlineMessageShown(bool shown);
  void stackFormViews();

  std::optional<std::string> username_;
  bool allowEditing_ = true;
  std::shared_ptr<QGlobalFormTextField> usernameTextField_;
  std::shared_ptr<QGlobalCTAButton> sendEmailButton_;
  std::shared_ptr<platform::Label> forgotPasswordHeader_;
  std::shared_ptr<platform::Label> informationDescription_;
  std::shared_ptr<platform::View> forgotPasswordErrorView_;
  std::shared_ptr<platform::Label> forgotPasswordErrorText_;
  std::shared_ptr<platform::ImageView> forgotPasswordErrorImage_;
  std::shared_ptr<platform::LayoutConstraint> forgotPasswordErrorMessageViewHeigtConstraint_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
