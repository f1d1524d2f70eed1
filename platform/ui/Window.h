#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace quor::platform {

class ViewController;

// A window: the root of a view tree, with a root view controller. The key window takes the
// touches the driver sends.
class Window : public View {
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

 private:
  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  double level_ = 0;
};

}  // namespace quor::platform
