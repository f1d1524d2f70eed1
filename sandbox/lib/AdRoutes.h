#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quor::sandbox {

class Sandbox;

namespace routes {

// The ad-measurement service's activity endpoint: every conversion ping is answered 200 and kept
// in the state under "adPings" as {"target": the request target as sent, "parameters": the
// path's name=value pairs, decoded}.
void installAd(Sandbox& sandbox);
// A ping's parameters from its request target: the raw path after "/ddm/activity/", split at
// ";" and then at the first "=", each part decoded.
nlohmann::json adPingParameters(const std::string& target);

}  // namespace routes
}  // namespace quor::sandbox
