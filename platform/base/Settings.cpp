/*
 * Looks a name up in a mutex-guarded map of overrides first and in the process environment second,
 * so clearing an override uncovers the environment's value again.
 */
#include "platform/base/Settings.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace quor::platform {

namespace {
std::mutex settingsMutex;
std::map<std::string, std::string>& overrides() {
  // Never freed, so that code running during process exit can still read settings.
  static auto* m = new std::map<std::string, std::string>();
  return *m;
}
}  // namespace

std::optional<std::string> Settings::find(const std::string& name) {
  {
    std::lock_guard lock(settingsMutex);
    auto it = overrides().find(name);
    if (it != overrides().end()) return it->second;
  }
  // A variable that is set but empty counts as found, so get() then returns empty text, not the
  // fallback.
  if (const char* env = std::getenv(("QUOR_" + name).c_str())) return std::string(env);
  return std::nullopt;
}

std::string Settings::get(const std::string& name, const std::string& fallback) {
  return find(name).value_or(fallback);
}

void Settings::set(const std::string& name, const std::string& value) {
  std::lock_guard lock(settingsMutex);
  overrides()[name] = value;
}

void Settings::clear(const std::string& name) {
  std::lock_guard lock(settingsMutex);
  overrides().erase(name);
}

void Settings::clearAll() {
  std::lock_guard lock(settingsMutex);
  overrides().clear();
}

}  // namespace quor::platform
