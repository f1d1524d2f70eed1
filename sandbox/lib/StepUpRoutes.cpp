// The sandbox's one-time codes: the password reset by code (request, check, new password) and
// the step-up by code (request and check), plus the acceptance record of updated terms. Codes
// live in the state under "oneTimeCodes" ("reset" and "stepUp", by user name) so tests can read
// them, and each one sent goes to the outbox as an e-mail to the customer; a code wrongly typed
// "codeAttempts" times (a setting, default 3) is void, and in the step-up flow it also locks the
// account. A code is good for "codeLifetime" seconds (default 900)
// of the process clock; an older one answers as used up ("QMG-00218").
//
// Limits, so that codes cannot be guessed by asking for more of them:
// - step-up: at most "codeSends" (default 3) codes per challenge; asking for one more locks the
//   account for real (failure reason "QMG-00289"), so the lock the customer is told of holds.
// - reset: at most "resetCodeSends" (default 3) codes per reset, and at most "resetCodeTries"
//   (default 6) wrong codes per account over all of them (a new code does not give the tries
//   back). Going past either locks the account and refuses further codes (403 "QMG-00201"; the
//   check answers as used up) for "resetLimitSeconds" (default 1800) of the process clock; then
//   the counts start afresh. Both counts live on the account ("resetSends", "resetFailures") and
//   end with the reset: a new password clears them.
//
// A locked account (wrong passwords, step-up codes or answers, the reset's own limit once its
// time is over) is sent its reset code like any other: the reset is its way out, and the new
// password unlocks it. A step-up the reset asks for runs for a locked account too. An address
// with no account is counted alike under "resetDecoys", so its screens run out as an account's
// do and nothing tells which addresses have accounts.
#include "sandbox/lib/StepUpRoutes.h"

#include <cstdio>
#include <string>

#include "platform/base/Clock.h"
#include "sandbox/lib/ResetRoutes.h"
#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"

namespace quor::sandbox::routes {

namespace {

using nlohmann::json;

json& codes(json& state, const char* kind) { return objectAt(objectAt(state, "oneTimeCodes"), kind); }

long nextCounter(json& c) {
  const long next = c["issued"].value("counter", 0L) + 1;
  c["issued"]["counter"] = next;
  return next;
}

// Six digits that differ from one issue to the next.
std::string freshCode(json& c) {
  const long n = nextCounter(c);
  char text[8];
  std::snprintf(text, sizeof text, "%06ld", (n * 7919 + 271828) % 1000000);
  return text;
}

int allowedAttempts(json& c) { return c["settings"].value("codeAttempts", 3); }
double codeLifetime(json& c) { return c["settings"].value("codeLifetime", 900.0); }
double clockNow() { return platform::Clock::current().monotonicTime(); }

// A new code entry; `sends` counts the step-up codes of one challenge.
json freshEntry(json& c, int sends) {
  return json{{"code", freshCode(c)}, {"failures", 0}, {"sends", sends}, {"issuedAt", clockNow()}};
}

bool expired(json& c, const json& entry) { return clockNow() - entry.value("issuedAt", clockNow()) > codeLifetime(c); }
int allowedSends(json& c) { return c["settings"].value("codeSends", 3); }
int allowedResetSends(json& c) { return c["settings"].value("resetCodeSends", 3); }
int allowedResetTries(json& c) { return c["settings"].value("resetCodeTries", 6); }
double resetLimitSeconds(json& c) { return c["settings"].value("resetLimitSeconds", 1800.0); }

// Where a reset's counts are kept: the account, or for an address with no account its stand-in.
json& resetCounts(json& state, json& c, const std::string& userName) {
  if (c["accounts"].contains(userName)) return c["accounts"][userName];
  json& decoy = objectAt(state, "resetDecoys")[userName];
  if (!decoy.is_object()) decoy = json::object();
  return decoy;
}

// Whether a limit reached earlier still refuses codes; once its time is over the counts start afresh.
bool resetLimitHolds(json& c, json& counts) {
  if (!counts.contains("resetLimitedAt")) return false;
  if (clockNow() - counts.value("resetLimitedAt", 0.0) < resetLimitSeconds(c)) return true;
  for (const char* key : {"resetLimitedAt", "resetSends", "resetFailures"}) counts.erase(key);
  return false;
}

// The reset's limit is reached: no more codes for a while, and an account is locked.
void reachResetLimit(json& counts, bool account) {
  counts["resetLimitedAt"] = clockNow();
  if (account) counts["locked"] = true;
}

std::string bearerOwner(json& c, const RecordedRequest& request) {
  std::string value = request.header("Authorization").value_or("");
  const auto blank = value.find_last_of(' ');
  if (blank != std::string::npos) value = value.substr(blank + 1);
  auto owner = c["issued"]["access"].find(value);
  return owner == c["issued"]["access"].end() || !owner->is_string() ? std::string() : owner->get<std::string>();
}

// The customer a step-up code request or check is for: the owner of its access token, else (a reset
// whose code check asked for a step-up; the client holds no access token then) the owner of the
// reset's server session.
std::string stepUpOwner(Sandbox::RouteContext& ctx) {
  json& c = credentials(ctx.state);
  if (auto owner = bearerOwner(c, ctx.request); !owner.empty()) return owner;
  const std::string session = ctx.request.header("q-token").value_or("");
  if (session.empty() || !ctx.state.contains("resetSessions")) return std::string();
  const json& sessions = ctx.state["resetSessions"];
  auto found = sessions.find(session);
  return found == sessions.end() || !found->is_string() ? std::string() : found->get<std::string>();
}

json stepUpTokenBag(json& c, const std::string& userName) {
  const std::string access = "at-" + std::to_string(nextCounter(c));
  const std::string refresh = "rt-" + std::to_string(nextCounter(c));
  c["issued"]["access"][access] = userName;
  c["issued"]["refresh"][refresh] = userName;
  json bag = {{"access_token", access},
              {"refresh_token", refresh},
              {"token_type", "Bearer"},
              {"scope", kFullScope},
              {"deviceID", "sandbox-device"}};
  const json& expires = c["settings"]["accessTokenExpiresIn"];
  if (!expires.is_null()) bag["expires_in"] = expires;
  return bag;
}

// Answers carry the server session token the request sent, unless they name one themselves.
void routeEchoingToken(Sandbox& sandbox, const char* method, const std::string& pattern, Sandbox::Handler handler) {
  sandbox.route(method, pattern, [handler = std::move(handler)](Sandbox::RouteContext& ctx) {
    SandboxReply reply = handler(ctx);
    for (const auto& header : reply.headers) {
      if (header.first == "q-token") return reply;
    }
    if (auto sent = ctx.request.header("q-token"); sent && !sent->empty()) reply.withHeader("q-token", *sent);
    return reply;
  });
}

// One failed attempt at a code; true when the code is now void.
bool spendAttempt(json& c, json& entry) {
  const int failures = entry.value("failures", 0) + 1;
  entry["failures"] = failures;
  return failures >= allowedAttempts(c);
}

}  // namespace

SandboxReply stepUpCodeCheck(Sandbox::RouteContext& ctx) {
  json& c = credentials(ctx.state);
  const json body = ctx.request.jsonBody();
  const std::string userName = stepUpOwner(ctx);
  if (userName.empty()) {
    return SandboxReply::json(json{{"errorResponse", {{"status", 401}, {"reason", "invalid_token"}}}}, 401);
  }
  json& account = c["accounts"][userName];
  auto failure = [](const char* reason) {
    return SandboxReply::json(json{{"challengeStatus", "FAILURE"}, {"challengeFailureReason", reason}});
  };
  // Inside a reset the client holds no access token; a locked account may pass its step-up there.
  const bool insideReset = bearerOwner(c, ctx.request).empty();
  if (account.value("locked", false) && !insideReset) return failure("QMG-00209");
  json& pending = codes(ctx.state, "stepUp");
  if (!pending.contains(userName)) return failure("QMG-00218");
  json& entry = pending[userName];
  if (expired(c, entry)) {
    // Used up by time; a new request may send another code within the challenge's limit.
    entry["code"] = "";
    return failure("QMG-00218");
  }
  if (textOf(body, "2faValue") != textOf(entry, "code")) {
    if (spendAttempt(c, entry)) {
      pending.erase(userName);
      account["locked"] = true;
      return failure("QMG-00209");
    }
    return failure("QMG-00214");
  }
  pending.erase(userName);
  // Inside a reset the passed code only clears the reset's challenge: no tokens, so the reset's
  // server session still sets the new password.
  json reply = insideReset ? json::object() : stepUpTokenBag(c, userName);
  reply["locale"] = account.value("locale", "en-US");
  if (account.value("afterCode", "") == "ACCEPT_NEW_TERMS") {
    json guids = json::array();
    if (c.contains("terms") && c["terms"].contains("TC")) {
      for (const auto& t : c["terms"]["TC"]) guids.push_back(json{{"guid", t.value("guid", "")}});
    }
    reply["challengeStatus"] = "ACCEPT_NEW_TERMS";
    reply["tncEntryInfo"] = guids;
  } else {
    reply["challengeStatus"] = "SUCCESS";
    account["signIn"] = "LOGIN_SUCCESS";
  }
  return SandboxReply::json(reply);
}

void installStepUp(Sandbox& sandbox) {
  // The reset-link e-mail and the reset-code request share this path; the code request names
  // the merchant in its context.
  routeEchoingToken(sandbox, "POST", "/consumer-api/v1/lostPassword", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const json body = ctx.request.jsonBody();
    const std::string userName = textOf(body, "userName");
    const bool known = !userName.empty() && c["accounts"].contains(userName);
    const bool codeRequest = body.is_object() && body.contains("context") && body["context"].is_object() &&
                             body["context"].contains("merchantApiKey");
    if (!codeRequest || userName.empty()) {
      if (known) return resetLinkRequest(ctx, userName);
      codes(ctx.state, "reset").erase(userName);
      return statusError(404, "QMG-00297");
    }
    json& counts = resetCounts(ctx.state, c, userName);
    bool limited = resetLimitHolds(c, counts);
    if (!limited) {
      const int sends = counts.value("resetSends", 0) + 1;
      counts["resetSends"] = sends;
      if (sends > allowedResetSends(c)) {
        reachResetLimit(counts, known);
        limited = true;
      }
    }
    if (!known) {
      codes(ctx.state, "reset").erase(userName);  // its next tries start afresh, as a new code's would
      return limited ? statusError(403, "QMG-00201") : statusError(404, "QMG-00297");
    }
    if (limited) {
      codes(ctx.state, "reset").erase(userName);
      return statusError(403, "QMG-00201");
    }
    json& entry = codes(ctx.state, "reset")[userName] = freshEntry(c, counts.value("resetSends", 1));
    sendMessage(ctx.state, "e-mail", userName,
                "Your Quor Riduvori code to reset your password is " + textOf(entry, "code") + ".");
    return SandboxReply::json(json{{"responseStatus", okStatus()}});
  });

  // The reset-code check opens a server session that may set a new password.
  routeEchoingToken(sandbox, "POST", "/consumer-api/v1/account/forgotPassword/verifyToken",
                    [](Sandbox::RouteContext& ctx) {
                      json& c = credentials(ctx.state);
                      const json body = ctx.request.jsonBody();
                      const std::string userName = textOf(body, "userName");
                      json& pending = codes(ctx.state, "reset");
                      if (!pending.contains(userName)) {
                        // An address with no account was told a code was sent: its tries answer as wrong codes
                        // and run out alike, so the check does not reveal which addresses have accounts. Its
                        // stand-in entry is kept once used up, since an account's used-up code answers as gone.
                        // A locked account answers like an unknown address: its lock shows at sign-in.
                        const bool usable = c["accounts"].contains(userName) &&
                                            !c["accounts"][userName].value("locked", false);
                        if (userName.empty() || usable) return statusError(403, "QMG-00218");
                        pending[userName] = freshEntry(c, 1);
                        pending[userName]["decoy"] = true;
                      }
                      json& entry = pending[userName];
                      const bool decoy = entry.value("decoy", false);
                      auto usedUp = [&] {
                        if (decoy) {
                          entry["usedUp"] = true;
                        } else {
                          pending.erase(userName);
                        }
                        return statusError(403, "QMG-00218");
                      };
                      if (entry.value("usedUp", false) || expired(c, entry)) return usedUp();
                      if (decoy || textOf(body, "activationToken") != textOf(entry, "code")) {
                        // Tries are counted per account (or address) over every code of the reset.
                        json& counts = resetCounts(ctx.state, c, userName);
                        const int tries = counts.value("resetFailures", 0) + 1;
                        counts["resetFailures"] = tries;
                        if (tries >= allowedResetTries(c)) {
                          reachResetLimit(counts, !decoy);
                          return usedUp();
                        }
                        if (spendAttempt(c, entry)) return usedUp();
                        return statusError(403, "QMG-00214");
                      }
                      pending.erase(userName);
                      const json& account = c["accounts"][userName];
                      json reply = {{"locale", account.value("locale", "en-US")}, {"responseStatus", okStatus()}};
                      if (account.value("signIn", "") == "CHALLENGE") {
                        reply["status"] = "CHALLENGE";
                        reply["scope"] = kStepUpScope;
                        reply["challengeInfo"] = challengeInfo(c, userName, account);
                      } else {
                        reply["status"] = "SUCCESS";
                      }
                      const std::string session = freshSessionToken(ctx.state);
                      objectAt(ctx.state, "resetSessions")[session] = userName;
                      return SandboxReply::json(reply).withHeader("q-token", session);
                    });

  routeEchoingToken(sandbox, "POST", "/consumer-api/v1/account/ARMGUID/resetPassword", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    json& sessions = objectAt(ctx.state, "resetSessions");
    const std::string session = ctx.request.header("q-token").value_or("");
    if (session.empty() || !sessions.contains(session)) return statusError(401, "9101");
    const std::string userName = sessions[session];
    json& account = c["accounts"][userName];
    const std::string password = textOf(ctx.request.jsonBody(), "newPassword");
    if (password.empty() || password == textOf(account, "password")) return statusError(406, "QMG-00220");
    sessions.erase(session);
    account["password"] = password;
    account["failures"] = 0;
    account["answerFailures"] = 0;
    account["locked"] = false;
    for (const char* key : {"resetSends", "resetFailures", "resetLimitedAt"}) account.erase(key);
    return SandboxReply::json(json{{"responseStatus", okStatus()}});
  });

  // The step-up code request: a code for the customer the access token belongs to.
  routeEchoingToken(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/2fa/challenge", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const std::string userName = stepUpOwner(ctx);
    if (userName.empty()) {
      return SandboxReply::json(json{{"errorResponse", {{"status", 401}, {"reason", "invalid_token"}}}}, 401);
    }
    const auto form = ctx.request.formBody();
    auto key = form.find("2faContextKey");
    if (key == form.end() || key->second != userName) return statusError(404, "QMG-00297");
    const bool insideReset = bearerOwner(c, ctx.request).empty();
    if (c["accounts"][userName].value("locked", false) && !insideReset) return statusError(403, "QMG-00289");
    json& pending = codes(ctx.state, "stepUp");
    const int sends = pending.contains(userName) ? pending[userName].value("sends", 0) : 0;
    if (sends >= allowedSends(c)) {
      // One code too many: the account is locked for real, as the answer says.
      c["accounts"][userName]["locked"] = true;
      pending.erase(userName);
      return SandboxReply::json(json{{"challengeStatus", "FAILURE"}, {"challengeFailureReason", "QMG-00289"}});
    }
    pending[userName] = freshEntry(c, sends + 1);
    sendMessage(ctx.state, "e-mail", userName,
                "Your Quor Riduvori verification code is " + textOf(pending[userName], "code") + ".");
    return SandboxReply::json(json{{"challengeStatus", "SUCCESS"}}, 201);
  });

  // Accepted terms are recorded on the account the access token belongs to.
  routeEchoingToken(sandbox, "POST", "/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/([^/]+)",
                    [](Sandbox::RouteContext& ctx) {
                      json& c = credentials(ctx.state);
                      const std::string userName = bearerOwner(c, ctx.request);
                      json record = {{"service", ctx.captures[1]}, {"params", ctx.request.jsonBody()}};
                      if (!userName.empty()) c["accounts"][userName]["acceptedTerms"] = record;
                      objectAt(ctx.state, "termsAcceptances")[ctx.captures[1]] = record;
                      return SandboxReply::json(json{{"responseStatus", okStatus()}});
                    });
}

}  // namespace quor::sandbox::routes
