#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor {

// The library's version, which the service's supported-versions list must name.
inline constexpr const char* QMcomSDKVersion = "3.8";

// The outcome of the supported-versions fetch, consulted before every checkout.
class QValidSDKVersionInfo {
 public:
  // sdkVersionCheckStatus values.
  static constexpr std::int32_t kNotStarted = 0, kFetchStarted = 1, kRequestSent = 2, kReceived = 3, kFailed = 4;
  // sdkVersionError values.
  static constexpr std::int32_t kNoError = 0, kOffline = 1, kOtherFailure = 2;

  static std::shared_ptr<QValidSDKVersionInfo> sharedInstance();

  // The document's "ios"/"mcom" list of version texts; a document without "ios" keeps the
  // previous list.
  void readFromJSONDictionary(const nlohmann::json& document);

  const std::vector<nlohmann::json>& validSDKVersions() const { return validSDKVersions_; }
  void setValidSDKVersions(std::vector<nlohmann::json> v) { validSDKVersions_ = std::move(v); }
  std::int32_t sdkVersionCheckStatus() const { return sdkVersionCheckStatus_; }
  void setSdkVersionCheckStatus(std::int32_t v) { sdkVersionCheckStatus_ = v; }
  std::int32_t sdkVersionError() const { return sdkVersionError_; }
  void setSdkVersionError(std::int32_t v) { sdkVersionError_ = v; }

  // Whether the list holds the text `version` (a number of the same value does not count).
  bool containsVersion(const std::string& version) const;

 private:
  std::vector<nlohmann::json> validSDKVersions_;
  std::int32_t sdkVersionCheckStatus_ = kNotStarted;
  std::int32_t sdkVersionError_ = kNoError;
};

}  // namespace quor
