/*
 * Turns method, address and parameters into data tasks. An address is resolved against the base,
 * the request serializer encodes it, and the result is paired with a response serializer and a
 * completion that picks the success or failure block. Failures to build a request become tasks
 * too, so callers get a task back and hear of the error the same way as any other. The verb
 * methods follow this path and also resume the task.
 */
#include "platform/http/SessionManager.h"

#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/URLError.h"
#include "platform/http/WebAddress.h"

namespace quor::platform {

std::shared_ptr<SessionManager> SessionManager::manager() { return std::make_shared<SessionManager>(); }

std::shared_ptr<SessionManager> SessionManager::managerWithBaseURL(std::optional<std::string> baseURL) {
  return std::make_shared<SessionManager>(std::move(baseURL));
}

SessionManager::SessionManager(std::optional<std::string> baseURL)
    : requestSerializer_(HTTPRequestSerializer::serializer()),
      responseSerializer_(JSONResponseSerializer::serializer()) {
  // A base address with a path gets a final "/" so that relative paths land beneath it.
  if (baseURL && !baseURL->empty()) {
    const std::size_t scheme = baseURL->find("://");
    // The search starts three characters on, past "://", so the scheme's own slashes are not taken
    // for a path.
    const std::size_t pathStart = scheme == std::string::npos ? std::string::npos : baseURL->find('/', scheme + 3);
    // A base of host/v1 becomes host/v1/, so that the relative path items resolves to
    // host/v1/items rather than host/items. A bare host has no path and stays unchanged.
    if (pathStart != std::string::npos && baseURL->back() != '/') *baseURL += '/';
    // Reached only for a non-empty base; an empty string leaves the manager with no base address.
    baseURL_ = std::move(baseURL);
  }
}

// Null is ignored and the current serializer stays. Since the constructor sets both, the code that
// builds tasks can use them without a null check.
void SessionManager::setRequestSerializer(std::shared_ptr<HTTPRequestSerializer> serializer) {
  if (serializer) requestSerializer_ = std::move(serializer);
}

void SessionManager::setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer) {
  if (serializer) responseSerializer_ = std::move(serializer);
}

std::optional<std::string> SessionManager::absoluteURLString(const std::string& urlString) const {
  return web_address::resolve(baseURL_, urlString);
}

// The completion goes to the task as given, without the split into success and failure blocks. The
// request skips this manager's request serializer and base address.
std::shared_ptr<URLSessionDataTask> SessionManager::dataTaskWithRequest(
    const URLRequest& request, URLSessionDataTask::CompletionHandler completion,
    std::shared_ptr<const HTTPResponseSerializer> parser) {
  return std::make_shared<URLSessionDataTask>(request, parser ? std::move(parser) : responseSerializer_,
                                              std::move(completion));
}

// The returned handler owns its copy of the request and both blocks, so it does not depend on the
// manager's lifetime. The presence of an error alone decides the branch, and an empty block is
// skipped.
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
    // An empty result means the encoding failed, with the reason written to error.
    request = requestSerializer_->requestWithMethod(method, *url, parameters, &error);
  } else {
    error = Error(kURLErrorDomain, kURLErrorBadURL,
                  {{kLocalizedDescriptionKey, std::string("unsupported URL")}, {kErrorFailingURLStringKey, urlString}});
  }
  if (!request) {
    URLRequest unsent(url.value_or(urlString));
    unsent.setHTTPMethod(method);
    // The completion takes its copy of the request here, before the next statement moves the
    // request into the task.
    auto completion = completionFor(unsent, std::move(success), std::move(failure));
    // The extra argument hands the task the error that is already known.
    return std::make_shared<URLSessionDataTask>(std::move(unsent), responseSerializer_, std::move(completion),
                                                std::move(error));
  }
  // As above, the request must be copied into the completion before it is moved from.
  auto completion = completionFor(*request, std::move(success), std::move(failure));
  return std::make_shared<URLSessionDataTask>(std::move(*request), responseSerializer_, std::move(completion));
}

// The task is already resumed when the caller receives it, so calling resume is not left to the
// caller.
std::shared_ptr<URLSessionDataTask> SessionManager::startNow(const std::string& method, const std::string& urlString,
                                                             const nlohmann::json& parameters, SuccessBlock success,
                                                             FailureBlock failure) {
  auto task = dataTaskWithHTTPMethod(method, urlString, parameters, std::move(success), std::move(failure));
  task->resume();
  return task;
}

// #NAME turns the macro argument into text, so one token gives both the method's name and the HTTP
// method: GET defines SessionManager::GET and passes "GET". A further verb needs a line below and
// a declaration in the class.
#define QUOR_HTTP_VERB(NAME)                                                                                        \
  std::shared_ptr<URLSessionDataTask> SessionManager::NAME(                                                         \
      const std::string& urlString, const nlohmann::json& parameters, SuccessBlock success, FailureBlock failure) { \
    return startNow(#NAME, urlString, parameters, std::move(success), std::move(failure));                          \
  }
QUOR_HTTP_VERB(GET)
QUOR_HTTP_VERB(HEAD)
QUOR_HTTP_VERB(POST)
QUOR_HTTP_VERB(PUT)
QUOR_HTTP_VERB(PATCH)
QUOR_HTTP_VERB(DELETE)
#undef QUOR_HTTP_VERB

}  // namespace quor::platform
