#pragma once

#include "demo/DemoRun.h"

namespace quor::demo {

// Reads commands from standard input, acts on the checkout and prints the screen after each.
int runInteractive(DemoRun& run);

}  // namespace quor::demo
