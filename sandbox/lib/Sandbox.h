#pragma once

#include <condition_variable>
#include <deque>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "sandbox/lib/RecordedRequest.h"
#include "sandbox/lib/SandboxReply.h"

namespace httplib {
class Server;
}

namespace quor::sandbox {

// The local stand-in for every outside service the library talks to. It listens on 127.0.0.1
// only, keeps its state in memory (seeded from the JSON fixtures), records every request it
// receives, and lets tests in the same process script the next answers.
//
// Extension: each backend area registers its routes with route() (see SandboxRoutes.h for the
// built-in ones); a handler reads and changes the state under the sandbox's lock.
class Sandbox {
 public:
  struct Options {
    int port = 0;                 // 0 picks a free port
    std::string certificateFile;  // both set: serve HTTPS with this certificate and key
    std::string privateKeyFile;
    std::string fixturesDir;  // empty: defaultFixturesDir()
    // The record keeps the latest requests only: at most this many, with at most this many body
    // bytes between them (older requests go first), so a long run or huge bodies cannot fill memory.
    std::size_t maxRecordedRequests = 4096;
    std::size_t maxRecordedBodyBytes = 64u * 1024u * 1024u;
    // Set: every request, the connection warm-ups too, is also written to this file as it arrives,
    // one JSON line each ("at": seconds on the system's monotonic clock, "port": the client's port,
    // "method", "target", "headers", "body"), for tools in another process (the checkout-wait
    // benchmark). The file is made anew, readable by its owner alone: bodies hold passwords.
    std::string requestLogFile;
  };

  // What a route handler is given: the request, the route pattern's capture groups (the whole
  // match first) and the state, locked while the handler runs.
  struct RouteContext {
    const RecordedRequest& request;
    const std::vector<std::string>& captures;
    nlohmann::json& state;
    Sandbox& sandbox;
  };
  using Handler = std::function<SandboxReply(RouteContext&)>;

  // A scripted answer for the next request to a path. Every field is optional in effect:
  // a delay alone holds the normal answer back; `drop` closes the connection without a reply.
  struct Scenario {
    std::optional<int> status;
    std::optional<std::string> body;
    std::string contentType = "application/json";
    double delaySeconds = 0;  // on the process clock (virtual in tests: advance() releases it)
    bool drop = false;
    // Extra headers on the scripted answer (a redirect's "Location", a "Content-Encoding").
    std::vector<std::pair<std::string, std::string>> headers;
    // A body of this many bytes ("x"), made as it is sent (chunked, compressed when the type and
    // the client allow): a huge reply costs the sandbox nothing.
    std::size_t streamBytes = 0;
    // A body sent one byte every `dripSeconds` of the process clock, `dripBytes` bytes in all.
    double dripSeconds = 0;
    std::size_t dripBytes = 0;
  };

  Sandbox();
  explicit Sandbox(Options options);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Binds 127.0.0.1 and starts serving; false when the port cannot be bound.
  bool start();
  void stop();
  bool isRunning() const { return running_; }
  int port() const { return port_; }
  bool isTLS() const { return !options_.certificateFile.empty(); }
  // "http://127.0.0.1:<port>" (or https), without a final "/".
  std::string baseURL() const;

  // Routes: `pathPattern` is a regular expression matched against the whole decoded path;
  // `method` is "GET", "POST", ... or "*" for any. Later registrations win over earlier ones.
  void route(const std::string& method, const std::string& pathPattern, Handler handler);
  // Guards run before the routes, in registration order, matched like routes: one that answers
  // stops the request there (a refused request); none answering lets it through to its route.
  using Guard = std::function<std::optional<SandboxReply>(RouteContext&)>;
  void guard(const std::string& method, const std::string& pathPattern, Guard guard);

  // State: the fixtures by file name without ".json" ("merchants", "customers", ...).
  nlohmann::json state() const;
  void withState(const std::function<void(nlohmann::json&)>& change);
  // A fixture as shipped, unchanged by requests.
  nlohmann::json fixture(const std::string& name) const;
  const std::string& fixturesDir() const { return options_.fixturesDir; }
  // The setting "SANDBOX_FIXTURES", else "sandbox-fixtures" beside the program (the build tree),
  // else "../share/QuorCheckout/sandbox-fixtures" from the program's folder (as installed); empty
  // when none of them is a folder.
  static std::string defaultFixturesDir();
  // The bytes of a fixture file (images), or none.
  std::optional<std::string> fixtureFile(const std::string& relativePath) const;

  // Back to the fixtures: state reseeded, record and scenarios cleared, held replies released.
  void reset();

  // What the sandbox sends to people in place of a real service (one-time codes and reset links
  // by e-mail, the card issuer's text message), oldest first. Routes add to it under the state
  // lock (routes::sendMessage); it lives in the state, so reset() empties it.
  struct Message {
    std::string channel;  // "e-mail", "text message"
    std::string to;
    std::string text;
  };
  std::vector<Message> outbox() const;

  // The record of requests received, oldest first.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  std::optional<RecordedRequest> lastRequest() const;
  std::optional<RecordedRequest> lastRequestTo(const std::string& path) const;
  std::size_t requestCount() const;
  // A HEAD of "/" is the library opening a connection ahead of need: answered 204, kept out of
  // the record (and of the scenarios); these are the client ports they came from, oldest first.
  std::vector<int> connectionWarmUpPorts() const;
  void clearRecord();

  // Scenario hooks for the next request to `path` ("*" matches any path; `method` empty
  // matches any method). Each scripted scenario serves one request, in the order given.
  void answerNext(const std::string& path, int status, std::string body, std::string contentType = "application/json",
                  const std::string& method = "");
  void delayNext(const std::string& path, double seconds, const std::string& method = "");
  void dropNext(const std::string& path, const std::string& method = "");
  void scriptNext(const std::string& path, Scenario scenario, const std::string& method = "");
  // Lets every held (delayed) reply go now.
  void releaseDelayed();

 private:
  // Under recordMutex_.
  void logRequest(const RecordedRequest& request);
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  struct GuardEntry {
    std::string method;
    std::regex pattern;
    Guard guard;
  };
  struct Scripted {
    std::string path;
    std::string method;
    Scenario scenario;
  };
  class Dispatcher;

  void loadFixtures();
  std::optional<Scenario> takeScenario(const RecordedRequest& request);
  SandboxReply answer(const RecordedRequest& request);
  // False when the wait ended because the sandbox is stopping or held replies were released.
  bool hold(double seconds);
  bool holdUntil(double monotonicDeadline);
  void remember(const RecordedRequest& request);

  Options options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool running_ = false;

  mutable std::mutex stateMutex_;  // state and routes
  nlohmann::json fixtures_;
  nlohmann::json state_;
  std::vector<Route> routes_;
  std::vector<GuardEntry> guards_;

  mutable std::mutex recordMutex_;  // record, scenarios, held replies, the request log
  std::FILE* requestLog_ = nullptr;
  std::deque<RecordedRequest> record_;
  std::vector<int> warmUpPorts_;
  std::size_t recordedBodyBytes_ = 0;
  std::deque<Scripted> scripted_;
  std::condition_variable released_;
  std::uint64_t releaseEpoch_ = 0;
  bool stopping_ = false;  // stop() under way: no reply is held any more
};

}  // namespace quor::sandbox
