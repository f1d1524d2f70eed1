/*
 * Moves a request through a small state machine guarded by one mutex. resume() hands the task to
 * the shared HTTPTransport or, for a build failure or an offline device, queues an error; cancel()
 * queues one as well. These paths meet in finish(), where the first arrival stores the outcome and
 * later ones are ignored. The task must be owned by a shared_ptr, since starting and queueing both
 * call shared_from_this().
 */
#include "platform/http/URLSessionDataTask.h"

#include <atomic>

#include "platform/base/DispatchQueue.h"
#include "platform/http/HTTPTransport.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/http/URLError.h"

namespace quor::platform {

namespace {

std::uint64_t nextTaskId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

}  // namespace

URLSessionDataTask::URLSessionDataTask(URLRequest request, std::shared_ptr<const HTTPResponseSerializer> parser,
                                       CompletionHandler completion, std::optional<Error> failure)
    : id_(nextTaskId()),
      request_(std::move(request)),
      parser_(parser ? std::move(parser) : HTTPResponseSerializer::serializer()),
      buildFailure_(std::move(failure)),
      completion_(std::move(completion)) {}

std::shared_ptr<const HTTPURLResponse> URLSessionDataTask::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<Error> URLSessionDataTask::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

URLSessionDataTask::State URLSessionDataTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void URLSessionDataTask::resume() {
  {
    std::lock_guard lock(mutex_);
    // Checking and changing the state under one lock lets only one of several concurrent callers
    // start the transfer.
    if (state_ != State::Suspended) return;
    state_ = State::Running;
  }
  if (buildFailure_) {
    finishLater(*buildFailure_);
    return;
  }
  if (ReachabilityManager::isDeviceOffline()) {
    finishLater(Error(kURLErrorDomain, kURLErrorNotConnectedToInternet,
                      {{kLocalizedDescriptionKey, urlErrorDescription(kURLErrorNotConnectedToInternet)},
                       {kErrorFailingURLStringKey, request_.url()}}));
    return;
  }
  HTTPTransport::shared().start(shared_from_this());
}

void URLSessionDataTask::cancel() {
  State was;
  {
    std::lock_guard lock(mutex_);
    was = state_;
    if (was == State::Completed || was == State::Canceling) return;
    state_ = State::Canceling;
  }
  // A suspended task was never handed to the transport, so only a running one can have a transfer
  // to stop.
  if (was == State::Running) HTTPTransport::shared().cancel(id_);
  // Whichever comes first, the transfer's end or this, is the one reported.
  finishLater(
      Error(kURLErrorDomain, kURLErrorCancelled,
            {{kLocalizedDescriptionKey, urlErrorDescription(kURLErrorCancelled)}, {kErrorFailingURLStringKey, request_.url()}}));
}

void URLSessionDataTask::finishLater(Error error) {
  auto self = shared_from_this();
  // The generation is taken now and compared when the block runs; if it changed in between, the
  // error is dropped and the completion does not run.
  const auto generation = HTTPTransport::shared().generation();
  DispatchQueue::main().async([self, error = std::move(error), generation]() mutable {
    if (generation != HTTPTransport::shared().generation()) return;
    self->finish(nullptr, ResponseObject(), std::move(error));
  });
}

void URLSessionDataTask::finish(std::shared_ptr<const HTTPURLResponse> response, const ResponseObject& body,
                                std::optional<Error> error) {
  CompletionHandler completion;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Completed) return;
    state_ = State::Completed;
    response_ = response;
    error_ = error;
    // Moving the handler out frees what it captured once the call ends, and calling it after the
    // lock is released lets it query this task without deadlock.
    completion = std::move(completion_);
    completion_ = nullptr;
  }
  if (completion) completion(response, body, error);
}

}  // namespace quor::platform
