#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PresentedAlert.h"
#include "platform/ui/View.h"

namespace quor::platform {

class AlertView;
class TextField;

// Optional methods of an alert's delegate.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
  virtual void alertViewCancel(AlertView& alertView) { (void)alertView; }
  virtual void willPresentAlertView(AlertView& alertView) { (void)alertView; }
  virtual void didPresentAlertView(AlertView& alertView) { (void)alertView; }
  virtual void alertViewWillDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
  virtual void alertViewDidDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

enum class AlertViewStyle { Default = 0, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal alert: title, message, a cancel button (index 0 when given) and other buttons. While
// shown it sits over the key window (blocking touches below it) and on the alert stack. A
// button pressed by the customer tells the delegate clicked, will-dismiss and did-dismiss; a
// dismissal in code tells only will-dismiss and did-dismiss.
class AlertView : public View, public PresentedAlert {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  AlertView();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  long addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(long index) const;
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  long firstOtherButtonIndex() const;
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style);
  std::shared_ptr<TextField> textFieldAtIndex(long index) const;

  bool isVisible() const { return visible_; }
  void show();
  void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

  // PresentedAlert
  std::string alertKind() const override { return "alert"; }
  long alertTag() const override { return static_cast<long>(tag()); }
  std::string alertTitle() const override { return title_; }
  std::string alertMessage() const override { return message_; }
  std::vector<std::string> alertButtonTitles() const override { return buttons_; }
  bool pressButtonAtIndex(long index) override;
  bool holdsInput(const View& input) const override;

 private:
  void close(long index);

  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
  bool visible_ = false;
  std::weak_ptr<View> container_;  // held by the window while shown
};

}  // namespace quor::platform
