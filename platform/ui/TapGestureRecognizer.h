/*
 * Matches a tap by comparing a touch's tap count with the required number, and matches nothing
 * while more than one touch is required.
 */
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace quor::platform {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }
  int numberOfTouchesRequired() const { return touches_; }
  void setNumberOfTouchesRequired(int touches) { touches_ = touches; }

  // The count must be equal: with two taps required, a touch whose tapCount is 1 or 3 doesn't
  // match.
  bool matchesTouch(const Touch& touch) const override { return touch.tapCount == taps_ && touches_ == 1; }
  bool isSingleTap() const override { return taps_ == 1 && touches_ == 1; }

 private:
  int taps_ = 1;
  int touches_ = 1;
};

}  // namespace quor::platform
