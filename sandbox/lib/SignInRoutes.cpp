// The sandbox's account side: token grants, challenge answers, token renewal, the server
// session's renewal and logout, sign-up, identity lookup, terms and lost password, over the
// accounts of the "credentials" fixture.
#include <map>
#include <optional>
#include <string>

#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "sandbox/lib/StepUpRoutes.h"

namespace quor::sandbox::routes {

namespace {

using nlohmann::json;

const std::string kOTPScope = "/apps/qxo-mobile/oauth2/token/2fa/challenge";

// A fresh token of a kind: "at-7", "rt-8", ...
std::string issue(json& c, const char* prefix) {
  const long next = c["issued"].value("counter", 0L) + 1;
  c["issued"]["counter"] = next;
  return std::string(prefix) + "-" + std::to_string(next);
}

SandboxReply tokenError(int status, const std::string& reason, const std::string& location) {
  json error = {{"status", status}, {"reason", reason}};
  if (!location.empty()) error["details"] = json::array({json{{"location", location}}});
  return SandboxReply::json(json{{"errorResponse", error}}, status);
}

// The token bag of a reply; "expires_in" is left out when the setting is null.
json tokenBag(json& c, const std::string& userName, const std::string& scope, bool withRefresh) {
  const std::string access = issue(c, "at");
  c["issued"]["access"][access] = userName;
  json bag = {{"access_token", access}, {"token_type", "Bearer"}, {"scope", scope}, {"deviceID", "sandbox-device"}};
  const json& expires = c["settings"]["accessTokenExpiresIn"];
  if (!expires.is_null()) bag["expires_in"] = expires;
  if (withRefresh) {
    const std::string refresh = issue(c, "rt");
    c["issued"]["refresh"][refresh] = userName;
    bag["refresh_token"] = refresh;
  }
  return bag;
}

// What a customer's sign-in opens on: success, a challenge or new terms.
json signInAnswer(json& c, const std::string& userName, const json& account, bool withRefresh) {
  const std::string outcome = account.value("signIn", "LOGIN_SUCCESS");
  if (outcome == "CHALLENGE") {
    const bool code = account.value("challenge", "questions") == "code";
    json reply = tokenBag(c, userName, code ? kOTPScope + " " + kStepUpScope : kStepUpScope, false);
    reply["status"] = "CHALLENGE";
    reply["challengeInfo"] = challengeInfo(c, userName, account);
    return reply;
  }
  json reply = tokenBag(c, userName, kFullScope, withRefresh && outcome == "LOGIN_SUCCESS");
  reply["status"] = outcome;
  reply["locale"] = account.value("locale", "en-US");
  if (outcome == "ACCEPT_NEW_TERMS") {
    json guids = json::array();
    if (c.contains("terms") && c["terms"].contains("TC")) {
      for (const auto& t : c["terms"]["TC"]) guids.push_back(json{{"guid", t.value("guid", "")}});
    }
    reply["tncEntryInfo"] = guids;
  }
  return reply;
}

SandboxReply passwordGrant(json& c, const std::map<std::string, std::string>& form) {
  const auto user = form.find("username");
  const auto pass = form.find("password");
  if (user == form.end() || pass == form.end()) return tokenError(400, "invalid_request", "");
  auto it = c["accounts"].find(user->second);
  if (it == c["accounts"].end() || !it->contains("password")) return tokenError(400, "invalid_grant", "QMG-00215");
  json& account = *it;
  if (account.value("locked", false)) return tokenError(400, "invalid_grant_loginlockout", "QMG-00201");
  if (account["password"] != pass->second) {
    const int failures = account.value("failures", 0) + 1;
    account["failures"] = failures;
    const int lockAfter = c["settings"].value("lockAfterFailures", 5);
    if (failures >= lockAfter) {
      account["locked"] = true;
      return tokenError(400, "invalid_grant_loginlockout", "QMG-00201");
    }
    // The last attempt before the lock-out is announced.
    return tokenError(400, "invalid_grant", failures + 1 == lockAfter ? "QMG-00216" : "QMG-00215");
  }
  account["failures"] = 0;
  c["lastSignedIn"] = user->second;
  return SandboxReply::json(signInAnswer(c, user->second, account, true));
}

SandboxReply refreshGrant(json& c, const std::map<std::string, std::string>& form) {
  auto token = form.find("refresh_token");
  if (token == form.end()) return tokenError(400, "invalid_request", "refresh_token");
  auto owner = c["issued"]["refresh"].find(token->second);
  if (owner == c["issued"]["refresh"].end()) return tokenError(400, "invalid_grant", "refresh_token");
  const std::string userName = owner->get<std::string>();
  json& account = c["accounts"][userName];
  if (account.value("locked", false)) return tokenError(400, "invalid_grant_loginlockout", "QMG-00201");
  json reply;
  if (account.contains("refreshSignIn")) {
    // An account may open on a challenge or new terms after a refresh grant too.
    json asked = account;
    asked["signIn"] = account["refreshSignIn"];
    reply = signInAnswer(c, userName, asked, false);
  } else {
    reply = tokenBag(c, userName, kFullScope, false);
    reply["status"] = "LOGIN_SUCCESS";
    reply["locale"] = account.value("locale", "en-US");
  }
  // A token the password did not renew: the wallet's card and address changes refuse it.
  c["issued"]["fromRefresh"][reply["access_token"].get<std::string>()] = true;
  return SandboxReply::json(reply);
}

// The question set a challenge asks: the account's "questions" (a name in "questionSets"), else
// the default "securityQuestions"; the further challenge asks the account's "secondQuestions".
const json& questionSet(const json& c, const std::string& name) {
  static const json kEmpty = json::object();
  if (!name.empty() && c.contains("questionSets") && c["questionSets"].contains(name)) return c["questionSets"][name];
  return c.contains("securityQuestions") ? c["securityQuestions"] : kEmpty;
}

// Whether every sub-question of the challenge's set is answered rightly.
bool answersRight(const json& c, const json& answerList, const std::string& setName) {
  const json& set = questionSet(c, setName);
  if (!answerList.is_array() || !set.contains("subQuestionList")) return false;
  const json& questions = set["subQuestionList"];
  // A challenge without sub-questions takes one answer to its question text.
  if (questions.empty()) {
    return answerList.size() == 1 && answerList[0].value("answer", "") == set.value("answer", "");
  }
  if (answerList.size() != questions.size()) return false;
  for (const auto& q : questions) {
    bool found = false;
    for (const auto& a : answerList) {
      if (a.value("subQuestionId", "") == q.value("subQuestionId", "")) {
        found = a.value("answer", "") == q.value("answer", "");
      }
    }
    if (!found) return false;
  }
  return true;
}

// The set a challenge token was issued with ("" for the default set).
std::string setOfChallenge(json& c, const std::string& token) {
  const json& sets = c["issued"]["challengeSets"];
  return sets.is_object() && sets.contains(token) && sets[token].is_string() ? sets[token].get<std::string>() : "";
}

// Right answers to the first challenge of an account with "secondQuestions" are followed by one
// further challenge of that set.
std::optional<json> furtherChallenge(json& c, const std::string& userName, const json& account,
                                     const std::string& answeredSet) {
  const std::string second = account.value("secondQuestions", "");
  if (second.empty() || answeredSet == second) return std::nullopt;
  json reply = {{"status", "CHALLENGE"}, {"challengeInfo", challengeInfo(c, userName, account, second)}};
  return reply;
}

std::string bearerToken(const RecordedRequest& request) {
  std::string value = request.header("Authorization").value_or("");
  const auto blank = value.find_last_of(' ');
  return blank == std::string::npos ? value : value.substr(blank + 1);
}

// Like every wallet answer, these carry the server session token: the one the request sent, or a
// fresh one when it sent none (or the state asks for rotation on every answer). An answer that
// already names a token (a renewal) keeps it; one that says the session is over carries none.
void attachSessionToken(Sandbox::RouteContext& ctx, SandboxReply& reply) {
  for (const auto& header : reply.headers) {
    if (header.first == "q-token") return;
  }
  if (reply.status == 401 && reply.body.find("\"9101\"") != std::string::npos) return;
  json& session = ctx.state["session"];
  if (!session.is_object()) session = json::object();
  auto sent = ctx.request.header("q-token");
  std::string token;
  if (sent && !sent->empty() && !session.value("rotateEveryAnswer", false)) {
    token = *sent;
  } else {
    const int issued = session.value("issuedTokens", 0) + 1;
    session["issuedTokens"] = issued;
    token = "qt-" + std::to_string(issued);
  }
  session["lastToken"] = token;
  reply.withHeader("q-token", token);
}

void route(Sandbox& sandbox, const char* method, const std::string& pattern, Sandbox::Handler handler) {
  sandbox.route(method, pattern, [handler = std::move(handler)](Sandbox::RouteContext& ctx) {
    SandboxReply reply = handler(ctx);
    attachSessionToken(ctx, reply);
    return reply;
  });
}

}  // namespace

json challengeInfo(json& c, const std::string& userName, const json& account, const std::string& set) {
  const std::string token = issue(c, "sm");
  c["issued"]["challenges"][token] = userName;
  const std::string setName = set.empty() ? account.value("questions", "") : set;
  if (!setName.empty()) c["issued"]["challengeSets"][token] = setName;
  const json& questions = questionSet(c, setName);
  json list = json::array();
  if (questions.contains("subQuestionList")) {
    for (const auto& q : questions["subQuestionList"]) {
      json shown = q;
      shown.erase("answer");
      list.push_back(shown);
    }
  }
  return json{{"smChallengeToken", token},
              {"tmSessionId", "tm-" + token},
              {"locale", account.value("locale", "en-US")},
              {"targetURI", "/apps/qxo-mobile/oauth2/token"},
              {"correlationId", "corr-" + token},
              {"eventId", "evt-" + token},
              {"questionCode", questions.value("questionCode", "")},
              {"questionText", questions.value("questionText", "")},
              {"subQuestionList", list}};
}

void installSignIn(Sandbox& sandbox) {
  route(sandbox, "POST", "/apps/qxo-mobile/oauth2/token", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const auto form = ctx.request.formBody();
    auto grant = form.find("grant_type");
    const std::string type = grant == form.end() ? "" : grant->second;
    if (type == "password") return passwordGrant(c, form);
    if (type == "refresh_token") return refreshGrant(c, form);
    return tokenError(400, "unsupported_grant_type", "");
  });

  // Security answers sent as a token grant.
  route(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/2fa", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const json body = ctx.request.jsonBody();
    if (body.is_object() && body.contains("2faValue")) return stepUpCodeCheck(ctx);
    if (!body.is_object() || !body.contains("smChallengeToken")) return tokenError(400, "invalid_request", "");
    const std::string token = textOf(body, "smChallengeToken");
    auto owner = c["issued"]["challenges"].find(token);
    if (owner == c["issued"]["challenges"].end()) return tokenError(400, "invalid_grant", "QMG-00208");
    const std::string userName = owner->get<std::string>();
    json& account = c["accounts"][userName];
    const std::string answeredSet = setOfChallenge(c, token);
    if (!answersRight(c, body.value("answerList", json::array()), answeredSet)) {
      const int failures = account.value("answerFailures", 0) + 1;
      account["answerFailures"] = failures;
      if (failures >= 3) {
        account["locked"] = true;
        return tokenError(400, "invalid_grant_loginlockout", "");
      }
      return tokenError(400, "invalid_grant", "QMG-00207");
    }
    c["issued"]["challenges"].erase(token);
    account["answerFailures"] = 0;
    if (auto further = furtherChallenge(c, userName, account, answeredSet)) {
      json reply = tokenBag(c, userName, kStepUpScope, false);
      reply.update(*further);
      return SandboxReply::json(reply);
    }
    json reply = tokenBag(c, userName, kFullScope, true);
    reply["status"] = "LOGIN_SUCCESS";
    return SandboxReply::json(reply);
  });

  // The answer check outside the token flow: it opens a server session.
  route(sandbox, "POST", "/consumer-api/v2/account/ARMGUID/challenge/verifyUserChallengeAnswer",
        [](Sandbox::RouteContext& ctx) {
          json& c = credentials(ctx.state);
          const json body = ctx.request.jsonBody();
          const std::string token = body.is_object() ? textOf(body, "smChallengeToken") : "";
          if (!c["issued"]["challenges"].contains(token)) return statusError(403, "QMG-00208");
          const std::string answeredSet = setOfChallenge(c, token);
          if (!answersRight(c, body.value("answerList", json::array()), answeredSet)) {
            return statusError(403, "QMG-00207");
          }
          const std::string userName = c["issued"]["challenges"][token];
          c["issued"]["challenges"].erase(token);
          if (auto further = furtherChallenge(c, userName, c["accounts"][userName], answeredSet)) {
            (*further)["responseStatus"] = okStatus();
            return SandboxReply::json(*further);
          }
          const std::string session = freshSessionToken(ctx.state);
          // Inside a reset the new server session is still the reset's: the client takes over
          // whatever session token an answer brings and sets the new password with it. The passed
          // answers confirm the customer, so the sign-in with the new password is not challenged
          // again (as after a passed step-up code).
          json& resets = objectAt(ctx.state, "resetSessions");
          const std::string sent = ctx.request.header("q-token").value_or("");
          if (!sent.empty() && resets.contains(sent) && resets[sent] == userName) {
            resets.erase(sent);
            resets[session] = userName;
            c["accounts"][userName]["signIn"] = "LOGIN_SUCCESS";
          }
          SandboxReply reply = SandboxReply::json(json{{"status", "SUCCESS"}, {"responseStatus", okStatus()}});
          reply.withHeader("q-token", session);
          reply.withHeader("Q-TOKEN.EXPIRES-IN", std::to_string(c["settings"].value("serverSessionLength", 600)));
          return reply;
        });

  // Terms accepted: the token bag of the customer the access token belongs to.
  route(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/tnc", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    auto owner = c["issued"]["access"].find(bearerToken(ctx.request));
    if (owner == c["issued"]["access"].end()) return tokenError(401, "invalid_token", "");
    const std::string userName = owner->get<std::string>();
    c["accounts"][userName]["signIn"] = "LOGIN_SUCCESS";
    json reply = tokenBag(c, userName, kFullScope, true);
    reply["status"] = "LOGIN_SUCCESS";
    return SandboxReply::json(reply);
  });

  route(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/renewal", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const std::string old = bearerToken(ctx.request);
    auto owner = c["issued"]["access"].find(old);
    if (owner == c["issued"]["access"].end()) return tokenError(401, "invalid_token", "");
    const std::string userName = owner->get<std::string>();
    c["issued"]["access"].erase(old);
    return SandboxReply::json(tokenBag(c, userName, kFullScope, false));
  });

  auto sessionToken = [](const RecordedRequest& request) { return request.header("q-token").value_or(""); };
  route(sandbox, "POST", "/consumer-api/v1/renewal", [sessionToken](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const std::string token = sessionToken(ctx.request);
    if (token.empty() || c["issued"]["revokedSessionTokens"].contains(token)) return statusError(401, "9101");
    c["issued"]["revokedSessionTokens"][token] = true;
    SandboxReply reply = SandboxReply::json(json{{"responseStatus", okStatus()}});
    const std::string fresh = freshSessionToken(ctx.state);
    // A renewed enrolling session is still the same new customer's.
    json& enrolling = objectAt(objectAt(ctx.state, "enrolment"), "sessions");
    if (enrolling.contains(token)) enrolling[fresh] = enrolling[token];
    reply.withHeader("q-token", fresh);
    return reply;
  });
  route(sandbox, "POST", "/consumer-api/v2/logout", [sessionToken](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const std::string token = sessionToken(ctx.request);
    if (token.empty() || c["issued"]["revokedSessionTokens"].contains(token)) return statusError(401, "9101");
    c["issued"]["revokedSessionTokens"][token] = true;
    return SandboxReply::json(json{{"responseStatus", okStatus()}});
  });

  // Enrolment: one account per user name (a second enrolment is refused as "in use").
  route(sandbox, "POST", "/consumer-api/v1/account/ARMGUID", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const json body = ctx.request.jsonBody();
    const json user = body.is_object() ? body.value("quser", json::object()) : json::object();
    std::string userName = textOf(user, "emailAddress");
    if (user.contains("phoneNumber")) userName = textOf(user, "phoneNumber");
    if (userName.empty() || textOf(user, "password").empty()) return statusError(400, "QMG-00303");
    if (c["accounts"].contains(userName)) return statusError(409, "QMG-00302");
    // The new account's wallet is the one it filled while enrolling (the enrolment may have looked up
    // the e-mail address and signed up with a mobile number), else its own.
    std::string wallet = userName;
    const json& enrolling = objectAt(objectAt(ctx.state, "enrolment"), "sessions");
    const auto session = enrolling.find(ctx.request.header("q-token").value_or(""));
    if (session != enrolling.end() && session->is_string()) wallet = session->get<std::string>();
    c["accounts"][userName] =
        json{{"password", user["password"]},
             {"customer", wallet},
             {"signIn", "LOGIN_SUCCESS"},
             {"firstName", textOf(user, "firstName")},
             {"lastName", textOf(user, "lastName")},
             {"acceptedTerms", body.is_object() ? body.value("termsGUIDs", json::array()) : json::array()},
             {"locale", textOf(user, "languageCode").empty() ? "en-US" : textOf(user, "languageCode")}};
    return SandboxReply::json(json{{"responseStatus", okStatus()}});
  });

  // The identity lookup. A user name without an account marks the server session as enrolling:
  // the intent it sets holds an empty wallet.
  route(sandbox, "POST", "/consumer-api/v1/lookupUserName", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const json body = ctx.request.jsonBody();
    const std::string userName = body.is_object() ? textOf(body, "userName") : "";
    if (userName.empty()) return statusError(400, "QMG-00303");
    std::string status = "NOT_PRESENT";
    if (auto it = c["accounts"].find(userName); it != c["accounts"].end()) {
      status = it->value("lookup", "PRESENT");
    }
    SandboxReply reply = SandboxReply::json(json{{"lookupStatus", status}, {"responseStatus", okStatus()}});
    if (status == "NOT_PRESENT") {
      std::string session = ctx.request.header("q-token").value_or("");
      if (session.empty()) {
        session = freshSessionToken(ctx.state);
        reply.withHeader("q-token", session);
      }
      ctx.state["enrolment"]["sessions"][session] = userName;
      // A new enrolment starts with an empty wallet: an earlier one never finished leaves nothing.
      objectAt(ctx.state, "customers").erase(userName);
    }
    return reply;
  });

  // The terms in force for a country (its numeric code): "termsByCountry" names a country's own
  // list, every other country gets "terms".
  route(sandbox, "GET", "/consumer-api/v1/termsAndConditions/service/([^/]+)/country/([^/]+)/language/([^/]+)",
        [](Sandbox::RouteContext& ctx) {
          json& c = credentials(ctx.state);
          json reply = c.contains("terms") ? c["terms"] : json{{"TC", json::array()}};
          if (c.contains("termsByCountry") && c["termsByCountry"].contains(ctx.captures[2])) {
            reply = c["termsByCountry"][ctx.captures[2]];
          }
          reply["service"] = ctx.captures[1];
          reply["country"] = ctx.captures[2];
          reply["language"] = ctx.captures[3];
          return SandboxReply::json(reply);
        });
  route(sandbox, "POST", "/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/([^/]+)",
        [](Sandbox::RouteContext&) {
          return SandboxReply::json(json{{"responseStatus", okStatus()}});
        });

  // The policy-update page the updated-terms screen shows.
  sandbox.route("GET", "/legal/policy_updates", [](Sandbox::RouteContext& ctx) {
    const std::string country = ctx.request.param("country").value_or("");
    std::string safe;
    for (char ch : country) {
      if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) safe += ch;
    }
    return SandboxReply::text(
        200,
        "<html><body><h1>Policy updates</h1><p>What changed in our terms (" + safe +
            ").</p><p><a href=\"/legal/policy_updates?display=widget&amp;country=" + safe +
            "&amp;page=earlier\">Earlier updates</a> <a href=\"https://partner.example/offers\">Partner offers</a>"
            "</p></body></html>",
        "text/html; charset=utf-8");
  });

  // Card and address changes need a token a password renewed in this session: one from the
  // refresh-token grant alone is refused, whatever the client thinks it may do.
  auto restricted = [](Sandbox::RouteContext& ctx) -> std::optional<SandboxReply> {
    json& c = credentials(ctx.state);
    const std::string token = ctx.request.header("access_token").value_or("");
    if (token.empty() || !c["issued"].contains("fromRefresh") || !c["issued"]["fromRefresh"].contains(token)) {
      return std::nullopt;
    }
    return statusError(403, "QMG-00219");
  };
  const std::string id = "([^/]+)";
  sandbox.guard("POST", "/wallet-services-web/pi/account/ARMGUID/paymentinstrument", restricted);
  sandbox.guard("POST", "/wallet-services-web/account/ARMGUID/address", restricted);
  for (const char* method : {"PUT", "DELETE"}) {
    sandbox.guard(method, "/wallet-services-web/pi/account/" + id + "/paymentinstrument/" + id, restricted);
    sandbox.guard(method, "/wallet-services-web/account/ARMGUID/address/" + id, restricted);
  }

  // The reset-link e-mail and the reset code request share this path.
  route(sandbox, "POST", "/consumer-api/v1/lostPassword", [](Sandbox::RouteContext& ctx) {
    json& c = credentials(ctx.state);
    const json body = ctx.request.jsonBody();
    const std::string userName = body.is_object() ? textOf(body, "userName") : "";
    if (!c["accounts"].contains(userName)) return statusError(404, "QMG-00297");
    if (c["accounts"][userName].value("locked", false)) return statusError(403, "QMG-00201");
    return SandboxReply::json(json{{"responseStatus", okStatus()}});
  });
}

}  // namespace quor::sandbox::routes
