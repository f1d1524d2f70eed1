#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/Export.h"

namespace quor::platform {

// The main thread's run loop: posted blocks and timers, run in order on one thread.
// The thread that first calls RunLoop::main() (or calls bindToCurrentThread) is the main thread.
class QUOR_EXPORT RunLoop {
 public:
  using Block = std::function<void()>;
  using TaskId = std::uint64_t;

  static RunLoop& main();

  // Makes the calling thread the main thread (tests call it in their fixture).
  void bindToCurrentThread();
  bool isCurrentThread() const;

  // Thread-safe: runs the block on the main thread, after what was posted before it.
  void post(Block block);
  // Thread-safe: runs the block once the current turn is over: after the blocks posted so far have
  // run, or when the loop drops them (reset). Stores batch their writes with it.
  void atEndOfTurn(Block block);
  // Thread-safe: runs the block once `delay` seconds of the clock have passed.
  TaskId schedule(double delaySeconds, Block block);
  // Thread-safe: a scheduled block that has not run yet never runs.
  void cancel(TaskId id);

  // Main thread only. Runs every posted block and every scheduled block already due;
  // returns how many ran.
  std::size_t drain();
  // Main thread only. Runs blocks as they arrive until `done` answers true or the real
  // timeout passes; answers `done()`. Between blocks the thread sleeps (run() too); it never
  // spins waiting for the next one.
  bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds = 10);
  // Main thread only, real clock: runs until stop() is called.
  void run();
  void stop();

  // Main thread only, virtual clock: moves time forward by `seconds`, running every block
  // and timer that falls due in time order (work they schedule inside the window runs too).
  void advance(double seconds);

  // Drops every pending block and timer (test fixtures).
  void reset();

  std::size_t pendingCount() const;
  // When the earliest scheduled block falls due on the clock; absent when none is scheduled.
  std::optional<double> nextDueTime() const;

  // Tools that measure the main thread (benchmarks) watch every block and timer the loop runs:
  // the observer is called on the main thread just before (true) and just after (false) each
  // one. Null stops watching.
  using Observer = std::function<void(bool running)>;
  void setObserver(Observer observer);

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

 private:
  RunLoop();
  ~RunLoop();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

QUOR_EXPORT bool isMainThread();
// Runs the block at once on the main thread, or hands it to the main thread and waits.
QUOR_EXPORT void runOnMainThread(const std::function<void()>& block);

}  // namespace quor::platform
