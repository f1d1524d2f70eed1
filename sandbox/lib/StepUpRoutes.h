#pragma once

#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

// The step-up code check; it shares its path with the security answers' token grant, whose
// route hands it the requests that carry a code.
SandboxReply stepUpCodeCheck(Sandbox::RouteContext& ctx);

}  // namespace quor::sandbox::routes
