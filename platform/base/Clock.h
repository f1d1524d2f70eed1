#pragma once

#include <memory>

namespace quor::platform {

// The one source of time. Programs use the real clock; tests install a VirtualClock and
// move time with RunLoop::main().advance(seconds).
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 UTC (the device's date and time; may jump).
  virtual double wallTime() const = 0;
  // Seconds since an arbitrary origin; never jumps.
  virtual double monotonicTime() const = 0;
  virtual bool isVirtual() const { return false; }

  static Clock& current();
  // Installs a clock for the whole process (tests do this before anything runs).
  static void install(std::shared_ptr<Clock> clock);
};

class RealClock : public Clock {
 public:
  double wallTime() const override;
  double monotonicTime() const override;
};

// Time that moves only when told. Monotonic time starts at 1000 s, wall time at 2026-01-01.
class VirtualClock : public Clock {
 public:
  VirtualClock();
  double wallTime() const override;
  double monotonicTime() const override;
  bool isVirtual() const override { return true; }

  // Moves both clocks forward; RunLoop::advance uses it while it runs what falls due.
  void setMonotonicTime(double t);
  // Changes the device's date and time only (the monotonic clock is untouched).
  void setWallTime(double t);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quor::platform
