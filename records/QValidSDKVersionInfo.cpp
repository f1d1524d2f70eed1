/*
 * Keeps one shared list of supported versions, replaced by each document that has an "ios" entry
 * and searched by exact text.
 */
#include "records/QValidSDKVersionInfo.h"

#include "platform/base/Json.h"
#include "platform/base/Singleton.h"

namespace quor {

std::shared_ptr<QValidSDKVersionInfo> QValidSDKVersionInfo::sharedInstance() {
  static platform::SingletonSlot<QValidSDKVersionInfo> slot("QValidSDKVersionInfo");
  return slot.get([] { return std::make_shared<QValidSDKVersionInfo>(); });
}

void QValidSDKVersionInfo::readFromJSONDictionary(const nlohmann::json& document) {
  auto ios = platform::q_nilOrObjectForKey(document, "ios");
  if (!ios) return;
  std::vector<nlohmann::json> versions;
  if (auto list = platform::q_nilOrObjectForKey(*ios, "mcom"); list && list->is_array()) {
    versions.assign(list->begin(), list->end());
  }
  // Reached with an empty list when "mcom" is missing or not an array: the old versions are then
  // dropped and containsVersion refuses everything.
  validSDKVersions_ = std::move(versions);
}

bool QValidSDKVersionInfo::containsVersion(const std::string& version) const {
  for (const auto& entry : validSDKVersions_) {
    // Nothing is normalised: "3.8" does not match "3.8.0".
    if (entry.is_string() && entry.get<std::string>() == version) return true;
  }
  return false;
}

}  // namespace quor
