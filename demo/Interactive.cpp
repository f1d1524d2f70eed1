#include "demo/Interactive.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "demo/DemoFlows.h"
#include "platform/base/Clock.h"

namespace quor::demo {

namespace {

constexpr const char* kHelp =
    "Commands:\n"
    "  open                 tap the shop's checkout button\n"
    "  tap <text>           tap what shows the text (or has it as label or outlet name)\n"
    "  type <text>          type into the field being edited, key by key\n"
    "  delete [n]           press backspace n times\n"
    "  return               press the keyboard's return key\n"
    "  back | close         tap the bar's left or right button\n"
    "  alert <title>        press the alert button with that title\n"
    "  wait <seconds>       let the app run\n"
    "  screen               print the screen again\n"
    "  flows                list the unattended flows (scripts/demo --auto <id> runs one)\n"
    "  help | quit\n";

std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in >> std::ws, text);
  return text;
}

}  // namespace

int runInteractive(DemoRun& run) {
  std::printf("Demo Shop: a USD 42.50 basket. Type \"open\" to check out, \"help\" for commands.\n");
  std::string line;
  for (;;) {
    std::printf("> ");
    std::fflush(stdout);
    if (!std::getline(std::cin, line)) break;
    std::istringstream in(line);
    std::string command;
    in >> command;
    bool ok = true;
    if (command.empty()) {
      continue;
    } else if (command == "quit" || command == "exit") {
      break;
    } else if (command == "help") {
      std::printf("%s", kHelp);
      continue;
    } else if (command == "flows") {
      for (const auto& flow : demoFlows()) std::printf("  %-28s %s\n", flow.id.c_str(), flow.title.c_str());
      continue;
    } else if (command == "open") {
      ok = run.openCheckout();
    } else if (command == "tap") {
      ok = run.ui().tap(rest(in));
    } else if (command == "type") {
      ok = run.ui().type(rest(in));
    } else if (command == "delete") {
      int count = 1;
      in >> count;
      ok = run.ui().deleteBackward(count > 0 ? count : 1);
    } else if (command == "return") {
      ok = run.ui().pressReturn();
    } else if (command == "back") {
      ok = run.ui().tapLeftBarButton();
    } else if (command == "close") {
      ok = run.ui().tapRightBarButton();
    } else if (command == "alert") {
      ok = run.ui().chooseAlertButton(rest(in));
    } else if (command == "wait") {
      double seconds = 1;
      in >> seconds;
      run.settle(seconds > 0 ? seconds : 1);
    } else if (command != "screen") {
      std::printf("Unknown command \"%s\" (help lists them).\n", command.c_str());
      continue;
    }
    if (!ok) std::printf("(nothing to do for \"%s\")\n", line.c_str());
    run.settle(0.5);
    run.print("screen");
  }
  return 0;
}

}  // namespace quor::demo
