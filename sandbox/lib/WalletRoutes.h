#pragma once

#include <functional>
#include <string>

#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox {

class Sandbox;

namespace routes {

// The wallet backend's endpoints: one route per path the library's endpoint table names, each
// answering with the members its caller reads, and the server session token on every answer.
void installWallet(Sandbox& sandbox);
// The card and shipping-address routes (part of the wallet's).
void installCards(Sandbox& sandbox);
// Shipping (and billing) address add, update and delete, verified by the "verification" fixture,
// and the Brazilian postal-code lookup.
void installAddresses(Sandbox& sandbox);
// The checkout intent: create, update (also after 3-D Secure) and cancel, over the "customers"
// and "merchants" fixtures; the intents live in the state under "intents".
void installIntent(Sandbox& sandbox);
// Each account keeps its own wallet, a "customers" entry: the one its "customer" names, else one
// under its user name, made on first use (for an account of the fixture a copy of the returning
// customer's, so every fixture account reaches review with cards; empty for an account enrolled
// here, which names itself).
nlohmann::json& walletOfAccount(nlohmann::json& state, const std::string& userName);
// The account a wallet request is for: the owner of its access token, else the user name its
// server session is enrolling; "" when it names neither.
std::string walletOwner(Sandbox::RouteContext& c);
// The wallet the card, address and intent routes serve: the request's account's. A request that
// names no account (tests that call the wallet without signing in) gets the wallet of the account
// that last signed in with its password, the returning customer's until then.
nlohmann::json& walletCustomer(Sandbox::RouteContext& c);
nlohmann::json& walletCustomer(nlohmann::json& state);
// One wallet route: the answer gets the server session token like every other.
void walletRoute(Sandbox& sandbox, const char* method, const std::string& pattern,
                 std::function<SandboxReply(Sandbox::RouteContext&)> body);

}  // namespace routes
}  // namespace quor::sandbox
