#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/http/URLRequest.h"

namespace quor::platform {

// The form request encoder, and the base of every encoder: its headers and loading options go
// into every request it builds. Parameters of GET, HEAD and DELETE go into the query string;
// for other methods into an "application/x-www-form-urlencoded" body.
// Parameters are a JSON object; a JSON null means none (no query, no body, no content type).
class HTTPRequestSerializer {
 public:
  static std::shared_ptr<HTTPRequestSerializer> serializer();
  HTTPRequestSerializer() = default;
  virtual ~HTTPRequestSerializer() = default;

  // Headers added to every request; an absent value removes the header.
  void setValue(const std::optional<std::string>& value, const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  const HTTPHeaderFields& httpRequestHeaders() const { return headers_; }

  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }
  bool httpShouldHandleCookies() const { return handleCookies_; }
  void setHTTPShouldHandleCookies(bool on) { handleCookies_ = on; }

  const std::set<std::string>& httpMethodsEncodingParametersInURI() const { return uriMethods_; }

  // Builds the request for a method and an absolute address. A malformed address or parameters
  // that cannot be encoded give no request and set `error` (when given).
  std::optional<URLRequest> requestWithMethod(const std::string& method, const std::string& urlString,
                                              const nlohmann::json& parameters,
                                              std::optional<Error>* error = nullptr) const;

  // Applies this encoder's headers and options to `request` (its own headers win) and encodes
  // the parameters into it.
  virtual std::optional<URLRequest> requestBySerializingRequest(const URLRequest& request,
                                                                const nlohmann::json& parameters,
                                                                std::optional<Error>* error = nullptr) const;

  // "a=1&b=x%20y": pairs in ascending key order; nested objects as key[sub]=..., lists as
  // key[]=...; true and false as 1 and 0; a null value as the bare key.
  static std::string queryStringFromParameters(const nlohmann::json& parameters);
  // Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
  static std::string percentEscape(std::string_view text);

 protected:
  // The request with headers and options applied; parameters not yet encoded.
  URLRequest applyOptions(const URLRequest& request) const;
  bool encodesParametersInURI(const std::string& method) const;
  // Puts the parameters in the query of the request's address.
  static std::optional<URLRequest> withQuery(URLRequest request, const nlohmann::json& parameters,
                                             std::optional<Error>* error);
  static Error encodingError(const std::string& reason);

 private:
  HTTPHeaderFields headers_;
  double timeout_ = 60;
  URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
  bool handleCookies_ = true;
  std::set<std::string> uriMethods_{"GET", "HEAD", "DELETE"};
};

}  // namespace quor::platform
