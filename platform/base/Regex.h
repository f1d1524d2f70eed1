#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quor::platform {

// Regular expressions with the platform's syntax (ICU's), over UTF-8 text. Ranges are in
// UTF-16 units, as the platform counts them.
class Regex {
 public:
  struct Match {
    size_t location = 0;  // UTF-16 units
    size_t length = 0;    // UTF-16 units
    // Group 0 is the whole match; a group that did not take part is absent.
    std::vector<std::optional<std::string>> groups;
  };

  // Absent when the pattern is not valid; `error` then gets ICU's reason.
  static std::optional<Regex> make(const std::string& pattern, bool caseInsensitive = false,
                                   std::string* error = nullptr);

  // The platform's MATCHES predicate: the whole text must match. An invalid pattern matches nothing.
  static bool matches(const std::string& text, const std::string& pattern);

  // True when the whole text matches (anchored at both ends).
  bool matchesWhole(const std::string& text) const;
  // True when some part of the text matches.
  bool search(const std::string& text) const;
  std::optional<Match> firstMatch(const std::string& text) const;
  // Every match replaced by `replacement`, in which $1... refer to groups.
  std::string replaceAll(const std::string& text, const std::string& replacement) const;

 private:
  struct Compiled;  // the ICU pattern, shared by copies (ICU patterns are safe to share across threads)
  explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace quor::platform
