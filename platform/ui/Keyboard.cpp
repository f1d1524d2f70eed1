#include "platform/ui/Keyboard.h"

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/ui/TextField.h"

namespace quor::platform {

namespace {
constexpr double kKeyboardAnimationDuration = 0.25;
}

Keyboard& Keyboard::shared() {
  static Keyboard* k = [] {
    auto* made = new Keyboard;
    registerResetHook("Keyboard", [made] { made->reset(); });
    return made;
  }();
  return *k;
}

void Keyboard::reset() {
  visible_ = false;
  switching_ = false;
  height_ = 0;
}

double Keyboard::heightFor(const View* accessoryView) {
  double h = Device::isPad() ? 264 : 216;
  if (accessoryView) h += accessoryView->frame().height();
  return h;
}

Rect Keyboard::frame() const {
  if (!visible_) return {};
  auto screen = Device::current().screenSize;
  return Rect(0, screen.height - height_, screen.width, height_);
}

void Keyboard::inputBegan(const View& input) {
  if (visible_) return;
  const View* accessory = nullptr;
  if (auto* field = dynamic_cast<const TextField*>(&input)) accessory = field->inputAccessoryView().get();
  height_ = heightFor(accessory);
  visible_ = true;
  auto screen = Device::current().screenSize;
  Rect begin(0, screen.height, screen.width, height_);
  Rect end(0, screen.height - height_, screen.width, height_);
  UserInfo info{{kKeyboardFrameBeginUserInfoKey, begin},
                {kKeyboardFrameEndUserInfoKey, end},
                {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration}};
  NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, nullptr, info);
  NotificationCenter::defaultCenter().post(kKeyboardDidShowNotification, nullptr, info);
}

void Keyboard::inputEnded() {
  if (!visible_ || switching_) return;
  auto screen = Device::current().screenSize;
  Rect begin(0, screen.height - height_, screen.width, height_);
  Rect end(0, screen.height, screen.width, height_);
  visible_ = false;
  UserInfo info{{kKeyboardFrameBeginUserInfoKey, begin},
                {kKeyboardFrameEndUserInfoKey, end},
                {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration}};
  NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification, nullptr, info);
  NotificationCenter::defaultCenter().post(kKeyboardDidHideNotification, nullptr, info);
}

}  // namespace quor::platform
