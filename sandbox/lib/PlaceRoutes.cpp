// The map service's place autocomplete, place details and geocoding, answered from the "places"
// fixture: a few places per country with suggestions, a few Indian postal codes. Answers follow
// the public service's JSON shapes, as far as the library reads them.
#include <algorithm>
#include <cctype>
#include <string>

#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

// "country:US" → "US".
std::string countryOf(const std::string& components) {
  // Searching backwards from position 0 tests only the start of the text; without the prefix the
  // country is empty. Whatever follows the prefix is kept whole, so "country:US|country:CA"
  // becomes "US|country:CA" and matches no place filed under "US".
  const std::string prefix = "country:";
  return components.rfind(prefix, 0) == 0 ? components.substr(prefix.size()) : "";
}

json denied() { return {{"status", "REQUEST_DENIED"}, {"error_message", "The request is missing a valid API key."}}; }

}  // namespace

void installPlaces(Sandbox& sandbox) {
  sandbox.route("GET", "/maps/api/place/autocomplete/json", [](Sandbox::RouteContext& c) {
    // A missing key and an empty one are refused alike; any other text passes.
    if (c.request.param("key").value_or("").empty()) {
      json answer = denied();
      answer["predictions"] = json::array();
      return SandboxReply::json(answer);
    }
    const std::string input = lower(c.request.param("input").value_or(""));
    const std::string country = countryOf(c.request.param("components").value_or(""));
    json predictions = json::array();
    // An empty text is found at position 0 of every description, so without this test a request
    // with no input would suggest every place in the country.
    if (!input.empty()) {
      // If the state has no "places", the lookups make a null, which loops zero times and ends as
      // ZERO_RESULTS.
      for (const auto& place : c.state["places"]["places"]) {
        if (place.value("country", "") != country) continue;
        if (lower(place.value("description", "")).find(input) == std::string::npos) continue;
        predictions.push_back({{"description", place["description"]}, {"place_id", place["place_id"]}});
      }
    }
    return SandboxReply::json({{"predictions", predictions}, {"status", predictions.empty() ? "ZERO_RESULTS" : "OK"}});
  });

  sandbox.route("GET", "/maps/api/place/details/json", [](Sandbox::RouteContext& c) {
    if (c.request.param("key").value_or("").empty()) return SandboxReply::json(denied());
    const std::string id = c.request.param("placeid").value_or("");
    for (const auto& place : c.state["places"]["places"]) {
      if (place.value("place_id", "") != id) continue;
      json components = json::array();
      // Each part is an array of type, long name and short name: ["locality", "Pune", "PN"]
      // becomes types ["locality", "political"], long name "Pune", short name "PN".
      for (const auto& part : place["components"])
        components.push_back(
            {{"types", json::array({part[0], "political"})}, {"long_name", part[1]}, {"short_name", part[2]}});
      return SandboxReply::json({{"result", {{"place_id", id}, {"address_components", components}}}, {"status", "OK"}});
    }
    return SandboxReply::json({{"status", "NOT_FOUND"}});
  });

  sandbox.route("GET", "/maps/api/geocode/json", [](Sandbox::RouteContext& c) {
    const std::string pin = c.request.param("address").value_or("");
    const json& pins = c.state["places"]["pins"];
    // `pins` is read through a const reference, where looking up a missing key is undefined, so
    // contains() must come before pins[pin] below. On a null (no "pins" on record) contains() is
    // false, and the answer is ZERO_RESULTS.
    if (c.request.param("components").value_or("") != "country:IN" || !pins.contains(pin))
      return SandboxReply::json({{"results", json::array()}, {"status", "ZERO_RESULTS"}});
    // The fixture maps a postal code to one region text, which serves as both the long and the
    // short name.
    json components =
        json::array({{{"long_name", pin}, {"short_name", pin}, {"types", json::array({"postal_code"})}},
                     {{"long_name", pins[pin]},
                      {"short_name", pins[pin]},
                      {"types", json::array({"administrative_area_level_1", "political"})}},
                     {{"long_name", "India"}, {"short_name", "IN"}, {"types", json::array({"country", "political"})}}});
    return SandboxReply::json({{"results", json::array({{{"address_components", components}}})}, {"status", "OK"}});
  });
}

}  // namespace quor::sandbox::routes
