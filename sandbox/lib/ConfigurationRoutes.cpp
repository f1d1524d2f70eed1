#include "sandbox/lib/ConfigurationRoutes.h"

#include <string>

#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

// The address the request reached us by, for the absolute addresses an answer names.
std::string ownBase(Sandbox::RouteContext& c) {
  auto host = c.request.header("Host");
  return (c.sandbox.isTLS() ? "https://" : "http://") + host.value_or("127.0.0.1:" + std::to_string(c.sandbox.port()));
}

json merchantByKey(const json& state, const std::string& key) {
  auto merchants = state.find("merchants");
  if (key.empty() || merchants == state.end() || !merchants->is_object()) return nullptr;
  for (const auto& [name, m] : merchants->items()) {
    if (m.is_object() && m.value("apiKey", "") == key) return m;
  }
  return nullptr;
}

json merchantConfig(Sandbox::RouteContext& c, const json& merchant) {
  json config = merchant.value("config", json::object());
  if (!config.is_object()) config = json::object();
  config["merchantName"] = merchant.value("name", "");
  if (merchant.contains("profileName")) config["externalProfileId"] = merchant["profileName"];
  if (merchant.contains("country")) config["merchantCountryCode"] = merchant["country"];
  const std::string base = ownBase(c);
  if (auto logo = merchant.value("logoImage", ""); !logo.empty()) config["logo"] = {{"url", base + logo}};
  // The client appends "_iOS.png" to the banner's stem.
  if (auto header = merchant.value("headerImage", ""); !header.empty()) {
    const std::string suffix = ".png";
    if (header.size() > suffix.size() && header.compare(header.size() - suffix.size(), suffix.size(), suffix) == 0) {
      header.resize(header.size() - suffix.size());
    }
    config["bannerURL"] = base + header;
  }
  return config;
}

// A logging record is a flat JSON object of texts naming its origin and event.
bool isLoggingRecord(const json& body) {
  if (!body.is_object() || body.empty()) return false;
  for (const auto& [key, value] : body.items()) {
    if (!value.is_string()) return false;
  }
  return body.value("O", "") == "MOBILESDK" && !body.value("E", "").empty();
}

}  // namespace

void installConfiguration(Sandbox& sandbox) {
  // Merchant statuses of the fixtures: 100 active, 103 answered as not active, the others as
  // the HTTP failures the library maps back onto them.
  walletRoute(sandbox, "GET", "/wallet-services-web/merchant", [](Sandbox::RouteContext& c) {
    json merchant = merchantByKey(c.state, c.request.param("apikey").value_or(""));
    if (!merchant.is_object()) return failure(404, "QMG-00404", "Unknown merchant");
    auto profile = c.request.param("profileName").value_or("");
    if (!profile.empty() && profile != merchant.value("profileName", "")) {
      return failure(404, "QMG-00404", "Unknown merchant profile");
    }
    int status = merchant.value("status", 100);
    switch (status) {
      case 101:
        return failure(400, "QMG-00400", "Bad merchant request");
      case 102:
        return failure(401, "QMG-00401", "Merchant not authorised");
      case 104:
        return failure(500, "QMG-00500", "Merchant service failure");
      case 105:
        return failure(503, "QMG-00503", "Merchant service unavailable");
      default:
        break;
    }
    return SandboxReply::json(
        {{"merchantStatus", status == 100 ? "ACTIVE" : "INACTIVE"}, {"merchantConfig", merchantConfig(c, merchant)}});
  });

  // The event log starts no server session: its answer carries the token it was sent, none when
  // none was. (A fresh one would race the session a request sent alongside opens, such as a
  // reset's, and the client keeps whichever token it hears of last.)
  sandbox.route("POST", "/logging/logEvent", [](Sandbox::RouteContext& c) {
    json body = c.request.jsonBody();
    SandboxReply reply = isLoggingRecord(body) ? SandboxReply::json(json::object())
                                               : failure(400, "QMG-00400", "Not a logging record");
    if (reply.status == 200) {
      json& log = c.state["eventLog"];
      if (!log.is_array()) log = json::array();
      log.push_back(body);
    }
    if (auto sent = c.request.header("q-token"); sent && !sent->empty()) reply.withHeader("q-token", *sent);
    return reply;
  });

  // Campaigns by name: a new name is created (201), a known one answers 409; both name the
  // campaign in "Location".
  walletRoute(sandbox, "POST", "/marketing/v1/marketing/campaign", [](Sandbox::RouteContext& c) {
    json body = c.request.jsonBody();
    std::string name = body.is_object() ? body.value("campaignName", "") : "";
    if (name.empty()) return failure(400, "QMG-00400", "campaignName is required");
    json& campaigns = c.state["campaigns"];
    if (!campaigns.is_object()) campaigns = json::object();
    for (const auto& [guid, campaign] : campaigns.items()) {
      if (campaign.value("campaignName", "") == name) {
        return failure(409, "QMG-00409", "Campaign exists")
            .withHeader("Location", ownBase(c) + "/marketing/v1/marketing/campaign/" + guid);
      }
    }
    std::string guid = "campaign-" + std::to_string(campaigns.size() + 1);
    campaigns[guid] = {{"campaignName", name}, {"events", json::array()}};
    return SandboxReply::json(json::object(), 201)
        .withHeader("Location", ownBase(c) + "/marketing/v1/marketing/campaign/" + guid);
  });

  walletRoute(sandbox, "POST", "/marketing/v1/marketing/campaign/([^/]*)/events", [](Sandbox::RouteContext& c) {
    json& campaigns = c.state["campaigns"];
    const std::string& guid = c.captures[1];
    if (!campaigns.is_object() || !campaigns.contains(guid)) return failure(404, "QMG-00404", "Unknown campaign");
    json body = c.request.jsonBody();
    if (!body.is_object() || body.value("eventName", "").empty() || body.value("caller", "").empty()) {
      return failure(400, "QMG-00400", "eventName and caller are required");
    }
    campaigns[guid]["events"].push_back(body);
    return SandboxReply::json(json::object(), 201);
  });
}

}  // namespace quor::sandbox::routes
