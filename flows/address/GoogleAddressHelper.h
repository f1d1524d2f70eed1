#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quor {

// The place lookups behind the address forms. So far only the Indian postal-code lookup the
// form fields call; the place suggestions and the map-service requests come with the address
// entry work, which replaces the scripted lookup below by the real one.
class GoogleAddressHelper {
 public:
  // Blocks the calling thread (callers run it on a global queue). The long name of the Indian
  // state the PIN belongs to, or none. Thread-safe.
  static std::optional<std::string> getIndiaStateFromZipCode(const std::string& zipCode);

  // Stand-in until the map-service lookup exists: tests and the demo script the answer. Without
  // a script every PIN answers none. The script runs on the caller's (background) thread.
  using IndiaStateLookup = std::function<std::optional<std::string>(const std::string& zipCode)>;
  static void setIndiaStateLookup(IndiaStateLookup lookup);
};

}  // namespace quor
