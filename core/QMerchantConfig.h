#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quor {

// What the service says about the merchant. Minimal for now: the values the welcome-page
// decision and the accepted locales read, settable; the reading of the service's answer
// and the logo download come with the merchant-configuration work.
class QMerchantConfig {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QMerchantConfig> sharedInstance();

  // Branding allowed, a welcome text present and a logo saved.
  bool readyToShowWelcomePage() const;

  std::int32_t status() const { return status_; }
  void setStatus(std::int32_t v) { status_ = v; }
  bool allowCustomBranding() const { return allowCustomBranding_; }
  void setAllowCustomBranding(bool v) { allowCustomBranding_ = v; }
  const Text& naiveUserWelcomeMessage() const { return naiveUserWelcomeMessage_; }
  void setNaiveUserWelcomeMessage(Text v) { naiveUserWelcomeMessage_ = std::move(v); }
  const Text& naiveUserWelcomeMessageDescription() const { return naiveUserWelcomeMessageDescription_; }
  void setNaiveUserWelcomeMessageDescription(Text v) { naiveUserWelcomeMessageDescription_ = std::move(v); }
  const Text& returningUserWelcomeMessage() const { return returningUserWelcomeMessage_; }
  void setReturningUserWelcomeMessage(Text v) { returningUserWelcomeMessage_ = std::move(v); }
  const Text& logoImageFullPath() const { return logoImageFullPath_; }
  void setLogoImageFullPath(Text v) { logoImageFullPath_ = std::move(v); }
  const std::optional<std::vector<std::string>>& shippingContraints() const { return shippingContraints_; }
  void setShippingContraints(std::optional<std::vector<std::string>> v) { shippingContraints_ = std::move(v); }
  const std::optional<std::vector<std::string>>& billingConstraints() const { return billingConstraints_; }
  void setBillingConstraints(std::optional<std::vector<std::string>> v) { billingConstraints_ = std::move(v); }

  QMerchantConfig() = default;

 private:
  std::int32_t status_ = 0;
  bool allowCustomBranding_ = false;
  Text naiveUserWelcomeMessage_;
  Text naiveUserWelcomeMessageDescription_;
  Text returningUserWelcomeMessage_;
  Text logoImageFullPath_;
  std::optional<std::vector<std::string>> shippingContraints_;
  std::optional<std::vector<std::string>> billingConstraints_;
};

}  // namespace quor
