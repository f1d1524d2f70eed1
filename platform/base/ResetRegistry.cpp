/*
 * Keeps named hooks in registration order under one mutex; a reset copies the list and runs it
 * backwards with the mutex released.
 */
#include "platform/base/ResetRegistry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace quor::platform {

namespace {
std::mutex resetRegistryMutex;
std::vector<std::pair<std::string, std::function<void()>>>& hooks() {
  static auto* h = new std::vector<std::pair<std::string, std::function<void()>>>();
  return *h;
}
}  // namespace

void registerResetHook(const std::string& name, std::function<void()> hook) {
  std::lock_guard lock(resetRegistryMutex);
  for (auto& entry : hooks()) {
    if (entry.first == name) {
      // A name registered again keeps its original place in the order.
      entry.second = std::move(hook);
      return;
    }
  }
  hooks().emplace_back(name, std::move(hook));
}

void resetAllForTests() {
  std::vector<std::pair<std::string, std::function<void()>>> copy;
  {
    std::lock_guard lock(resetRegistryMutex);
    // Hooks run from a copy, unlocked, because one that registers another hook would otherwise
    // deadlock.
    copy = hooks();
  }
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) it->second();
}

}  // namespace quor::platform
