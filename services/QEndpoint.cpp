/*
 * Turns one JSON entry of an endpoint table into a QEndpoint record, falling back to defaults
 * where members are absent or of the wrong type. Numbers go through endpointInteger and header
 * values become text or a null marker, so a faulty entry yields a usable record and no error. The
 * finished header map then answers whether a request needs the session id.
 */
#include "services/QEndpoint.h"

#include "platform/base/Json.h"
#include "platform/http/ImageResponseSerializer.h"
#include "services/QEndpointConstants.h"

namespace quor {

namespace {

// Fractions are cut towards zero, so 1.9 reads as 1, while the text "1" is no number and reads as
// 0. For "requestType" that 0 means GET.
std::int64_t endpointInteger(const nlohmann::json& entry, const char* key) {
  auto value = platform::q_nilOrObjectForKey(entry, key);
  if (!value || !value->is_number()) return 0;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return static_cast<std::int64_t>(value->get<double>());
}

}  // namespace

QEndpoint QEndpoint::initWithEndPointWithDictionary(const nlohmann::json& entry) {
  QEndpoint record;
  if (auto path = platform::q_stringForKey(entry, kEndpointKey)) record.endpoint = *path;
  record.requestType = endpointInteger(entry, kRequestTypeKey);
  record.authType = endpointInteger(entry, kAuthTypeKey);
  record.serializerType = endpointInteger(entry, kSerializerTypeKey);
  if (auto headers = platform::q_nilOrObjectForKey(entry, kRequestHeadersKey); headers && headers->is_object()) {
    for (auto it = headers->begin(); it != headers->end(); ++it) {
      // The name is kept even when its value is not text, because requiresSessionId looks at names
      // alone.
      if (it->is_string()) {
        record.requestHeadersDictionary[it.key()] = it->get<std::string>();
      } else {
        record.requestHeadersDictionary[it.key()] = std::nullopt;
      }
    }
  }
  // Any other text, or none, leaves the serializer pointer null, so users of the record must test
  // it.
  if (auto parser = platform::q_stringForKey(entry, kResponseSerializerType); parser && *parser == "image") {
    record.responseSerializer = platform::ImageResponseSerializer::serializer();
  }
  return record;
}

bool QEndpoint::requiresSessionId() const { return requestHeadersDictionary.count(kDFPSessionID) > 0; }

}  // namespace quor
