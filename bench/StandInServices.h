#pragma once

#include <string>

#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "services/QUrls.h"

namespace quor::bench {

// Points the library at the stand-in service at `baseURL` and starts its state anew. The ad ping
// goes there too: the default ad host is no real one, and looking it up would send every checkout
// out to the name server (through a new resolver thread each time), a cost no replay of the
// recorded requests pays.
inline void useStandInServices(const std::string& baseURL) {
  platform::Settings::set("SANDBOX_BASE_URL", baseURL);
  platform::Settings::set(kSettingAdHost, baseURL);
  platform::resetAllForTests();
}

}  // namespace quor::bench
