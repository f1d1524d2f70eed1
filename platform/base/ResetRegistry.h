#pragma once

#include <functional>
#include <string>

namespace quor::platform {

// Process-wide objects register how to bring themselves back to a fresh state, so that a test
// fixture can reset everything between cases without knowing every singleton.
void registerResetHook(const std::string& name, std::function<void()> hook);
// Runs every registered hook, most recently registered first.
void resetAllForTests();

}  // namespace quor::platform
