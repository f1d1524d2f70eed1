#pragma once

#include <memory>

#include "platform/base/Geometry.h"

namespace quor::platform {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// User-information keys; the frames are Rect values, the duration a double.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class View;

// The on-screen keyboard: shown when the first text input takes focus, hidden when the last one
// lets it go (moving focus between fields keeps it up). Posts the show and hide notifications.
//
// An alert on screen (alert view, action sheet, alert controller) takes the keyboard: it goes
// down when the first alert shows, keys reach only an input of the newest alert, and it comes
// back for the focused input when the last alert goes. The input behind keeps the focus
// throughout (no end or begin of editing), as on the platform.
class Keyboard {
 public:
  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // The keyboard's frame on screen (empty while hidden).
  Rect frame() const;
  // The keyboard's height for the device, with the accessory view's height.
  static double heightFor(const View* accessoryView);

  // Text inputs call these.
  void inputBegan(const View& input);
  void inputEnded();
  // The first responder reloaded its input views: the keyboard takes its accessory view again
  // and posts will-show and did-show with the new frames.
  void inputReloaded(const View& input);
  // The accessory view over the keyboard while it is shown (null when none or hidden).
  std::shared_ptr<View> accessoryView() const { return visible_ ? accessory_.lock() : nullptr; }
  // While set, an ending input is about to be followed by another (no hide).
  void setSwitching(bool switching) { switching_ = switching; }
  // Whether keys typed now reach `input`: no alert is on screen, or the input is the newest
  // alert's own.
  bool takesKeysFor(const View& input) const;

  // The alert stack calls these: the first alert shown, the last one gone.
  void alertsShown();
  void alertsGone();

  void reset();

 private:
  Keyboard() = default;
  void show(const View& input);
  void hide();
  bool visible_ = false;
  bool switching_ = false;
  double height_ = 0;
  std::weak_ptr<View> accessory_;
};

}  // namespace quor::platform
