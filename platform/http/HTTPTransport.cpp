#include "platform/http/HTTPTransport.h"

#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <string_view>

#include <curl/curl.h>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/URLError.h"
#include "platform/http/URLSessionDataTask.h"
#include "platform/http/WebAddress.h"

namespace quor::platform {

namespace {

// Connections to one host at a time, as the platform allowed; more requests queue for them.
constexpr long kMaxHostConnections = 6;
constexpr std::size_t kMaxPooledHandles = 16;

}  // namespace

// One request in flight. Not file-local, because HTTPTransport::Engine holds it.
struct HTTPTransfer {
  std::shared_ptr<URLSessionDataTask> task;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string data;
  HTTPHeaderFields responseHeaders;
  double lastActivity = 0;
  double timeout = 60;
  double startedAt = 0;
  std::size_t maxBody = HTTPResponseSerializer::kDefaultMaximumBodyLength;
  bool followsRedirects = false;
  bool crossOriginRedirects = false;
  // The original request's origin, worked out at the first redirect (parsing an address costs
  // more than the rest of starting a transfer, and most replies are no redirect).
  std::optional<web_address::Origin> origin;
  bool originKnown = false;
  // Which connections it goes out on, the key of the origin it counts against, and whether it
  // has been handed to libcurl (until then it waits in its lane's queue, its time-out not running).
  struct HTTPLane* lane = nullptr;
  std::string originKey;
  bool sent = false;
  bool warmsConnection = false;
  double queuedAt = 0;  // steady seconds
  long headStatus = 0;           // of the reply head being read
  std::optional<Error> refusal;  // why a callback stopped the transfer
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

using Transfer = HTTPTransfer;

double clockNow() { return Clock::current().monotonicTime(); }

// Whether an address (already checked to be a web address) is https, in any letter case.
bool isSecureAddress(const std::string& url) { return url.size() >= 6 && strncasecmp(url.c_str(), "https:", 6) == 0; }

// A reply that trickles in never sits idle long enough for the time-out: every request also
// ends this long after it started.
double overallLimit(const Transfer& t) { return t.timeout * HTTPTransport::kOverallTimeLimitFactor; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

Error localError(long code, const std::string& url, std::string description) {
  return Error(kURLErrorDomain, code,
               {{kLocalizedDescriptionKey, std::move(description)}, {kErrorFailingURLStringKey, url}});
}

size_t onData(char* ptr, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // libcurl hands over the body already decompressed, so this bounds the inflated size too.
  if (size * count > t->maxBody - t->data.size()) {
    t->refusal =
        localError(kURLErrorDataLengthExceedsMaximum, t->task->originalRequest().url(),
                   "The reply is larger than the " + std::to_string(t->maxBody) + " bytes this request accepts.");
    return 0;  // stops the transfer
  }
  t->data.append(ptr, size * count);
  t->lastActivity = clockNow();
  return size * count;
}

// Why a redirect to `location` may not be followed, or nothing when it may.
std::optional<Error> redirectRefusal(Transfer& t, const std::string& location) {
  const std::string& url = t.task->originalRequest().url();
  char* current = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
  const auto target = web_address::resolve(current ? std::string(current) : url, location);
  const auto origin = target ? web_address::originOf(*target) : std::nullopt;
  if (!t.originKnown) {
    t.origin = web_address::originOf(url);
    t.originKnown = true;
  }
  if (!origin || !t.origin) {
    return localError(kURLErrorBadServerResponse, url, "The server redirected the request to no valid address.");
  }
  if (t.origin->scheme == "https" && origin->scheme != "https") {
    return localError(kURLErrorAppTransportSecurityRequiresSecureConnection, url,
                      "The server redirected the request off a secure connection; it was not followed.");
  }
  if (!t.crossOriginRedirects && !(*origin == *t.origin)) {
    return localError(kURLErrorBadServerResponse, url,
                      "The server redirected the request to another origin; it was not followed.");
  }
  if (const auto& rule = t.task->originalRequest().redirectRule()) return rule(*target);
  return std::nullopt;
}

size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = clockNow();
  std::string_view line = trimmed(std::string_view(buffer, n));
  if (line.substr(0, 5) == "HTTP/") {
    // A new reply head (after a redirect or an interim reply) replaces the previous one.
    t->responseHeaders.clear();
    const size_t blank = line.find(' ');
    t->headStatus = blank == std::string_view::npos ? 0 : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  std::string name(trimmed(line.substr(0, colon)));
  std::string value(trimmed(line.substr(colon + 1)));
  if (t->followsRedirects && t->headStatus >= 300 && t->headStatus < 400 && t->headStatus != 304 &&
      strcasecmp(name.c_str(), "Location") == 0) {
    // libcurl would follow with the same headers (and, for 307 and 308, the same body): the next
    // address is checked before anything goes there.
    t->refusal = redirectRefusal(*t, value);
    if (t->refusal) return 0;  // stops the transfer
  }
  auto it = t->responseHeaders.find(name);
  if (it == t->responseHeaders.end()) {
    t->responseHeaders.emplace(std::move(name), std::move(value));
  } else {
    it->second += ", " + value;
  }
  return n;
}

long urlErrorCode(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return kURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return kURLErrorCannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return kURLErrorNetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
      return kURLErrorHTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
      return kURLErrorBadServerResponse;
    case CURLE_URL_MALFORMAT:
      return kURLErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kURLErrorUnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION:
      return kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return kURLErrorSecureConnectionFailed;
    default:
      return kURLErrorUnknown;
  }
}

Error transportError(long code, const std::string& url, const std::string& detail) {
  ErrorUserInfo info{{kLocalizedDescriptionKey, urlErrorDescription(code)}, {kErrorFailingURLStringKey, url}};
  if (!detail.empty()) info[kLocalizedFailureReasonErrorKey] = detail;
  return Error(kURLErrorDomain, code, std::move(info));
}

}  // namespace

// One set of connections: its own libcurl multi handle, so its own connection cache, its own
// limit of connections per host and its own list of transfers waiting for a connection. Requests
// the customer waits for and background traffic each have one, so that nothing of the one ever
// waits behind the other (libcurl revives the transfers of its waiting list one at a time, in
// order, as others end). Not file-local, because HTTPTransport::Engine holds it.
struct HTTPLane {
  CURLM* multi = nullptr;
  // When libcurl next wants to be called for its time-outs (steady seconds), negative when never.
  double timerDue = -1;
  // Transfers handed to libcurl, by origin: never more than the connections a host may have, so
  // none waits in libcurl's own list for a connection.
  std::map<std::string, long> inFlight;
  // Transfers waiting for a connection of their origin, in the order they were started.
  std::deque<std::uint64_t> queued;
  // Warm-ups on their way, by origin (see URLRequest::warmsConnection).
  std::map<std::string, long> warming;
  // Every socket either lane's libcurl asked to watch, with its lane and what to watch for
  // (CURL_POLL_*): shared by the engine's lanes, since one poll waits for them all.
  std::map<curl_socket_t, std::pair<HTTPLane*, int>>* sockets = nullptr;
};

namespace {

using Lane = HTTPLane;

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a request counts against for the connection limit: scheme, host and port as written
// (lower case). Cheaper than parsing the address, and the address was checked when it was built.
std::string originKeyOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  std::string key = url.substr(0, url.find_first_of("/?#", start));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

struct HTTPTransport::Engine {
  // The TLS sessions and host names both lanes have learnt.
  CURLSH* share = nullptr;
  Lane awaited, background;
  std::map<curl_socket_t, std::pair<Lane*, int>> sockets;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  std::vector<CURL*> pool;

  Engine() { open(); }
  ~Engine() { close(); }

  static int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto* lane = static_cast<Lane*>(user);
    if (what == CURL_POLL_REMOVE) {
      lane->sockets->erase(socket);
    } else {
      (*lane->sockets)[socket] = {lane, what};
    }
    return 0;
  }

  static int onTimer(CURLM*, long milliseconds, void* user) {
    static_cast<Lane*>(user)->timerDue = milliseconds < 0 ? -1 : steadyNow() + milliseconds / 1000.0;
    return 0;
  }

  void openLane(Lane& lane) {
    lane.multi = curl_multi_init();
    curl_multi_setopt(lane.multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    curl_multi_setopt(lane.multi, CURLMOPT_SOCKETFUNCTION, onSocket);
    curl_multi_setopt(lane.multi, CURLMOPT_SOCKETDATA, &lane);
    curl_multi_setopt(lane.multi, CURLMOPT_TIMERFUNCTION, onTimer);
    curl_multi_setopt(lane.multi, CURLMOPT_TIMERDATA, &lane);
    lane.timerDue = -1;
    lane.sockets = &sockets;
  }

  void open() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    openLane(awaited);
    openLane(background);
  }

  void close() {
    dropAll();
    for (CURL* easy : pool) curl_easy_cleanup(easy);
    pool.clear();
    for (Lane* lane : {&awaited, &background}) {
      curl_multi_cleanup(lane->multi);
      lane->multi = nullptr;
      lane->inFlight.clear();
      lane->queued.clear();
    }
    sockets.clear();
    curl_share_cleanup(share);
    share = nullptr;
  }

  // Back to nothing: transfers dropped, kept-alive connections and TLS sessions closed.
  void restart() {
    close();
    open();
  }

  CURL* takeHandle() {
    if (pool.empty()) return curl_easy_init();
    CURL* easy = pool.back();
    pool.pop_back();
    return easy;
  }

  // Gives back what the transfer held; a connection it held lets the next queued transfer of its
  // origin go.
  void release(std::unique_ptr<Transfer> t) {
    if (t->lane && t->warmsConnection) {
      auto it = t->lane->warming.find(t->originKey);
      if (it != t->lane->warming.end() && --it->second <= 0) t->lane->warming.erase(it);
    }
    if (t->sent) {
      curl_multi_remove_handle(t->lane->multi, t->easy);
      auto it = t->lane->inFlight.find(t->originKey);
      if (it != t->lane->inFlight.end() && --it->second <= 0) t->lane->inFlight.erase(it);
    } else if (t->lane) {
      auto& queued = t->lane->queued;
      queued.erase(std::remove(queued.begin(), queued.end(), t->task->taskIdentifier()), queued.end());
    }
    curl_slist_free_all(t->headers);
    if (pool.size() < kMaxPooledHandles) {
      curl_easy_reset(t->easy);
      pool.push_back(t->easy);
    } else {
      curl_easy_cleanup(t->easy);
    }
  }

  void dropAll() {
    for (auto& [id, t] : transfers) release(std::move(t));
    transfers.clear();
  }

  void add(std::shared_ptr<URLSessionDataTask> task, const std::string& caFile, std::uint64_t generation) {
    const URLRequest& request = task->originalRequest();
    auto t = std::make_unique<Transfer>();
    t->task = std::move(task);
    t->easy = takeHandle();
    t->timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : 60;
    t->lastActivity = clockNow();
    t->startedAt = t->lastActivity;
    t->maxBody = t->task->responseSerializer() ? t->task->responseSerializer()->maximumBodyLength()
                                               : HTTPResponseSerializer::kDefaultMaximumBodyLength;
    t->followsRedirects = request.followsRedirects();
    t->crossOriginRedirects = request.allowsCrossOriginRedirects();
    CURL* e = t->easy;
    if (!e) {
      Error error = transportError(kURLErrorUnknown, request.url(), "no transfer handle");
      fail(std::move(t), std::move(error), generation);
      return;
    }
    curl_easy_setopt(e, CURLOPT_URL, request.url().c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_SHARE, share);
    // Over TLS the host may speak HTTP/2: a request then waits to share the connection of its
    // lane being opened rather than open one of its own.
    if (isSecureAddress(request.url())) curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A transfer dropped while its host name is still being looked up (cancelled, timed out, reset)
    // leaves the look-up to finish on its own thread. Without this, dropping it waits for the
    // resolver, up to its own time-out, and with it every other transfer: a slow name of the ad
    // service would hold the customer's sign-in.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    // Only web addresses, also after redirects: an address from outside never reaches files
    // or other protocols.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, isSecureAddress(request.url()) ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followsRedirects() ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
    // Compressed replies as the platform took them; a request header may still ask otherwise.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->timeout * 1000));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    const std::string& method = request.httpMethod();
    const std::string& body = request.httpBody();
    if (method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
      if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        // The body stays owned by the task's request, which lives as long as the transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
      }
    }

    const auto& fields = request.allHTTPHeaderFields();
    for (const auto& [name, value] : fields) {
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // No header the caller did not ask for: no form content type of libcurl's own, no
    // 100-continue round trip.
    if (!fields.count("Content-Type")) t->headers = curl_slist_append(t->headers, "Content-Type:");
    if (!fields.count("Expect")) t->headers = curl_slist_append(t->headers, "Expect:");
    if (request.cachePolicy() == URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData &&
        !fields.count("Cache-Control")) {
      t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    const bool isBackground = request.networkServiceType() == URLRequestNetworkServiceType::Background;
    t->lane = isBackground ? &background : &awaited;
    t->originKey = originKeyOf(request.url());
    t->queuedAt = steadyNow();
    t->warmsConnection = request.warmsConnection();
    if (t->warmsConnection) ++t->lane->warming[t->originKey];
    const std::uint64_t id = t->task->taskIdentifier();
    t->lane->queued.push_back(id);
    transfers[id] = std::move(t);
  }

  // Whether a queued transfer waits for the warm-up of its origin to end (and leave its connection).
  static bool waitsForWarmUp(const Lane& lane, const Transfer& t, double now) {
    return !t.warmsConnection && lane.warming.count(t.originKey) &&
           now - t.queuedAt < HTTPTransport::kWarmUpWaitSeconds;
  }

  // Hands the queued transfers of a lane to libcurl, in order, as far as their origins have
  // connections to spare. A transfer's time-out runs from then on.
  void dispatch(Lane& lane, std::uint64_t generation) {
    const double now = steadyNow();
    for (auto it = lane.queued.begin(); it != lane.queued.end();) {
      auto found = transfers.find(*it);
      if (found == transfers.end()) {
        it = lane.queued.erase(it);
        continue;
      }
      Transfer& t = *found->second;
      if (waitsForWarmUp(lane, t, now)) {
        ++it;
        continue;
      }
      long& busy = lane.inFlight[t.originKey];
      if (busy >= kMaxHostConnections) {
        ++it;
        continue;
      }
      it = lane.queued.erase(it);
      if (curl_multi_add_handle(lane.multi, t.easy) != CURLM_OK) {
        if (busy == 0) lane.inFlight.erase(t.originKey);
        std::unique_ptr<Transfer> refused = std::move(found->second);
        transfers.erase(found);
        refused->lane = nullptr;
        Error error = transportError(kURLErrorUnknown, refused->task->originalRequest().url(), "transfer refused");
        fail(std::move(refused), std::move(error), generation);
        continue;
      }
      ++busy;
      t.sent = true;
      t.lastActivity = clockNow();
    }
  }

  void cancel(std::uint64_t id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    release(std::move(t));
  }

  static void post(std::shared_ptr<URLSessionDataTask> task, std::shared_ptr<const HTTPURLResponse> response,
                   ResponseObject body, std::optional<Error> error, std::uint64_t generation) {
    DispatchQueue::main().async([task = std::move(task), response = std::move(response), body = std::move(body),
                                 error = std::move(error), generation]() mutable {
      if (generation != HTTPTransport::shared().generation()) return;
      task->finish(std::move(response), body, std::move(error));
    });
  }

  void fail(std::unique_ptr<Transfer> t, Error error, std::uint64_t generation) {
    auto task = t->task;
    if (t->easy) {
      release(std::move(t));
    }
    post(std::move(task), nullptr, ResponseObject(), std::move(error), generation);
  }

  void done(CURL* easy, CURLcode result, std::uint64_t generation) {
    Transfer* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    if (!raw) return;
    auto it = transfers.find(raw->task->taskIdentifier());
    if (it == transfers.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    const std::string& url = t->task->originalRequest().url();
    if (t->refusal) {
      Error error = std::move(*t->refusal);
      fail(std::move(t), std::move(error), generation);
      return;
    }
    if (result != CURLE_OK) {
      Error error =
          transportError(urlErrorCode(result), url, t->errorText[0] ? t->errorText : curl_easy_strerror(result));
      fail(std::move(t), std::move(error), generation);
      return;
    }
    long status = 0;
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    auto response = std::make_shared<const HTTPURLResponse>(effective ? std::string(effective) : url, status,
                                                            std::move(t->responseHeaders));
    if (!t->task->responseSerializer()->parsesOnTransferThread()) {
      // A slow parser (a picture's decoding) works on a global queue: the other transfers go on.
      DispatchQueue::global().async([task = t->task, response = std::move(response), data = std::move(t->data),
                                     generation]() mutable {
        std::optional<Error> error;
        ResponseObject body = task->responseSerializer()->responseObjectForResponse(*response, std::move(data), &error);
        post(std::move(task), std::move(response), std::move(body), std::move(error), generation);
      });
      release(std::move(t));
      return;
    }
    std::optional<Error> error;
    ResponseObject body =
        t->task->responseSerializer()->responseObjectForResponse(*response, std::move(t->data), &error);
    // Hand the result over first; recycling the handle can wait.
    post(t->task, std::move(response), std::move(body), std::move(error), generation);
    release(std::move(t));
  }

  // Calls libcurl for every lane whose time-out timer is due, and hands over what has ended.
  void service(std::uint64_t generation) {
    const double now = steadyNow();
    for (Lane* lane : {&awaited, &background}) {
      if (lane->timerDue < 0 || lane->timerDue > now) continue;
      lane->timerDue = -1;
      int running = 0;
      curl_multi_socket_action(lane->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    collect(generation);
  }

  void collect(std::uint64_t generation) {
    for (Lane* lane : {&awaited, &background}) {
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(lane->multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) done(msg->easy_handle, msg->data.result, generation);
      }
      dispatch(*lane, generation);
    }
  }

  // A sent request fails after its time-out without progress; a queued one has made none to
  // wait for, so only the overall limit ends it, and its error says it was never sent.
  void expire(std::uint64_t generation) {
    const double now = clockNow();
    std::vector<std::uint64_t> late;
    for (const auto& [id, t] : transfers) {
      if ((t->sent && now - t->lastActivity >= t->timeout) || now - t->startedAt >= overallLimit(*t)) late.push_back(id);
    }
    for (std::uint64_t id : late) {
      auto it = transfers.find(id);
      std::unique_ptr<Transfer> t = std::move(it->second);
      transfers.erase(it);
      const std::string detail =
          t->sent ? "" : "It waited for a connection to its host all that time and was never sent.";
      Error error = transportError(kURLErrorTimedOut, t->task->originalRequest().url(), detail);
      fail(std::move(t), std::move(error), generation);
    }
    if (!late.empty()) collect(generation);
  }

  int waitMilliseconds() const {
    long wait = 1000;
    const double steady = steadyNow();
    for (const Lane* lane : {&awaited, &background}) {
      for (std::uint64_t id : lane->queued) {
        auto it = transfers.find(id);
        if (it == transfers.end() || !waitsForWarmUp(*lane, *it->second, steady)) continue;
        const double left = it->second->queuedAt + HTTPTransport::kWarmUpWaitSeconds - steady;
        wait = std::min(wait, static_cast<long>(std::max(0.0, left) * 1000) + 1);
      }
      if (lane->timerDue >= 0) wait = std::min(wait, static_cast<long>(std::max(0.0, lane->timerDue - steady) * 1000) + 1);
      if (lane->timerDue >= 0 && lane->timerDue <= steady) wait = 0;
    }
    if (transfers.empty()) return static_cast<int>(wait);
    if (Clock::current().isVirtual()) {
      // Virtual time moves without telling anyone: look at the clock often.
      wait = std::min(wait, 5L);
    } else {
      const double now = clockNow();
      for (const auto& [id, t] : transfers) {
        const double limit = t->startedAt + overallLimit(*t);
        const double left = (t->sent ? std::min(t->lastActivity + t->timeout, limit) : limit) - now;
        wait = std::min(wait, static_cast<long>(std::max(0.0, left) * 1000) + 1);
      }
    }
    return static_cast<int>(wait);
  }

  // Waits for the sockets libcurl watches, the wake-up descriptor or the next time-out, then tells
  // libcurl what happened on its sockets. Answers whether the wake-up descriptor was written.
  bool poll(int wakeFd, int milliseconds) {
    std::vector<pollfd> fds;
    std::vector<Lane*> owners;
    fds.reserve(sockets.size() + 1);
    fds.push_back({wakeFd, POLLIN, 0});
    for (const auto& [socket, watch] : sockets) {
      short events = 0;
      if (watch.second & CURL_POLL_IN) events |= POLLIN;
      if (watch.second & CURL_POLL_OUT) events |= POLLOUT;
      fds.push_back({socket, events, 0});
      owners.push_back(watch.first);
    }
    if (::poll(fds.data(), fds.size(), milliseconds) <= 0) return false;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      const short got = fds[i].revents;
      if (!got) continue;
      int flags = 0;
      if (got & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
      if (got & POLLOUT) flags |= CURL_CSELECT_OUT;
      if (got & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
      // A socket that an earlier call closed and libcurl opened again for the other lane is
      // unknown to this one, which ignores it; the next poll reports it again.
      int running = 0;
      curl_multi_socket_action(owners[i - 1]->multi, fds[i].fd, flags, &running);
    }
    return fds[0].revents != 0;
  }
};

HTTPTransport& HTTPTransport::shared() {
  static HTTPTransport instance;
  return instance;
}

HTTPTransport::HTTPTransport() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The main run loop must outlive this object (completions are posted to it).
  RunLoop::main();
  engine_ = std::make_unique<Engine>();
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  registerResetHook("HTTPTransport", [this] { reset(); });
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "quor-http");
    run();
  });
}

HTTPTransport::~HTTPTransport() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  engine_.reset();
  ::close(wakeFd_);
}

void HTTPTransport::wake() {
  const std::uint64_t one = 1;
  // A full counter still wakes the poll; nothing else can fail here.
  [[maybe_unused]] ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
}

void HTTPTransport::wakeIfAsleep() {
  // Pairs with run(): it marks itself asleep before it looks at pending_ a last time, and this
  // looks at asleep_ after setting pending_, so one of the two always sees the other.
  if (asleep_.load()) wake();
}

void HTTPTransport::start(std::shared_ptr<URLSessionDataTask> task) {
  {
    std::lock_guard lock(mutex_);
    starts_.push_back(std::move(task));
    pending_ = true;
  }
  wakeIfAsleep();
}

void HTTPTransport::cancel(std::uint64_t taskId) {
  {
    std::lock_guard lock(mutex_);
    cancels_.push_back(taskId);
    pending_ = true;
  }
  wakeIfAsleep();
}

void HTTPTransport::reset() {
  std::unique_lock lock(mutex_);
  ++generation_;
  const std::uint64_t ticket = ++resetRequested_;
  pending_ = true;
  lock.unlock();
  wake();
  lock.lock();
  resetDone_.wait(lock, [&] { return resetHandled_ >= ticket || stopping_; });
}

void HTTPTransport::run() {
  Engine& e = *engine_;
  std::vector<std::shared_ptr<URLSessionDataTask>> starts;
  std::vector<std::uint64_t> cancels;
  for (;;) {
    std::uint64_t resetTicket = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      pending_ = false;
      starts.swap(starts_);
      cancels.swap(cancels_);
      if (resetRequested_ != resetHandled_) resetTicket = resetRequested_;
    }
    const std::uint64_t generation = generation_;
    if (resetTicket) {
      e.restart();
      starts.clear();
      cancels.clear();
      {
        std::lock_guard lock(mutex_);
        resetHandled_ = resetTicket;
      }
      resetDone_.notify_all();
    }
    if (!starts.empty()) {
      // The CA file is read as the transfer starts, so a test can point it at its own CA.
      const std::string caFile = Settings::get("HTTP_CA_FILE");
      for (auto& task : starts) e.add(std::move(task), caFile, generation);
      starts.clear();
    }
    for (std::uint64_t id : cancels) e.cancel(id);
    cancels.clear();

    e.collect(generation);  // queued transfers go out as far as connections allow
    e.service(generation);
    e.expire(generation);
    asleep_ = true;
    if (pending_.load()) {
      asleep_ = false;
      continue;
    }
    const bool woken = e.poll(wakeFd_, e.waitMilliseconds());
    asleep_ = false;
    if (woken) {
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
    }
  }
  e.dropAll();
  std::lock_guard lock(mutex_);
  resetDone_.notify_all();
}

}  // namespace quor::platform
