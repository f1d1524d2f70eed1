/*
 * Sends the backend clients' requests and picks up new session tokens from the replies.
 * sendRequest() chooses the parser, starts the task and, once it finishes, runs the token step
 * before one of the caller's blocks. The token step accepts a reply only if both the request and
 * the response address have the origin of a backend base address. Those checks rest on originOf(),
 * which reduces an address to a comparable scheme, host and port.
 */
#include "services/QBaseSessionManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/base/AsciiText.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "services/QEndpointConstants.h"
#include "services/QSecurityManager.h"
#include "services/QUrls.h"

namespace quor {

namespace {

// The other fields mean something only when valid is true; a parse that stops early may leave the
// scheme or host filled in.
struct Origin {
  std::string scheme, host, port;
  bool valid = false;
};

Origin originOf(const std::string& url) {
  Origin o;
  auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos || schemeEnd == 0) return o;
  o.scheme = platform::asciiLower(url.substr(0, schemeEnd));
  std::size_t start = schemeEnd + 3;
  // The authority ends at the first slash, question mark or hash, so a colon or @ in the path or
  // query is never taken for part of it.
  std::size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // User information has no place in a backend address; refuse it rather than guess the host.
  if (authority.empty() || authority.find('@') != std::string::npos) return o;
  std::string host = authority;
  // An IPv6 host contains colons itself, so its port is looked for only after the closing bracket.
  // The brackets stay in the host, the form isLoopback() compares with.
  if (host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string::npos) return o;
    o.host = platform::asciiLower(host.substr(0, close + 1));
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return o;
      o.port = host.substr(close + 2);
    }
  } else {
    auto colon = host.rfind(':');
    if (colon != std::string::npos) {
      o.port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
    o.host = platform::asciiLower(host);
  }
  // Filling in the default port makes an https address that names 443 equal to one that names no
  // port. Other schemes keep an empty port.
  if (o.port.empty()) o.port = o.scheme == "https" ? "443" : o.scheme == "http" ? "80" : "";
  o.valid = !o.host.empty();
  return o;
}

bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

bool isSecureOrLoopback(const Origin& target) {
  return target.valid && (target.scheme == "https" || (target.scheme == "http" && isLoopback(target.host)));
}

bool isTrustedOrigin(const Origin& target, const Origin& backend) {
  // Needed before comparing, as two unparsable addresses could otherwise match on their empty
  // fields.
  if (!target.valid || !backend.valid) return false;
  if (target.scheme != backend.scheme || target.host != backend.host || target.port != backend.port) return false;
  return isSecureOrLoopback(target);
}

// Every reply checks its address against the backend's two base addresses, which change only
// with the settings: their origins are worked out once per distinct base.
Origin backendOrigin(const std::string& base) {
  static std::mutex mutex;
  static std::map<std::string, Origin> known;
  std::lock_guard lock(mutex);
  auto it = known.find(base);
  if (it != known.end()) return it->second;
  // Bounds the table: a 17th distinct base empties it before being added. Results are returned by
  // value, so clearing can't affect an origin already handed out.
  if (known.size() >= 16) known.clear();
  return known.emplace(base, originOf(base)).first->second;
}

}  // namespace

void QBaseSessionManager::makeRequestForEndPoint(const std::shared_ptr<QEndpoint>&, const Literals&,
                                                 const std::optional<nlohmann::json>&, SuccessBlock, FailureBlock) {}

std::string QBaseSessionManager::requestTypeForEndpoint(const QEndpoint& endpoint) {
  switch (endpoint.requestType) {
    case kPOST:
      return "POST";
    case kPUT:
      return "PUT";
    case kDELETE:
      return "DELETE";
    default:
      return "GET";
  }
}

std::shared_ptr<QEndpoint> QBaseSessionManager::endpointForString(const std::string& key) const {
  auto it = endpointDictionary_.find(key);
  return it == endpointDictionary_.end() ? nullptr : it->second;
}

bool QBaseSessionManager::isTrustedURLForBase(const std::string& url, const std::string& base) {
  return isTrustedOrigin(originOf(url), originOf(base));
}

bool QBaseSessionManager::isSecureOrLoopbackURL(const std::string& url) { return isSecureOrLoopback(originOf(url)); }

bool QBaseSessionManager::isTrustedBackendURL(const std::string& url) {
  const Origin target = originOf(url);
  return isTrustedOrigin(target, backendOrigin(QProductionServerURL())) ||
         isTrustedOrigin(target, backendOrigin(QSandboxServerURL()));
}

void QBaseSessionManager::extendSessionAndParseTokenForOperation(const platform::URLSessionDataTask& task) {
  extendSessionAndParseTokenForRequest(task.originalRequest(), task.response());
}

void QBaseSessionManager::extendSessionAndParseTokenForRequest(
    const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  if (!response) return;
  auto token = response->valueForHTTPHeaderField(QHTTPClientTokenKey);
  const std::string& url = request.url();
  if (url.find("consumer-api/v1/termsAndConditions/service/") != std::string::npos ||
      url.find("wallet-services-web/xo/button.png") != std::string::npos) {
    return;
  }
  // The ad service's replies are not the backend's, even where both share a host (a local stand-in
  // serving both): what is exempt is the ad endpoint itself.
  if (url.rfind(QAdActivityURL(), 0) == 0) return;
  // all_of is true for an empty range, so an empty token counts as blank too. The unsigned char
  // parameter matters because isspace is undefined for negative values.
  if (!token || std::all_of(token->begin(), token->end(), [](unsigned char c) { return std::isspace(c); })) return;
  // A token is taken over only from the backend itself.
  if (!isTrustedBackendURL(url) || !isTrustedBackendURL(response->url())) return;
  if (request.valueForHTTPHeaderField(QHTTPClientTokenKey) == token) return;
  QSecurityManager::sharedInstance()->setSessionId(*token);
}

void QBaseSessionManager::sendRequest(const platform::URLRequest& request, const QEndpoint& endpoint,
                                      SuccessBlock success, FailureBlock failure) {
  std::shared_ptr<const platform::HTTPResponseSerializer> parser = endpoint.responseSerializer;
  if (!parser) parser = jsonResponseSerializer_;
  auto task = dataTaskWithRequest(
      request,
      [request, success = std::move(success), failure = std::move(failure)](
          const std::shared_ptr<const platform::HTTPURLResponse>& response, const platform::ResponseObject& body,
          const std::optional<platform::Error>& error) {
        // Runs for failed requests too, and before the blocks, so a new token is already with the
        // security manager when the caller reacts, perhaps with another request.
        extendSessionAndParseTokenForRequest(request, response);
        if (error) {
          if (failure) failure(request, response, *error, body);
        } else if (success) {
          success(request, response, body);
        }
      },
      parser);
  // What the app has just stored for the service (a refresh token in the keychain) is on disk
  // before the service hears from it again.
  platform::AtomicFile::afterWritesThatPrecedeRequests([task] { task->resume(); });
}

void QBaseSessionManager::failSoon(const platform::URLRequest& request, const FailureBlock& failure,
                                   platform::Error error) {
  if (!failure) return;
  // Queued rather than called directly, so the block doesn't run inside the caller's own call. It
  // gets a null response and an empty body, which failure blocks must be able to handle.
  platform::DispatchQueue::main().async([request, failure, error] { failure(request, nullptr, error, {}); });
}

}  // namespace quor
