/*
 * Parses a JSON body after the inherited validation and reports at most one error. Every exit
 * hands over the error held in a local variable, so the outcome is the same whether or not the
 * caller asked for it.
 */
#include "platform/http/JSONResponseSerializer.h"

#include "platform/base/Json.h"
#include "platform/http/URLError.h"

namespace quor::platform {

std::shared_ptr<JSONResponseSerializer> JSONResponseSerializer::serializer() {
  return std::make_shared<JSONResponseSerializer>();
}

JSONResponseSerializer::JSONResponseSerializer() {
  setAcceptableContentTypes({"application/json", "text/json", "text/javascript"});
  setMaximumBodyLength(kMaximumJSONBodyLength);
}

ResponseObject JSONResponseSerializer::responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                                                 std::optional<Error>* error) const {
  // Kept apart from the caller's pointer, which may be null, so the later test for an earlier
  // failure still works.
  std::optional<Error> local;
  if (!validateForParsing(response, data, &local)) {
    if (error) *error = std::move(local);
    return {};
  }
  // An empty string also yields npos here, so empty and blank bodies both stop before the parser,
  // keeping any error the validation recorded.
  if (data.find_first_not_of(" \t\r\n") == std::string::npos) {
    if (error) *error = std::move(local);
    return {};
  }
  nlohmann::json value = parseJsonText(data);
  if (value.is_discarded()) {
    // A failed status stays the reported failure; otherwise the body itself is the fault.
    if (!local) {
      local = Error(kCocoaErrorDomain, kPropertyListReadCorruptError,
                    {{kLocalizedDescriptionKey,
                      std::string("The data couldn\u2019t be read because it isn\u2019t in the correct format.")},
                     {kErrorFailingURLStringKey, response.url()}});
    }
    if (error) *error = std::move(local);
    return {};
  }
  // Both a body and an error can go back together. On success an empty value clears whatever the
  // caller's variable held.
  if (error) *error = std::move(local);
  return ResponseObject::fromJSON(std::move(value));
}

}  // namespace quor::platform
