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
// The wallet the card, address and intent routes serve: the "customers" entry named by the
// account that last signed in with its password (its "customer"), the returning customer's until
// then and for accounts that name none.
nlohmann::json& walletCustomer(nlohmann::json& state);
// One wallet route: the answer gets the server session token like every other.
void walletRoute(Sandbox& sandbox, const char* method, const std::string& pattern,
                 std::function<SandboxReply(Sandbox::RouteContext&)> body);

}  // namespace routes
}  // namespace quor::sandbox
