/*
 * Registers the wallet backend's routes on the sandbox, most with canned answers, and works out
 * whose wallet a request is about. A route's body runs first, then a shared wrapper adds the
 * session token header to its reply. Handlers keep nothing themselves: counters, sessions,
 * accounts and customers live in the JSON state that the route context carries from one request to
 * the next. A customer lookup goes from the request's tokens to a user name, and from there to an
 * entry under "customers", which it may create on the way.
 */
#include "sandbox/lib/WalletRoutes.h"

#include <string>

#include "sandbox/lib/ConfigurationRoutes.h"
#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

constexpr const char* kQToken = "q-token";

// Every wallet answer carries the server session token: a request without one (or sent with
// an access token) is given a fresh token; a request with one gets it back, or a new one while
// the state asks for rotation on every answer ("session"/"rotateEveryAnswer").
void attachWalletSessionToken(Sandbox::RouteContext& c, SandboxReply& reply) {
  // Indexing adds a null "session" when there is none, and value() throws on anything but an
  // object, so the next line has to make it one before the reads below.
  json& session = c.state["session"];
  if (!session.is_object()) session = json::object();
  auto sent = c.request.header(kQToken);
  bool rotate = session.value("rotateEveryAnswer", false);
  std::string token;
  if (sent && !rotate) {
    token = *sent;
  } else {
    // The count lives in the state, so numbers go on across requests: with no count yet the first
    // token is "qt-1", and a rotating session that sends "qt-1" gets "qt-2" back.
    int issued = session.value("issuedTokens", 0) + 1;
    session["issuedTokens"] = issued;
    token = "qt-" + std::to_string(issued);
  }
  session["lastToken"] = token;
  reply.withHeader(kQToken, token);
}

using Body = std::function<SandboxReply(Sandbox::RouteContext&)>;

// The body runs before the token is attached, so what it changes in state["session"] already
// counts for this answer. It is moved into the stored handler because it must outlive this call.
void wallet(Sandbox& sandbox, const char* method, const std::string& pattern, Body body) {
  sandbox.route(method, pattern, [body = std::move(body)](Sandbox::RouteContext& c) {
    SandboxReply reply = body(c);
    attachWalletSessionToken(c, reply);
    return reply;
  });
}

const json& customer(Sandbox::RouteContext& c) { return walletCustomer(c); }

// One counter numbers both tokens of a grant: the third grant answers "at-3" and "rt-3". It is
// separate from the "issuedTokens" count behind the session header. The count is read from a copy
// of the session, so the new value has to be written back to the state itself.
json walletTokenBag(Sandbox::RouteContext& c, const std::string& status) {
  json session = c.state.value("session", json::object());
  int grants = session.value("grants", 0) + 1;
  c.state["session"]["grants"] = grants;
  return {{"access_token", "at-" + std::to_string(grants)},
          {"expires_in", 900},
          {"scope", "openid"},
          {"token_type", "Bearer"},
          {"refresh_token", "rt-" + std::to_string(grants)},
          {"deviceID", "device-1"},
          {"status", status},
          {"locale", customer(c).value("locale", "en-US")}};
}

}  // namespace

void walletRoute(Sandbox& sandbox, const char* method, const std::string& pattern,
                 std::function<SandboxReply(Sandbox::RouteContext&)> body) {
  wallet(sandbox, method, pattern, std::move(body));
}

void installWallet(Sandbox& sandbox) {
  const std::string id = "([^/]+)";

  // Account, password recovery and security questions.
  wallet(sandbox, "POST", "/consumer-api/v1/refreshqtoken", [](auto&) { return ok(); });
  wallet(sandbox, "POST", "/consumer-api/v1/account/ARMGUID", [](auto&) { return ok({{"status", "SUCCESS"}}); });
  wallet(sandbox, "POST", "/consumer-api/v1/lookupUserName", [](Sandbox::RouteContext& c) {
    auto userName = c.request.jsonBody().value("userName", json()).is_string()
                        ? c.request.jsonBody()["userName"].get<std::string>()
                        : std::string();
    // A missing or non-string name was turned into "". The emptiness test keeps that from matching
    // a customer without a "userName", whose default is also "".
    bool present = !userName.empty() && userName == customer(c).value("userName", "");
    return ok({{"lookupStatus", present ? "PRESENT" : "NOT_PRESENT"}});
  });
  wallet(sandbox, "GET", "/consumer-api/v1/termsAndConditions/service/" + id + "/country/" + id + "/language/" + id,
         [](auto&) {
           return ok({{"TC", json::array({{{"guid", "tc-1"}}})}});
         });
  wallet(sandbox, "POST", "/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/" + id,
         [](auto&) { return ok(); });
  wallet(sandbox, "POST", "/consumer-api/v1/lostPassword", [](auto&) { return ok({{"status", "SUCCESS"}}); });
  wallet(sandbox, "POST", "/consumer-api/v1/account/forgotPassword/verifyToken", [](auto&) {
    return ok({{"status", "SUCCESS"}});
  });
  wallet(sandbox, "POST", "/consumer-api/v1/account/ARMGUID/resetPassword", [](auto&) { return ok(); });
  wallet(sandbox, "POST", "/consumer-api/v2/account/ARMGUID/challenge/verifyUserChallengeAnswer", [](auto&) {
    return ok({{"challengeStatus", "SUCCESS"}});
  });
  wallet(sandbox, "POST", "/consumer-api/v2/login/authenticate", [](auto&) {
    return ok({{"status", "LOGIN_SUCCESS"}});
  });

  // Token grants and the server session.
  wallet(sandbox, "POST", "/apps/qxo-mobile/oauth2/token",
         [](Sandbox::RouteContext& c) { return ok(walletTokenBag(c, "LOGIN_SUCCESS")); });
  wallet(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/2fa/challenge", [](auto&) {
    return ok({{"status", "SUCCESS"}});
  });
  wallet(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/2fa", [](Sandbox::RouteContext& c) {
    json bag = walletTokenBag(c, "LOGIN_SUCCESS");
    bag["challengeStatus"] = "SUCCESS";
    return ok(bag);
  });
  wallet(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/tnc",
         [](Sandbox::RouteContext& c) { return ok(walletTokenBag(c, "LOGIN_SUCCESS")); });
  // A renewal is one more grant on the same counter, so after "at-1" it answers "at-2"; only the
  // status word differs from a sign-in.
  wallet(sandbox, "POST", "/apps/qxo-mobile/oauth2/token/renewal",
         [](Sandbox::RouteContext& c) { return ok(walletTokenBag(c, "SUCCESS")); });
  wallet(sandbox, "POST", "/consumer-api/v1/renewal", [](auto&) {
    auto reply = ok();
    reply.withHeader("Q-TOKEN.EXPIRES-IN", "600");
    return reply;
  });
  wallet(sandbox, "POST", "/consumer-api/v2/logout", [](auto&) { return ok(); });

  installIntent(sandbox);

  // Cards and shipping addresses.
  installCards(sandbox);
  installAddresses(sandbox);

  installConfiguration(sandbox);
}

json& walletOfAccount(json& state, const std::string& userName) {
  const json& accounts = credentials(state)["accounts"];
  std::string key = userName;
  bool fixtureAccount = false;
  // An account that names a customer uses that key. One listed without a name keeps its user name
  // as key and is marked to start from a copy. A user name that is not listed also keys itself,
  // but starts empty.
  if (const auto account = accounts.find(userName); account != accounts.end() && account->is_object()) {
    const auto named = account->find("customer");
    if (named != account->end() && named->is_string()) {
      key = named->get<std::string>();
    } else {
      fixtureAccount = true;
    }
  }
  json& customers = objectAt(state, "customers");
  json& wallet = customers[key];
  if (!wallet.is_object()) {
    const auto returning = customers.find("returning");
    // Assigning copies the returning customer, so later changes to this wallet leave that one
    // alone. An entry that is already an object is never refilled.
    wallet = fixtureAccount && returning != customers.end() && returning->is_object() ? *returning : json::object();
  }
  return wallet;
}

std::string walletOwner(Sandbox::RouteContext& c) {
  json& issued = credentials(c.state)["issued"]["access"];
  std::string bearer = c.request.header("Authorization").value_or("");
  // Keeps what follows the last blank: "Bearer at-3" becomes "at-3", and a value without a blank
  // stays whole.
  if (const auto blank = bearer.find_last_of(' '); blank != std::string::npos) bearer = bearer.substr(blank + 1);
  // The access_token header is tried first, but an unknown token there does not end the search:
  // the bearer token is still looked up, and after it the enrolling session.
  for (const std::string& token : {c.request.header("access_token").value_or(""), bearer}) {
    const auto owner = token.empty() ? issued.end() : issued.find(token);
    if (owner != issued.end() && owner->is_string()) return owner->get<std::string>();
  }
  const std::string session = c.request.header("q-token").value_or("");
  const json& enrolling = objectAt(objectAt(c.state, "enrolment"), "sessions");
  const auto named = session.empty() ? enrolling.end() : enrolling.find(session);
  return named != enrolling.end() && named->is_string() ? named->get<std::string>() : std::string();
}

json& walletCustomer(Sandbox::RouteContext& c) {
  const std::string owner = walletOwner(c);
  // Both ways return a reference into the state, so card or address edits made through it persist.
  // Even a plain read can create the wallet.
  return owner.empty() ? walletCustomer(c.state) : walletOfAccount(c.state, owner);
}

json& walletCustomer(json& state) {
  const json& signIn = credentials(state);
  if (const auto last = signIn.find("lastSignedIn"); last != signIn.end() && last->is_string())
    return walletOfAccount(state, last->get<std::string>());
  json& returning = objectAt(state, "customers")["returning"];
  if (!returning.is_object()) returning = json::object();
  return returning;
}

}  // namespace quor::sandbox::routes
