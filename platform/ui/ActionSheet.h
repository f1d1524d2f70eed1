#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PresentedAlert.h"
#include "platform/ui/View.h"

namespace quor::platform {

class ActionSheet;

// Optional methods of an action sheet's delegate.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
};

// A sheet of choices: the destructive button first, then the others, the cancel button last. While
// shown it sits over the key window and on the alert stack. A button pressed by the customer tells
// the delegate clicked, will-dismiss and did-dismiss; a dismissal in code only the last two.
class ActionSheet : public View, public PresentedAlert {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});

  const std::string& title() const { return title_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  long addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(long index) const;
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  long cancelButtonIndex() const { return cancelIndex_; }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  bool isVisible() const { return visible_; }

  void showInView(const std::shared_ptr<View>& view);
  void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

  // PresentedAlert
  std::string alertKind() const override { return "action-sheet"; }
  long alertTag() const override { return static_cast<long>(tag()); }
  std::string alertTitle() const override { return title_; }
  std::string alertMessage() const override { return ""; }
  std::vector<std::string> alertButtonTitles() const override { return buttons_; }
  bool pressButtonAtIndex(long index) override;

 private:
  void close(long index);

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long destructiveIndex_ = -1;
  bool visible_ = false;
  std::shared_ptr<View> container_;
};

}  // namespace quor::platform
