#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quor::platform {

class URLSessionDataTask;

// The one background thread that drives every transfer (libcurl's multi interface on its sockets).
// Tasks hand themselves over with start(); finished transfers are parsed on this thread (on a
// global queue when the parser's work is slow, see HTTPResponseSerializer::parsesOnTransferThread)
// and their completions posted to the main queue. Connections and TLS sessions are reused between
// requests. Requests the customer waits for and background traffic
// (URLRequestNetworkServiceType::Background) each have a libcurl multi handle of their own: their
// own connections, limit of connections per host and waiting list, so neither ever waits for the
// other. Over TLS a request waits to share an HTTP/2 connection of its kind being opened. More
// requests than a host's connections wait in order in the transport and go out as connections
// come free, except that requests wait (a little) for a warm-up of their host's connection on its
// way (URLRequest::warmsConnection). Time-outs count seconds without progress on the process clock from when the request
// goes out; a request also ends kOverallTimeLimitFactor times its time-out after it started,
// however it progresses (one that never got a connection says so). Followed redirects are checked
// before each hop (see URLRequest::allowsCrossOriginRedirects); a body longer than its parser's
// maximumBodyLength stops the transfer as it arrives.
class HTTPTransport {
 public:
  static constexpr double kOverallTimeLimitFactor = 5;
  // The longest a request waits for a connection being warmed for it (URLRequest::warmsConnection)
  // before it goes out on its own: a live connection answers within a round trip, and a new one
  // is ready sooner than one the request would open later.
  static constexpr double kWarmUpWaitSeconds = 1;

  static HTTPTransport& shared();

  void start(std::shared_ptr<URLSessionDataTask> task);
  // Drops the task's transfer without reporting (the task reports its cancellation itself).
  void cancel(std::uint64_t taskId);

  // Completions posted before the latest reset are dropped on arrival.
  std::uint64_t generation() const { return generation_; }
  // Drops every transfer without reporting (test fixtures); waits until the thread has done so.
  void reset();

  ~HTTPTransport();
  HTTPTransport(const HTTPTransport&) = delete;
  HTTPTransport& operator=(const HTTPTransport&) = delete;

 private:
  HTTPTransport();
  void run();
  void wake();
  // The thread only needs the wake-up when it is asleep in its poll; skipping the write saves
  // both threads a system call per request.
  void wakeIfAsleep();

  struct Engine;
  std::unique_ptr<Engine> engine_;
  std::mutex mutex_;
  std::condition_variable resetDone_;
  std::vector<std::shared_ptr<URLSessionDataTask>> starts_;
  std::vector<std::uint64_t> cancels_;
  std::uint64_t resetRequested_ = 0;
  std::uint64_t resetHandled_ = 0;
  bool stopping_ = false;
  std::atomic<bool> pending_{false};
  std::atomic<bool> asleep_{false};
  std::atomic<std::uint64_t> generation_{1};
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace quor::platform
