#include "platform/base/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Clock.h"

namespace quor::platform {

struct RunLoop::Impl {
  using Key = std::pair<double, std::uint64_t>;  // due time, then order of scheduling

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::vector<Block> posted;
  std::map<Key, std::pair<TaskId, Block>> timers;
  std::unordered_map<TaskId, Key> timerKeys;
  std::uint64_t sequence = 0;
  TaskId nextId = 1;
  std::thread::id owner = std::this_thread::get_id();
  bool stopRequested = false;
  Observer observer;  // main thread only

  void runItem(Block& block) {
    if (!observer) {
      block();
      return;
    }
    // A copy: the block may replace the observer.
    Observer watching = observer;
    watching(true);
    block();
    watching(false);
  }

  // Takes the earliest timer that is due at `now`, if any.
  bool takeDueTimer(double now, Block& out) {
    std::lock_guard lock(mutex);
    if (timers.empty() || timers.begin()->first.first > now) return false;
    auto it = timers.begin();
    out = std::move(it->second.second);
    timerKeys.erase(it->second.first);
    timers.erase(it);
    return true;
  }

  // Moves what is posted into `batch` (empty on entry), handing `batch`'s storage to the queue.
  void takePosted(std::vector<Block>& batch) {
    std::lock_guard lock(mutex);
    batch.swap(posted);
  }
  // Gives a run batch's storage back to the queue, so that posting allocates nothing in the
  // steady state.
  void recycle(std::vector<Block>& batch) {
    batch.clear();
    std::lock_guard lock(mutex);
    if (posted.empty() && posted.capacity() < batch.capacity()) posted.swap(batch);
  }

  std::optional<double> nextDue() const {
    std::lock_guard lock(mutex);
    if (timers.empty()) return std::nullopt;
    return timers.begin()->first.first;
  }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
  // Never destroyed: worker threads may still post to it while the process exits.
  static RunLoop* loop = new RunLoop();
  return *loop;
}

void RunLoop::bindToCurrentThread() {
  std::lock_guard lock(impl_->mutex);
  impl_->owner = std::this_thread::get_id();
}

bool RunLoop::isCurrentThread() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->owner == std::this_thread::get_id();
}

void RunLoop::post(Block block) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->posted.push_back(std::move(block));
  }
  impl_->wake.notify_all();
}

namespace {
// Runs its block when destroyed: the loop destroys a posted block once it has run, or when it
// drops it.
struct TurnEnd {
  RunLoop::Block block;
  ~TurnEnd() {
    if (block) block();
  }
};
}  // namespace

void RunLoop::atEndOfTurn(Block block) {
  auto end = std::make_shared<TurnEnd>();
  end->block = std::move(block);
  post([end = std::move(end)] {});
}

RunLoop::TaskId RunLoop::schedule(double delaySeconds, Block block) {
  double due = Clock::current().monotonicTime() + (delaySeconds > 0 ? delaySeconds : 0);
  TaskId id;
  {
    std::lock_guard lock(impl_->mutex);
    id = impl_->nextId++;
    Impl::Key key{due, impl_->sequence++};
    impl_->timers.emplace(key, std::make_pair(id, std::move(block)));
    impl_->timerKeys.emplace(id, key);
  }
  impl_->wake.notify_all();
  return id;
}

void RunLoop::cancel(TaskId id) {
  Block dropped;  // destroyed outside the lock: it may own objects that schedule in their destructors
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->timerKeys.find(id);
  if (it == impl_->timerKeys.end()) return;
  auto timer = impl_->timers.find(it->second);
  dropped = std::move(timer->second.second);
  impl_->timers.erase(timer);
  impl_->timerKeys.erase(it);
}

std::size_t RunLoop::drain() {
  std::size_t ran = 0;
  for (;;) {
    bool any = false;
    std::vector<Block> batch;
    impl_->takePosted(batch);
    for (auto& block : batch) {
      impl_->runItem(block);
      ++ran;
      any = true;
    }
    impl_->recycle(batch);
    Block timer;
    while (impl_->takeDueTimer(Clock::current().monotonicTime(), timer)) {
      impl_->runItem(timer);
      timer = nullptr;
      ++ran;
      any = true;
      // Blocks posted by a timer run before the next timer, as on the platform's run loop.
      break;
    }
    if (!any) return ran;
  }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realTimeoutSeconds));
  for (;;) {
    drain();
    if (done()) return true;
    std::unique_lock lock(impl_->mutex);
    if (!impl_->posted.empty()) continue;
    // `done` may turn true through another thread without anything being posted: look again
    // every few milliseconds.
    auto until = std::min(deadline, steady_clock::now() + milliseconds(2));
    if (!Clock::current().isVirtual() && !impl_->timers.empty()) {
      double wait = impl_->timers.begin()->first.first - Clock::current().monotonicTime();
      auto timerAt = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wait > 0 ? wait : 0));
      if (timerAt < until) until = timerAt;
    }
    if (steady_clock::now() >= deadline) {
      lock.unlock();
      drain();
      return done();
    }
    impl_->wake.wait_until(lock, until);
  }
}

void RunLoop::run() {
  using namespace std::chrono;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = false;
  }
  for (;;) {
    drain();
    std::unique_lock lock(impl_->mutex);
    if (impl_->stopRequested) return;
    if (!impl_->posted.empty()) continue;
    if (impl_->timers.empty() || Clock::current().isVirtual()) {
      impl_->wake.wait(lock);
    } else {
      double wait = impl_->timers.begin()->first.first - Clock::current().monotonicTime();
      if (wait <= 0) continue;
      impl_->wake.wait_for(lock, duration<double>(wait));
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = true;
  }
  impl_->wake.notify_all();
}

void RunLoop::advance(double seconds) {
  auto* clock = dynamic_cast<VirtualClock*>(&Clock::current());
  if (!clock) {
    drain();
    return;
  }
  double target = clock->monotonicTime() + (seconds > 0 ? seconds : 0);
  for (;;) {
    drain();
    auto next = impl_->nextDue();
    if (!next || *next > target) break;
    clock->setMonotonicTime(*next);
  }
  clock->setMonotonicTime(target);
  drain();
}

void RunLoop::reset() {
  std::vector<Block> posted;
  std::map<Impl::Key, std::pair<TaskId, Block>> timers;
  {
    std::lock_guard lock(impl_->mutex);
    posted.swap(impl_->posted);
    timers.swap(impl_->timers);
    impl_->timerKeys.clear();
    impl_->stopRequested = false;
  }
}

std::size_t RunLoop::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->posted.size() + impl_->timers.size();
}

std::optional<double> RunLoop::nextDueTime() const { return impl_->nextDue(); }

void RunLoop::setObserver(Observer observer) { impl_->observer = std::move(observer); }

bool isMainThread() { return RunLoop::main().isCurrentThread(); }

void runOnMainThread(const std::function<void()>& block) {
  if (isMainThread()) {
    block();
    return;
  }
  std::promise<void> finished;
  auto future = finished.get_future();
  RunLoop::main().post([&] {
    block();
    finished.set_value();
  });
  future.wait();
}

}  // namespace quor::platform
