#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PresentedAlert.h"
#include "platform/ui/View.h"

namespace quor::platform {

class ActionSheet;
class BarButtonItem;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void actionSheetCancel(ActionSheet& actionSheet) { (void)actionSheet; }
  virtual void willPresentActionSheet(ActionSheet& actionSheet) { (void)actionSheet; }
  virtual void didPresentActionSheet(ActionSheet& actionSheet) { (void)actionSheet; }
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
};

// A sheet of choices: the destructive button first (index 0 when given), then the others, then
// the cancel button. While shown it sits at the bottom of a container that covers the window,
// so a tap above the sheet lands on that container (the sheet's superview).
class ActionSheet : public View, public PresentedAlert {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
  ActionSheet();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

  long addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(long index) const;
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
  long firstOtherButtonIndex() const;

  bool isVisible() const { return visible_; }
  // Virtual so a sheet can add to its superview once shown (every other show ends here).
  virtual void showInView(const std::shared_ptr<View>& view);
  void showFromRect(Rect rect, const std::shared_ptr<View>& view, bool animated);
  void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
  void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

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
  std::weak_ptr<View> container_;  // held by the window while shown
};

}  // namespace quor::platform
