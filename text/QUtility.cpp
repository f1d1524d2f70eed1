#include "text/QUtility.h"

namespace quor::QUtility {

std::optional<nlohmann::json> q_nilOrObjectForKey(const nlohmann::json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return std::nullopt;
  auto it = dictionary.find(key);
  if (it == dictionary.end() || it->is_null()) return std::nullopt;
  return *it;
}

}  // namespace quor::QUtility
