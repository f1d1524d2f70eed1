#pragma once

#include <memory>

#include "platform/ui/Button.h"

namespace quor {

// The duration of the tick box's animated change.
inline constexpr double ANIMATION_DELAY = 0.3;

// A tick box built on a button. Its logical value (`isOn`) changes at once; the picture (the
// button's selected state) follows 0.1 s later. It remembers whether the customer tapped it, so a
// screen's default never overrides the customer's choice.
class QGlobalCTASwitch : public platform::Button {
 public:
  // The picture follows the logical value this long after setOn(on, animated).
  static constexpr double kPictureDelay = 0.1;

  QGlobalCTASwitch();
  explicit QGlobalCTASwitch(platform::Rect frame);

  // The two fixed pictures, and the tap that flips the box.
  void setUpButton();
  // The logical value at once, the picture 0.1 s later; `animated` changes nothing.
  void setOn(bool on, bool animated);
  // setOn(on, animated) while the customer has not tapped the box; nothing afterwards.
  void setDefaultOn(bool on, bool animated);
  bool isOn() const { return on_; }
  // The logical value only; the picture stays as it is.
  void setOn(bool on) { on_ = on; }
  // The tap: flips the value (animated) and marks the box as touched for good.
  void setOnPrivate();

  // Declared for custom artwork; the box always shows its two fixed pictures.
  const std::shared_ptr<platform::Image>& onImage() const { return onImage_; }
  void setOnImage(std::shared_ptr<platform::Image> image) { onImage_ = std::move(image); }
  const std::shared_ptr<platform::Image>& offImage() const { return offImage_; }
  void setOffImage(std::shared_ptr<platform::Image> image) { offImage_ = std::move(image); }
  bool userCheckedManually() const { return userCheckedManually_; }
  void setUserCheckedManually(bool checked) { userCheckedManually_ = checked; }

  // "on"/"off" for the logical value, then the picture shown.
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  bool on_ = false;
  std::shared_ptr<platform::Image> onImage_;
  std::shared_ptr<platform::Image> offImage_;
  bool userCheckedManually_ = false;
};

}  // namespace quor
