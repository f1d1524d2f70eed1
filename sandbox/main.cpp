// quor-sandbox: the local stand-in for the services the checkout library talks to.
//   quor-sandbox [--port N] [--tls CERT.pem KEY.pem] [--record FILE]   (--help: also the accounts and test codes)
// Listens on 127.0.0.1 only (port 0, the default, picks a free one), prints its address and
// serves until interrupted. --record writes every request it gets to FILE as it arrives, one JSON
// line each (see Sandbox::Options::requestLogFile), for a tool in another process. Its accounts and
// merchants come from the fixtures folder
// (Sandbox::defaultFixturesDir: the setting QUOR_SANDBOX_FIXTURES, else beside the program or
// where it is installed).
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"

namespace {

constexpr const char* kUsage = "usage: quor-sandbox [--port N] [--tls CERT.pem KEY.pem] [--record FILE]\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// What a merchant's developer checks out with; the full list is in docs/INTEGRATION.md.
int help() {
  std::printf(
      "%s"
      "Serves on 127.0.0.1 (port 0, the default, picks a free one) until Ctrl-C; each start begins from its\n"
      "fixtures. Point the app at it with QUOR_SANDBOX_BASE_URL and answer 2 from quorServer().\n"
      "\n"
      "Merchant API key: %s (active); any other key is unknown (merchant status 103).\n"
      "Accounts (every password Sandbox1!):\n"
      "  returning.customer@example.com  signs in straight away; cards and addresses\n"
      "  questions.customer@example.com  security questions: Rex, Oslo\n"
      "  terms.customer@example.com      updated terms to accept\n"
      "  locked.customer@example.com     a locked account\n"
      "  any other e-mail address        enrols as a new customer\n"
      "Cards: 4000000000000002 or security code 000 refused as invalid; 4000000000000119 fails at the service.\n"
      "3-D Secure (the merchant asks for it): the issuer's page takes any code and passes; %s refuses,\n"
      "%s hands back no result.\n",
      kUsage, "sandbox-demo-merchant-key", quor::sandbox::routes::kThreeDSRefusingCode,
      quor::sandbox::routes::kThreeDSNoResultCode);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Every compressed reply allocates and frees a compressor state of a few hundred kilobytes
  // on one of the server's threads; kept for reuse, it is not handed back to the system (and
  // its mappings shot down on every core) after each reply.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);

  quor::sandbox::Sandbox::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return help();
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || port < 0 || port > 65535) return usage();
      options.port = static_cast<int>(port);
    } else if (arg == "--record" && i + 1 < argc) {
      options.requestLogFile = argv[++i];
    } else if (arg == "--tls" && i + 2 < argc) {
      options.certificateFile = argv[++i];
      options.privateKeyFile = argv[++i];
    } else {
      return usage();
    }
  }

  // Block the stop signals before any thread starts, then wait for one of them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  quor::sandbox::Sandbox sandbox(options);
  std::error_code ec;
  if (sandbox.fixturesDir().empty() || !std::filesystem::is_directory(sandbox.fixturesDir(), ec)) {
    std::fprintf(stderr,
                 "quor-sandbox: no fixtures folder (\"%s\"); set QUOR_SANDBOX_FIXTURES to the sandbox's fixtures\n",
                 sandbox.fixturesDir().c_str());
    return 1;
  }
  if (!sandbox.start()) {
    std::fprintf(stderr, "quor-sandbox: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  std::printf("quor-sandbox listening on %s\n", sandbox.baseURL().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  std::printf("quor-sandbox: stopping after %zu requests\n", sandbox.requestCount());
  sandbox.stop();
  return 0;
}
