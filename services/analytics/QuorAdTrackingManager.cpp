#include "services/analytics/QuorAdTrackingManager.h"

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Singleton.h"
#include "platform/http/HTTPURLResponse.h"
#include "records/QDataStorageManager.h"
#include "services/QDataAccessManager.h"

namespace quor {

using nlohmann::json;

namespace {

// The stored value: the parameters' JSON text beside the time it was stored.
constexpr const char* kStoredText = "parameters";
constexpr const char* kStoredTime = "cdat";

}  // namespace

std::shared_ptr<QuorAdTrackingManager> QuorAdTrackingManager::sharedInstance() {
  // The manager lives as long as the process; only tests bring it back to fresh.
  static platform::SingletonSlot<QuorAdTrackingManager> slot("QuorAdTrackingManager");
  return slot.get([] { return std::make_shared<QuorAdTrackingManager>(); });
}

QuorAdTrackingManager::QuorAdTrackingManager() : parameters_(std::make_shared<AdTrackingParameters>()) {}

void QuorAdTrackingManager::addCampaign() {
  auto self = sharedInstance();
  self->updateParameters(std::nullopt);
  self->helpAddCampaign();
}

void QuorAdTrackingManager::addCampaignEvent(const std::string& eventName) {
  sharedInstance()->helpAddCampaignEvent(eventName, std::nullopt, std::nullopt);
}

void QuorAdTrackingManager::addCampaignEventWithIntentID(const std::string& eventName,
                                                         const std::optional<std::string>& intentID) {
  sharedInstance()->helpAddCampaignEvent(eventName, intentID, std::nullopt);
}

void QuorAdTrackingManager::addCampaignEventWithPaymentID(const std::string& eventName,
                                                          const std::optional<std::string>& paymentID) {
  sharedInstance()->helpAddCampaignEvent(eventName, std::nullopt, paymentID);
}

void QuorAdTrackingManager::updateFlow(const std::string& flow) { sharedInstance()->helpUpdateFlow(flow); }

void QuorAdTrackingManager::updateParameters(const std::optional<std::string>& launchText) {
  parameters_->updateWithString(launchText);
  if (parameters_->isCampaignFlow()) {
    json stored = {{kStoredText, parameters_->getJSONString()}, {kStoredTime, platform::Clock::current().wallTime()}};
    QDataStorageManager::storeObject(stored, kQSDKAdParameterKeychainKey);
    return;
  }
  auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKAdParameterKeychainKey);
  if (!stored) return;
  const json* text = nullptr;
  const json* time = nullptr;
  if (stored->is_object()) {
    auto t = stored->find(kStoredText);
    auto c = stored->find(kStoredTime);
    if (t != stored->end() && t->is_string()) text = &*t;
    if (c != stored->end() && c->is_number()) time = &*c;
  }
  // A value without its time cannot be aged: it goes like an expired one.
  if (!text || !time || platform::Clock::current().wallTime() - time->get<double>() > kCampaignLifetimeSeconds) {
    QDataStorageManager::removeObjectForKey(kQSDKAdParameterKeychainKey);
    return;
  }
  parameters_ =
      std::make_shared<AdTrackingParameters>(AdTrackingParameters::initFromJSONString(text->get<std::string>()));
}

std::optional<std::string> QuorAdTrackingManager::getGUIDFromResponse(
    const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  if (!response) return std::nullopt;
  auto location = response->valueForHTTPHeaderField("Location");
  if (!location) return std::nullopt;
  const std::string marker = "campaign/";
  auto at = location->find(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t from = at + marker.size();
  const auto next = location->find(marker, from);
  return location->substr(from, next == std::string::npos ? std::string::npos : next - from);
}

void QuorAdTrackingManager::helpAddCampaign() {
  std::weak_ptr<QuorAdTrackingManager> weak = weak_from_this();
  QDataAccessManager::sharedInstance()->createCampaignWithSuccess(
      [weak](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
             const platform::ResponseObject&) {
        if (auto self = weak.lock()) self->updateCampaignGUID(getGUIDFromResponse(response));
      },
      [weak](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
             const platform::Error&, const platform::ResponseObject&) {
        // 409: the campaign exists already and its address names it.
        if (!response || response->statusCode() != 409) return;
        if (auto self = weak.lock()) self->updateCampaignGUID(getGUIDFromResponse(response));
      },
      parameters_->campaignName);
}

void QuorAdTrackingManager::helpAddCampaignEvent(const std::string& eventName,
                                                 const std::optional<std::string>& intentID,
                                                 const std::optional<std::string>& paymentID) {
  lastCampaignEvent_ = eventName;
  QDataAccessManager::sharedInstance()->addCampaignEventWithSuccess(
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
         const platform::ResponseObject&) {},
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::Error&,
         const platform::ResponseObject&) {},
      parameters_, eventName, flow_, campaignGUID_, intentID, paymentID);
}

}  // namespace quor
