#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// The session record (least form the request road needs: environment, merchant key copy,
// correlation identifier).
class QDataModel {
 public:
  static std::shared_ptr<QDataModel> sharedInstance();
  static void selfDestruct();

  std::int32_t quorServer() const { return quorServer_; }
  // Makes sure the REST client exists, stores the value and posts "EnvironmentChanged", every
  // time.
  void setQuorServer(std::int32_t value);

  const std::optional<std::string>& merchantapikey() const { return merchantapikey_; }
  void setMerchantapikey(std::optional<std::string> key) { merchantapikey_ = std::move(key); }

  // "%@_%@_%@" of a fresh UUID, the vendor identifier and "MBL" or "TAB"; made once per record.
  std::optional<std::string> createCorrelationIdforaDevice();
  const std::optional<std::string>& xCorrelationID() const { return xCorrelationID_; }

 private:
  QDataModel() = default;
  std::int32_t quorServer_ = 0;
  std::optional<std::string> merchantapikey_;
  std::optional<std::string> xCorrelationID_;
};

}  // namespace quor
