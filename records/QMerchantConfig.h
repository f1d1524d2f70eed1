#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QJSONSerializable.h"

namespace quor::platform {
class Image;
}

namespace quor {

inline constexpr const char* QMerchantConfigAPIMerchantStatusKey = "merchantStatus";
inline constexpr const char* QMerchantConfigAPIMerchantStatusResponse = "ACTIVE";
inline constexpr const char* QMerchantConfigAPIMerchantConfigKey = "merchantConfig";
inline constexpr const char* QMerchantConfigAPIMerchantHeaderImageURLKey = "bannerURL";

// What the service says about the merchant: accepted shipping and billing countries and card
// brands, the welcome-page branding and the logo. One record for the whole process, filled from
// the configuration answer and again from every intent answer. Reading happens on the main
// thread; the welcome-page decision may be asked from any thread, so every field is read and
// written under the record's lock.
class QMerchantConfig : public QJSONSerializable, public std::enable_shared_from_this<QMerchantConfig> {
 public:
  using Text = std::optional<std::string>;
  using TextList = std::optional<std::vector<std::string>>;
  using ImageDictionary = std::optional<std::map<std::string, std::string>>;

  static std::shared_ptr<QMerchantConfig> sharedInstance();

  QMerchantConfig();

  // Full reading of a "merchantConfig" object: a missing key clears its field; downloads the logo.
  void readFromJSONDictionary(const nlohmann::json& dictionary) override;
  // Reading by difference (after an intent answer): the logo is downloaded only when its
  // address changed.
  void updateFromDictionary(const nlohmann::json& dictionary);

  static TextList parseAddressConstraints(const std::optional<nlohmann::json>& dictionary);
  static TextList parseBillingConstraints(const std::optional<nlohmann::json>& dictionary);
  static TextList parsePaymentConstraints(const std::optional<nlohmann::json>& dictionary);
  // The two-letter code of a brand name; absent for an unknown or empty one.
  static Text determineCardType(const Text& brand);
  static ImageDictionary parseImageArray(const std::optional<nlohmann::json>& list);
  // Writes the image into the Documents folder under `name` (atomically, replacing an older
  // file, off the calling thread; a read of the path sees it at once); the full path, or absent
  // (nothing written) for an absent or unencodable image.
  static Text saveImage(const std::shared_ptr<platform::Image>& image, const std::string& name);

  std::shared_ptr<platform::Image> getLogoImage() const;
  std::shared_ptr<platform::Image> getBackgroundImage() const;
  // Branding allowed, a welcome text present and a logo saved in this process.
  bool readyToShowWelcomePage() const;

  // How an off-main caller waits for a configuration still loading (tests replace the sleep).
  static void setWaitForTests(std::function<void(double seconds)> wait);

  Text country() const { return get(country_); }
  void setCountry(Text v) { set(country_, std::move(v)); }
  Text logoUrl() const { return get(logoUrl_); }
  void setLogoUrl(Text v) { set(logoUrl_, std::move(v)); }
  Text webUrl() const { return get(webUrl_); }
  void setWebUrl(Text v) { set(webUrl_, std::move(v)); }
  Text csUrl() const { return get(csUrl_); }
  void setCsUrl(Text v) { set(csUrl_, std::move(v)); }
  Text reviewAction() const { return get(reviewAction_); }
  void setReviewAction(Text v) { set(reviewAction_, std::move(v)); }
  Text profileId() const { return get(profileId_); }
  void setProfileId(Text v) { set(profileId_, std::move(v)); }
  Text uxStyle() const { return get(uxStyle_); }
  void setUxStyle(Text v) { set(uxStyle_, std::move(v)); }
  TextList shippingContraints() const { return get(shippingContraints_); }
  void setShippingContraints(TextList v) { set(shippingContraints_, std::move(v)); }
  TextList paymentContraints() const { return get(paymentContraints_); }
  void setPaymentContraints(TextList v) { set(paymentContraints_, std::move(v)); }
  TextList billingConstraints() const { return get(billingConstraints_); }
  void setBillingConstraints(TextList v) { set(billingConstraints_, std::move(v)); }
  Text dataLevel() const { return get(dataLevel_); }
  void setDataLevel(Text v) { set(dataLevel_, std::move(v)); }
  std::optional<nlohmann::json> defaultProfile() const { return get(defaultProfile_); }
  void setDefaultProfile(std::optional<nlohmann::json> v) { set(defaultProfile_, std::move(v)); }
  Text widgetStyle() const { return get(widgetStyle_); }
  void setWidgetStyle(Text v) { set(widgetStyle_, std::move(v)); }
  bool allowCustomBranding() const { return get(allowCustomBranding_); }
  void setAllowCustomBranding(bool v) { set(allowCustomBranding_, v); }
  Text naiveUserWelcomeMessage() const { return get(naiveUserWelcomeMessage_); }
  void setNaiveUserWelcomeMessage(Text v) { set(naiveUserWelcomeMessage_, std::move(v)); }
  Text naiveUserWelcomeMessageDescription() const { return get(naiveUserWelcomeMessageDescription_); }
  void setNaiveUserWelcomeMessageDescription(Text v) { set(naiveUserWelcomeMessageDescription_, std::move(v)); }
  Text returningUserWelcomeMessage() const { return get(returningUserWelcomeMessage_); }
  void setReturningUserWelcomeMessage(Text v) { set(returningUserWelcomeMessage_, std::move(v)); }
  Text backgroundImageId() const { return get(backgroundImageId_); }
  void setBackgroundImageId(Text v) { set(backgroundImageId_, std::move(v)); }
  ImageDictionary imageDictionary() const { return get(imageDictionary_); }
  void setImageDictionary(ImageDictionary v) { set(imageDictionary_, std::move(v)); }
  Text backgroundImageFullPath() const { return get(backgroundImageFullPath_); }
  void setBackgroundImageFullPath(Text v) { set(backgroundImageFullPath_, std::move(v)); }
  Text logoImageFullPath() const { return get(logoImageFullPath_); }
  void setLogoImageFullPath(Text v) { set(logoImageFullPath_, std::move(v)); }
  // 0 nothing asked, 1 configuration requested, 2 logo download ended.
  std::int32_t status() const { return status_.load(); }
  void setStatus(std::int32_t v) { status_.store(v); }

 private:
  template <class T>
  T get(const T& field) const {
    std::lock_guard<std::mutex> guard(lock_);
    return field;
  }
  template <class T>
  void set(T& field, T value) {
    std::lock_guard<std::mutex> guard(lock_);
    field = std::move(value);
  }
  // Hands a server logo address to the session record when the merchant gave no branding.
  static void offerLogoURLToSessionRecord(const Text& logoUrl);
  void downloadLogo(const Text& address);

  mutable std::mutex lock_;
  Text country_;
  Text logoUrl_;
  Text webUrl_;
  Text csUrl_;
  Text reviewAction_;
  Text profileId_;
  Text uxStyle_;
  TextList shippingContraints_;
  TextList paymentContraints_;
  TextList billingConstraints_;
  Text dataLevel_;
  std::optional<nlohmann::json> defaultProfile_;
  Text widgetStyle_;
  bool allowCustomBranding_ = false;
  Text naiveUserWelcomeMessage_;
  Text naiveUserWelcomeMessageDescription_;
  Text returningUserWelcomeMessage_;
  Text backgroundImageId_;
  ImageDictionary imageDictionary_;
  Text backgroundImageFullPath_;
  Text logoImageFullPath_;
  std::atomic<std::int32_t> status_{0};
  mutable std::atomic<bool> waitedForLoading_{false};
};

}  // namespace quor
