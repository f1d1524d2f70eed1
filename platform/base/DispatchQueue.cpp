#include "platform/base/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <vector>

#include "platform/base/RunLoop.h"

namespace quor::platform {

namespace {

// The global queue: a fixed pool of workers taking blocks in order.
class WorkerPool {
 public:
  WorkerPool() {
    unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i) std::thread([this] { work(); }).detach();
  }

  void submit(std::function<void()> block) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(block));
      ++outstanding_;
    }
    wake_.notify_one();
  }

  bool idle() {
    std::lock_guard lock(mutex_);
    return outstanding_ == 0;
  }

  void waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return outstanding_ == 0; });
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> block;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        block = std::move(queue_.front());
        queue_.pop_front();
      }
      block();
      block = nullptr;
      {
        std::lock_guard lock(mutex_);
        if (--outstanding_ == 0) idle_.notify_all();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t outstanding_ = 0;
};

WorkerPool& pool() {
  // Never destroyed: detached workers outlive static destruction.
  static WorkerPool* p = new WorkerPool();
  return *p;
}

}  // namespace

DispatchQueue& DispatchQueue::main() {
  static DispatchQueue q(true);
  return q;
}

DispatchQueue& DispatchQueue::global() {
  static DispatchQueue q(false);
  return q;
}

void DispatchQueue::async(Block block) {
  if (main_) {
    RunLoop::main().post(std::move(block));
  } else {
    pool().submit(std::move(block));
  }
}

void DispatchQueue::after(double seconds, Block block) {
  if (main_) {
    RunLoop::main().schedule(seconds, std::move(block));
  } else {
    // Time is kept by the main run loop (so the virtual clock governs it); the block then
    // moves to the pool.
    RunLoop::main().schedule(seconds, [b = std::move(block)]() mutable { pool().submit(std::move(b)); });
  }
}

void DispatchQueue::sync(const Block& block) {
  if (main_) {
    runOnMainThread(block);
    return;
  }
  std::promise<void> finished;
  auto future = finished.get_future();
  pool().submit([&] {
    block();
    finished.set_value();
  });
  future.wait();
}

void DispatchQueue::waitUntilIdle() {
  if (main_) return;
  if (isMainThread()) {
    // A worker may be waiting for the main queue (a request's answer arrives there), so the
    // main thread keeps running it meanwhile instead of blocking.
    while (!pool().idle()) RunLoop::main().runUntil([] { return pool().idle(); }, 60);
    return;
  }
  pool().waitUntilIdle();
}

}  // namespace quor::platform
