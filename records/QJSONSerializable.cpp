/*
 * Reads single members out of a service answer and checks their JSON type, so that record readers
 * need no checks of their own. Each keyed reader fetches the member through q_nilOrObjectForKey
 * and answers absent, or false for the truth reader, when there is none or its type does not fit.
 * No state is held.
 */
#include "records/QJSONSerializable.h"

#include "text/QUtility.h"

namespace quor {

std::optional<std::string> QJSONSerializable::textForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto value = QUtility::q_nilOrObjectForKey(dictionary, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<nlohmann::json> QJSONSerializable::objectForKey(const nlohmann::json& dictionary,
                                                              const std::string& key) {
  auto value = QUtility::q_nilOrObjectForKey(dictionary, key);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> QJSONSerializable::listForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto value = QUtility::q_nilOrObjectForKey(dictionary, key);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

bool QJSONSerializable::boolValueForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto value = QUtility::q_nilOrObjectForKey(dictionary, key);
  // The presence test has to come first, since an empty optional must not be dereferenced.
  return value && truthValue(*value);
}

bool QJSONSerializable::truthValue(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float:
      return value.get<double>() != 0.0;
    // Only the first character counts: "1", "yes" and "True" are true, while "0123", "-1" and " 1"
    // are false, although the number -1 is true.
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (text.empty()) return false;
      const char c = text.front();
      return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
    }
    default:
      return false;
  }
}

}  // namespace quor
