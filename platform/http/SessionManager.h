#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/http/ResponseObject.h"
#include "platform/http/URLRequest.h"
#include "platform/http/URLSessionDataTask.h"

namespace quor::platform {

// The HTTP client's session manager: an optional base address, a request encoder (form by
// default) and a response parser (JSON by default). Every task reports exactly once, on the
// main queue. Requests may be made from any thread.
class SessionManager : public std::enable_shared_from_this<SessionManager> {
 public:
  // Called with the request as created, the reply head and the parsed body (none for an empty
  // reply).
  using SuccessBlock = std::function<void(
      const URLRequest& request, const std::shared_ptr<const HTTPURLResponse>& response, const ResponseObject& body)>;
  // As above plus the error. No reply head after a transport failure; the body is the failed
  // reply's, when the parser could read it.
  using FailureBlock =
      std::function<void(const URLRequest& request, const std::shared_ptr<const HTTPURLResponse>& response,
                         const Error& error, const ResponseObject& body)>;

  static std::shared_ptr<SessionManager> manager();
  static std::shared_ptr<SessionManager> managerWithBaseURL(std::optional<std::string> baseURL);
  explicit SessionManager(std::optional<std::string> baseURL = std::nullopt);
  virtual ~SessionManager() = default;

  const std::optional<std::string>& baseURL() const { return baseURL_; }

  const std::shared_ptr<HTTPRequestSerializer>& requestSerializer() const { return requestSerializer_; }
  void setRequestSerializer(std::shared_ptr<HTTPRequestSerializer> serializer);
  const std::shared_ptr<HTTPResponseSerializer>& responseSerializer() const { return responseSerializer_; }
  void setResponseSerializer(std::shared_ptr<HTTPResponseSerializer> serializer);
  ReachabilityManager& reachabilityManager() const { return ReachabilityManager::sharedManager(); }

  // `urlString` resolved against the base address as a relative reference (an absolute address
  // stands alone); none when it does not make an http or https address.
  std::optional<std::string> absoluteURLString(const std::string& urlString) const;

  // A suspended task for a request built elsewhere; `parser` (null: this manager's parser)
  // reads this request's reply alone.
  std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(
      const URLRequest& request, URLSessionDataTask::CompletionHandler completion,
      std::shared_ptr<const HTTPResponseSerializer> parser = nullptr);

  // A suspended task: the request encoder builds method, resolved address and parameters (a
  // JSON object, or null for none); exactly one of the blocks runs. A request that cannot be
  // built reports its error through the failure block once resumed.
  std::shared_ptr<URLSessionDataTask> dataTaskWithHTTPMethod(const std::string& method, const std::string& urlString,
                                                             const nlohmann::json& parameters, SuccessBlock success,
                                                             FailureBlock failure);

  // The same, started at once.
  std::shared_ptr<URLSessionDataTask> GET(const std::string& urlString, const nlohmann::json& parameters,
                                          SuccessBlock success, FailureBlock failure);
  std::shared_ptr<URLSessionDataTask> HEAD(const std::string& urlString, const nlohmann::json& parameters,
                                           SuccessBlock success, FailureBlock failure);
  std::shared_ptr<URLSessionDataTask> POST(const std::string& urlString, const nlohmann::json& parameters,
                                           SuccessBlock success, FailureBlock failure);
  std::shared_ptr<URLSessionDataTask> PUT(const std::string& urlString, const nlohmann::json& parameters,
                                          SuccessBlock success, FailureBlock failure);
  std::shared_ptr<URLSessionDataTask> PATCH(const std::string& urlString, const nlohmann::json& parameters,
                                            SuccessBlock success, FailureBlock failure);
  std::shared_ptr<URLSessionDataTask> DELETE(const std::string& urlString, const nlohmann::json& parameters,
                                             SuccessBlock success, FailureBlock failure);

  // Splits a completion into the success and failure blocks.
  static URLSessionDataTask::CompletionHandler completionFor(URLRequest request, SuccessBlock success,
                                                             FailureBlock failure);

 private:
  std::shared_ptr<URLSessionDataTask> startNow(const std::string& method, const std::string& urlString,
                                               const nlohmann::json& parameters, SuccessBlock success,
                                               FailureBlock failure);

  std::optional<std::string> baseURL_;
  std::shared_ptr<HTTPRequestSerializer> requestSerializer_;
  std::shared_ptr<HTTPResponseSerializer> responseSerializer_;
};

}  // namespace quor::platform
