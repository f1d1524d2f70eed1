/*
 * Supplies what the backend operations share: one process-wide instance, the login context as
 * object or text, the device description, a timestamp and the single way out to the REST client.
 * An operation assembles its literals and parameters, then ends in sendRequestForEndpointKey,
 * which resolves the key and hands over the blocks. The merchant API key is read from the session
 * record on every use and not kept, so a new key shows in the next request. The JSON texts are
 * joined by hand, which holds together because each inserted value passes through jsonQuoted.
 */
#include "services/QDataAccessManager.h"

#include <cmath>
#include <cstdio>

#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "records/QSessionController.h"
#include "services/QARMSessionManager.h"
#include "services/QEndpointConstants.h"

namespace quor {

using nlohmann::json;

namespace {

// A value as a JSON string literal, quotes included; text that is not UTF-8 is replaced, not
// refused, so a template is always complete.
std::string jsonQuoted(const std::string& value) {
  // The -1 keeps the result on one line and false leaves non-ASCII characters unescaped. The
  // library's default handler would throw on a malformed byte.
  return json(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The platform's text for a missing object inside a formatted template.
constexpr const char* kMissing = "(null)";

}  // namespace

// An absent key still fills its slot, so the list of path literals keeps its length and order.
std::string QDataAccessManager::merchantKey() { return QSessionController::getMerchantAPIKey().value_or(""); }

// The constructor is private, so make_shared cannot reach it, while a lambda inside a member can.
std::shared_ptr<QDataAccessManager> QDataAccessManager::sharedInstance() {
  static platform::OnceToken once;
  static std::shared_ptr<QDataAccessManager> shared;
  platform::dispatchOnce(once, [] { shared = std::shared_ptr<QDataAccessManager>(new QDataAccessManager()); });
  return shared;
}

// Only an absent optional drops its member: one holding "" is written as an empty string, and
// several callers rely on this with value_or("").
json QDataAccessManager::loginContextObject(const std::string& context, const std::optional<std::string>& eventSubType,
                                            const std::optional<std::string>& dfpSessionId,
                                            const std::optional<std::string>& merchantApiKey) {
  json object = {{"context", context},
                 {"channel", kLoginChannel},
                 {"SubContext", kLoginSubContext},
                 {"eventSource", kLoginEventSource}};
  if (eventSubType) object["eventSubType"] = *eventSubType;
  if (dfpSessionId) object["dfpSessionId"] = *dfpSessionId;
  if (merchantApiKey) object["merchantApiKey"] = *merchantApiKey;
  return object;
}

std::string QDataAccessManager::loginContextText(const std::string& context, const std::string& eventSubType,
                                                 const std::optional<std::string>& dfpSessionId, int blanks) {
  // A negative count is taken as zero, since the cast to size_t would turn it into a huge length.
  // With 2 blanks the text starts {"context": "X",  "channel": and so on.
  const std::string separator = "," + std::string(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ');
  std::string text = "{";
  text += "\"context\": " + jsonQuoted(context) + separator;
  text += "\"channel\": " + jsonQuoted(kLoginChannel) + separator;
  text += "\"SubContext\": " + jsonQuoted(kLoginSubContext) + separator;
  text += "\"eventSource\": " + jsonQuoted(kLoginEventSource) + separator;
  text += "\"eventSubType\":" + jsonQuoted(eventSubType) + separator;
  text += "\"dfpSessionId\": " + jsonQuoted(dfpSessionId.value_or(kMissing));
  text += "}";
  return text;
}

std::string QDataAccessManager::deviceInfo() const {
  const auto& device = platform::Device::current();
  std::string text = "{";
  text += "\"appHost\":" + jsonQuoted("IOS");
  text += ",\"appHostName\": " + jsonQuoted("IOS");
  text += ",\"appHostVersion\": " + jsonQuoted(device.systemVersion);
  text += ",\"appHostManufacturer\": " + jsonQuoted("Apple");
  text += ",\"deviceNameModel\": " + jsonQuoted(device.model);
  text += ",\"appName\": " + jsonQuoted(platform::AppFolders::bundleName().value_or(kMissing));
  text += ",\"appVersion\": " + jsonQuoted(platform::AppFolders::bundleVersion().value_or(kMissing));
  text += ",\"quorSdkVersion\": " + jsonQuoted(kQEndpointSdkVersion);
  text += ",\"attributes\": [{\"key\": " + jsonQuoted("vendorID") +
          ",\"value\": " + jsonQuoted(platform::Device::vendorIdentifier()) + "}]";
  text += "}";
  return text;
}

std::string QDataAccessManager::getCurrentTimeStamp() {
  // The floor comes first because the format below rounds to nearest: 12.3456 seconds gives
  // 12345.6 and so "12345", where the format alone would give "12346".
  double millis = std::floor(platform::Clock::current().wallTime() * 1000.0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%0.0f", millis);
  return buffer;
}

bool QDataAccessManager::isValidIntentId(const std::optional<std::string>& intentId) {
  return intentId && !intentId->empty();
}

// The path must not have a query yet, as the "?" is added unconditionally.
std::string QDataAccessManager::apikeyAppendedPath(const std::string& path) const {
  auto key = QSessionController::getMerchantAPIKey();
  return path + "?apikey=" + platform::HTTPRequestSerializer::percentEscape(key.value_or(kMissing));
}

std::string QDataAccessManager::getXWWWFormURLEncodedStringForDictionary(const std::optional<json>& dictionary) {
  if (!dictionary || !dictionary->is_object() || dictionary->empty()) return "";
  std::string text = "{";
  bool first = true;
  for (auto it = dictionary->begin(); it != dictionary->end(); ++it) {
    if (!first) text += ",";
    first = false;
    // Every value ends up as a string, so {"a": 1, "b": "x"} becomes {"a": "1","b": "x"}. Strings
    // are taken raw, because dump would add a second pair of quotes.
    std::string value = it->is_string() ? it->get<std::string>() : it->dump();
    text += jsonQuoted(it.key()) + ": " + jsonQuoted(value);
  }
  text += "}";
  return text;
}

void QDataAccessManager::sendRequestForEndpointKey(const std::string& endpointKey,
                                                   const std::optional<std::vector<std::string>>& literals,
                                                   const std::optional<json>& parameters, SuccessBlock success,
                                                   FailureBlock failure) const {
  auto client = QARMSessionManager::sharedInstance();
  // The blocks are moved on and must not be used after this call.
  client->makeRequestForEndPoint(client->endpointForString(endpointKey), literals, parameters, std::move(success),
                                 std::move(failure));
}

}  // namespace quor
