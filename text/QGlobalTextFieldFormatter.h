#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/TextRange.h"

namespace quor {

// The input formatter a form field carries: lays typed characters into a mask, cuts the text at
// a maximum length, removes characters that are not allowed and trims unwanted characters at the
// ends; it also strips the mask's literals again and maps ranges between the formatted and the
// plain text. Text is counted in UTF-16 units, as the platform counted it.
//
// Mask grammar: "*" takes one input character, "?" takes all remaining input characters and ends
// the mask, anything else is a literal shown at that position.
//
// Make formatters with std::make_shared: the unformat block holds its formatter weakly.
class QGlobalTextFieldFormatter : public std::enable_shared_from_this<QGlobalTextFieldFormatter> {
 public:
  using CharacterSet = std::set<char32_t>;
  using TextBlock = std::function<std::string(const std::string&)>;

  QGlobalTextFieldFormatter() = default;
  explicit QGlobalTextFieldFormatter(std::optional<std::string> formatString);
  QGlobalTextFieldFormatter(std::optional<std::string> formatString, std::int64_t maxLength, std::int64_t minLength,
                            std::optional<CharacterSet> notAllowedCharacterSet,
                            std::optional<std::string> notAllowedTrimCharacters);

  const std::optional<std::string>& formatString() const { return formatString_; }
  void setFormatString(std::optional<std::string> formatString) { formatString_ = std::move(formatString); }
  std::int64_t maxLength() const { return maxLength_; }
  void setMaxLength(std::int64_t maxLength) { maxLength_ = maxLength; }
  // Kept for the field's owner; the formatter never reads it.
  std::int64_t minLength() const { return minLength_; }
  void setMinLength(std::int64_t minLength) { minLength_ = minLength; }
  const std::optional<CharacterSet>& notAllowedCharacterSet() const { return notAllowedCharacterSet_; }
  void setNotAllowedCharacterSet(std::optional<CharacterSet> set) { notAllowedCharacterSet_ = std::move(set); }
  const std::optional<std::string>& notAllowedTrimCharacters() const { return notAllowedTrimCharacters_; }
  void setNotAllowedTrimCharacters(std::optional<std::string> chars) { notAllowedTrimCharacters_ = std::move(chars); }

  // Each step changes `text` in place. The mask step answers YES when input was left over
  // beyond the mask and dropped; the others answer YES when they changed the text.
  bool processedWithFormatterString(std::string& text) const;
  bool processedWithMaxLengthString(std::string& text) const;
  bool processedwithNotAllowedCharacterSet(std::string& text) const;
  // While editing only the leading end is trimmed, so a blank typed after a word survives
  // until editing ends.
  bool processedWithNotAllowedTrimCharacters(std::string& text, bool duringEditing) const;
  bool processedWithOnlyFormatter(std::string& text, bool duringEditing) const;
  // Mask, maximum length, not-allowed characters, trimming: always all four, in this order.
  bool processedWithAllRequirement(std::string& text, bool duringEditing) const;
  // Removes the mask's literals; YES when at least one was found and removed.
  bool unProcessedWithFormatterString(std::string& text) const;

  // Whether the edit the field is about to apply would be changed by formatting. `text` is
  // normalised in place first.
  bool needFormatWithInputString(std::string& text, platform::TextRange range, const std::string& replacement) const;

  // Range in the formatted text -> range in the plain text.
  platform::TextRange translateRangeFromFormatedString(platform::TextRange range) const;
  // (location in the formatted text, count of input characters) -> range in the formatted text
  // that also covers the literals the input runs over.
  platform::TextRange translateRangeToFormattedString(platform::TextRange range) const;

  // A block returning its argument with the mask's literals removed; it holds this formatter
  // weakly and returns its argument unchanged once the formatter is gone.
  TextBlock unformatFunction() const;

 private:
  bool hasMask() const { return formatString_ && !formatString_->empty(); }

  std::optional<std::string> formatString_;
  std::int64_t maxLength_ = 0;
  std::int64_t minLength_ = 0;
  std::optional<CharacterSet> notAllowedCharacterSet_;
  std::optional<std::string> notAllowedTrimCharacters_;
};

}  // namespace quor
