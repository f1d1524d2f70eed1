#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/QEnteredUserInfo.h"
#include "records/QuorPaymentInfo.h"

namespace quor {

inline constexpr const char* kEnvironmentChanged = "EnvironmentChanged";

// The record of one checkout: environment, the merchant's payment info (shared, not copied),
// the correlation identifier and what the customer typed. Destroyed when a checkout closes;
// the next use starts a fresh one with a fresh correlation identifier.
class QDataModel {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QDataModel> sharedInstance();
  static void selfDestruct();

  // {"languageCode", "countryCode", "locale"} of the device, computed once per process.
  static nlohmann::json getDefaultLocaleDetails();
  // The same, afresh on every call.
  static nlohmann::json getDeviceLocaleDetails();

  // "<UUID>_<vendor identifier>_<MBL|TAB>", made once per record; absent when the device
  // offers no vendor identifier. Also handed to the analytics tracker.
  Text createCorrelationIdforaDevice();
  // A new random UUID, 36 upper-case characters.
  static std::string createUDIDString();
  bool isMobilePhone() const;
  bool hasAmountAndCurrencySetByMerchant() const;
  bool checkAmountIsNotZero() const;
  void reset();
  // Keeps the names and e-mail (and the names of each typed address); drops card data.
  void clearSensitiveDataStoredInSDK();

  bool dynamicButtonAvailable() const { return dynamicButtonAvailable_; }
  void setDynamicButtonAvailable(bool v) { dynamicButtonAvailable_ = v; }
  const Text& merchantapikey() const { return merchantapikey_; }
  void setMerchantapikey(Text v) { merchantapikey_ = std::move(v); }
  std::int32_t quorServer() const { return quorServer_; }
  // Posts "EnvironmentChanged" on every call, also when the value is unchanged.
  void setQuorServer(std::int32_t value);
  const std::shared_ptr<QuorPaymentInfo>& paymentInfo() const { return paymentInfo_; }
  void setPaymentInfo(std::shared_ptr<QuorPaymentInfo> v) { paymentInfo_ = std::move(v); }
  const Text& merchantLogoURL() const { return merchantLogoURL_; }
  void setMerchantLogoURL(Text v) { merchantLogoURL_ = std::move(v); }
  const std::shared_ptr<QEnteredUserInfo>& enteredUserInfo() const { return enteredUserInfo_; }
  void setEnteredUserInfo(std::shared_ptr<QEnteredUserInfo> v) { enteredUserInfo_ = std::move(v); }
  const Text& xCorrelationID() const { return xCorrelationID_; }
  void setXCorrelationID(Text v) { xCorrelationID_ = std::move(v); }

 private:
  bool dynamicButtonAvailable_ = false;
  Text merchantapikey_;
  std::int32_t quorServer_ = 0;
  std::shared_ptr<QuorPaymentInfo> paymentInfo_;
  Text merchantLogoURL_;
  std::shared_ptr<QEnteredUserInfo> enteredUserInfo_;
  Text xCorrelationID_;
};

}  // namespace quor
