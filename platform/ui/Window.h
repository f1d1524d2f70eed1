#pragma once

#include <memory>

#include "platform/base/Export.h"
#include "platform/ui/View.h"

namespace quor::platform {

class ViewController;

// A window: the root of a view tree, with a root view controller. The key window takes the
// touches the driver sends.
class QUOR_EXPORT Window : public View {
 public:
  Window();  // the main screen's bounds
  explicit Window(Rect frame);

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // The root's view fills the window; while the window is visible the old root disappears and
  // the new one appears.
  void setRootViewController(const std::shared_ptr<ViewController>& controller);
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // A touch at a point of the window: the hit test, then the recognisers of the hit view and its
  // ancestors (delegates asked), then the view. Answers the hit view (null when nothing took it).
  std::shared_ptr<View> sendTouch(Point point, int tapCount = 1, double duration = 0);
  // A finger put down at `from`, moved in `steps` even steps to `to` and lifted there; the view
  // hit at `from` gets began, moved and ended. Gesture recognisers take no part (no tap).
  std::shared_ptr<View> sendDrag(Point from, Point to, int steps = 4);

  // One finger that goes down, moves and lifts, phase by phase (a window follows one finger).
  // Continuous recognisers of the hit view and its ancestors follow it: a long press begins once
  // the finger has rested its minimum duration on the clock (within 10 points), a pan once the
  // finger is 10 points away; both then report changed at each move and ended at the lift, and
  // one that cancels touches takes the touch from the view (touches-cancelled, no scrolling).
  // Down: the hit test, the recognisers offered, the hit view's touches-began; answers the hit
  // view. Moves: once the finger is kScrollViewDragThreshold points from where it went down, every
  // offered recogniser fails (taps and presses do not survive a move) and the nearest enclosing
  // scroll view that can scroll along the move takes the touch over, when it may cancel the hit
  // view's touch (`touchesShouldCancelInContentView`): the view gets touches-cancelled and the
  // scroll view drags. A view that keeps its touch gets touches-moved. Up: the scroll view ends its
  // drag with the finger's speed over its last move (none when it rested 0.1 s or more on the
  // clock); an unmoved finger ends as a tap (sendTouch's rules); a moved one ends the view's touch.
  std::shared_ptr<View> touchDown(Point point, int tapCount = 1, double duration = 0);
  void touchMoved(Point point);
  void touchUp();
  bool isTouchActive() const { return active_ != nullptr; }

 private:
  struct ActiveTouch;
  void endAsTap(ActiveTouch& active);
  // Continuous recognisers: a long press begins after its minimum duration on the clock while the
  // finger rests; a recogniser that begins and cancels touches takes the touch from the view.
  void scheduleLongPresses(const std::shared_ptr<ActiveTouch>& active);
  bool mayBeginContinuous(ActiveTouch& active, const std::shared_ptr<GestureRecognizer>& recognizer);
  void beginContinuous(ActiveTouch& active, const std::shared_ptr<GestureRecognizer>& recognizer);

  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  double level_ = 0;
  std::shared_ptr<ActiveTouch> active_;
};

}  // namespace quor::platform
