#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/HTTPResponseSerializer.h"

namespace quor {

// The endpoint table's number columns. The record keeps the number it read (any value), so
// these name the values the table writes.
// "requestType": the HTTP method; any other value is sent as GET.
enum EndpointMethod : int { kGET = 0, kPOST = 1, kPUT = 2, kDELETE = 3 };
// "serializerType": the body encoding; any value but kJSONBody is a form body.
enum EndpointEncoder : int { kJSONBody = 0, kFormBody = 1 };
// "authType": a classification every entry carries and nothing reads; the names say which
// requests the table gives each value.
enum EndpointAuth : int {
  kAuthNone = 0,          // version documents, address lookup by postal code
  kAuthAccessToken = 1,   // updates and one-time codes under an access token
  kAuthBeforeSignIn = 2,  // enrolment, sign-in, merchant configuration, the button picture
  kAuthSignedIn = 3,      // the open checkout's additions, terms, logging, campaigns
  kAuthV2Token = 4,       // renewal and logout of the second-generation token
  kAuthRefreshToken = 6,  // the refresh-token grant
  kAuthCardMetadata = 7,  // card metadata
};

// One entry of a backend client's endpoint table.
class QEndpoint {
 public:
  // Header name to template value; an absent value is the null marker: the value is worked out
  // when the request is built (or, for a name without a rule, the header is left out).
  using HeaderTemplate = std::map<std::string, std::optional<std::string>>;

  QEndpoint() = default;
  // Reads "endpoint", "requestType", "authType", "serializerType", "requestHeaders" and
  // "ResponseSerializerType" (the text "image" for the image parser); a null or missing member
  // reads as 0 or none.
  static QEndpoint initWithEndPointWithDictionary(const nlohmann::json& entry);

  // True exactly when the header template names "dfpSessionId".
  bool requiresSessionId() const;

  std::string endpoint;
  std::int64_t serializerType = kJSONBody;  // EndpointEncoder
  std::int64_t requestType = kGET;          // EndpointMethod
  std::int64_t authType = kAuthNone;        // EndpointAuth
  HeaderTemplate requestHeadersDictionary;
  std::shared_ptr<const platform::HTTPResponseSerializer> responseSerializer;
};

}  // namespace quor
