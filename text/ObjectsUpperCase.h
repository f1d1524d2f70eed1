#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor::ObjectsUpperCase {

// For each text of the list, a one-entry object {key: text trimmed and upper-cased}; elements
// that are not texts are skipped. An absent or empty key gives the list back unchanged.
nlohmann::json convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(
    const nlohmann::json& list, const std::optional<std::string>& key);

}  // namespace quor::ObjectsUpperCase
