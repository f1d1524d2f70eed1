#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace quor {

// A drop-down: a one-line display of the chosen value (or a grey prompt) with a button that opens
// a picker wheel below it. Heights: 0 hidden, 60 closed, 222 open (the wheel 162). Its content
// comes from the layout "QPickerView" with the control as owner.
class QPickerView : public platform::View {
 public:
  static constexpr double kClosedHeight = 60;
  static constexpr double kWheelHeight = 162;

  // The platform's initialiser only; create() also loads the content.
  QPickerView() = default;
  explicit QPickerView(platform::Rect frame) : platform::View(frame) {}
  static std::shared_ptr<QPickerView> create(platform::Rect frame = {0, 0, 375, kClosedHeight});
  // Loads the layout, adds its first view at the control's bounds and sets the control up closed
  // with an empty display (what the platform's coder initialiser does).
  void initWithCoder();

  bool isPickerViewShown() const { return isPickerViewShown_; }
  std::shared_ptr<platform::PickerView> pickerView() const { return pickerView_.lock(); }
  std::shared_ptr<platform::Label> selectedValueLabel() const { return selectedValueLabel_.lock(); }
  std::shared_ptr<platform::Button> showOptionsButton() const { return showOptionsButton_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> pickerHeightConstraint() const { return pickerHeightConstraint_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> qPickerViewHeightConstraint() const {
    return qPickerViewHeightConstraint_.lock();
  }

  // Toggles the wheel.
  void showOptionsButtonTapped();
  // A chosen value, in grey 0.2.
  void updateDisplayLabelWithText(const std::string& text);
  std::string displayLabelText() const;
  // Closes the wheel (the control stays shown, closed).
  void dismissPickerView();
  // The prompt, in grey 0.8.
  void setInitialText(const std::string& text);
  // Shows the control closed (60); the wheel and the open flag are not touched.
  void showPickerView();
  // Hides the whole control (height 0) and closes the wheel.
  void hidePickerView();
  bool isPickerViewHidden() const;

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  // "open", "closed" or "hidden"; a hidden control shows nothing of its content.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return !isPickerViewHidden(); }

 private:
  void setWheel(double height, bool hidden);
  void setControlHeight(double height);
  // Gives the views the heights their constraints hold (the layer has no solver), then lays out
  // the superview.
  void applyHeights();

  bool isPickerViewShown_ = false;
  std::weak_ptr<platform::PickerView> pickerView_;
  std::weak_ptr<platform::Label> selectedValueLabel_;
  std::weak_ptr<platform::Button> showOptionsButton_;
  std::weak_ptr<platform::LayoutConstraint> pickerHeightConstraint_;
  // Held by the control itself, which it is added to.
  std::weak_ptr<platform::LayoutConstraint> qPickerViewHeightConstraint_;
  std::shared_ptr<platform::View> content_;
};

}  // namespace quor
