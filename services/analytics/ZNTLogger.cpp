#include "services/analytics/ZNTLogger.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

struct State {
  std::mutex mutex;
  std::function<void(const ZNTLogger::Record&)> observer;
};

State& state() {
  static State* s = [] {
    auto* made = new State;
    platform::registerResetHook("ZNTLogger", [made] {
      std::lock_guard lock(made->mutex);
      made->observer = nullptr;
    });
    return made;
  }();
  return *s;
}

}  // namespace

void ZNTLogger::sendZNTInfo(Record record) {
  std::function<void(const Record&)> observer;
  {
    std::lock_guard lock(state().mutex);
    observer = state().observer;
  }
  if (observer) observer(record);
}

void ZNTLogger::setRecordObserverForTests(std::function<void(const Record&)> observer) {
  std::lock_guard lock(state().mutex);
  state().observer = std::move(observer);
}

}  // namespace quor
