/*
 * Builds a request by applying the serializer's options to a copy, then placing the parameters in
 * the address or in a JSON body, depending on the method.
 */
#include "platform/http/JSONRequestSerializer.h"

namespace quor::platform {

std::shared_ptr<JSONRequestSerializer> JSONRequestSerializer::serializer() {
  return std::make_shared<JSONRequestSerializer>();
}

std::optional<URLRequest> JSONRequestSerializer::requestBySerializingRequest(const URLRequest& request,
                                                                             const nlohmann::json& parameters,
                                                                             std::optional<Error>* error) const {
  URLRequest out = applyOptions(request);
  if (encodesParametersInURI(out.httpMethod())) return withQuery(std::move(out), parameters, error);
  // Null parameters add neither a body nor a content type; an empty object still sends {}.
  if (parameters.is_null()) return out;
  // Tested after the options are applied, so a content type present by then is kept.
  if (!out.valueForHTTPHeaderField("Content-Type")) out.setValue("application/json; charset=utf-8", "Content-Type");
  // Text that is not valid UTF-8 is replaced rather than failing the request.
  out.setHTTPBody(parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return out;
}

}  // namespace quor::platform
