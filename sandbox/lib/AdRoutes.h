#pragma once

namespace quor::sandbox {

class Sandbox;

namespace routes {

// The ad-measurement service's activity endpoint: every conversion ping is answered 200 and kept
// in the state under "adPings" as {"target": the request target as sent, "parameters": the
// path's name=value pairs, decoded}.
void installAd(Sandbox& sandbox);

}  // namespace routes
}  // namespace quor::sandbox
