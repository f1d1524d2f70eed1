#pragma once

#include <string>

#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

// The older password reset by e-mailed link: the request shares its path with the reset-code
// request, whose route hands it the requests that name no merchant, for an account on record.
// Each link "sent" is kept under the state's "resetLinks" by user name ({"sends": count, "link":
// the address of the last one}); a locked account answers "QMG-00202" (HTTP 403), one whose
// "status" is "DISABLED" answers "QMG-00203" (HTTP 403).
SandboxReply resetLinkRequest(Sandbox::RouteContext& ctx, const std::string& userName);

}  // namespace quor::sandbox::routes
