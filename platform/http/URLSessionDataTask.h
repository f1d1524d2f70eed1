#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/ResponseObject.h"
#include "platform/http/URLRequest.h"

namespace quor::platform {

// One request's life: created suspended, started by resume(), finished exactly once. The
// completion runs on the main queue with the reply head (none after a transport failure), the
// parsed body and the error (none on success). Thread-safe.
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
 public:
  enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };
  using CompletionHandler = std::function<void(const std::shared_ptr<const HTTPURLResponse>& response,
                                               const ResponseObject& body, const std::optional<Error>& error)>;

  // `parser` reads the reply (null: raw data). A task built with `failure` never sends: its
  // resume() reports that error (a request that could not be built).
  URLSessionDataTask(URLRequest request, std::shared_ptr<const HTTPResponseSerializer> parser,
                     CompletionHandler completion, std::optional<Error> failure = std::nullopt);

  std::uint64_t taskIdentifier() const { return id_; }
  // The request as created.
  const URLRequest& originalRequest() const { return request_; }
  const std::shared_ptr<const HTTPResponseSerializer>& responseSerializer() const { return parser_; }
  std::shared_ptr<const HTTPURLResponse> response() const;
  std::optional<Error> error() const;
  State state() const;

  // Starts a suspended task; does nothing otherwise. While the device is offline the task
  // fails at once with kURLErrorNotConnectedToInternet and nothing is sent.
  void resume();
  // A task not yet finished fails with -999 (cancelled).
  void cancel();

  // The transfer's end, on the main thread (the transport calls it).
  void finish(std::shared_ptr<const HTTPURLResponse> response, const ResponseObject& body, std::optional<Error> error);

 private:
  void finishLater(Error error);

  const std::uint64_t id_;
  const URLRequest request_;
  const std::shared_ptr<const HTTPResponseSerializer> parser_;
  const std::optional<Error> buildFailure_;
  mutable std::mutex mutex_;
  CompletionHandler completion_;
  State state_ = State::Suspended;
  std::shared_ptr<const HTTPURLResponse> response_;
  std::optional<Error> error_;
};

}  // namespace quor::platform
