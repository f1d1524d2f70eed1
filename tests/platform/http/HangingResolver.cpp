#include "tests/platform/http/HangingResolver.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <mutex>

namespace quor::testing {
namespace {

struct HangState {
  std::mutex mutex;
  std::condition_variable released;
  std::string suffix;  // empty: nothing hangs
  int hanging = 0;
};

HangState& hangState() {
  static HangState state;
  return state;
}

bool hangsFor(const char* node) {
  if (!node) return false;
  const std::string name(node);
  const std::string& suffix = hangState().suffix;
  return !suffix.empty() && name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

HangingResolver::HangingResolver(std::string suffix) {
  std::lock_guard lock(hangState().mutex);
  hangState().suffix = std::move(suffix);
}

HangingResolver::~HangingResolver() {
  HangState& state = hangState();
  std::unique_lock lock(state.mutex);
  state.suffix.clear();
  state.released.notify_all();
  // The look-ups let go answer before the next test can set up another resolver.
  state.released.wait(lock, [&] { return state.hanging == 0; });
}

int HangingResolver::hanging() const {
  std::lock_guard lock(hangState().mutex);
  return hangState().hanging;
}

}  // namespace quor::testing

// The test programs' own getaddrinfo, found before the C library's by every library of the
// process (the HTTP client's resolver thread included).
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  using quor::testing::hangState;
  {
    std::unique_lock lock(hangState().mutex);
    if (quor::testing::hangsFor(node)) {
      ++hangState().hanging;
      hangState().released.wait(lock, [] { return hangState().suffix.empty(); });
      --hangState().hanging;
      hangState().released.notify_all();
      return EAI_NONAME;
    }
  }
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return next ? next(node, service, hints, result) : EAI_SYSTEM;
}
