// Feeds any text through the crash record's redaction (an exception's reason is whatever the host
// app or a library put in it) and checks the promise that holds for every input: no run of 12 or
// more digits survives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/QuorUncaughtExceptionHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string redacted = quor::QuorUncaughtExceptionHandler::redactSecrets(text);
  std::size_t digits = 0;
  for (char c : redacted) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits >= 12) std::abort();
  }
  return 0;
}
