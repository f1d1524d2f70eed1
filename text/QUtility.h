#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Dictionary helpers every reader of service replies and stored dictionaries uses.
namespace quor::QUtility {

// The value for the key, or absent when there is none or it is JSON null.
std::optional<nlohmann::json> q_nilOrObjectForKey(const nlohmann::json& dictionary, const std::string& key);

}  // namespace quor::QUtility
