#pragma once

#include <optional>
#include <string>

namespace quor::platform {

// Dates to and from text through ICU, with the platform's date patterns ("dd-MMMM-yyyy",
// "yyyy-MM-dd'T'HH:mm:ss") and locale ids. Times are seconds since 1970-01-01 UTC. An empty
// time-zone id means the device's time zone.
class DateFormatter {
 public:
  // Absent when ICU rejects the pattern.
  static std::optional<std::string> format(double secondsSince1970, const std::string& pattern,
                                           const std::string& localeId, const std::string& timeZoneId = "");
  // Strict parse of the whole text; absent when it does not fit the pattern.
  static std::optional<double> parse(const std::string& text, const std::string& pattern, const std::string& localeId,
                                     const std::string& timeZoneId = "");
};

}  // namespace quor::platform
