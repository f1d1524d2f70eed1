/*
 * Runs a two-state button that toggles itself when tapped. The logical state in on_ changes at
 * once, while the selected state that picks the image follows after a short delay on the main
 * queue. Once the user has tapped, setDefaultOn no longer has any effect, but setOn still does.
 */
#include "ui/QGlobalCTASwitch.h"

#include "platform/base/DispatchQueue.h"
#include "platform/ui/Image.h"
#include "text/SDKImage.h"

namespace quor {

QGlobalCTASwitch::QGlobalCTASwitch() { setUpButton(); }

QGlobalCTASwitch::QGlobalCTASwitch(platform::Rect frame) : platform::Button(frame) { setUpButton(); }

void QGlobalCTASwitch::setUpButton() {
  setImage(SDKImage::sdkImageNamed("icon_ckbx_not_selected.png"), platform::kControlStateNormal);
  setImage(SDKImage::sdkImageNamed("icon_ckbx_selected.png"), platform::kControlStateSelected);
  // The switch is its own target, and the control holds the action, so `this` outlives it.
  removeTarget(this, platform::kControlEventTouchUpInside);
  addTarget(
      this, [this](platform::Control&) { setOnPrivate(); }, platform::kControlEventTouchUpInside, "setOnPrivate:");
}

void QGlobalCTASwitch::setOn(bool on, bool animated) {
  (void)animated;
  on_ = on;
  // The delayed block holds the switch weakly, so a switch destroyed during the wait is skipped
  // and not kept alive.
  std::weak_ptr<platform::View> weak = weak_from_this();
  platform::View::animateWithDuration(ANIMATION_DELAY, [&] {
    layoutIfNeeded();
    // The block carries its own copy of on, so two quick calls apply their values in turn.
    platform::DispatchQueue::main().after(kPictureDelay, [weak, on] {
      if (auto self = std::static_pointer_cast<QGlobalCTASwitch>(weak.lock())) self->setSelected(on);
    });
    layoutIfNeeded();
  });
}

void QGlobalCTASwitch::setDefaultOn(bool on, bool animated) {
  if (userCheckedManually_) return;
  setOn(on, animated);
}

void QGlobalCTASwitch::setOnPrivate() {
  setOn(!isOn(), true);
  // Set only on the tap path, so calls to setOn from code leave later defaults working.
  userCheckedManually_ = true;
}

void QGlobalCTASwitch::describeAttributes(std::vector<std::string>& out) const {
  platform::View::describeAttributes(out);
  if (auto label = accessibilityLabel(); !label.empty()) out.push_back("label=\"" + label + "\"");
  // Reports on_, which can be ahead of the image below until the delayed block has run.
  out.push_back(on_ ? "on" : "off");
  if (auto image = currentImage()) out.push_back("image=" + image->name());
  if (!isEnabled()) out.push_back("disabled");
}

}  // namespace quor
