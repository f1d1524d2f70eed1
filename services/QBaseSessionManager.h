#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "services/QEndpoint.h"

namespace quor {

// The common base of the backend clients: the endpoint table, the two request encoders, the
// JSON parser and the session-token rotation every reply passes.
class QBaseSessionManager : public platform::SessionManager {
 public:
  using SuccessBlock = platform::SessionManager::SuccessBlock;
  using FailureBlock = platform::SessionManager::FailureBlock;
  using Literals = std::optional<std::vector<std::string>>;

  QBaseSessionManager() : platform::SessionManager(std::nullopt) {}

  // Concrete clients supply their own.
  static std::shared_ptr<QBaseSessionManager> sharedInstance() { return nullptr; }
  virtual void makeRequestForEndPoint(const std::shared_ptr<QEndpoint>& endpoint, const Literals& literals,
                                      const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                                      FailureBlock failure);

  // "POST" for 1, "PUT" for 2, "DELETE" for 3, "GET" for anything else.
  static std::string requestTypeForEndpoint(const QEndpoint& endpoint);
  // The stored record (not a copy), or null for a key the table lacks.
  std::shared_ptr<QEndpoint> endpointForString(const std::string& key) const;

  // The session-token rotation, run on every finished request before the caller's block: a
  // non-blank "q-token" in a reply from the backend that differs from the one the request
  // carried goes to the security manager.
  static void extendSessionAndParseTokenForOperation(const platform::URLSessionDataTask& task);
  static void extendSessionAndParseTokenForRequest(const platform::URLRequest& request,
                                                   const std::shared_ptr<const platform::HTTPURLResponse>& response);

  // True when the address is the wallet backend's (either environment's base address, same
  // scheme, host and port) and travels over https or stays on the loopback interface: only such
  // requests carry credentials, and only such replies may rotate the session token.
  static bool isTrustedBackendURL(const std::string& url);
  // The same check against one base address.
  static bool isTrustedURLForBase(const std::string& url, const std::string& base);
  // An https address, or an http one on the loopback interface (the local service stand-in).
  static bool isSecureOrLoopbackURL(const std::string& url);

  const std::shared_ptr<platform::JSONRequestSerializer>& jsonRequestSerializer() const {
    return jsonRequestSerializer_;
  }
  const std::shared_ptr<platform::HTTPRequestSerializer>& httpRequestSerializer() const {
    return httpRequestSerializer_;
  }
  const std::shared_ptr<platform::JSONResponseSerializer>& jsonResponseSerializer() const {
    return jsonResponseSerializer_;
  }
  const std::map<std::string, std::shared_ptr<QEndpoint>>& endpointDictionary() const { return endpointDictionary_; }

 protected:
  // Sends a request whose headers are complete: the endpoint's parser (JSON when it names none),
  // the session-token rotation of the answer, then exactly one block on the main queue.
  void sendRequest(const platform::URLRequest& request, const QEndpoint& endpoint, SuccessBlock success,
                   FailureBlock failure);
  // A request refused before it is sent fails on the main queue, like any other failure.
  static void failSoon(const platform::URLRequest& request, const FailureBlock& failure, platform::Error error);

  std::shared_ptr<platform::JSONRequestSerializer> jsonRequestSerializer_;
  std::shared_ptr<platform::HTTPRequestSerializer> httpRequestSerializer_;
  std::shared_ptr<platform::JSONResponseSerializer> jsonResponseSerializer_;
  std::map<std::string, std::shared_ptr<QEndpoint>> endpointDictionary_;
};

}  // namespace quor
