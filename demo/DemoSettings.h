#pragma once

#include <string>
#include <vector>

namespace quor::demo {

class DemoRun;

// The shop's settings a merchant chooses and the device's settings its owner chooses, changed
// by hand in the interactive demo (`merchant <setting> <value>`, `device <setting> <value>`) so
// that every screen of the checkout can be reached. Each answers what to print: the settings
// without arguments, else what changed or why it could not.
std::string merchantCommand(DemoRun& run, const std::vector<std::string>& words);
std::string deviceCommand(DemoRun& run, const std::vector<std::string>& words);

// The commands that bring the shop's and the device's choices back after the app starts again
// (the language, region and locale travel as the start-up settings instead).
std::vector<std::string> settingsToKeep(DemoRun& run);

// The Touch ID prompts shown since the last call, in words ("" when none). While Touch ID is on
// (`device touch-id on`) the customer's finger is recognised at every prompt.
std::string touchIDPrompts();

}  // namespace quor::demo
