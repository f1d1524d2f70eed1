/*
 * Runs ICU regular expressions on UTF-8 strings. A pattern is compiled once, and the matching
 * methods convert their text to UTF-16 and build a matcher of their own from it. Compile errors
 * are reported by make; errors during matching read as no match, or as unchanged text in a
 * replacement.
 */
#include "platform/base/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "platform/base/IcuText.h"

namespace quor::platform {

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

std::optional<Regex> Regex::make(const std::string& pattern, bool caseInsensitive, std::string* error) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  uint32_t flags = caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
  auto compiled = std::make_shared<Compiled>();
  compiled->pattern.reset(icu::RegexPattern::compile(u16(pattern), flags, parseError, status));
  if (U_FAILURE(status) || !compiled->pattern) {
    if (error) *error = u_errorName(status);
    return std::nullopt;
  }
  return Regex(std::shared_ptr<const Compiled>(std::move(compiled)));
}

// Compiles the pattern on each call, and an invalid pattern counts as no match.
bool Regex::matches(const std::string& text, const std::string& pattern) {
  auto re = make(pattern);
  return re && re->matchesWhole(text);
}

bool Regex::matchesWhole(const std::string& text) const {
  UErrorCode status = U_ZERO_ERROR;
  // Kept in a named variable declared before the matcher, which refers to this string without
  // copying it; a temporary would dangle.
  auto input = u16(text);
  std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return false;
  bool result = m->matches(status);
  return U_SUCCESS(status) && result;
}

bool Regex::search(const std::string& text) const { return firstMatch(text).has_value(); }

std::optional<Regex::Match> Regex::firstMatch(const std::string& text) const {
  UErrorCode status = U_ZERO_ERROR;
  auto input = u16(text);
  std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status) || !m->find(status) || U_FAILURE(status)) return std::nullopt;
  Match match;
  // Positions count UTF-16 units, not bytes of `text`: "b" in "éb" is at 1, though its byte offset
  // is 2.
  match.location = static_cast<size_t>(m->start(status));
  match.length = static_cast<size_t>(m->end(status)) - match.location;
  // Group 0 is the whole match, so `groups` gets groupCount() + 1 entries. A group that took no
  // part starts at -1 and stays absent, unlike one that matched empty text: "(a)|(b)" on "b" gives
  // "b", absent, "b".
  for (int g = 0; g <= m->groupCount(); ++g) {
    if (m->start(g, status) < 0) {
      match.groups.emplace_back(std::nullopt);
    } else {
      match.groups.emplace_back(u8(m->group(g, status)));
    }
  }
  if (U_FAILURE(status)) return std::nullopt;
  return match;
}

std::string Regex::replaceAll(const std::string& text, const std::string& replacement) const {
  UErrorCode status = U_ZERO_ERROR;
  auto input = u16(text);
  std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return text;
  // The replacement follows ICU syntax, where $1 inserts a group and a backslash escapes: "(a)(b)"
  // with "$2$1" turns "ab" into "ba".
  auto result = m->replaceAll(u16(replacement), status);
  return U_FAILURE(status) ? text : u8(result);
}

}  // namespace quor::platform
