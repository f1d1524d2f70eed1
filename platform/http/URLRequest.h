#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/http/HTTPHeaderFields.h"

namespace quor::platform {

// The platform's cache policies (their values are what callers pass).
enum class URLRequestCachePolicy {
  UseProtocolCachePolicy = 0,
  ReloadIgnoringLocalCacheData = 1,
  ReturnCacheDataElseLoad = 2,
  ReturnCacheDataDontLoad = 3,
  ReloadIgnoringLocalAndRemoteCacheData = 4,
  ReloadRevalidatingCacheData = 5,
};

// The platform's network service types (their values are the platform's): what the traffic is
// for. Background traffic (event logs, pings, campaign events, data fetched ahead of need) goes
// out on connections of its own, so it never holds the connection a request the customer waits
// for would find open.
enum class URLRequestNetworkServiceType {
  Default = 0,
  Background = 3,
};

// One HTTP request as it will be sent: address, method, headers, body and loading options.
// A plain value: copies are independent.
class URLRequest {
 public:
  URLRequest() = default;
  explicit URLRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  void setURL(std::string url) { url_ = std::move(url); }

  const std::string& httpMethod() const { return method_; }
  void setHTTPMethod(std::string method) { method_ = std::move(method); }

  // An absent value removes the header: it is not sent.
  void setValue(const std::optional<std::string>& value, const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }

  const std::string& httpBody() const { return body_; }
  void setHTTPBody(std::string body) { body_ = std::move(body); }

  // Seconds without any progress before the request fails with the time-out code.
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }

  URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }

  // Nothing stores cookies; with handling off, no cookie header is added either.
  bool httpShouldHandleCookies() const { return handleCookies_; }
  void setHTTPShouldHandleCookies(bool on) { handleCookies_ = on; }

  // Whether the transfer follows redirects by itself (the default). Off, a redirect reply is
  // the answer: a web view follows it itself, after asking its delegate.
  bool followsRedirects() const { return followsRedirects_; }
  void setFollowsRedirects(bool on) { followsRedirects_ = on; }
  // A followed redirect stays on the request's origin (scheme, host and port), since headers and
  // body go along to the next address: one to another origin fails (-1011; -1022 when it would
  // leave https) without being asked. A request that carries nothing of the session (a picture)
  // may allow other origins; it still never leaves https.
  bool allowsCrossOriginRedirects() const { return crossOriginRedirects_; }
  void setAllowsCrossOriginRedirects(bool on) { crossOriginRedirects_ = on; }
  // The caller's own check of each address a followed redirect leads to, asked on the transfer
  // thread before anything is sent there (after the origin rules above): an error stops the
  // transfer with that error; none lets it go on. Copies of the request share the rule.
  using RedirectRule = std::function<std::optional<Error>(const std::string& url)>;
  const RedirectRule& redirectRule() const { return redirectRule_; }
  void setRedirectRule(RedirectRule rule) { redirectRule_ = std::move(rule); }

  URLRequestNetworkServiceType networkServiceType() const { return serviceType_; }
  void setNetworkServiceType(URLRequestNetworkServiceType type) { serviceType_ = type; }

  // A request sent only to open or refresh a connection to its host ahead of need. While it is on
  // its way, the requests of its kind to its host wait for it (at most
  // HTTPTransport::kWarmUpWaitSeconds) and then find its connection, rather than open one of
  // their own beside it.
  bool warmsConnection() const { return warmsConnection_; }
  void setWarmsConnection(bool on) { warmsConnection_ = on; }

 private:
  std::string url_;
  std::string method_ = "GET";
  HTTPHeaderFields headers_;
  std::string body_;
  double timeout_ = 60;
  URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
  bool handleCookies_ = true;
  bool followsRedirects_ = true;
  bool crossOriginRedirects_ = false;
  RedirectRule redirectRule_;
  URLRequestNetworkServiceType serviceType_ = URLRequestNetworkServiceType::Default;
  bool warmsConnection_ = false;
};

}  // namespace quor::platform
