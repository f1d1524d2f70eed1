// quor-demo: the merchant host app. It starts the sandbox inside itself and points the library's
// sandbox environment at it. Without arguments it takes commands (tap, type, back, wait...) and
// prints each screen; with --auto it runs every unattended checkout flow, printing each screen
// and what the merchant receives.
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Interactive.h"
#include "platform/base/RunLoop.h"
#include "sandbox/lib/Sandbox.h"

using namespace quor;

namespace {

int runFlows(sandbox::Sandbox& services, const std::string& only) {
  int ran = 0, failed = 0;
  for (const auto& flow : demo::demoFlows()) {
    if (!only.empty() && flow.id != only) continue;
    std::printf("\n=== %s: %s\n", flow.id.c_str(), flow.title.c_str());
    demo::DemoRun run(services, /*virtualTime=*/true);
    const bool ok = flow.run(run) && !run.failed();
    std::printf("=== %s: %s\n", flow.id.c_str(), ok ? "done" : "FAILED");
    ++ran;
    if (!ok) ++failed;
  }
  if (ran == 0) {
    std::fprintf(stderr, "quor-demo: no flow \"%s\" (run without --auto and type \"flows\" to list them)\n",
                 only.c_str());
    return 2;
  }
  std::printf("\n%d flow(s) run, %d failed. The sandbox received %zu request(s).\n", ran, failed,
              services.requestCount());
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool automatic = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--auto") == 0) {
      automatic = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: quor-demo [--auto [flow-id]]\n");
      return 2;
    }
  }

  platform::RunLoop::main().bindToCurrentThread();
  sandbox::Sandbox services;
  if (!services.start()) {
    std::fprintf(stderr, "quor-demo: the sandbox could not start\n");
    return 1;
  }
  std::printf("Sandbox started on %s (loopback only)\n", services.baseURL().c_str());

  int status = 0;
  if (automatic) {
    status = runFlows(services, only);
  } else {
    demo::DemoRun run(services, /*virtualTime=*/false);
    status = demo::runInteractive(run);
  }
  services.stop();
  return status;
}
