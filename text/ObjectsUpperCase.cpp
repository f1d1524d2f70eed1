/*
 * Turns a JSON list of strings into one-entry objects under a shared key, in the list's order.
 */
#include "text/ObjectsUpperCase.h"

#include "text/UnicodeText.h"

namespace quor::ObjectsUpperCase {

nlohmann::json convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(
    const nlohmann::json& list, const std::optional<std::string>& key) {
  if (!key || key->empty()) return list;
  // Starts as an array, so input without texts gives [] and not null.
  auto out = nlohmann::json::array();
  if (!list.is_array()) return out;
  for (const auto& element : list) {
    if (!element.is_string()) continue;
    out.push_back({{*key, UnicodeText::upperCased(UnicodeText::trimmed(element.get<std::string>(), true))}});
  }
  return out;
}

}  // namespace quor::ObjectsUpperCase
