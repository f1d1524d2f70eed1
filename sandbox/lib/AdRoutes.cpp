/*
 * Records each activity ping in the sandbox state and answers it with an empty JSON object. The
 * route handler stores the target as sent beside the parameters that adPingParameters takes from
 * it; decoding comes after splitting, so escaped separators cannot break a pair apart.
 */
#include "sandbox/lib/AdRoutes.h"

#include <string>

#include "platform/base/AsciiText.h"
#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

constexpr const char* kActivityPath = "/ddm/activity/";

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hexadecimal, otherwise the "%" is copied as it stands: "%3B"
    // gives 3 * 16 + 11 = 59, a ";", while a final "%3" stays "%3".
    if (text[i] == '%' && i + 2 < text.size() && platform::hexDigitValue(text[i + 1]) >= 0 &&
        platform::hexDigitValue(text[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(platform::hexDigitValue(text[i + 1]) * 16 + platform::hexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

// An escaped ";" or "=" inside a value stays in that value.
json adPingParameters(const std::string& target) {
  json parameters = json::object();
  std::string raw = target.substr(0, target.find('?'));
  const auto at = raw.find(kActivityPath);
  if (at == std::string::npos) return parameters;
  raw = raw.substr(at + std::string(kActivityPath).size());
  std::size_t from = 0;
  while (from <= raw.size() && !raw.empty()) {
    auto end = raw.find(';', from);
    const std::string piece = raw.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const auto eq = piece.find('=');
    // A piece without "=" is skipped, "a=1=2" gives "a" the value "1=2", and a repeated name keeps
    // its last value.
    if (eq != std::string::npos) parameters[percentDecoded(piece.substr(0, eq))] = percentDecoded(piece.substr(eq + 1));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return parameters;
}

void installAd(Sandbox& sandbox) {
  sandbox.route("GET", "/ddm/activity/.*", [](Sandbox::RouteContext& c) {
    json& pings = c.state["adPings"];
    // The first ping finds no list yet, and push_back needs an array.
    if (!pings.is_array()) pings = json::array();
    pings.push_back({{"target", c.request.target}, {"parameters", adPingParameters(c.request.target)}});
    return SandboxReply::json(json::object());
  });
}

}  // namespace quor::sandbox::routes
