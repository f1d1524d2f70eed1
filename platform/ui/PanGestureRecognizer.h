#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace quor::platform {

// Follows a finger that moves: it begins once the finger is kPanThreshold points from where it
// went down (in a touch sequence, Window::touchDown ... touchUp), reports changed at each further
// move and ended at the lift. A touch that never moves is no pan.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kPanThreshold = 10;

  using GestureRecognizer::GestureRecognizer;

  bool matchesTouch(const Touch& touch) const override {
    (void)touch;
    return false;
  }
  bool isContinuous() const override { return true; }

  // How far the finger has moved since it went down, or since the last setTranslation, in
  // `view`'s coordinates (the window's when null).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);

  // Window side: where the finger went down.
  void startAt(const Touch& touch);

 private:
  Touch anchor_;
  Point base_;
};

}  // namespace quor::platform
