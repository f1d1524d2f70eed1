/*
 * Each firing is a separate task on the main run loop, whose closure owns the timer; task_ holds
 * the pending task's id, or 0. A repeating timer arms its next task before its action runs, so the
 * action can cancel it through invalidate().
 */
#include "platform/base/Timer.h"

#include <cmath>

#include "platform/base/Clock.h"

namespace quor::platform {

namespace {
constexpr double kMinimumInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Action action) {
  auto timer = std::make_shared<Timer>(interval, repeats, std::move(action));
  timer->fireDate_ = Clock::current().monotonicTime() + timer->interval_;
  timer->arm();
  return timer;
}

Timer::Timer(double interval, bool repeats, Action action)
    : interval_(interval > kMinimumInterval ? interval : kMinimumInterval),
      repeats_(repeats),
      action_(std::move(action)) {}

Timer::~Timer() {
  if (task_) RunLoop::main().cancel(task_);
}

void Timer::arm() {
  double delay = fireDate_ - Clock::current().monotonicTime();
  // The run loop holds the timer until it fires or is invalidated.
  task_ = RunLoop::main().schedule(delay, [self = shared_from_this()] {
    self->task_ = 0;
    if (!self->valid_) return;
    if (self->repeats_) {
      // Firings missed while the loop was busy are skipped, not queued up.
      double now = Clock::current().monotonicTime();
      self->fireDate_ += self->interval_;
      if (self->fireDate_ <= now) {
        // With interval 1, a next date of 5 and now at 7.5, this adds ceil(2.5) = 3 and gives 8.
        // At exactly 7 the small term also yields 8, strictly later than now.
        self->fireDate_ += std::ceil((now - self->fireDate_) / self->interval_ + 1e-9) * self->interval_;
        if (self->fireDate_ <= now) self->fireDate_ += self->interval_;
      }
      self->arm();
    } else {
      self->valid_ = false;
    }
    // A copy, since invalidate() inside the action clears action_ while it runs.
    auto action = self->action_;
    if (action) action(*self);
    if (!self->valid_) self->action_ = nullptr;
  });
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (task_) {
    auto task = task_;
    task_ = 0;
    RunLoop::main().cancel(task);
  }
  action_ = nullptr;
}

void Timer::fire() {
  if (!valid_) return;
  auto action = action_;
  if (action) action(*this);
  // A repeating timer keeps its schedule after a manual firing.
  if (!repeats_) invalidate();
}

}  // namespace quor::platform
