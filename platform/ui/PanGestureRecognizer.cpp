/*
 * Measures a pan as the distance from an anchor touch plus a base offset, both replaced by
 * setTranslation.
 */
#include "platform/ui/PanGestureRecognizer.h"

namespace quor::platform {

void PanGestureRecognizer::startAt(const Touch& touch) {
  anchor_ = touch;
  base_ = {};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  Point now = locationInView(view);
  Point from = anchor_.locationInView(view);
  // Down at x 100 and now at 130 gives 30; with the translation then set to 5, moving on to 140
  // gives 5 + 10 = 15.
  return {base_.x + now.x - from.x, base_.y + now.y - from.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  (void)view;
  anchor_ = Touch{};
  anchor_.windowLocation = lastTouchLocation();
  base_ = translation;
}

}  // namespace quor::platform
