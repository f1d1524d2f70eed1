#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor::platform {
class Image;
}

namespace quor {

class QMerchantConfig;

// What the records and the session's state ask of the services above them. Declared here and
// defined by the services (services/QRecordServices.cpp), so that no record includes a manager;
// each does exactly what the record used to ask the manager named.
namespace QRecordServices {

// The analytics tracker's correlation identifier (QGATracking).
void setCorrelationIdForAnalytics(const std::optional<std::string>& id);
// The analytics tracker drops its non-essential cookies (QGATracking).
void dropNonEssentialAnalyticsCookies();
// Makes the REST client when there is none, so that it hears the next environment change
// (QARMSessionManager).
void makeRestClient();

using ImageCompletion = std::function<void(std::shared_ptr<platform::Image> picture, std::string bytes,
                                           std::optional<platform::Error> error)>;
// A picture from the service (QDataAccessManager::fetchImageWithPath).
void fetchImageWithPath(const std::string& path, ImageCompletion completion);

}  // namespace QRecordServices

// Where an intent answer's merchant rules, cards and shipping addresses go: the card and the
// address managers in force when the intent record is made. Implemented by the services
// (services/QRecordServices.cpp).
class QIntentHolders {
 public:
  virtual ~QIntentHolders() = default;
  static std::shared_ptr<QIntentHolders> current();

  // The merchant's accepted card brands and billing and shipping countries, when it names them.
  virtual void takeMerchantRules(const QMerchantConfig& config) = 0;
  // The answer's cards: each becomes a card of the card manager, the last default one read is
  // preferred, the first one selected; their billing addresses are kept once.
  virtual void takeCards(const nlohmann::json& list) = 0;
  // The answer's shipping addresses, the first one selected.
  virtual void takeShippingAddresses(const nlohmann::json& list) = 0;
};

}  // namespace quor
