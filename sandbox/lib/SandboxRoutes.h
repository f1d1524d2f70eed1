#pragma once

#include <string>

namespace quor::sandbox {

class Sandbox;

// The route sets of the sandbox, one function per service area; the constructor installs them.
namespace routes {

// The supported-versions document (both addresses it is fetched from) and the image routes.
void installCore(Sandbox& sandbox);

// The account side: token grants, challenge answers, token and server-session renewal, logout,
// sign-up, identity lookup, terms and lost password, over the "credentials" fixture.
void installSignIn(Sandbox& sandbox);

// One-time codes: reset by code (request, check, new password), step-up by code (request and
// check), and the record of accepted terms. Installed after the account side, whose routes on
// the same paths it supersedes.
void installStepUp(Sandbox& sandbox);

// The legal pages the checkout shows in its web view: terms, privacy and electronic
// communication under "/<country>/pages/...", the cookie policy under "/pages/cookie_policy";
// small HTML pages of our own (fixtures/pages).
void installLegal(Sandbox& sandbox);

// The card issuer's 3-D Secure access-control server: POST "/acs" takes the form the checkout
// posts ("TermUrl", "PaReq", "MD") and answers a challenge page; the customer's answer to it
// (POST "/acs/answer") gets a page that posts the result ("PaRes", "MD") to the term address.
// What that result is follows the code the customer typed: kThreeDSRefusingCode posts a refused
// one ("fail"), kThreeDSNoResultCode none at all; any other code follows the state's
// `threeDS.outcome`: "pass" (the default), "fail", "deny" or "abandon" (no "PaRes" at all).
// Transactions are kept under `threeDS.transactions`.
inline constexpr const char* kThreeDSRefusingCode = "000000";
inline constexpr const char* kThreeDSNoResultCode = "999999";
inline constexpr const char* kThreeDSStateKey = "threeDS";
inline constexpr const char* kThreeDSOutcomePass = "pass";
inline constexpr const char* kThreeDSOutcomeFail = "fail";
inline constexpr const char* kThreeDSOutcomeAbandon = "abandon";
inline constexpr const char* kThreeDSOutcomeDeny = "deny";
void installThreeDS(Sandbox& sandbox);
// The "PaRes" a passed authentication of `paReq` posts (it holds "+", "/" and "=", which travel
// escaped).
std::string threeDSPassResult(const std::string& paReq);

// The map service: place autocomplete, place details and the geocoding of Indian postal codes
// (paths under "/maps/api/"), answered from the "places" fixture. Autocomplete and details
// answer "REQUEST_DENIED" without an API key.
void installPlaces(Sandbox& sandbox);

}  // namespace routes
}  // namespace quor::sandbox
