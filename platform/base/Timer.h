#pragma once

#include <functional>
#include <memory>

#include "platform/base/RunLoop.h"

namespace quor::platform {

// A timer on the main run loop, one-shot or repeating. The run loop keeps a scheduled timer
// alive until it is invalidated (or a one-shot timer has fired).
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Action = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Action action);

  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // Monotonic time of the next firing.
  double fireDate() const { return fireDate_; }
  // Fires now (the action runs; a one-shot timer then becomes invalid).
  void fire();

  Timer(double interval, bool repeats, Action action);
  ~Timer();

 private:
  void arm();
  double interval_;
  bool repeats_;
  Action action_;
  bool valid_ = true;
  double fireDate_ = 0;
  RunLoop::TaskId task_ = 0;
};

}  // namespace quor::platform
