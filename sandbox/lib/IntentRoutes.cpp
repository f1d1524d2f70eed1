// The checkout-intent routes of the sandbox wallet.
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Decimal.h"
#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

constexpr const char* kIntentsKey = "intents";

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

json storedById(const json& list, const std::string& id) {
  for (const auto& entry : list) {
    if (entry.is_object() && entry.value("id", "") == id) return entry;
  }
  return nullptr;
}

// The device's current year and month, on the process clock (virtual in tests).
std::pair<int, int> currentYearMonth() {
  const auto now = static_cast<std::time_t>(platform::Clock::current().wallTime());
  std::tm parts{};
  gmtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1};
}

bool listedIn(const json& list, const char* key, const std::string& value) {
  if (!list.is_array() || list.empty()) return true;  // no constraint sent: everything accepted
  for (const auto& entry : list) {
    const std::string named = entry.is_object()   ? entry.value(key, "")
                              : entry.is_string() ? entry.get<std::string>()
                                                  : "";
    std::string upper;
    for (char ch : named) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == value) return true;
  }
  return false;
}

// A stored address as the wallet answers it, accepted for shipping and for billing by the
// merchant's region lists (no list: accepted).
json addressForWire(const json& stored, const json& config) {
  json address = stored;
  const std::string country = stored.value("countryCode", "");
  address["default"] = stored.value("isDefault", false);
  address.erase("isDefault");
  address["verificationStatus"] = stored.value("verificationStatus", "VERIFIED");
  const json shipping = config.value("shippingConstraints", json::object());
  const json billing = config.value("billingConstraints", json::object());
  address["accepted"] =
      listedIn(shipping.value("acceptedRegions", json::object()).value("region", json()), "countryCode", country);
  address["billingAccepted"] =
      listedIn(billing.value("acceptedRegions", json::object()).value("region", json()), "countryCode", country);
  return address;
}

// A stored card as the wallet answers it: brand and type, expiry (a card marked
// "expiresThisMonth" expires in the current month), its billing address, its art on this
// sandbox, and whether the merchant takes its brand.
json cardForWire(const json& stored, const json& addresses, const json& config, const std::string& baseURL) {
  const auto [year, month] = currentYearMonth();
  std::string expMonth = stored.value("expirationMonth", "");
  std::string expYear = stored.value("expirationYear", "");
  if (stored.value("expiresThisMonth", false)) {
    expMonth = (month < 10 ? "0" : "") + std::to_string(month);
    expYear = std::to_string(year);
  }
  const int y = std::atoi(expYear.c_str()), m = std::atoi(expMonth.c_str());
  const std::string brand = stored.value("brand", "");
  json card = {{"id", stored.value("id", "")},
               {"nameOnCard", stored.value("nameOnCard", "")},
               {"lastFourDigits", stored.value("lastFour", "")},
               {"expirationDate", {{"month", expMonth}, {"year", expYear}}},
               {"paymentType", {{"cardBrand", brand}, {"cardType", stored.value("type", "CREDIT")}}},
               {"billingAddressId", stored.value("billingAddressId", "")},
               {"verificationStatus", stored.value("verificationStatus", "VERIFIED")},
               {"expired", y < year || (y == year && m < month)},
               {"default", stored.value("isDefault", false)}};
  const json brands = config.value("paymentConstraints", json::object())
                          .value("paymentTypes", json::object())
                          .value("paymentType", json());
  card["accepted"] = listedIn(brands, "cardBrand", brand);
  // A card without a nickname is answered without one.
  if (!isBlank(textOf(stored, "nickName"))) card["nickName"] = textOf(stored, "nickName");
  for (const auto& address : addresses) {
    if (address.is_object() && address.value("id", "") == card["billingAddressId"]) {
      card["billingAddress"] = addressForWire(address, config);
    }
  }
  if (stored.contains("cardArt")) {
    // The wallet names a card's picture by its full address under "baseImageFileName".
    card["cardArts"] = json::array({json::array(
        {{{"baseImageFileName", baseURL + stored.value("cardArt", "")}, {"height", "190"}, {"width", "300"}}})});
  }
  if (stored.contains("combinationCard")) {
    card["combinationCard"] = stored["combinationCard"];
    card["comboCardSet"] = stored.value("comboCardSet", false);
  }
  return card;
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

// The first amount of a set intent that is no amount: one sent that is not a number's text (the
// checkout sends amounts as text, so "NaN" or a word arrives as one) or that is below zero.
std::optional<std::string> badAmount(const json& sent) {
  for (const char* key : {"total", "subtotal", "shippingHandling", "tax", "discount", "giftWrap", "misc"}) {
    const auto it = sent.find(key);
    if (it == sent.end() || it->is_null()) continue;
    const auto value = platform::Decimal::fromString(it->is_string() ? it->get<std::string>() : it->dump());
    if (!value || value->isNegative()) return std::string(key);
  }
  return std::nullopt;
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
  if (auto bad = badAmount(sent)) return failure(400, "1003", "Invalid amount: " + *bad);
  const json merchant = merchantWithKey(c.state, c.request.param("apikey").value_or(""));
  if (!merchant.is_object()) return failure(401, "1002", "Unknown merchant");

  json& all = intents(c.state);
  const std::string id = "intent-" + std::to_string(all.size() + 1);
  all[id] = {{"apiKey", merchant.value("apiKey", "")}, {"request", sent}, {"status", "CREATED"}};

  // The request's account's wallet; a new customer's (a server session that looked up a user
  // name without an account) starts empty.
  const json& customer = walletCustomer(c);
  json cards = listOf(customer, "cards");
  json config = sent["merchantConfig"].is_object() ? sent["merchantConfig"] : json::object();
  const json addresses = listOf(customer, "addresses");
  json wireCards = json::array(), wireAddresses = json::array();
  for (const auto& card : cards) {
    if (card.is_object()) wireCards.push_back(cardForWire(card, addresses, config, c.sandbox.baseURL()));
  }
  for (const auto& address : addresses) {
    if (address.is_object()) wireAddresses.push_back(addressForWire(address, config));
  }
  config["merchantName"] = merchant.value("name", "");
  json body = {{"intentId", id},
               {"paymentInstrument", wireCards},
               {"shippingAddress", wireAddresses},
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

  const json& customer = walletCustomer(c);
  const json card = storedById(listOf(customer, "cards"), sent.value("paymentInstrumentId", ""));
  if (!card.is_object()) return failure(400, "1005", "Unknown payment instrument");
  json address = nullptr;
  if (sent.contains("shippingAddressId")) {
    address = storedById(listOf(customer, "addresses"), sent.value("shippingAddressId", ""));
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
       {{"id", card.value("id", "")},
        {"lastFourDigits", card.value("lastFour", "")},
        {"paymentType", {{"cardBrand", card.value("brand", "")}, {"cardType", card.value("type", "CREDIT")}}}}}};
  // Only an address sent as the shipping address comes back as one.
  if (address.is_object()) {
    body["partialShippingAddress"] = {{"id", address.value("id", "")},
                                      {"countryCode", address.value("countryCode", "")},
                                      {"postalCode", address.value("postalCode", "")}};
  }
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
