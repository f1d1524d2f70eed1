#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/base/Error.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/ResponseObject.h"

namespace quor::platform {

// The raw-data response parser, and the base of every parser: it checks the status (200 to 299
// by default) and, for a non-empty body, the content type. A status outside the range is a
// failure (-1011) whose body is still parsed and handed over; a content type the parser does
// not accept is a failure (-1016) without a body.
class HTTPResponseSerializer {
 public:
  static std::shared_ptr<HTTPResponseSerializer> serializer();
  HTTPResponseSerializer();
  virtual ~HTTPResponseSerializer() = default;

  const std::set<long>& acceptableStatusCodes() const { return statusCodes_; }
  void setAcceptableStatusCodes(std::set<long> codes) { statusCodes_ = std::move(codes); }
  // Media types accepted; empty accepts any.
  const std::set<std::string>& acceptableContentTypes() const { return contentTypes_; }
  void setAcceptableContentTypes(std::set<std::string> types) { contentTypes_ = std::move(types); }

  // Bytes of body (after decompression) the transport takes for this parser: a longer reply
  // fails with -1103 as it arrives, so a hostile reply cannot fill memory.
  static constexpr std::size_t kDefaultMaximumBodyLength = 16u * 1024u * 1024u;
  std::size_t maximumBodyLength() const { return maxBody_; }
  void setMaximumBodyLength(std::size_t bytes) { maxBody_ = bytes; }

  // Whether the transport parses the reply on its own thread (the default: parsing is quick next
  // to a transfer). A parser whose work takes long answers false: its replies are parsed on a
  // global queue, so that no other transfer waits for them.
  virtual bool parsesOnTransferThread() const { return true; }

  // True when status and content type are acceptable; otherwise sets `error`.
  bool validateResponse(const HTTPURLResponse& response, const std::string& data, std::optional<Error>* error) const;

  // The body as this parser reads it. Sets `error` for an unacceptable reply or a body it cannot
  // read; the result may still hold a body then (a failed status with a readable body).
  virtual ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                                   std::optional<Error>* error) const;

 protected:
  // Validates; answers false when parsing must stop (no body: the content type was refused).
  bool validateForParsing(const HTTPURLResponse& response, const std::string& data, std::optional<Error>* error) const;

 private:
  std::set<long> statusCodes_;
  std::set<std::string> contentTypes_;
  std::size_t maxBody_ = kDefaultMaximumBodyLength;
};

}  // namespace quor::platform
