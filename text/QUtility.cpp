/*
 * Hands the lookup unchanged to the platform layer's function of the same name.
 */
#include "text/QUtility.h"

#include "platform/base/Json.h"

namespace quor::QUtility {

std::optional<nlohmann::json> q_nilOrObjectForKey(const nlohmann::json& dictionary, const std::string& key) {
  return platform::q_nilOrObjectForKey(dictionary, key);
}

}  // namespace quor::QUtility
