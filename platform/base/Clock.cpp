/*
 * Supplies the process-wide time source, in a real form and one moved by hand. Readers take the
 * current clock through an atomic pointer without locking; the mutex covers only replacement and a
 * first use, which creates a real clock. The virtual clock stores monotonic time plus an offset,
 * so moving the first carries wall time along.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace quor::platform {

namespace {
std::mutex gClockMutex;
std::shared_ptr<Clock> gClockHolder;
std::atomic<Clock*> gClock{nullptr};
}  // namespace

Clock& Clock::current() {
  Clock* c = gClock.load(std::memory_order_acquire);
  if (c) return *c;
  std::lock_guard lock(gClockMutex);
  // Checked again under the lock: another thread may have set a clock since the load above.
  if (!gClockHolder) {
    gClockHolder = std::make_shared<RealClock>();
    gClock.store(gClockHolder.get(), std::memory_order_release);
  }
  return *gClockHolder;
}

void Clock::install(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(gClockMutex);
  // The previous clock is kept alive: another thread may still be reading it.
  static std::vector<std::shared_ptr<Clock>> retired;
  if (gClockHolder) retired.push_back(gClockHolder);
  // The 65th replacement releases the oldest, so no reference from current() may be held that
  // long.
  if (retired.size() > 64) retired.erase(retired.begin());
  gClockHolder = std::move(clock);
  gClock.store(gClockHolder.get(), std::memory_order_release);
}

double RealClock::wallTime() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::monotonicTime() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct VirtualClock::State {
  std::atomic<double> monotonic{1000.0};
  // wall = monotonic + offset; 2026-01-01T00:00:00Z at the start.
  std::atomic<double> wallOffset{1767225600.0 - 1000.0};
};

VirtualClock::VirtualClock() : state_(std::make_shared<State>()) {}

double VirtualClock::wallTime() const { return state_->monotonic.load() + state_->wallOffset.load(); }
double VirtualClock::monotonicTime() const { return state_->monotonic.load(); }

void VirtualClock::setMonotonicTime(double t) {
  // An earlier time is ignored.
  if (t > state_->monotonic.load()) state_->monotonic.store(t);
}

// With monotonic time at 1010, setting 5000 stores 3990; at 1020 wall time then reads 5010.
void VirtualClock::setWallTime(double t) { state_->wallOffset.store(t - state_->monotonic.load()); }

}  // namespace quor::platform
