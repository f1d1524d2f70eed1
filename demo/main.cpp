// quor-demo: the merchant host app. It starts the sandbox inside itself and points the library's
// sandbox environment at it. Without arguments it takes commands (open, tap, type, merchant...)
// and prints each screen as the customer sees it; with --auto it runs every unattended checkout
// flow, each in a process of its own (a new device), printing each screen and what the merchant
// receives.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/DemoSettings.h"
#include "demo/Interactive.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/Sandbox.h"

extern char** environ;

using namespace quor;

namespace {

constexpr const char* kUsage =
    "usage: quor-demo [--dump]                   commands from standard input, each screen printed\n"
    "       quor-demo --auto [flow-id] [--dump]  every unattended flow (or one, by id or number), each in a\n"
    "                                            new process\n"
    "       quor-demo --flow <flow-id> [--dump]  one unattended flow in this process\n"
    "--dump prints each screen's view tree instead of what the customer sees.\n";

// What the merchant's delegate heard, in words.
std::string whatTheMerchantHeard(demo::DemoRun& run) {
  std::string heard;
  for (const auto& outcome : run.merchant().outcomes()) {
    std::string part;
    if (outcome == "success") {
      part = "a payment summary";
      if (auto summary = run.merchant().lastSummary(); summary && summary->lastFourDigits)
        part += " (card ending " + *summary->lastFourDigits + ")";
    } else if (outcome == "cancelled") {
      part = "that the checkout was cancelled";
    } else {
      part = "a failure (" + outcome.substr(outcome.find(' ') + 1) + ")";
    }
    heard += (heard.empty() ? "" : ", then ") + part;
  }
  return heard;
}

// Runs one flow on this process's device; answers whether it went as expected. Writes the
// sandbox's request count and the result to `reportFd` for the process that started it.
int runFlowHere(const std::string& id, bool dump, int reportFd) {
  const auto named = demo::demoFlowNamed(id);
  if (!named) {
    std::fprintf(stderr, "quor-demo: no flow \"%s\" (run without --auto and type \"flows\" to list them)\n", id.c_str());
    return 2;
  }
  const demo::DemoFlow& flow = *named;
  sandbox::Sandbox services;
  if (!services.start()) {
    std::fprintf(stderr, "quor-demo: the sandbox could not start\n");
    return 1;
  }
  bool ok = false;
  std::size_t issuerRequests = 0;
  {
    std::printf("\n=== %s: %s\n", flow.id.c_str(), flow.title.c_str());
    demo::DemoRun run(services, /*virtualTime=*/true);
    run.setPrintsViewTree(dump);
    ok = flow.run(run) && !run.failed();
    run.printOutbox();
    const std::string heard = whatTheMerchantHeard(run);
    if (!heard.empty()) {
      std::printf("\nThe merchant received %s.\n", heard.c_str());
    } else {
      std::printf("\nThe merchant received nothing: %s.\n",
                  run.endReason().empty() ? "the flow stops with the checkout still open" : run.endReason().c_str());
    }
    if (run.issuer()) issuerRequests = run.issuer()->requestCount();
  }
  const std::size_t requests = services.requestCount();
  std::printf("=== %s: %s, %zu request(s) to the sandbox", flow.id.c_str(), ok ? "done" : "FAILED", requests);
  if (issuerRequests > 0) std::printf(" (and %zu to the card issuer)", issuerRequests);
  std::printf("\n");
  if (reportFd >= 0) {
    const std::string report =
        std::to_string(requests) + " " + std::to_string(issuerRequests) + " " + (ok ? "1" : "0") + "\n";
    if (write(reportFd, report.data(), report.size()) < 0) ok = false;
  }
  // The flow's device is done with: the process ends as an app's does, without waiting for the
  // sandbox to see the library's open connections out one by one.
  std::fflush(nullptr);
  std::_Exit(ok ? 0 : 1);
}

// Standard input read a byte at a time, so that nothing past the current line is taken from the
// descriptor: what is left stays there for the program when the app starts again (exec).
class UnbufferedInput : public std::streambuf {
 protected:
  int_type underflow() override {
    const ssize_t n = read(0, &byte_, 1);
    if (n != 1) return traits_type::eof();
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  char byte_ = 0;
};

// The app starts again in a new process of this program, with the device's language and region
// and the shop's locale as start-up settings and the other choices as commands to run first.
void startTheAppAgain(char** argv, const demo::DemoLocale& locale, const std::vector<std::string>& kept) {
  auto setting = [](const char* name, const std::string& value) {
    if (!value.empty()) setenv(name, value.c_str(), 1);
  };
  setting("QUOR_DEMO_DEVICE_LANGUAGE", locale.deviceLanguage);
  setting("QUOR_DEMO_DEVICE_REGION", locale.deviceRegion);
  setting("QUOR_DEMO_MERCHANT_LOCALE", locale.merchantLocale);
  std::string commands;
  for (const auto& command : kept) commands += command + "\n";
  setenv("QUOR_DEMO_KEEP", commands.c_str(), 1);
  std::printf("\n=== The app starts again.\n");
  std::fflush(stdout);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "quor-demo: could not start again: %s\n", std::strerror(errno));
}

struct FlowResult {
  std::string id;
  bool ok = false;
  bool reported = false;
  std::size_t requests = 0;
  std::size_t issuerRequests = 0;
};

// Runs the flow in a new process of this program: a new device with an empty app home and a
// sandbox of its own, as when the app is installed afresh.
FlowResult runFlowInNewProcess(const std::string& self, const std::string& id, bool dump) {
  FlowResult result{id};
  int fds[2];
  if (pipe(fds) != 0) return result;
  std::vector<std::string> args = {self, "--flow", id, "--report-fd", std::to_string(fds[1])};
  if (dump) args.push_back("--dump");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::fflush(stdout);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string report;
  char buffer[64];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  if (spawned != 0) {
    std::printf("\n=== %s: FAILED, its process could not start (%s)\n", id.c_str(), std::strerror(spawned));
    return result;
  }
  int status = 0;
  waitpid(child, &status, 0);
  unsigned long requests = 0, issuerRequests = 0;
  int ok = 0;
  if (std::sscanf(report.c_str(), "%lu %lu %d", &requests, &issuerRequests, &ok) == 3) {
    result.reported = true;
    result.requests = requests;
    result.issuerRequests = issuerRequests;
    result.ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  } else {
    std::printf("=== %s: FAILED, its process ended without a result (status %d)\n", id.c_str(), status);
  }
  return result;
}

int runFlows(const std::string& only, bool dump) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    std::fprintf(stderr, "quor-demo: cannot find its own program file\n");
    return 1;
  }
  const std::string self(path, static_cast<std::size_t>(length));
  std::printf("Each flow runs in a new process of its own: a new device (an empty app home) and a sandbox\n"
              "started from its fixtures.\n");
  std::vector<FlowResult> results;
  const auto chosen = only.empty() ? std::nullopt : demo::demoFlowNamed(only);
  for (const auto& flow : demo::demoFlows()) {
    if (!only.empty() && (!chosen || flow.id != chosen->id)) continue;
    results.push_back(runFlowInNewProcess(self, flow.id, dump));
  }
  if (results.empty()) {
    std::fprintf(stderr, "quor-demo: no flow \"%s\" (run without --auto and type \"flows\" to list them)\n",
                 only.c_str());
    return 2;
  }
  std::size_t total = 0, issuerTotal = 0;
  int failed = 0;
  std::printf("\n%-40s %-7s %9s\n", "flow", "result", "requests");
  for (const auto& r : results) {
    std::printf("%-40s %-7s %9s", r.id.c_str(), r.ok ? "done" : "FAILED",
                r.reported ? std::to_string(r.requests).c_str() : "?");
    if (r.issuerRequests > 0) std::printf("  (and %zu to the card issuer)", r.issuerRequests);
    std::printf("\n");
    total += r.requests;
    issuerTotal += r.issuerRequests;
    if (!r.ok) ++failed;
  }
  std::printf("%zu flow(s) run, %d failed; the sandboxes received %zu request(s) in all", results.size(), failed, total);
  if (issuerTotal > 0) std::printf(" (and %zu to the card issuer)", issuerTotal);
  std::printf(".\n");
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool automatic = false, dump = false;
  std::string only, flowHere;
  int reportFd = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--auto") {
      automatic = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') only = argv[++i];
    } else if (arg == "--flow" && i + 1 < argc) {
      flowHere = argv[++i];
    } else if (arg == "--report-fd" && i + 1 < argc) {
      reportFd = std::atoi(argv[++i]);
    } else if (arg == "--dump") {
      dump = true;
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }

  platform::RunLoop::main().bindToCurrentThread();
  if (!flowHere.empty()) return runFlowHere(flowHere, dump, reportFd);
  if (automatic) return runFlows(only, dump);

  sandbox::Sandbox services;
  if (!services.start()) {
    std::fprintf(stderr, "quor-demo: the sandbox could not start\n");
    return 1;
  }
  std::vector<std::string> kept;
  std::istringstream keep(platform::Settings::get("DEMO_KEEP"));
  for (std::string command; std::getline(keep, command);) {
    if (!command.empty()) kept.push_back(command);
  }
  int status = 0;
  demo::DemoLocale restartLocale;
  std::vector<std::string> keepNext;
  {
    demo::DemoRun run(services, /*virtualTime=*/false);
    run.setPrintsViewTree(dump);
    UnbufferedInput input;
    std::istream in(&input);
    status = demo::runInteractive(run, in, kept);
    if (status == demo::kRestartTheApp) {
      restartLocale = run.restartLocale();
      keepNext = demo::settingsToKeep(run);
    }
  }
  services.stop();
  if (status == demo::kRestartTheApp) {
    startTheAppAgain(argv, restartLocale, keepNext);
    return 1;
  }
  return status;
}
