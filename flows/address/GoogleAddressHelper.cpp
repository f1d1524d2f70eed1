/*
 * Answers an Indian PIN lookup by passing it to a replaceable function held in one process-wide,
 * mutex-guarded slot, which a registered reset hook empties again.
 */
#include "flows/address/GoogleAddressHelper.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

struct ScriptedLookup {
  std::mutex mutex;
  GoogleAddressHelper::IndiaStateLookup lookup;
};

ScriptedLookup& scripted() {
  static ScriptedLookup* s = [] {
    auto* made = new ScriptedLookup;
    platform::registerResetHook("GoogleAddressHelper", [made] {
      std::lock_guard<std::mutex> lock(made->mutex);
      made->lookup = nullptr;
    });
    return made;
  }();
  return *s;
}

}  // namespace

std::optional<std::string> GoogleAddressHelper::getIndiaStateFromZipCode(const std::string& zipCode) {
  // The function is copied out under the lock and called after its release, so a slow lookup, or
  // one that installs another, doesn't hold the mutex.
  IndiaStateLookup lookup;
  {
    std::lock_guard<std::mutex> lock(scripted().mutex);
    lookup = scripted().lookup;
  }
  if (!lookup) return std::nullopt;
  return lookup(zipCode);
}

void GoogleAddressHelper::setIndiaStateLookup(IndiaStateLookup lookup) {
  std::lock_guard<std::mutex> lock(scripted().mutex);
  scripted().lookup = std::move(lookup);
}

}  // namespace quor
