#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quor {

// How the card screen handles a card number and a security code it no longer needs: wiped in
// place (overwritten, then emptied), and a number compared by a keyed digest. The key is random,
// made once per process and never stored, so a digest cannot be looked up against guessed numbers
// outside the process.
namespace QCardSecrets {

// 64 lower-case hexadecimal digits: HMAC-SHA-256 of the digits under the process key.
std::string digestOfCardNumber(std::string_view digits);
// The same for a security code, kept apart from numbers (a code never digests like a number).
std::string digestOfSecurityCode(std::string_view code);
void wipe(std::string& secret);
void wipe(std::optional<std::string>& secret);

}  // namespace QCardSecrets

}  // namespace quor
