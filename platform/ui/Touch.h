#pragma once

#include <memory>

#include "platform/base/Export.h"
#include "platform/base/Geometry.h"

namespace quor::platform {

class View;

// One finger's touch, as the window delivers it.
struct QUOR_EXPORT Touch {
  enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

  Point windowLocation;      // in the window's (or the root view's) coordinates
  std::weak_ptr<View> view;  // the hit view
  int tapCount = 1;
  Phase phase = Phase::Began;
  double duration = 0;  // how long the finger stays down

  // The location in `view`'s coordinates (the root's when null).
  Point locationInView(const View* view) const;
};

}  // namespace quor::platform
