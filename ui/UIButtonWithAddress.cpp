#include "ui/UIButtonWithAddress.h"

namespace quor {

void UIButtonWithAddress::touchesBegan(const platform::Touch& touch) {
  leftBounds_ = false;
  Button::touchesBegan(touch);
}

bool UIButtonWithAddress::continueTrackingWithTouch(const platform::Touch& touch) {
  if (leftBounds_) return true;
  if (bounds().contains(touch.locationInView(this))) return Button::continueTrackingWithTouch(touch);
  leftBounds_ = true;
  setHighlighted(false);
  sendActionsForControlEvents(platform::kControlEventTouchUpOutside);
  return true;
}

void UIButtonWithAddress::touchesEnded(const platform::Touch& touch) {
  if (!leftBounds_) {
    Button::touchesEnded(touch);
    return;
  }
  // The row already said touch-up-outside when the finger left it: nothing more, no choice.
  leftBounds_ = false;
  setHighlighted(false);
}

}  // namespace quor
