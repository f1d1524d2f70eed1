#include "platform/base/DateFormatter.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace quor::platform {

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const std::string& pattern, const std::string& localeId,
                                                  const std::string& timeZoneId) {
  UErrorCode status = U_ZERO_ERROR;
  auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                     icu::Locale(localeId.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  if (!timeZoneId.empty()) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    fmt->setTimeZone(*zone);
  }
  return fmt;
}

}  // namespace

std::optional<std::string> DateFormatter::format(double secondsSince1970, const std::string& pattern,
                                                 const std::string& localeId, const std::string& timeZoneId) {
  auto fmt = makeFormat(pattern, localeId, timeZoneId);
  if (!fmt) return std::nullopt;
  icu::UnicodeString out;
  fmt->format(static_cast<UDate>(secondsSince1970 * 1000.0), out);
  std::string result;
  out.toUTF8String(result);
  return result;
}

std::optional<double> DateFormatter::parse(const std::string& text, const std::string& pattern,
                                           const std::string& localeId, const std::string& timeZoneId) {
  auto fmt = makeFormat(pattern, localeId, timeZoneId);
  if (!fmt) return std::nullopt;
  fmt->setLenient(false);
  auto input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate date = fmt->parse(input, pos);
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
  return date / 1000.0;
}

}  // namespace quor::platform
