#include "platform/http/SessionManager.h"

#include <curl/curl.h>

#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/URLError.h"

namespace quor::platform {

namespace {

bool isWebScheme(CURLU* handle) {
  char* scheme = nullptr;
  const bool ok = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                  (std::string(scheme) == "http" || std::string(scheme) == "https");
  curl_free(scheme);
  return ok;
}

}  // namespace

std::shared_ptr<SessionManager> SessionManager::manager() { return std::make_shared<SessionManager>(); }

std::shared_ptr<SessionManager> SessionManager::managerWithBaseURL(std::optional<std::string> baseURL) {
  return std::make_shared<SessionManager>(std::move(baseURL));
}

SessionManager::SessionManager(std::optional<std::string> baseURL)
    : requestSerializer_(HTTPRequestSerializer::serializer()), responseSerializer_(JSONResponseSerializer::serializer()) {
  // A base address with a path gets a final "/" so that relative paths land beneath it.
  if (baseURL && !baseURL->empty()) {
    const std::size_t scheme = baseURL->find("://");
    const std::size_t pathStart = scheme == std::string::npos ? std::string::npos : baseURL->find('/', scheme + 3);
    if (pathStart != std::string::npos && baseURL->back() != '/') *baseURL += '/';
    baseURL_ = std::move(baseURL);
  }
}

void SessionManager::setRequestSerializer(std::shared_ptr<HTTPRequestSerializer> serializer) {
  if (serializer) requestSerializer_ = std::move(serializer);
}

void SessionManager::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
  if (serializer) responseSerializer_ = std::move(serializer);
}

std::optional<std::string> SessionManager::absoluteURLString(const std::string& urlString) const {
  if (!HTTPRequestSerializer::hasOnlyURLCharacters(urlString)) return std::nullopt;
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  bool ok = true;
  if (baseURL_) ok = curl_url_set(handle, CURLUPART_URL, baseURL_->c_str(), 0) == CURLUE_OK;
  // With a base set, libcurl resolves a relative reference against it (RFC 3986); an absolute
  // address replaces it.
  ok = ok && curl_url_set(handle, CURLUPART_URL, urlString.c_str(), 0) == CURLUE_OK && isWebScheme(handle);
  std::optional<std::string> result;
  char* full = nullptr;
  if (ok && curl_url_get(handle, CURLUPART_URL, &full, 0) == CURLUE_OK && full) result = std::string(full);
  curl_free(full);
  curl_url_cleanup(handle);
  return result;
}

std::shared_ptr<URLSessionDataTask> SessionManager::dataTaskWithRequest(
    const URLRequest& request, URLSessionDataTask::CompletionHandler completion,
    std::shared_ptr<const HTTPResponseSerializer> parser) {
  return std::make_shared<URLSessionDataTask>(request, parser ? std::move(parser) : responseSerializer_,
                                              std::move(completion));
}

URLSessionDataTask::CompletionHandler SessionManager::completionFor(URLRequest request, SuccessBlock success,
                                                                    FailureBlock failure) {
  return [request = std::move(request), success = std::move(success), failure = std::move(failure)](
             const std::shared_ptr<const HTTPURLResponse>& response, const ResponseObject& body,
             const std::optional<Error>& error) {
    if (error) {
      if (failure) failure(request, response, *error, body);
    } else if (success) {
      success(request, response, body);
    }
  };
}

std::shared_ptr<URLSessionDataTask> SessionManager::dataTaskWithHTTPMethod(const std::string& method,
                                                                           const std::string& urlString,
                                                                           const nlohmann::json& parameters,
                                                                           SuccessBlock success, FailureBlock failure) {
  std::optional<Error> error;
  std::optional<URLRequest> request;
  const std::optional<std::string> url = absoluteURLString(urlString);
  if (url) {
    request = requestSerializer_->requestWithMethod(method, *url, parameters, &error);
  } else {
    error = Error(kURLErrorDomain, kURLErrorBadURL,
                  {{kLocalizedDescriptionKey, std::string("unsupported URL")}, {kErrorFailingURLStringKey, urlString}});
  }
  if (!request) {
    URLRequest unsent(url.value_or(urlString));
    unsent.setHTTPMethod(method);
    auto completion = completionFor(unsent, std::move(success), std::move(failure));
    return std::make_shared<URLSessionDataTask>(std::move(unsent), responseSerializer_, std::move(completion),
                                                std::move(error));
  }
  auto completion = completionFor(*request, std::move(success), std::move(failure));
  return std::make_shared<URLSessionDataTask>(std::move(*request), responseSerializer_, std::move(completion));
}

std::shared_ptr<URLSessionDataTask> SessionManager::startNow(const std::string& method, const std::string& urlString,
                                                             const nlohmann::json& parameters, SuccessBlock success,
                                                             FailureBlock failure) {
  auto task = dataTaskWithHTTPMethod(method, urlString, parameters, std::move(success), std::move(failure));
  task->resume();
  return task;
}

#define QUOR_HTTP_VERB(NAME)                                                                                  \
  std::shared_ptr<URLSessionDataTask> SessionManager::NAME(const std::string& urlString,                      \
                                                           const nlohmann::json& parameters,                  \
                                                           SuccessBlock success, FailureBlock failure) {      \
    return startNow(#NAME, urlString, parameters, std::move(success), std::move(failure));                    \
  }
QUOR_HTTP_VERB(GET)
QUOR_HTTP_VERB(HEAD)
QUOR_HTTP_VERB(POST)
QUOR_HTTP_VERB(PUT)
QUOR_HTTP_VERB(PATCH)
QUOR_HTTP_VERB(DELETE)
#undef QUOR_HTTP_VERB

}  // namespace quor::platform
