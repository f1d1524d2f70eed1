#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace quor::platform {

// Recognises a touch held at least the minimum press duration (0.5 s unless set).
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

  bool matchesTouch(const Touch& touch) const override { return touch.duration >= minimumPressDuration_; }

 private:
  double minimumPressDuration_ = 0.5;
};

}  // namespace quor::platform
