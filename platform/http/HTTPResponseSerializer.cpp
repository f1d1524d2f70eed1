/*
 * Judges a reply by its status and content type, then passes the raw bytes on. validateResponse
 * builds the error, validateForParsing decides from it whether the body may be read, and
 * responseObjectForResponse obeys that. Error and body are not exclusive: a 404 with an accepted
 * type yields both.
 */
#include "platform/http/HTTPResponseSerializer.h"

#include "platform/http/URLError.h"

namespace quor::platform {

std::shared_ptr<HTTPResponseSerializer> HTTPResponseSerializer::serializer() {
  return std::make_shared<HTTPResponseSerializer>();
}

HTTPResponseSerializer::HTTPResponseSerializer() {
  for (long code = 200; code < 300; ++code) statusCodes_.insert(code);
}

bool HTTPResponseSerializer::validateResponse(const HTTPURLResponse& response, const std::string& data,
                                              std::optional<Error>* error) const {
  std::optional<Error> contentError;
  // A reply without a media type is refused too once a list of types is set, unless its body is
  // empty.
  if (!data.empty() && !contentTypes_.empty() && contentTypes_.count(response.mimeType()) == 0) {
    const std::string type = response.mimeType().empty() ? "(none)" : response.mimeType();
    contentError = Error(kResponseSerializationErrorDomain, kURLErrorCannotDecodeContentData,
                         {{kLocalizedDescriptionKey, "Request failed: unacceptable content-type: " + type},
                          {kErrorFailingURLStringKey, response.url()},
                          {kHTTPStatusCodeErrorKey, response.statusCode()}});
  }
  if (statusCodes_.count(response.statusCode()) == 0) {
    Error statusError(
        kResponseSerializationErrorDomain, kURLErrorBadServerResponse,
        {{kLocalizedDescriptionKey, "Request failed: status code " + std::to_string(response.statusCode())},
         {kErrorFailingURLStringKey, response.url()},
         {kHTTPStatusCodeErrorKey, response.statusCode()}});
    // The status failure is the one reported, with the content failure kept beneath it, where
    // validateForParsing looks for it.
    if (contentError) statusError.setUserInfoValue(kUnderlyingErrorKey, *contentError);
    if (error) *error = std::move(statusError);
    return false;
  }
  if (contentError) {
    if (error) *error = std::move(*contentError);
    return false;
  }
  return true;
}

bool HTTPResponseSerializer::validateForParsing(const HTTPURLResponse& response, const std::string& data,
                                                std::optional<Error>* error) const {
  // Collected locally because the decision below needs the error even when the caller passed no
  // place for one.
  std::optional<Error> local;
  if (validateResponse(response, data, &local)) return true;
  // A refused content type (alone or under a status failure) means the body is not ours to read.
  bool contentRefused =
      local->code() == kURLErrorCannotDecodeContentData || local->value<Error>(kUnderlyingErrorKey) != nullptr;
  // The move comes after contentRefused is worked out, since it empties the error that was
  // inspected.
  if (error) *error = std::move(local);
  return !contentRefused;
}

ResponseObject HTTPResponseSerializer::responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                                                 std::optional<Error>* error) const {
  if (!validateForParsing(response, data, error)) return {};
  return ResponseObject::fromData(std::move(data));
}

}  // namespace quor::platform
