#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor {

// Campaign attribution. Minimal for now: keeps the flow and the merchant's launch text.
class QuorAdTrackingManager {
 public:
  static std::shared_ptr<QuorAdTrackingManager> sharedInstance();

  void updateFlow(const std::string& flow) { flow_ = flow; }
  void updateParameters(const std::optional<std::string>& launchText) { launchText_ = launchText; }
  const std::optional<std::string>& flow() const { return flow_; }

  // A campaign event of the running checkout ("LOGIN", "ENROLLMENT", ...). Minimal for now: the
  // last event name is kept; nothing is sent yet.
  static void addCampaignEvent(const std::string& eventName) { sharedInstance()->lastCampaignEvent_ = eventName; }
  const std::optional<std::string>& lastCampaignEvent() const { return lastCampaignEvent_; }

  QuorAdTrackingManager() = default;

 private:
  std::optional<std::string> flow_;
  std::optional<std::string> launchText_;
  std::optional<std::string> lastCampaignEvent_;
};

}  // namespace quor
