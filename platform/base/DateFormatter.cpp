/*
 * Converts between seconds since 1970 and text by way of ICU formats kept per thread. Both
 * directions fetch a format by pattern, locale and time zone, building it on first use, and answer
 * absent when none can be built. Formatting and parsing share the same kept object, so a setting
 * changed by one remains for the other.
 */
#include "platform/base/DateFormatter.h"

#include <map>
#include <memory>
#include <string>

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
    // ICU answers an unrecognised id with its unknown zone, which behaves as GMT; refusing it here
    // keeps a misspelt id from giving times in the wrong zone.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    fmt->setTimeZone(*zone);
  }
  return fmt;
}

// Making a format costs more than using it (the locale's symbols, the calendar, the number
// parser), and screens ask for the same few patterns again and again: each thread keeps the ones
// it made (a format is not safe to share between threads). Absent when ICU rejects the pattern.
icu::SimpleDateFormat* keptFormat(const std::string& pattern, const std::string& localeId,
                                  const std::string& timeZoneId) {
  constexpr std::size_t kKeptFormats = 16;
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> kept;
  std::string key = pattern;
  // The zero bytes keep the three parts apart, so that "a" + "bc" and "ab" + "c" make different
  // keys.
  key.append(1, '\0').append(localeId).append(1, '\0').append(timeZoneId);
  if (auto it = kept.find(key); it != kept.end()) return it->second.get();
  auto made = makeFormat(pattern, localeId, timeZoneId);
  if (!made) return nullptr;
  // Clearing destroys the formats handed out before, so a returned pointer is good only until this
  // thread's next call.
  if (kept.size() >= kKeptFormats) kept.clear();
  return kept.emplace(std::move(key), std::move(made)).first->second.get();
}

}  // namespace

std::optional<std::string> DateFormatter::format(double secondsSince1970, const std::string& pattern,
                                                 const std::string& localeId, const std::string& timeZoneId) {
  auto* fmt = keptFormat(pattern, localeId, timeZoneId);
  if (!fmt) return std::nullopt;
  icu::UnicodeString out;
  // ICU dates count milliseconds: 1.5 s goes in as 1500.
  fmt->format(static_cast<UDate>(secondsSince1970 * 1000.0), out);
  std::string result;
  out.toUTF8String(result);
  return result;
}

std::optional<double> DateFormatter::parse(const std::string& text, const std::string& pattern,
                                           const std::string& localeId, const std::string& timeZoneId) {
  auto* fmt = keptFormat(pattern, localeId, timeZoneId);
  if (!fmt) return std::nullopt;
  // Lenient parsing would roll 30 February over into March instead of failing.
  fmt->setLenient(false);
  auto input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate date = fmt->parse(input, pos);
  // Parsing may stop early without an error: "2026-01-02x" against "yyyy-MM-dd" ends at index 10
  // of 11 and is refused.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
  return date / 1000.0;
}

}  // namespace quor::platform
