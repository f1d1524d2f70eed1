#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace quor::platform {

// A touch held at least the minimum press duration (0.5 s unless set). In a touch sequence on the
// clock (Window::touchDown ... touchUp) it begins once the finger has rested that long within
// the allowable movement, reports changed at each move and ended at the lift; a finger that moves
// farther first fails it. A single touch of a given duration (Window::sendTouch) is recognised at
// its end, as one action.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

  bool matchesTouch(const Touch& touch) const override { return touch.duration >= minimumPressDuration_; }
  bool isContinuous() const override { return true; }

 private:
  double minimumPressDuration_ = 0.5;
};

}  // namespace quor::platform
