#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/QBaseSessionManager.h"

namespace quor {

// The ad-measurement client: one endpoint (the conversion ping, its parameters in the path),
// sent to the ad service's activity address. It carries no credential of the wallet session
// and never waits for a device-profiling id.
class QGoogleSessionManager : public QBaseSessionManager {
 public:
  static std::shared_ptr<QGoogleSessionManager> sharedInstance();

  void setup();
  void setupEndPointObjects();

  // Fills the path, resolves it against the activity address, adds the template headers and
  // sends at once; the outcome reaches exactly one block, on the main queue.
  void makeRequestForEndPoint(const std::shared_ptr<QEndpoint>& endpoint, const Literals& literals,
                              const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                              FailureBlock failure) override;

  // No literals: the template unchanged. Otherwise exactly eight literals for eight slots, each
  // percent-encoded so that it stays one value of the path; any other count: the empty path.
  static std::string pathForEndpoint(const QEndpoint& endpoint, const Literals& literals);

  // A copy of the request with the endpoint's header template applied (an absent value
  // removes the header). Nothing else is added.
  static platform::URLRequest setAdditionalHeadersForRequest(const platform::URLRequest& request,
                                                             const QEndpoint& endpoint,
                                                             const std::optional<nlohmann::json>& parameters);

  // The activity address requests resolve against (read from the settings on every call).
  static std::string baseURL();

 private:
  QGoogleSessionManager() = default;
};

}  // namespace quor
