#pragma once

#include <functional>
#include <mutex>

namespace quor::platform {

// The main queue (blocks on the main run loop) and the global queue (a pool of workers).
class DispatchQueue {
 public:
  using Block = std::function<void()>;

  static DispatchQueue& main();
  static DispatchQueue& global();

  void async(Block block);
  void after(double seconds, Block block);
  // Waits for the block to finish. On the main queue from the main thread it runs at once.
  void sync(const Block& block);

  bool isMain() const { return main_; }

  // Global queue only: waits until every block handed to the pool so far has finished
  // (tests use it to let background work settle). Called on the main thread, it runs the main
  // queue while it waits.
  void waitUntilIdle();

 private:
  explicit DispatchQueue(bool isMain) : main_(isMain) {}
  bool main_;
};

using OnceToken = std::once_flag;
template <typename F>
void dispatchOnce(OnceToken& token, F&& f) {
  std::call_once(token, std::forward<F>(f));
}

}  // namespace quor::platform
