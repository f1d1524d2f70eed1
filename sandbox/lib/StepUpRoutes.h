#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

// The step-up code check; it shares its path with the security answers' token grant, whose
// route hands it the requests that carry a code.
SandboxReply stepUpCodeCheck(Sandbox::RouteContext& ctx);

// A fresh security-question challenge for the account (answers left out), registered in the
// state so the answer route can find it; the sign-in and the step-up routes both issue them. The
// questions are the set named `set`, else the account's "questions", else "securityQuestions".
nlohmann::json challengeInfo(nlohmann::json& c, const std::string& userName, const nlohmann::json& account,
                             const std::string& set = "");

}  // namespace quor::sandbox::routes
