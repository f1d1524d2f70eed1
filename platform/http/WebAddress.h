#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quor::platform::web_address {

// Only characters an address may hold: no blanks, controls, non-ASCII bytes or characters
// outside the URL grammar, and "%" only before two hex digits. libcurl would quietly escape
// some of these; the platform refused such text as no address at all.
bool hasOnlyURLCharacters(std::string_view text);

// The text parses as an absolute http or https address (libcurl's own parser, so what passes
// here is what the transfer will accept).
bool isWebAddress(const std::string& url);

// `reference` resolved against `base` (RFC 3986, libcurl's resolver), or `reference` alone
// when there is no base; nothing unless the result is an http or https address.
std::optional<std::string> resolve(const std::optional<std::string>& base, const std::string& reference);

// Scheme, host and port of an address (the port filled in from the scheme when not written;
// scheme and host in lower case): two addresses are of one origin when all three match.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};
std::optional<Origin> originOf(const std::string& url);

// What names the resource an absolute http or https address reaches: the scheme and host in
// lower case, the port (the scheme's own when none is written) and the path ("/" when empty),
// as libcurl reads them, so a user name or a look-alike host cannot pass for another host.
struct Parts {
  std::string scheme;
  std::string host;
  long port = 0;
  std::string path;
  bool operator==(const Parts&) const = default;
};
std::optional<Parts> parts(const std::string& url);

}  // namespace quor::platform::web_address
