/*
 * Keeps the state of a simulated keyboard and tells observers when it moves. Text inputs report
 * focus through inputBegan and inputEnded, the alert stack reports through alertsShown and
 * alertsGone, and both routes end in show or hide. Those update the state first and post
 * afterwards, so an observer that asks for frame() gets the new answer.
 */
#include "platform/ui/Keyboard.h"

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/ui/PresentedAlert.h"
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

// Goes back to the hidden state silently, without the hide notifications.
void Keyboard::reset() {
  visible_ = false;
  switching_ = false;
  height_ = 0;
  accessory_.reset();
}

double Keyboard::heightFor(const View* accessoryView) {
  // With a 44 point accessory view this gives 308 on a pad and 260 elsewhere.
  double h = Device::isPad() ? 264 : 216;
  if (accessoryView) h += accessoryView->frame().height();
  return h;
}

Rect Keyboard::frame() const {
  if (!visible_) return {};
  auto screen = Device::current().screenSize;
  return Rect(0, screen.height - height_, screen.width, height_);
}

namespace {

std::shared_ptr<View> accessoryOf(const View& input) {
  if (auto* field = dynamic_cast<const TextField*>(&input)) return field->inputAccessoryView();
  return nullptr;
}

// Both notifications go out one after the other with the same frames; the duration is only
// reported, not waited for.
void postFrames(const char* will, const char* did, Rect begin, Rect end) {
  UserInfo info{{kKeyboardFrameBeginUserInfoKey, begin},
                {kKeyboardFrameEndUserInfoKey, end},
                {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration}};
  NotificationCenter::defaultCenter().post(will, nullptr, info);
  NotificationCenter::defaultCenter().post(did, nullptr, info);
}

}  // namespace

void Keyboard::inputBegan(const View& input) {
  accessory_ = accessoryOf(input);
  // Behind an alert the keyboard stays down until the alert goes.
  if (visible_ || !takesKeysFor(input)) return;
  show(input);
}

void Keyboard::show(const View& input) {
  // The local pointer keeps the accessory view alive while it is measured, as accessory_ is only a
  // weak reference.
  auto accessory = accessoryOf(input);
  accessory_ = accessory;
  height_ = heightFor(accessory.get());
  visible_ = true;
  auto screen = Device::current().screenSize;
  postFrames(kKeyboardWillShowNotification, kKeyboardDidShowNotification, Rect(0, screen.height, screen.width, height_),
             Rect(0, screen.height - height_, screen.width, height_));
}

void Keyboard::inputReloaded(const View& input) {
  if (!visible_) return;
  auto accessory = accessoryOf(input);
  accessory_ = accessory;
  // The old height is needed for the begin frame. Growing from 216 to 260 on a 480 point screen
  // moves the top from 264 to 220.
  double old = height_;
  height_ = heightFor(accessory.get());
  auto screen = Device::current().screenSize;
  postFrames(kKeyboardWillShowNotification, kKeyboardDidShowNotification,
             Rect(0, screen.height - old, screen.width, old), Rect(0, screen.height - height_, screen.width, height_));
}

void Keyboard::inputEnded() {
  // During a switch the next input takes over the raised keyboard, so nothing is posted.
  if (!visible_ || switching_) return;
  hide();
}

void Keyboard::hide() {
  auto screen = Device::current().screenSize;
  // The height is left in place because both frames below still need it; frame() looks at visible_
  // first.
  visible_ = false;
  accessory_.reset();
  postFrames(kKeyboardWillHideNotification, kKeyboardDidHideNotification,
             Rect(0, screen.height - height_, screen.width, height_), Rect(0, screen.height, screen.width, height_));
}

bool Keyboard::takesKeysFor(const View& input) const {
  auto top = AlertStack::shared().top();
  return !top || top->holdsInput(input);
}

void Keyboard::alertsShown() {
  // Calls hide directly, so a switch in progress does not hold the keyboard up.
  if (visible_) hide();
}

void Keyboard::alertsGone() {
  if (visible_) return;
  // The focused input (still focused, still on screen) has the keyboard again.
  auto input = View::currentFirstResponder();
  if (!input || !input->usesKeyboard() || !input->window()) return;
  show(*input);
}

}  // namespace quor::platform
