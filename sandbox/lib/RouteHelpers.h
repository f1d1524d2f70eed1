#pragma once

// Small pieces the sandbox's route files share: answers in the service's shapes, reading and
// growing the fixture state, the scopes and the server session token.
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxReply.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

inline const std::string kStepUpScope = "/apps/qxo-mobile/oauth2/token/2fa";
inline const std::string kFullScope = "/apps/qxo-mobile/oauth2/token wallet";

inline SandboxReply ok(nlohmann::json body = nlohmann::json::object()) { return SandboxReply::json(body); }

// The wallet's refusal: the status as text, as the card and address operations answer.
inline SandboxReply failure(int status, const std::string& code) {
  return SandboxReply::json({{"responseStatus", {{"code", code}, {"status", std::to_string(status)}}}}, status);
}
// A refusal with a message, the status as a number.
inline SandboxReply failure(int status, const std::string& code, const std::string& message) {
  return SandboxReply::json({{"responseStatus", {{"code", code}, {"status", status}, {"message", message}}}}, status);
}
// The sign-in and one-time-code services' refusal and success status.
inline SandboxReply statusError(int status, const std::string& code) {
  return SandboxReply::json(
      nlohmann::json{{"responseStatus", {{"code", code}, {"status", status}, {"severity", "ERROR"}}}}, status);
}
inline nlohmann::json okStatus() { return nlohmann::json{{"code", "0"}, {"status", 200}, {"severity", "INFO"}}; }

// The member's text, or empty when it is missing, not text, or `object` is no object.
inline std::string textOf(const nlohmann::json& object, const char* key) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// True for a text of blanks alone (or none at all).
inline bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

inline std::string lower(std::string text) {
  for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The object under `key`, made (replacing anything else there) when missing.
inline nlohmann::json& objectAt(nlohmann::json& parent, const char* key) {
  if (!parent.contains(key) || !parent[key].is_object()) parent[key] = nlohmann::json::object();
  return parent[key];
}

// Sends a message to a person (Sandbox::outbox): `channel` "e-mail" or "text message".
inline void sendMessage(nlohmann::json& state, const std::string& channel, const std::string& to,
                        const std::string& text) {
  nlohmann::json& sent = state["outbox"];
  if (!sent.is_array()) sent = nlohmann::json::array();
  sent.push_back({{"channel", channel}, {"to", to}, {"text", text}});
}

// One of the signed-in customer's wallet lists ("cards", "addresses"), made when missing.
inline nlohmann::json& customerList(Sandbox::RouteContext& c, const char* list) {
  nlohmann::json& entries = walletCustomer(c)[list];
  if (!entries.is_array()) entries = nlohmann::json::array();
  return entries;
}

// A new identifier of a kind: "addr-new-1", "card-new-2", ...
inline std::string nextId(Sandbox::RouteContext& c, const std::string& prefix) {
  nlohmann::json& ids = c.state["issuedIds"];
  if (!ids.is_object()) ids = nlohmann::json::object();
  const int issued = ids.value(prefix, 0) + 1;
  ids[prefix] = issued;
  return prefix + "-new-" + std::to_string(issued);
}

inline nlohmann::json::iterator findById(nlohmann::json& list, const std::string& id) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (textOf(*it, "id") == id) return it;
  }
  return list.end();
}

// The sign-in service's state: accounts, settings and what it has issued.
inline nlohmann::json& credentials(nlohmann::json& state) {
  nlohmann::json& c = objectAt(state, "credentials");
  for (const char* key : {"accounts", "settings", "issued"}) objectAt(c, key);
  for (const char* key : {"access", "refresh", "challenges", "challengeSets", "revokedSessionTokens"}) {
    objectAt(c["issued"], key);
  }
  return c;
}

// A fresh server session token from the session's counter.
inline std::string freshSessionToken(nlohmann::json& state) {
  nlohmann::json& session = objectAt(state, "session");
  const int issued = session.value("issuedTokens", 0) + 1;
  session["issuedTokens"] = issued;
  session["lastToken"] = "qt-" + std::to_string(issued);
  return session["lastToken"];
}

}  // namespace quor::sandbox::routes
