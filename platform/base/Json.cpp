/*
 * Reads members out of JSON values without throwing on a wrong type, bounds how deep a value may
 * nest, and carries bytes and dates in forms that can be told apart again. Outside text goes
 * through parseJsonText, which measures the nesting before it parses; the readers then answer
 * absent for whatever does not fit.
 */
#include "platform/base/Json.h"

#include <utility>
#include <vector>

namespace quor::platform {

std::optional<nlohmann::json> q_nilOrObjectForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return *it;
}

const nlohmann::json* q_memberForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

bool jsonNestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[1]]" passes and "[[[1]]]" is refused at its third bracket.
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

bool jsonValueNestingWithin(const nlohmann::json& value, int maxDepth) {
  // The list on the heap replaces the call stack. The root counts as level 1, so in {"a": [1]} the
  // array is at level 2, and the number is not counted.
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > maxDepth) return false;
    for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return true;
}

nlohmann::json parseJsonText(std::string_view text, int maxDepth) {
  // Measured first, so that a value nested too deep is never built. Both failures give the same
  // discarded value.
  if (!jsonNestingWithin(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

std::optional<std::string> q_stringForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> q_textOrNumberForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Unsigned is tested first because is_number_integer also accepts unsigned values:
  // 18446744073709551615 read as a long long would come out as -1.
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) return it->dump();
  return std::nullopt;
}

std::optional<double> q_numberForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  // Whole numbers beyond 2^53 may lose their last digits in a double; q_textOrNumberForKey keeps
  // them exact.
  return it->get<double>();
}

std::optional<bool> q_boolForKey(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

nlohmann::json jsonData(const std::string& bytes) {
  return nlohmann::json::binary(nlohmann::json::binary_t::container_type(bytes.begin(), bytes.end()));
}

bool isJsonData(const nlohmann::json& value) { return value.is_binary(); }

std::optional<std::string> jsonDataBytes(const nlohmann::json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bin = value.get_binary();
  return std::string(bin.begin(), bin.end());
}

// The doubled braces make an object; single ones would make the array ["$date", seconds].
nlohmann::json jsonDate(double secondsSince1970) { return nlohmann::json{{"$date", secondsSince1970}}; }

bool isJsonDate(const nlohmann::json& value) {
  // The size test leaves an object with further members an ordinary object. The contains test must
  // come before the lookup, since operator[] on a const value requires the key to exist.
  return value.is_object() && value.size() == 1 && value.contains("$date") && value["$date"].is_number();
}

std::optional<double> jsonDateSeconds(const nlohmann::json& value) {
  if (!isJsonDate(value)) return std::nullopt;
  return value["$date"].get<double>();
}

}  // namespace quor::platform
