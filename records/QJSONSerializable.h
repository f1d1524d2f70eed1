#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor {

// A record that reads itself from a service answer. Readers take any value: a member that is
// missing, JSON null or of the wrong type reads as absent, and nothing they read throws.
class QJSONSerializable {
 public:
  virtual ~QJSONSerializable() = default;
  virtual void readFromJSONDictionary(const nlohmann::json& dictionary) = 0;

  // The member when it is a text; absent otherwise.
  static std::optional<std::string> textForKey(const nlohmann::json& dictionary, const std::string& key);
  // The member when it is an object; absent otherwise.
  static std::optional<nlohmann::json> objectForKey(const nlohmann::json& dictionary, const std::string& key);
  // The member when it is a list; absent otherwise.
  static std::optional<nlohmann::json> listForKey(const nlohmann::json& dictionary, const std::string& key);
  // The truth value of the member: a JSON true, a non-zero number, or a text starting with a
  // digit 1 to 9 or with Y or T in either case. Anything else, and an absent member, is false.
  static bool boolValueForKey(const nlohmann::json& dictionary, const std::string& key);
  static bool truthValue(const nlohmann::json& value);
};

}  // namespace quor
