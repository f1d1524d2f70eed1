#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/analytics/AdTrackingParameters.h"

namespace quor::platform {
class HTTPURLResponse;
}

namespace quor {

// Campaign events and flows.
inline constexpr const char* AdEvent_LOGIN = "LOGIN";
inline constexpr const char* AdEvent_ENROLLMENT = "ENROLLMENT";
inline constexpr const char* AdEvent_SET_INTENT = "SET_INTENT";
inline constexpr const char* AdEvent_UPDATE_INTENT = "UPDATE_INTENT";
inline constexpr const char* AdEvent_ADDPAYMENT = "ADD_PAYMENT_INSTRUMENT";
inline constexpr const char* AdFlow_PAY_ENROLL = "PAY_ENROLL";
inline constexpr const char* AdFlow_EXPRESS_CHECKOUT = "EXPRESS_CHECKOUT";

// Campaign attribution: reads the campaign out of the merchant's launch text, keeps it for
// three days, registers it with the marketing endpoint and reports the customer's milestones
// against the campaign identifier the backend returned ("ORGANIC" without a campaign).
// Every backend call is fire and forget; failures are dropped.
class QuorAdTrackingManager : public std::enable_shared_from_this<QuorAdTrackingManager> {
 public:
  // How long a stored campaign is attributed after the launch that carried it.
  static constexpr double kCampaignLifetimeSeconds = 259200;

  static std::shared_ptr<QuorAdTrackingManager> sharedInstance();

  // Class operations (each acts on the shared instance).
  static void addCampaign();
  static void addCampaignEvent(const std::string& eventName);
  static void addCampaignEventWithIntentID(const std::string& eventName, const std::optional<std::string>& intentID);
  static void addCampaignEventWithPaymentID(const std::string& eventName, const std::optional<std::string>& paymentID);
  static void updateFlow(const std::string& flow);

  // Reads the launch text; a campaign is stored (renewing its time), an organic launch restores
  // a stored campaign no older than three days and removes an older one.
  void updateParameters(const std::optional<std::string>& launchText);
  void helpAddCampaign();
  void helpAddCampaignEvent(const std::string& eventName, const std::optional<std::string>& intentID,
                            const std::optional<std::string>& paymentID);
  void helpUpdateFlow(const std::optional<std::string>& flow) { flow_ = flow; }
  void updateCampaignGUID(const std::optional<std::string>& guid) { campaignGUID_ = guid; }

  // The "Location" header's text after "campaign/"; none without the header or that part.
  static std::optional<std::string> getGUIDFromResponse(
      const std::shared_ptr<const platform::HTTPURLResponse>& response);

  const std::shared_ptr<AdTrackingParameters>& parameters() const { return parameters_; }
  void setParameters(std::shared_ptr<AdTrackingParameters> p) { parameters_ = std::move(p); }
  const std::optional<std::string>& campaignGUID() const { return campaignGUID_; }
  const std::optional<std::string>& flow() const { return flow_; }
  // The name of the last event reported, whether or not it could be sent.
  const std::optional<std::string>& lastCampaignEvent() const { return lastCampaignEvent_; }

  QuorAdTrackingManager();

 private:
  std::shared_ptr<AdTrackingParameters> parameters_;
  std::optional<std::string> campaignGUID_;
  std::optional<std::string> flow_;
  std::optional<std::string> lastCampaignEvent_;
};

}  // namespace quor
