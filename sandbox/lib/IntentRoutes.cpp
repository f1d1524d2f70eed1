// The checkout-intent routes of the sandbox wallet.
#include <string>

#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

constexpr const char* kIntentsKey = "intents";

SandboxReply failure(int status, const std::string& code, const std::string& message) {
  return SandboxReply::json({{"responseStatus", {{"status", status}, {"code", code}, {"message", message}}}}, status);
}

const json& returningCustomer(const json& state) {
  static const json none = json::object();
  auto customers = state.find("customers");
  if (customers == state.end() || !customers->is_object()) return none;
  auto it = customers->find("returning");
  return it == customers->end() || !it->is_object() ? none : *it;
}

json merchantWithKey(const json& state, const std::string& key) {
  auto merchants = state.find("merchants");
  if (key.empty() || merchants == state.end() || !merchants->is_object()) return nullptr;
  for (const auto& [name, merchant] : merchants->items()) {
    if (merchant.is_object() && merchant.value("apiKey", "") == key) return merchant;
  }
  return nullptr;
}

json listOf(const json& customer, const char* key) {
  auto it = customer.find(key);
  return it != customer.end() && it->is_array() ? *it : json::array();
}

json findById(const json& list, const std::string& id) {
  for (const auto& entry : list) {
    if (entry.is_object() && entry.value("id", "") == id) return entry;
  }
  return nullptr;
}

// "/images/card_art.png" gives "card_art".
std::string baseFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The issuer's server is this sandbox unless the state names another one (`threeDS.acsBase`,
// e.g. an https sandbox beside a plain one).
std::string acsBase(Sandbox::RouteContext& c) {
  auto threeDS = c.state.find("threeDS");
  if (threeDS != c.state.end() && threeDS->is_object()) {
    auto base = threeDS->find("acsBase");
    if (base != threeDS->end() && base->is_string() && !base->get<std::string>().empty()) return *base;
  }
  return c.sandbox.baseURL();
}

json& intents(json& state) {
  json& all = state[kIntentsKey];
  if (!all.is_object()) all = json::object();
  return all;
}

// The answer to a set intent: the id, the customer's cards and addresses, the merchant's
// configuration echoed with the constraints it sent, and the default card's art.
SandboxReply createIntent(Sandbox::RouteContext& c) {
  const json sent = c.request.jsonBody();
  if (!sent.is_object() || !sent.contains("currencyCode") || !sent.contains("merchantConfig")) {
    return failure(400, "1001", "Malformed intent");
  }
  const json merchant = merchantWithKey(c.state, c.request.param("apikey").value_or(""));
  if (!merchant.is_object()) return failure(401, "1002", "Unknown merchant");

  json& all = intents(c.state);
  const std::string id = "intent-" + std::to_string(all.size() + 1);
  all[id] = {{"apiKey", merchant.value("apiKey", "")}, {"request", sent}, {"status", "CREATED"}};

  const json& customer = returningCustomer(c.state);
  json cards = listOf(customer, "cards");
  json config = sent["merchantConfig"].is_object() ? sent["merchantConfig"] : json::object();
  config["merchantName"] = merchant.value("name", "");
  json body = {{"intentId", id},
               {"paymentInstrument", cards},
               {"shippingAddress", listOf(customer, "addresses")},
               {"merchantConfig", config}};
  for (const auto& card : cards) {
    if (card.is_object() && card.value("isDefault", false) && card.contains("cardArt")) {
      body["cardArt"] = {{"brand", card.value("brand", "")},
                         {"baseImageFileName", baseFileName(card.value("cardArt", ""))}};
    }
  }
  return SandboxReply::json(body);
}

// An update: a 3-D Secure result is judged by its payload ("fail" or none, and "deny", are the
// issuer's two refusals); otherwise a merchant that asked for 3-D Secure gets the challenge first, and
// then the payment data of the chosen card and address.
SandboxReply updateIntent(Sandbox::RouteContext& c) {
  json& all = intents(c.state);
  const std::string id = c.captures[1];
  if (!all.contains(id) || all[id].value("status", "") == "CANCELLED") return failure(404, "1004", "No such intent");
  json& intent = all[id];
  const json sent = c.request.jsonBody();
  if (!sent.is_object()) return failure(400, "1001", "Malformed update");

  const json& customer = returningCustomer(c.state);
  const json card = findById(listOf(customer, "cards"), sent.value("paymentInstrumentId", ""));
  if (!card.is_object()) return failure(400, "1005", "Unknown payment instrument");
  json address = nullptr;
  if (sent.contains("shippingAddressId")) {
    address = findById(listOf(customer, "addresses"), sent.value("shippingAddressId", ""));
    if (!address.is_object()) return failure(400, "1006", "Unknown shipping address");
  }

  const bool afterChallenge = sent.value("isThreeDSVerificationResponse", "") == "true";
  if (afterChallenge) {
    const std::string payload = sent.value("paResPayload", "");
    // No result at all is an authentication that did not happen.
    if (payload.empty() || payload == "fail") return failure(403, "1063", "Authentication failed");
    if (payload == "deny") return failure(403, "1037", "Authentication denied");
  } else {
    const json request = intent.value("request", json::object());
    const json setup = request.value("merchantConfig", json::object()).value("threeDSSetup", json::object());
    if (setup.value("threeDSActive", "") == "true") {
      intent["status"] = "CHALLENGED";
      return SandboxReply::json({{"intentId", id},
                                 {"threeDSRequired", true},
                                 {"threeDSData", {{"acsURL", acsBase(c) + "/acs"}, {"payload", "pareq-" + id}}}});
    }
  }

  intent["status"] = "UPDATED";
  json body = {
      {"intentId", id},
      {"threeDSRequired", false},
      {"encKey", "enc-key-" + id},
      {"encPaymentData", "enc-data-" + id},
      {"partialPaymentInstrument",
       {{"id", card.value("id", "")}, {"brand", card.value("brand", "")}, {"lastFour", card.value("lastFour", "")}}}};
  if (address.is_object()) body["partialShippingAddress"] = address;
  return SandboxReply::json(body);
}

SandboxReply cancelIntent(Sandbox::RouteContext& c) {
  json& all = intents(c.state);
  const std::string id = c.captures[1];
  if (!all.contains(id) || all[id].value("status", "") == "CANCELLED") return failure(404, "1004", "No such intent");
  all[id]["status"] = "CANCELLED";
  return SandboxReply::json({{"intentId", id}, {"status", "CANCELLED"}});
}

}  // namespace

void installIntent(Sandbox& sandbox) {
  const std::string id = "([^/]+)";
  walletRoute(sandbox, "POST", "/wallet-services-web/xo/account/ARMGUID/intent", createIntent);
  walletRoute(sandbox, "PUT", "/wallet-services-web/xo/intent/" + id, updateIntent);
  walletRoute(sandbox, "DELETE", "/wallet-services-web/xo/intent/" + id, cancelIntent);
}

}  // namespace quor::sandbox::routes
