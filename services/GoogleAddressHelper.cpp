/*
 * Asks a map service for address suggestions, place details and the state of an Indian postal
 * code. Each lookup builds its address from the settings, sends it through one shared GET helper
 * and reads the parsed JSON in a callback on the main queue. An autocomplete answer is walked row
 * by row: a place in the shared cache is reported straight away, any other starts a details
 * request that fills in its address and may add it to the cache. The postal-code lookup turns the
 * same callback into a blocking call for background threads.
 */
#include "services/GoogleAddressHelper.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "services/QBaseSessionManager.h"

namespace quor {

namespace {

using nlohmann::json;

// The place cache: main thread only, like the answers that fill it.
using PlaceCache = std::map<std::string, std::shared_ptr<GoogleSuggestedAddress>>;
// Returns the pointer itself by reference so that callers can create the cache as well as read it.
// The reset hook, registered on first use, leaves the pointer null, so code that dereferences it
// must test it or call initializeSharedCache first.
std::unique_ptr<PlaceCache>& placeCache() {
  static std::unique_ptr<PlaceCache> cache;
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("GoogleAddressHelper", [] { cache.reset(); }); });
  return cache;
}

std::string encoded(const std::string& value) { return platform::HTTPRequestSerializer::percentEscape(value); }

// A plain client: no backend headers, credentials or cookies travel to the map service, and a
// redirect is not followed (the request address carries the key).
std::shared_ptr<platform::SessionManager> mapSession() {
  static std::shared_ptr<platform::SessionManager> session = platform::SessionManager::manager();
  return session;
}

platform::URLRequest plainRequest(const std::string& url, double timeout) {
  platform::URLRequest request(url);
  request.setHTTPMethod("GET");
  request.setFollowsRedirects(false);
  request.setTimeoutInterval(timeout);
  request.setHTTPShouldHandleCookies(false);
  return request;
}

// Map-service answers are read as every service answer is: the JSON parser's size and nesting
// limits apply on the transfer thread, so a huge or deeply nested answer is a failed request.
std::shared_ptr<const platform::HTTPResponseSerializer> mapParser() {
  static const std::shared_ptr<const platform::HTTPResponseSerializer> parser =
      platform::JSONResponseSerializer::serializer();
  return parser;
}

// Sends a GET and hands the parsed JSON body (null when the request failed or the body is not
// JSON) to `done` on the main queue. Without an address `done` still runs, on the main queue.
void getJSON(const std::optional<std::string>& url, double timeout, std::function<void(const json& body)> done) {
  if (!url) {
    // The failure is posted instead of called here, so a caller on the main thread gets `done`
    // after getJSON has returned, just as with a real request.
    platform::DispatchQueue::main().async([done = std::move(done)] { done(json()); });
    return;
  }
  auto task = mapSession()->dataTaskWithRequest(
      plainRequest(*url, timeout),
      [done](const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::ResponseObject& body,
             const std::optional<platform::Error>& error) {
        // A named null lets the choice below pass a reference; a temporary json() in its place
        // would make the conditional copy the whole body. Callbacks get a view into the response
        // and must copy whatever they keep.
        static const json kNone;
        // The body is looked at where it lies: nothing of it is copied.
        done(!error && body.isJSON() ? body.json() : kNone);
      },
      mapParser());
  task->resume();
}

// Only the first entry counts: ["locality", "political"] gives "locality", while ["political",
// "locality"] gives "political", which the callers here do not look for. A missing, empty or
// malformed list gives "".
std::string firstType(const json& component) {
  const auto types = component.find("types");
  if (types == component.end() || !types->is_array() || types->empty() || !(*types)[0].is_string()) return "";
  return (*types)[0].get<std::string>();
}

std::string placeTextOf(const json& component, const char* key) {
  return platform::q_stringForKey(component, key).value_or("");
}

}  // namespace

GoogleAddressHelper::GoogleAddressHelper() { initializeSharedCache(); }

void GoogleAddressHelper::initializeSharedCache() {
  auto& cache = placeCache();
  // A cache that exists keeps its entries, so this can be called before any use; only a missing
  // one, at the start or after a reset, is replaced by an empty one.
  if (!cache) cache = std::make_unique<PlaceCache>();
}

std::shared_ptr<GoogleSuggestedAddress> GoogleAddressHelper::cachedSuggestion(const std::string& placeId) {
  auto& cache = placeCache();
  if (!cache) return nullptr;
  auto it = cache->find(placeId);
  // Hands out the cached object itself, not a copy: a change made through the result shows in the
  // cache and for everyone else holding that suggestion.
  return it == cache->end() ? nullptr : it->second;
}

std::string GoogleAddressHelper::getAPIKey() {
  switch (QDataModel::sharedInstance()->quorServer()) {
    case 1:
      return platform::Settings::get(kSettingMapsKeyProduction);
    case 2:
      return platform::Settings::get(kSettingMapsKeySandbox);
    default:
      return platform::Settings::get(kSettingMapsKeyOther);
  }
}

std::optional<std::string> GoogleAddressHelper::mapServiceBaseURL() {
  std::string base = platform::Settings::get(kSettingMapsBaseURL, kDefaultMapsBaseURL);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.rfind("https://", 0) != 0 && base.rfind("http://", 0) != 0) return std::nullopt;
  if (!QBaseSessionManager::isSecureOrLoopbackURL(base)) return std::nullopt;
  return base;
}

std::optional<std::string> GoogleAddressHelper::autocompleteURL(const std::string& text, const std::string& country,
                                                                const std::string& language) {
  auto base = mapServiceBaseURL();
  if (!base) return std::nullopt;
  // Each value is escaped by itself, so an "&" or "=" typed into the address field stays part of
  // the input and cannot begin another parameter. The colon after "country" belongs to the
  // service's syntax and is left as it is.
  return *base + "/maps/api/place/autocomplete/json?input=" + encoded(text) +
         "&types=address&components=country:" + encoded(country) + "&language=" + encoded(language) +
         "&key=" + encoded(getAPIKey());
}

std::optional<std::string> GoogleAddressHelper::detailsURL(const std::string& placeId) {
  auto base = mapServiceBaseURL();
  if (!base) return std::nullopt;
  return *base + "/maps/api/place/details/json?placeid=" + encoded(placeId) + "&key=" + encoded(getAPIKey());
}

std::optional<std::string> GoogleAddressHelper::geocodeURL(const std::string& pin) {
  auto base = mapServiceBaseURL();
  if (!base) return std::nullopt;
  return *base + "/maps/api/geocode/json?address=" + encoded(pin) + "&components=country:IN";
}

// ---------------------------------------------------------------- place autocomplete

std::optional<json> GoogleAddressHelper::parseResponse(const std::string& data) {
  json body = platform::parseJsonText(data);
  if (!body.is_object()) return std::nullopt;
  auto predictions = body.find("predictions");
  if (predictions == body.end() || !predictions->is_array() || predictions->empty()) return std::nullopt;
  // The body is a local about to be destroyed, so the list is moved out of it instead of copied.
  // Unreadable text, a missing list and an empty one have all returned none by now.
  return std::move(*predictions);
}

void GoogleAddressHelper::getGoogleSuggestedAddresses(const std::string& text, const std::string& country,
                                                      const std::string& language, CountCompletion onCompletion,
                                                      DetailCompletion onDetailCompletion) {
  // Calling an empty std::function throws, so absent callbacks become ones that do nothing and the
  // code below can call them without a test.
  if (!onCompletion) onCompletion = [](std::size_t) {};
  if (!onDetailCompletion) onDetailCompletion = [](const std::shared_ptr<GoogleSuggestedAddress>&) {};
  // The request does not keep the helper alive: if it is gone when the answer comes, the caller
  // gets a count of 0 and no details are requested. The helper has to be owned by a shared_ptr,
  // since otherwise this pointer is empty from the start and each answer ends that way.
  std::weak_ptr<GoogleAddressHelper> weak = weak_from_this();
  getJSON(autocompleteURL(text, country, language), platform::URLRequest().timeoutInterval(),
          [weak, onCompletion, onDetailCompletion](const json& body) {
            auto self = weak.lock();
            const json* predictions = nullptr;
            if (body.is_object()) {
              auto it = body.find("predictions");
              if (it != body.end() && it->is_array()) predictions = &*it;
            }
            if (!predictions || !self) {
              onCompletion(0);
              return;
            }
            initializeSharedCache();
            // Only the rows the list can show are read, and only they cost a details request.
            const std::size_t shown = std::min(predictions->size(), kMaxPredictions);
            // The row number advances for cached and fresh places alike, so it stays the place's
            // position in the answer. With nine predictions the rows are 0 to 6 and the count
            // reported is 7.
            std::size_t index = 0;
            for (const auto& prediction : *predictions) {
              if (index == shown) break;
              std::string placeId = placeTextOf(prediction, "place_id");
              if (auto cached = cachedSuggestion(placeId)) {
                // The cached object may still carry its row from an earlier search, so it is given
                // the one it has in this answer before it is reported.
                cached->viewIndex = index++;
                onDetailCompletion(cached);
                continue;
              }
              auto suggestion = std::make_shared<GoogleSuggestedAddress>();
              suggestion->viewIndex = index++;
              suggestion->addressDescription = placeTextOf(prediction, "description");
              suggestion->placeId = placeId;
              // The details callback holds the suggestion and the completion but not the helper,
              // so the details still arrive if the helper is destroyed in the meantime.
              self->getDetails(placeId, suggestion, onDetailCompletion);
            }
            onCompletion(shown);
          });
}

// ---------------------------------------------------------------- place details

std::shared_ptr<QBaseAddress> GoogleAddressHelper::addressFromDetails(const json& body) {
  const json* result = platform::q_memberForKey(body, "result");
  if (!result) return nullptr;
  const json* components = platform::q_memberForKey(*result, "address_components");
  if (!components || !components->is_array() || components->empty()) return nullptr;
  auto address = std::make_shared<QAddress>();
  // Number and street may come in either order. "12" then "Main Street" appends the street; "Main
  // Street" then "12" puts the number in front; both give "12 Main Street".
  std::string line1;
  for (const auto& component : *components) {
    const std::string type = firstType(component);
    const std::string longName = placeTextOf(component, "long_name");
    if (type == "street_number") {
      line1 = line1.empty() ? longName : longName + " " + line1;
    } else if (type == "route") {
      line1 = line1.empty() ? longName : line1 + " " + longName;
    } else if (type == "locality") {
      address->city = longName;
    } else if (type == "administrative_area_level_1") {
      address->stateProvinceCode = placeTextOf(component, "short_name");
    } else if (type == "country") {
      address->countryCode = placeTextOf(component, "short_name");
    } else if (type == "postal_code") {
      address->postalCode = longName;
    }
  }
  address->line1 = line1;
  return address;
}

void GoogleAddressHelper::getDetails(const std::string& placeId,
                                     const std::shared_ptr<GoogleSuggestedAddress>& suggestion,
                                     DetailCompletion completion) {
  getJSON(detailsURL(placeId), platform::URLRequest().timeoutInterval(),
          [placeId, suggestion, completion](const json& body) {
            // The address is set before the suggestion is cached or reported, so neither sees it
            // half filled. After a failed request it is null, and the completion still runs.
            suggestion->address = addressFromDetails(body);
            // The service answered about the place (with or without an address): it is not asked again.
            // A failed request, or an answer without a result, leaves the place to be asked next time.
            if (platform::q_memberForKey(body, "result")) {
              // A reset may have dropped the cache while the request was under way; without this
              // call the next line would dereference a null pointer.
              initializeSharedCache();
              (*placeCache())[placeId] = suggestion;
            }
            if (completion) completion(suggestion);
          });
}

// ---------------------------------------------------------------- Indian postal codes

std::optional<std::string> GoogleAddressHelper::stateFromGeocode(const json& body) {
  const json* results = platform::q_memberForKey(body, "results");
  if (!results || !results->is_array() || results->empty()) return std::nullopt;
  // Only the first result is read; the state is not searched for in later ones.
  const json* components = platform::q_memberForKey((*results)[0], "address_components");
  if (!components || !components->is_array()) return std::nullopt;
  for (const auto& component : *components) {
    if (firstType(component) == "administrative_area_level_1") {
      // The first state component decides, even when it has no name. The full name is returned
      // here, such as "Karnataka", unlike the short code that addressFromDetails stores.
      auto name = platform::q_stringForKey(component, "long_name");
      if (name) return name;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> GoogleAddressHelper::getIndiaStateFromZipCode(const std::string& zipCode) {
  if (platform::isMainThread()) return std::nullopt;
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::string> state;
  };
  // Shared by this thread and the callback, so an answer that comes after the wait was given up
  // still writes to live memory. It is declared before the lock below, so the mutex is released
  // before this thread lets go of it.
  auto wait = std::make_shared<Wait>();
  getJSON(geocodeURL(zipCode), kIndiaLookupTimeout, [wait](const json& body) {
    // Result and flag change under one lock, so the waiting thread cannot see `finished` without
    // the state that goes with it.
    std::lock_guard<std::mutex> lock(wait->mutex);
    wait->state = stateFromGeocode(body);
    wait->finished = true;
    wait->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(wait->mutex);
  // The request's own time-out ends the wait; the cap only guards against a main thread that
  // never runs its queue again.
  wait->done.wait_for(lock, std::chrono::minutes(2), [&] { return wait->finished; });
  return wait->state;
}

}  // namespace quor
