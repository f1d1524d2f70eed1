/*
 * Answers a request for a reset link: a locked or disabled account is refused, otherwise the send
 * is counted, the link stored and a message put in the outbox, all in the sandbox's shared state.
 */
#include "sandbox/lib/ResetRoutes.h"

#include <nlohmann/json.hpp>

#include "sandbox/lib/RouteHelpers.h"

namespace quor::sandbox::routes {

namespace {

using nlohmann::json;

SandboxReply refused(const char* code) {
  return SandboxReply::json(json{{"responseStatus", {{"code", code}, {"status", 403}, {"severity", "ERROR"}}}}, 403);
}

}  // namespace

SandboxReply resetLinkRequest(Sandbox::RouteContext& ctx, const std::string& userName) {
  // The user must be on record: for an unknown name [] would add a null account, and value()
  // throws on null.
  const json& account = ctx.state["credentials"]["accounts"][userName];
  if (account.value("locked", false)) return refused("QMG-00202");
  if (account.value("status", "") == "DISABLED") return refused("QMG-00203");
  json& links = ctx.state["resetLinks"];
  if (!links.is_object()) links = json::object();
  // The count also makes each link differ: the first is "/reset?n=1", the next "/reset?n=2", which
  // replaces it.
  const int sends = links.contains(userName) ? links[userName].value("sends", 0) + 1 : 1;
  links[userName] = json{{"sends", sends}, {"link", "/reset?n=" + std::to_string(sends)}};
  sendMessage(ctx.state, "e-mail", userName,
              "Reset your Quor Riduvori password: " + links[userName]["link"].get<std::string>());
  return SandboxReply::json(
      json{{"responseStatus", {{"code", "0"}, {"status", 200}, {"severity", "INFO"}}}, {"status", "SUCCESS"}});
}

}  // namespace quor::sandbox::routes
