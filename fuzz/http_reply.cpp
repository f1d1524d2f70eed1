// Feeds arbitrary bytes as a finished reply's body through every response parser, with the
// status and content type picked by the first byte, as the transport hands a reply over. Large
// inputs reach the JSON nesting limit (run with -max_len of a few hundred kilobytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/ImageResponseSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/URLError.h"

using namespace quor::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const long kStatuses[] = {200, 204, 302, 400, 401, 404, 500, 503};
  static const char* const kTypes[] = {
      "application/json", "application/json; charset=utf-8", "text/html", "image/png", "",
      "text/javascript",  "application/octet-stream",        "text/json"};
  const std::uint8_t pick = data[0];
  const long status = kStatuses[pick & 7];
  HTTPHeaderFields headers;
  if (*kTypes[(pick >> 3) & 7]) headers["Content-Type"] = kTypes[(pick >> 3) & 7];
  const HTTPURLResponse response("https://api.example/reply", status, headers);
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  static const std::shared_ptr<HTTPResponseSerializer> parsers[] = {JSONResponseSerializer::serializer(),
                                                                    HTTPResponseSerializer::serializer(),
                                                                    ImageResponseSerializer::serializer()};
  for (const auto& parser : parsers) {
    std::optional<Error> error;
    const ResponseObject result = parser->responseObjectForResponse(response, body, &error);
    const bool statusOk = status >= 200 && status < 300;
    // A good status with no error must have been a readable body.
    if (!error && !statusOk) std::abort();
    // A picture too large to decode is refused with the size code; every other failure is the
    // parser's own or the JSON reader's.
    const bool tooLarge = error && error->domain() == kURLErrorDomain && error->code() == kURLErrorDataLengthExceedsMaximum;
    if (error && !tooLarge && error->domain() != kResponseSerializationErrorDomain &&
        error->domain() != kCocoaErrorDomain) {
      std::abort();
    }
  }
  // What the JSON parser accepted stays within the nesting limit.
  const auto parsed = parseJsonText(body);
  if (!parsed.is_discarded() && !jsonNestingWithin(body)) std::abort();
  return 0;
}
