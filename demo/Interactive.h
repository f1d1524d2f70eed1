#pragma once

#include <istream>
#include <string>
#include <vector>

#include "demo/DemoRun.h"

namespace quor::demo {

// What runInteractive answers when the app must start again (DemoRun::requestRestart).
inline constexpr int kRestartTheApp = 3;

// Reads commands (one a line) from `in`, acts on the shop and the checkout as the customer, the
// merchant or the device's owner, and prints the screen after each. `kept` are settings commands
// run first (the choices kept from before the app started again). Answers 0 at "quit" or the end
// of the input, kRestartTheApp when a setting needs the app to start again.
int runInteractive(DemoRun& run, std::istream& in, const std::vector<std::string>& kept = {});

// The sandbox's accounts and what each one shows, as the start banner and `help` print them (the
// returning customer's cards and addresses counted in `services`).
std::string sandboxAccounts(const sandbox::Sandbox& services);

}  // namespace quor::demo
