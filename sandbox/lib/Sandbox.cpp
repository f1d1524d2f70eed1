/*
 * Runs a local HTTP or HTTPS server that plays the remote services for tests. A request is
 * recorded, then may use up one scripted scenario (delay, dropped connection, streamed or canned
 * reply); without a canned reply it goes to the guards and routes, which work on a JSON state
 * loaded from fixtures. httplib's worker threads and the test's own threads share this object:
 * recordMutex_ covers the record, the scripts, the log and the release of held replies, while
 * stateMutex_ covers fixtures, state, guards and routes. start() opens the port, stop() releases
 * held replies before it waits for the threads, and reset() brings the state back to the fixtures.
 */
#include "sandbox/lib/Sandbox.h"

#include <httplib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "sandbox/lib/AdRoutes.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox {

namespace {

// Enough workers for the client's parallel connections plus held (delayed) replies.
constexpr std::size_t kWorkerThreads = 32;

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool pathMatches(const std::string& pattern, const std::string& path) {
  // Apart from "*" the match is exact, not a regular expression as in route(): "a/b" and "/a/b"
  // both match the path "/a/b" and nothing else.
  if (pattern == "*") return true;
  // Callers may name the path with or without its leading "/".
  if (!pattern.empty() && pattern.front() != '/') return path == "/" + pattern;
  return path == pattern;
}

}  // namespace

Sandbox::Sandbox() : Sandbox(Options{}) {}

std::string Sandbox::defaultFixturesDir() {
  // The setting wins over the folders near the program and isn't checked here. If nothing is found
  // the result is empty, and the sandbox then starts without fixtures.
  if (auto set = platform::Settings::find("SANDBOX_FIXTURES"); set && !set->empty()) return *set;
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto folder = program.parent_path();
  for (const auto& candidate :
       {folder / "sandbox-fixtures", folder / ".." / "share" / "QuorCheckout" / "sandbox-fixtures"}) {
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal().string();
  }
  return {};
}

Sandbox::Sandbox(Options options) : options_(std::move(options)) {
  if (options_.fixturesDir.empty()) options_.fixturesDir = defaultFixturesDir();
  // The folder must be settled before this call, which reads it. The order of the installs below
  // matters too: answer() searches the routes from the last added, so where two patterns match the
  // same path the later one answers.
  loadFixtures();
  routes::installCore(*this);
  routes::installWallet(*this);
  routes::installSignIn(*this);
  routes::installStepUp(*this);
  routes::installAd(*this);
  routes::installLegal(*this);
  routes::installThreeDS(*this);
  routes::installPlaces(*this);
}

Sandbox::~Sandbox() { stop(); }

void Sandbox::loadFixtures() {
  nlohmann::json fixtures = nlohmann::json::object();
  std::error_code ec;
  // With an error code a missing folder gives an empty loop instead of an exception. The file name
  // without its ending becomes the member name: "places.json" is found as state["places"].
  for (const auto& entry : std::filesystem::directory_iterator(options_.fixturesDir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    auto text = readFile(entry.path());
    if (!text) continue;
    nlohmann::json value = platform::parseJsonText(*text);
    // A broken fixture is left out rather than taking the sandbox down.
    if (!value.is_discarded()) fixtures[entry.path().stem().string()] = std::move(value);
  }
  std::lock_guard lock(stateMutex_);
  // The copy has to come before the move, which empties the local value. fixtures_ then stays as
  // loaded, for reset() and fixture(), while handlers change state_.
  fixtures_ = fixtures;
  state_ = std::move(fixtures);
}

std::string Sandbox::baseURL() const {
  return std::string(isTLS() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool Sandbox::start() {
  if (running_) return true;
  {
    std::lock_guard lock(recordMutex_);
    // stop() leaves this true; if it stayed so, holdUntil() would return at once and a restarted
    // sandbox would never delay a reply.
    stopping_ = false;
  }
  if (isTLS()) {
    server_ = std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(), options_.privateKeyFile.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // An SSL server is not valid when its certificate or key can't be loaded.
  if (!server_->is_valid()) {
    server_.reset();
    return false;
  }
  // Address reuse for quick restarts, but no port sharing: a port in use makes start() fail.
  server_->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(1000);
  // An idle kept-alive connection holds a worker, and stop() waits for it: keep that short.
  server_->set_keep_alive_timeout(1);
  // 8 MiB: httplib turns a larger body away itself, so such a request never reaches dispatch and
  // isn't recorded.
  server_->set_payload_max_length(8 * 1024 * 1024);

  // Runs on httplib's worker threads, several at once, so what it shares is touched only through
  // functions that lock, or under a lock taken here.
  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    // A delay counts from the request's arrival: a test may move the clock as soon as it sees the
    // request recorded, before this thread gets to the delay.
    const double arrived = platform::Clock::current().monotonicTime();
    if (req.method == "HEAD" && req.path == "/") {
      // The library opening a connection ahead of need: no request to the service.
      {
        std::lock_guard lock(recordMutex_);
        // The warm-up stays out of record_ and takes no scenario, so it neither changes
        // requestCount() nor uses up a script meant for the next request. Once the list is full,
        // new ports are left out, whereas remember() drops the oldest entry.
        if (warmUpPorts_.size() < options_.maxRecordedRequests) warmUpPorts_.push_back(req.remote_port);
        if (requestLog_) {
          RecordedRequest warmUp;
          warmUp.method = req.method;
          warmUp.path = warmUp.target = req.path;
          warmUp.clientPort = req.remote_port;
          logRequest(warmUp);
        }
      }
      res.status = 204;
      return;
    }
    RecordedRequest recorded;
    recorded.clientPort = req.remote_port;
    recorded.method = req.method;
    recorded.path = req.path;
    recorded.target = req.target;
    const std::size_t q = req.target.find('?');
    if (q != std::string::npos) recorded.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.params) recorded.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
      // httplib adds these itself; they were not sent.
      if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
      recorded.headers.emplace_back(k, v);
    }
    recorded.body = req.body;
    // Recorded before any delay, so a test can see the request while its reply is still held.
    remember(recorded);

    std::optional<Scenario> scenario = takeScenario(recorded);
    // The result is not needed: a reply released early is still sent, only sooner. A scenario with
    // a delay alone then falls through to answer(), so the handler sees the state as it is after
    // the wait.
    if (scenario && scenario->delaySeconds > 0) holdUntil(arrived + scenario->delaySeconds);
    if (scenario && scenario->drop) {
      // Headers promise a body that never comes: the client sees the connection go.
      res.set_content_provider(
          1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; }, nullptr);
      return;
    }
    if (scenario && (scenario->streamBytes > 0 || scenario->dripBytes > 0)) {
      res.status = scenario->status.value_or(200);
      for (const auto& [k, v] : scenario->headers) res.set_header(k, v);
      if (scenario->streamBytes > 0) {
        // Chunked, so a compressible type goes out compressed when the client accepts that.
        res.set_chunked_content_provider(scenario->contentType,
                                         [total = scenario->streamBytes](size_t offset, httplib::DataSink& sink) {
                                           static const std::string block(64 * 1024, 'x');
                                           if (offset >= total) {
                                             sink.done();
                                             return true;
                                           }
                                           return sink.write(block.data(), std::min(total - offset, block.size()));
                                         });
      } else {
        // One byte goes out per call, after a wait: 3 bytes at 0.5 seconds take 1.5 seconds. When
        // the wait is cut short by a release or a stop, hold() gives false and the reply breaks
        // off before its promised length.
        const double every = scenario->dripSeconds;
        res.set_content_provider(
            scenario->dripBytes, scenario->contentType,
            [this, every](size_t, size_t, httplib::DataSink& sink) { return hold(every) && sink.write("x", 1); });
      }
      return;
    }
    SandboxReply reply;
    // Either one is enough: a status alone gives an empty body, a body alone gives 200. The routes
    // don't run in this case, so the state stays unchanged.
    if (scenario && (scenario->status || scenario->body)) {
      reply.status = scenario->status.value_or(200);
      reply.body = scenario->body.value_or("");
      reply.contentType = scenario->contentType;
      reply.headers = scenario->headers;
    } else {
      reply = answer(recorded);
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.contentType.c_str());
  };
  // httplib passes HEAD requests to the GET handlers, which is how the warm-up gets to dispatch
  // and why answer() looks HEAD up as GET.
  server_->Get(".*", dispatch);
  server_->Post(".*", dispatch);
  server_->Put(".*", dispatch);
  server_->Patch(".*", dispatch);
  server_->Delete(".*", dispatch);
  server_->Options(".*", dispatch);

  // Loopback only: the sandbox is never reachable from another machine.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  }
  // Both ways of binding report failure as -1. The port goes back to 0 and the server is dropped,
  // so start() can be tried again.
  if (port_ <= 0) {
    server_.reset();
    port_ = 0;
    return false;
  }
  if (!options_.requestLogFile.empty()) {
    std::lock_guard lock(recordMutex_);
    // Opened only once the port is bound, so a start that fails on a busy port doesn't empty an
    // earlier log. It is also before the accept loop begins, so the first request is logged.
    const int fd = ::open(options_.requestLogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    requestLog_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!requestLog_) {
      if (fd >= 0) ::close(fd);
      server_.reset();
      port_ = 0;
      return false;
    }
  }
  // The socket already listens: connections wait in its backlog until the loop accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a loop that has begun, so wait for it (a start-up handshake).
  while (!server_->is_running()) std::this_thread::yield();
  running_ = true;
  return true;
}

void Sandbox::stop() {
  if (!server_) return;
  // Every held reply goes now, and a request that comes in while the server stops is held by
  // nobody: stop() waits for the server's threads, which a held reply would keep forever.
  {
    std::lock_guard lock(recordMutex_);
    stopping_ = true;
    ++releaseEpoch_;
  }
  released_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  {
    std::lock_guard lock(recordMutex_);
    // Closed only after the server's threads have ended, since a worker may log up to then.
    if (requestLog_) std::fclose(requestLog_);
    requestLog_ = nullptr;
  }
  running_ = false;
}

void Sandbox::route(const std::string& method, const std::string& pathPattern, Handler handler) {
  // answer() holds the same lock while it walks the lists, so a route or guard is never added in
  // the middle of a search.
  std::lock_guard lock(stateMutex_);
  routes_.push_back(Route{method, std::regex(pathPattern), std::move(handler)});
}

void Sandbox::guard(const std::string& method, const std::string& pathPattern, Guard guard) {
  std::lock_guard lock(stateMutex_);
  guards_.push_back(GuardEntry{method, std::regex(pathPattern), std::move(guard)});
}

// Holds the state lock from the first guard to the end of the handler, so handlers run one at a
// time and may change context.state freely. Guards run in the order they were added, and the first
// refusal ends the request before any route is tried.
SandboxReply Sandbox::answer(const RecordedRequest& request) {
  std::lock_guard lock(stateMutex_);
  for (const auto& entry : guards_) {
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    if (entry.method != "*" && entry.method != method) continue;
    std::smatch match;
    if (!std::regex_match(request.path, match, entry.pattern)) continue;
    std::vector<std::string> captures;
    for (const auto& m : match) captures.push_back(m.str());
    RouteContext context{request, captures, state_, *this};
    if (auto refused = entry.guard(context)) return *refused;
  }
  // From the last added to the first, so a test can replace a built-in route by adding one with
  // the same pattern.
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    if (it->method != "*" && it->method != method) continue;
    std::smatch match;
    if (!std::regex_match(request.path, match, it->pattern)) continue;
    std::vector<std::string> captures;
    // Entry 0 is the whole path and the groups follow: "/en/pages/terms" against the legal pages'
    // pattern gives "/en/pages/terms" and "terms". A group that took no part is an empty text.
    for (const auto& m : match) captures.push_back(m.str());
    RouteContext context{request, captures, state_, *this};
    return it->handler(context);
  }
  return SandboxReply::json({{"error", "no such route"}, {"path", request.path}}, 404);
}

nlohmann::json Sandbox::state() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

void Sandbox::withState(const std::function<void(nlohmann::json&)>& change) {
  std::lock_guard lock(stateMutex_);
  // `change` runs under the lock, so no handler sees a half-made change; requests that need the
  // state wait until it returns.
  change(state_);
}

std::vector<Sandbox::Message> Sandbox::outbox() const {
  std::lock_guard lock(stateMutex_);
  std::vector<Message> messages;
  auto sent = state_.find("outbox");
  if (sent == state_.end() || !sent->is_array()) return messages;
  for (const auto& m : *sent) {
    if (m.is_object()) messages.push_back({m.value("channel", ""), m.value("to", ""), m.value("text", "")});
  }
  return messages;
}

nlohmann::json Sandbox::fixture(const std::string& name) const {
  std::lock_guard lock(stateMutex_);
  // Looks in the fixtures as loaded, not in the live state, so what handlers have changed doesn't
  // show. An unknown name gives a JSON null.
  auto it = fixtures_.find(name);
  return it == fixtures_.end() ? nlohmann::json() : *it;
}

std::optional<std::string> Sandbox::fixtureFile(const std::string& relativePath) const {
  // Only plain names beneath the fixtures folder: a request path never walks out of it.
  const std::filesystem::path rel(relativePath);
  if (rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    // Compares whole path parts, so "pages/../x" is refused while "pages/a..b.html" passes.
    if (part == ".." || part == ".") return std::nullopt;
  }
  return readFile(std::filesystem::path(options_.fixturesDir) / rel);
}

void Sandbox::reset() {
  // Held replies are let go first. Routes and guards stay installed, and the request log file is
  // not emptied.
  releaseDelayed();
  {
    std::lock_guard lock(recordMutex_);
    record_.clear();
    warmUpPorts_.clear();
    recordedBodyBytes_ = 0;
    scripted_.clear();
  }
  std::lock_guard lock(stateMutex_);
  state_ = fixtures_;
}

void Sandbox::remember(const RecordedRequest& request) {
  std::lock_guard lock(recordMutex_);
  if (requestLog_) logRequest(request);
  record_.push_back(request);
  recordedBodyBytes_ += request.body.size();
  // The oldest requests go until both limits hold, but the newest always stays, even if its body
  // alone is too big. With a limit of 10 bytes, bodies of 4, 5 and 3 make 12, so the first goes
  // and 8 remain.
  while (record_.size() > 1 &&
         (record_.size() > options_.maxRecordedRequests || recordedBodyBytes_ > options_.maxRecordedBodyBytes)) {
    recordedBodyBytes_ -= record_.front().body.size();
    record_.pop_front();
  }
}

// The caller must hold recordMutex_ and have checked that requestLog_ is open. The time comes from
// the steady clock, not the platform clock, so a test that moves the latter doesn't shift it.
void Sandbox::logRequest(const RecordedRequest& request) {
  const double at =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  nlohmann::json line = {{"at", at},
                         {"port", request.clientPort},
                         {"method", request.method},
                         {"target", request.target},
                         {"headers", request.headers},
                         {"body", request.body}};
  // Without the "replace" handler, dump() throws on a body that isn't valid UTF-8.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), requestLog_);
  std::fflush(requestLog_);
}

std::vector<RecordedRequest> Sandbox::requests() const {
  std::lock_guard lock(recordMutex_);
  return {record_.begin(), record_.end()};
}

std::vector<RecordedRequest> Sandbox::requestsTo(const std::string& path) const {
  std::lock_guard lock(recordMutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : record_) {
    if (pathMatches(path, r.path)) out.push_back(r);
  }
  return out;
}

std::optional<RecordedRequest> Sandbox::lastRequest() const {
  std::lock_guard lock(recordMutex_);
  if (record_.empty()) return std::nullopt;
  return record_.back();
}

std::optional<RecordedRequest> Sandbox::lastRequestTo(const std::string& path) const {
  std::lock_guard lock(recordMutex_);
  for (auto it = record_.rbegin(); it != record_.rend(); ++it) {
    if (pathMatches(path, it->path)) return *it;
  }
  return std::nullopt;
}

std::vector<int> Sandbox::connectionWarmUpPorts() const {
  std::lock_guard lock(recordMutex_);
  return warmUpPorts_;
}

std::size_t Sandbox::requestCount() const {
  std::lock_guard lock(recordMutex_);
  // Counts what is still kept: requests pushed out by the limits are not included.
  return record_.size();
}

void Sandbox::clearRecord() {
  std::lock_guard lock(recordMutex_);
  // Unlike reset(), this leaves scripts, state and held replies alone.
  record_.clear();
  warmUpPorts_.clear();
  recordedBodyBytes_ = 0;
}

void Sandbox::scriptNext(const std::string& path, Scenario scenario, const std::string& method) {
  std::lock_guard lock(recordMutex_);
  // Scripts queue up: two for the same path serve two requests, in the order they were added.
  scripted_.push_back(Scripted{path, method, std::move(scenario)});
}

void Sandbox::answerNext(const std::string& path, int status, std::string body, std::string contentType,
                         const std::string& method) {
  Scenario s;
  s.status = status;
  s.body = std::move(body);
  s.contentType = std::move(contentType);
  scriptNext(path, std::move(s), method);
}

void Sandbox::delayNext(const std::string& path, double seconds, const std::string& method) {
  Scenario s;
  s.delaySeconds = seconds;
  scriptNext(path, std::move(s), method);
}

void Sandbox::dropNext(const std::string& path, const std::string& method) {
  Scenario s;
  // The request is still recorded, but no guard or route runs for it.
  s.drop = true;
  scriptNext(path, std::move(s), method);
}

std::optional<Sandbox::Scenario> Sandbox::takeScenario(const RecordedRequest& request) {
  std::lock_guard lock(recordMutex_);
  for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
    if (!pathMatches(it->path, request.path)) continue;
    // An empty method fits any request. HEAD is not taken as GET here, unlike in answer().
    if (!it->method.empty() && it->method != request.method) continue;
    // Moved out before the erase, which destroys the entry; each script thus serves one request.
    Scenario s = std::move(it->scenario);
    scripted_.erase(it);
    return s;
  }
  return std::nullopt;
}

bool Sandbox::hold(double seconds) { return holdUntil(platform::Clock::current().monotonicTime() + seconds); }

bool Sandbox::holdUntil(double until) {
  std::unique_lock lock(recordMutex_);
  // A release ends only the waits already begun: a wait that noted epoch 4 ends when the count
  // becomes 5, while one that starts afterwards notes 5 and runs its full time.
  const std::uint64_t epoch = releaseEpoch_;
  // The clock may be virtual (moved by the test thread without notice), so look at it often.
  while (!stopping_ && releaseEpoch_ == epoch && platform::Clock::current().monotonicTime() < until) {
    // The wait gives up recordMutex_ meanwhile, so other requests can be recorded while this one
    // is held.
    released_.wait_for(lock, std::chrono::milliseconds(2));
  }
  // True when the time ran out, false when the wait was released or the sandbox is stopping.
  return !stopping_ && releaseEpoch_ == epoch;
}

void Sandbox::releaseDelayed() {
  {
    std::lock_guard lock(recordMutex_);
    ++releaseEpoch_;
  }
  released_.notify_all();
}

}  // namespace quor::sandbox
