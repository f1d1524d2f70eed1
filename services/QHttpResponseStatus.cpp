/*
 * Turns the status member of a reply into a record with four optional texts and one number. Null
 * or absent input gives a fixed failure record, any other non-object gives the defaults, and an
 * object is read field by field.
 */
#include "services/QHttpResponseStatus.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quor {

namespace {

std::optional<std::string> memberText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Zero covers a missing or unusable value as well as a real 0. Fractions are cut off: 200.9 gives
// 200.
std::int32_t statusInteger(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    // The service sometimes writes numbers as text; read the leading integer as the platform did.
    const std::string& t = it->get_ref<const std::string&>();
    value = std::strtod(t.c_str(), nullptr);
  } else {
    return 0;
  }
  // strtod also accepts "inf" and "nan". The two limits below keep the cast defined: 3000000000
  // becomes 2147483647.
  if (!std::isfinite(value)) return 0;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

QHttpResponseStatus QHttpResponseStatus::initFromJSON(const std::optional<nlohmann::json>& json) {
  QHttpResponseStatus status;
  if (!json || json->is_null()) {
    status.code_ = "-9999";
    status.info_ = "response is nil";
    status.message_ = "response is nil";
    status.status_ = -1;
    return status;
  }
  // Here the texts stay absent and the status 0, not -1.
  if (!json->is_object()) return status;
  status.code_ = memberText(*json, "code");
  status.info_ = memberText(*json, "info");
  status.message_ = memberText(*json, "message");
  status.severity_ = memberText(*json, "severity");
  status.status_ = statusInteger(*json, "status");
  return status;
}

}  // namespace quor
