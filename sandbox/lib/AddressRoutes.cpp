// Shipping and billing addresses of the returning customer: add, update and delete, with the
// service's verification played from the "verification" fixture. An address sent for validation
// whose first line (any case) is listed under "notVerified" is refused with 422; one listed under
// "suggestions" is answered with those recommendations and not stored; any other is stored. An
// address sent without validation (a status the customer chose) is stored as it is.
#include <regex>
#include <string>

#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

SandboxReply ok(json body = json::object()) { return SandboxReply::json(body); }
SandboxReply failure(int status, const std::string& code) {
  return SandboxReply::json({{"responseStatus", {{"code", code}, {"status", std::to_string(status)}}}}, status);
}

json& addressList(Sandbox::RouteContext& c) {
  json& who = walletCustomer(c.state);
  json& entries = who["addresses"];
  if (!entries.is_array()) entries = json::array();
  return entries;
}

std::string text(const json& object, const char* key) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string nextId(Sandbox::RouteContext& c) {
  json& ids = c.state["issuedIds"];
  if (!ids.is_object()) ids = json::object();
  const int issued = ids.value("addr", 0) + 1;
  ids["addr"] = issued;
  return "addr-new-" + std::to_string(issued);
}

json::iterator findById(json& list, const std::string& id) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (text(*it, "id") == id) return it;
  }
  return list.end();
}

// The request names the person in one text; the service's answers give first and last name.
json withNames(json address) {
  const std::string person = text(address, "personName");
  const auto blank = person.find(' ');
  if (!address.contains("firstName")) address["firstName"] = person.substr(0, blank);
  if (!address.contains("lastName")) address["lastName"] = blank == std::string::npos ? "" : person.substr(blank + 1);
  return address;
}

// The stored form of a sent address: the service's keys, the identifier, the default flag.
json storedAddress(const json& sent, const std::string& id) {
  json address = withNames(sent);
  address["id"] = id;
  address.erase("default");
  address.erase("addressVerificationStatusOverride");
  const std::string status = text(sent, "addressVerificationStatusOverride");
  if (!status.empty() && status != "NOT_VERIFIED") address["verificationStatus"] = status;
  address["isDefault"] = text(sent, "default") == "true";
  return address;
}

json answerFor(const json& stored) {
  json address = stored;
  address["default"] = stored.value("isDefault", false);
  return address;
}

void makeOnlyDefault(json& list, const std::string& id) {
  for (auto& entry : list) entry["isDefault"] = text(entry, "id") == id;
}

// The verification of a sent address: none (stored), a refusal, or an answer with suggestions.
std::optional<SandboxReply> verify(Sandbox::RouteContext& c, const json& body, const json& sent,
                                   const std::string& id) {
  if (text(body, "validate") != "true") return std::nullopt;
  const json& rules = c.state["verification"];
  const std::string line1 = lower(text(sent, "line1"));
  if (rules.contains("notVerified") && rules["notVerified"].is_array()) {
    for (const auto& entry : rules["notVerified"])
      if (entry.is_string() && lower(entry.get<std::string>()) == line1) return failure(422, "1020");
  }
  if (rules.contains("suggestions") && rules["suggestions"].is_array()) {
    for (const auto& entry : rules["suggestions"]) {
      if (lower(text(entry, "line1")) != line1) continue;
      json address = withNames(sent);
      address.erase("addressVerificationStatusOverride");
      if (!id.empty()) address["id"] = id;
      return ok({{"address", address}, {"suggestions", {{"address", entry.value("recommendations", json::array())}}}});
    }
  }
  return std::nullopt;
}

}  // namespace

void installAddresses(Sandbox& sandbox) {
  const std::string id = "([^/]+)";
  walletRoute(sandbox, "POST", "/wallet-services-web/account/ARMGUID/address", [](Sandbox::RouteContext& c) {
    const json body = c.request.jsonBody();
    const json sent = body.is_object() ? body.value("address", json()) : json();
    if (!sent.is_object()) return failure(400, "1000");
    if (text(sent, "line1").empty() || text(sent, "countryCode").empty()) return failure(422, "1010");
    if (auto answer = verify(c, body, sent, "")) return *answer;
    json& list = addressList(c);
    json stored = storedAddress(sent, nextId(c));
    list.push_back(stored);
    if (stored["isDefault"]) makeOnlyDefault(list, stored["id"]);
    json address = answerFor(stored);
    // A new address is one the merchant takes for shipping and billing alike.
    address["accepted"] = true;
    address["billingAccepted"] = true;
    return ok({{"address", address}});
  });
  walletRoute(sandbox, "PUT", "/wallet-services-web/account/ARMGUID/address/" + id, [](Sandbox::RouteContext& c) {
    json& list = addressList(c);
    auto held = findById(list, c.captures[1]);
    if (held == list.end()) return failure(404, "1004");
    const json body = c.request.jsonBody();
    const json sent = body.is_object() ? body.value("address", json()) : json();
    if (!sent.is_object()) return failure(400, "1000");
    if (auto answer = verify(c, body, sent, c.captures[1])) return *answer;
    *held = storedAddress(sent, c.captures[1]);
    if ((*held)["isDefault"]) makeOnlyDefault(list, c.captures[1]);
    json address = answerFor(*held);
    // As for a new address: the merchant takes it for shipping and billing alike.
    address["accepted"] = true;
    address["billingAccepted"] = true;
    return ok({{"address", address}});
  });
  walletRoute(sandbox, "DELETE", "/wallet-services-web/account/ARMGUID/address/" + id, [](Sandbox::RouteContext& c) {
    json& list = addressList(c);
    auto held = findById(list, c.captures[1]);
    if (held == list.end()) return failure(404, "1004");
    list.erase(held);
    return ok();
  });
  // The Brazilian postal-code (CEP) lookup, from the "ceps" list of the "places" fixture: an
  // unknown CEP has no addresses; one that is not five digits, a hyphen and three digits is refused.
  walletRoute(sandbox, "GET", "/metadata-services/addressLookup/addresses", [](Sandbox::RouteContext& c) {
    const std::string code = c.request.param("postal_code").value_or("");
    static const std::regex kCEP("[0-9]{5}-[0-9]{3}");
    if (!std::regex_match(code, kCEP) || c.request.param("country").value_or("") != "BR") return failure(400, "1001");
    const json& known = c.state["places"]["ceps"];
    return ok({{"addresses", known.contains(code) ? known[code] : json::array()}});
  });
}

}  // namespace quor::sandbox::routes
