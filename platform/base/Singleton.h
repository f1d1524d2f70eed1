#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/ResetRegistry.h"

namespace quor::platform {

// The slot behind a class's sharedInstance(): one lock, one instance made on first use, and the
// test reset registered once, when the slot is made. Keep it in a function-local static so that
// it is made on first use:
//
//   platform::SingletonSlot<QExampleManager>& exampleManagerSlot() {  // a name of its own: unity builds
//     static platform::SingletonSlot<QExampleManager> slot("QExampleManager");
//     return slot;
//   }
//   std::shared_ptr<QExampleManager> QExampleManager::sharedInstance() {
//     return exampleManagerSlot().get([] { return std::make_shared<QExampleManager>(); });
//   }
//   void QExampleManager::selfDestruct() { exampleManagerSlot().reset(); }
//
// Thread-safe: every member takes the lock; no member calls out while holding it, except `make`.
template <typename T>
class SingletonSlot {
 public:
  using ResetHook = std::function<void(SingletonSlot&)>;

  // `name` names the reset hook. By default the test reset drops the instance; `onReset` replaces
  // that (for instance to keep the instance and clear its state, or to stop it once dropped).
  explicit SingletonSlot(const std::string& name, ResetHook onReset = {}) {
    registerResetHook(name, [this, onReset = std::move(onReset)] {
      if (onReset) {
        onReset(*this);
      } else {
        reset();
      }
    });
  }
  SingletonSlot(const SingletonSlot&) = delete;
  SingletonSlot& operator=(const SingletonSlot&) = delete;

  // The instance; `make` (called under the lock, so it must not ask for this instance) makes one
  // when there is none, and `created` tells whether it did.
  template <typename Make>
  std::shared_ptr<T> get(Make&& make, bool* created = nullptr) {
    std::lock_guard<std::mutex> guard(lock_);
    if (created) *created = !instance_;
    if (!instance_) instance_ = std::forward<Make>(make)();
    return instance_;
  }
  // The instance, without making one.
  std::shared_ptr<T> current() const {
    std::lock_guard<std::mutex> guard(lock_);
    return instance_;
  }
  // Puts `next` in the slot and hands back what was there (released outside the lock).
  std::shared_ptr<T> exchange(std::shared_ptr<T> next) {
    std::lock_guard<std::mutex> guard(lock_);
    std::swap(instance_, next);
    return next;
  }
  // Drops the instance; the next get() makes a fresh one.
  void reset() { exchange(nullptr); }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<T> instance_;
};

}  // namespace quor::platform
