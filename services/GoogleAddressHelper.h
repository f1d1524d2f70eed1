#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/GoogleSuggestedAddress.h"

namespace quor {

// Settings of the map service: its base address ("https://host[:port][/path]"; plain http only
// on the loopback interface, for the local sandbox) and the three API keys, chosen by the
// environment (production, sandbox, any other). No key is built in.
inline constexpr const char* kSettingMapsBaseURL = "MAPS_BASE_URL";
inline constexpr const char* kSettingMapsKeyProduction = "MAPS_API_KEY_PRODUCTION";
inline constexpr const char* kSettingMapsKeySandbox = "MAPS_API_KEY_SANDBOX";
inline constexpr const char* kSettingMapsKeyOther = "MAPS_API_KEY_OTHER";
inline constexpr const char* kDefaultMapsBaseURL = "https://maps.example";

// The map-service lookups behind the address form: place suggestions with their details, and the
// state of an Indian postal code (PIN). Request addresses carry the API key: they are never logged.
//
// A process-wide place cache maps a place id to its suggestion; every helper shares it. A place
// is cached once its details were answered by the service (with or without an address); a place
// whose details request failed is asked again the next time it is suggested.
class GoogleAddressHelper : public std::enable_shared_from_this<GoogleAddressHelper> {
 public:
  using CountCompletion = std::function<void(std::size_t predictions)>;
  using DetailCompletion = std::function<void(const std::shared_ptr<GoogleSuggestedAddress>& suggestion)>;

  // Also makes the shared place cache when there is none.
  GoogleAddressHelper();
  static void initializeSharedCache();

  // The key of the current environment (`QDataModel::quorServer`: 1 production, 2 sandbox, any
  // other value the third key).
  static std::string getAPIKey();
  // The base address without a final "/", or none when the setting is not https (nor http on the
  // loopback interface): then no request is made.
  static std::optional<std::string> mapServiceBaseURL();

  // The three request addresses, every filled-in value percent-encoded as a query component; none
  // without a usable base address.
  static std::optional<std::string> autocompleteURL(const std::string& text, const std::string& country,
                                                    const std::string& language);
  static std::optional<std::string> detailsURL(const std::string& placeId);
  static std::optional<std::string> geocodeURL(const std::string& pin);

  // The suggestion list shows this many rows: predictions after them are not read, so a long
  // answer costs no more details requests than a short one.
  static constexpr std::size_t kMaxPredictions = 7;

  // Place autocomplete for the text in that country and language. Returns at once; on the main
  // queue, for each of the first kMaxPredictions predictions in order, `onDetailCompletion` gets
  // its suggestion (at once when the place is cached, else after its details request), and after
  // the loop `onCompletion` the number of predictions read (0 after a failure or an answer without
  // predictions). Cached places therefore arrive before the count, fresh ones after it. Answers
  // are read with the service client's size and nesting limits.
  void getGoogleSuggestedAddresses(const std::string& text, const std::string& country, const std::string& language,
                                   CountCompletion onCompletion, DetailCompletion onDetailCompletion);
  // The non-empty "predictions" list of an answer body, or none.
  static std::optional<nlohmann::json> parseResponse(const std::string& data);
  // The place details into the suggestion's address (left unset when the request fails or the
  // answer has no address components); the completion runs once, on the main queue.
  void getDetails(const std::string& placeId, const std::shared_ptr<GoogleSuggestedAddress>& suggestion,
                  DetailCompletion completion);
  // The address of a details answer's "result" (see the component table in the source); none
  // without address components.
  static std::shared_ptr<QBaseAddress> addressFromDetails(const nlohmann::json& body);

  // The long name of the Indian state a PIN belongs to, or none. Blocks the calling thread until
  // the answer arrives or the request times out (kIndiaLookupTimeout seconds without progress, on
  // the process clock); callers run it on a global queue. On the main thread it answers none at
  // once: the answer is delivered through the main queue and could never arrive.
  static std::optional<std::string> getIndiaStateFromZipCode(const std::string& zipCode);
  static constexpr double kIndiaLookupTimeout = 10.0;
  // The state of a geocode answer body, or none.
  static std::optional<std::string> stateFromGeocode(const nlohmann::json& body);

  // The cached suggestion of a place, or none (for tests).
  static std::shared_ptr<GoogleSuggestedAddress> cachedSuggestion(const std::string& placeId);
};

}  // namespace quor
