/*
 * Lays field text into a mask, takes the mask out again and converts ranges between the two forms.
 * The steps rewrite a UTF-8 string in place, working on UTF-16 for masks and lengths and on code
 * points for character sets. processedWithAllRequirement chains them, and
 * needFormatWithInputString uses that chain, or the mask alone for a deletion, to try out an edit
 * on a copy.
 */
#include "text/QGlobalTextFieldFormatter.h"

#include <algorithm>

#include <unicode/unistr.h>

namespace quor {

namespace {

using icu::UnicodeString;

UnicodeString u16(const std::string& text) { return UnicodeString::fromUTF8(text); }

std::string u8(const UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::u32string codePoints(const std::string& text) {
  const UnicodeString s = u16(text);
  std::u32string out;
  out.reserve(static_cast<size_t>(s.length()));
  // moveIndex32 steps over a surrogate pair as one character, so sets and trimming match
  // characters outside the basic plane whole.
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) out.push_back(static_cast<char32_t>(s.char32At(i)));
  return out;
}

std::string fromCodePoints(const std::u32string& chars) {
  UnicodeString s;
  for (char32_t c : chars) s.append(static_cast<UChar32>(c));
  return u8(s);
}

bool isInputSlot(char16_t c) { return c == u'*' || c == u'?'; }

}  // namespace

// A formatter made from a mask alone has maximum 0, which the length step reads as no text
// allowed; set a maximum before running all the steps.
QGlobalTextFieldFormatter::QGlobalTextFieldFormatter(std::optional<std::string> formatString)
    : QGlobalTextFieldFormatter(std::move(formatString), 0, 0, std::nullopt, std::nullopt) {}

QGlobalTextFieldFormatter::QGlobalTextFieldFormatter(std::optional<std::string> formatString, std::int64_t maxLength,
                                                     std::int64_t minLength,
                                                     std::optional<CharacterSet> notAllowedCharacterSet,
                                                     std::optional<std::string> notAllowedTrimCharacters)
    : formatString_(std::move(formatString)),
      maxLength_(maxLength),
      minLength_(minLength),
      notAllowedCharacterSet_(std::move(notAllowedCharacterSet)),
      notAllowedTrimCharacters_(std::move(notAllowedTrimCharacters)) {}

bool QGlobalTextFieldFormatter::processedWithFormatterString(std::string& text) const {
  // Empty text stays empty; otherwise a mask such as "(***)" would put "(" into an empty field.
  if (!hasMask() || text.empty()) return false;
  const UnicodeString mask = u16(*formatString_);
  const UnicodeString input = u16(text);
  UnicodeString out;
  int32_t in = 0;
  for (int32_t m = 0; m < mask.length(); ++m) {
    const char16_t c = mask.charAt(m);
    if (c == u'*') {
      // Only an input slot stops the loop when input runs out, so literals straight after the last
      // character are still laid: with "***.***", "123" becomes "123." and "1234" becomes "123.4".
      if (in >= input.length()) break;
      out.append(input.charAt(in++));
    } else if (c == u'?') {
      out.append(input, in, input.length() - in);
      in = input.length();
      break;
    } else {
      out.append(c);
      // A literal the customer typed stands for itself rather than being copied twice.
      if (in < input.length() && input.charAt(in) == c) ++in;
    }
  }
  text = u8(out);
  // With "***.***", "1234567" becomes "123.456" and the unused "7" makes this true; adding
  // literals alone leaves it false.
  return in < input.length();
}

bool QGlobalTextFieldFormatter::processedWithMaxLengthString(std::string& text) const {
  const UnicodeString s = u16(text);
  // A negative maximum cannot be honoured as a cut position; it allows nothing, like 0.
  const int64_t limit = std::max<int64_t>(maxLength_, 0);
  if (static_cast<int64_t>(s.length()) <= limit) return false;
  text = u8(s.tempSubString(0, static_cast<int32_t>(limit)));
  return true;
}

bool QGlobalTextFieldFormatter::processedwithNotAllowedCharacterSet(std::string& text) const {
  if (!notAllowedCharacterSet_ || notAllowedCharacterSet_->empty()) return false;
  std::u32string chars = codePoints(text);
  const auto removed =
      std::remove_if(chars.begin(), chars.end(), [this](char32_t c) { return notAllowedCharacterSet_->count(c) > 0; });
  if (removed == chars.end()) return false;
  chars.erase(removed, chars.end());
  text = fromCodePoints(chars);
  return true;
}

bool QGlobalTextFieldFormatter::processedWithNotAllowedTrimCharacters(std::string& text, bool duringEditing) const {
  if (!notAllowedTrimCharacters_ || notAllowedTrimCharacters_->empty()) return false;
  const std::u32string trimSet = codePoints(*notAllowedTrimCharacters_);
  const auto trimmed = [&trimSet](char32_t c) { return trimSet.find(c) != std::u32string::npos; };
  const std::u32string chars = codePoints(text);
  size_t begin = 0;
  size_t end = chars.size();
  while (begin < end && trimmed(chars[begin])) ++begin;
  // With a blank as the trim set, " a " becomes "a " while editing and "a" afterwards.
  if (!duringEditing) {
    while (end > begin && trimmed(chars[end - 1])) --end;
  }
  if (begin == 0 && end == chars.size()) return false;
  text = fromCodePoints(chars.substr(begin, end - begin));
  return true;
}

bool QGlobalTextFieldFormatter::processedWithOnlyFormatter(std::string& text, bool /*duringEditing*/) const {
  return processedWithFormatterString(text);
}

bool QGlobalTextFieldFormatter::processedWithAllRequirement(std::string& text, bool duringEditing) const {
  // Joining the calls with || would skip the later steps once one answered true, so each result is
  // stored first. The mask's literals count towards the maximum: "1234567" under "***.***" with
  // maximum 5 ends as "123.4".
  const bool masked = processedWithFormatterString(text);
  const bool cut = processedWithMaxLengthString(text);
  const bool removed = processedwithNotAllowedCharacterSet(text);
  const bool trimmed = processedWithNotAllowedTrimCharacters(text, duringEditing);
  return masked || cut || removed || trimmed;
}

bool QGlobalTextFieldFormatter::unProcessedWithFormatterString(std::string& text) const {
  if (!hasMask() || text.empty()) return false;
  // A literal missing from the text uses up its mask position only, so under "***.***" both "1234"
  // and "123.4" give "1234", the first with false and the second with true.
  const UnicodeString mask = u16(*formatString_);
  const UnicodeString input = u16(text);
  UnicodeString out;
  bool found = false;
  int32_t t = 0;
  for (int32_t m = 0; m < mask.length() && t < input.length(); ++m) {
    const char16_t c = mask.charAt(m);
    if (c == u'*') {
      out.append(input.charAt(t++));
    } else if (c == u'?') {
      out.append(input, t, input.length() - t);
      t = input.length();
    } else if (input.charAt(t) == c) {
      ++t;
      found = true;
    }
  }
  text = u8(out);
  return found;
}

// The range is applied to the text as normalised here, not as passed in. The answer comes from
// normalising the edited copy, so for a deletion inside the text it is true only when input is
// left over beyond the mask.
bool QGlobalTextFieldFormatter::needFormatWithInputString(std::string& text, platform::TextRange range,
                                                          const std::string& replacement) const {
  const bool typing = !replacement.empty();
  const auto normalise = [this, typing](std::string& s) {
    return typing ? processedWithAllRequirement(s, true) : processedWithFormatterString(s);
  };
  normalise(text);
  const UnicodeString current = u16(text);
  const auto size = static_cast<size_t>(current.length());
  if (range.location != 0 && range.location > size) return true;
  const size_t location = std::min(range.location, size);
  const size_t length = std::min(range.length, size - location);
  UnicodeString edited = current;
  edited.replace(static_cast<int32_t>(location), static_cast<int32_t>(length), u16(replacement));
  std::string copy = u8(edited);
  return normalise(copy);
}

platform::TextRange QGlobalTextFieldFormatter::translateRangeFromFormatedString(platform::TextRange range) const {
  if (!hasMask()) return range;
  const UnicodeString mask = u16(*formatString_);
  platform::TextRange plain = range;
  // Caps the sum at SIZE_MAX, so a huge length reaches the end of the mask instead of wrapping
  // round to a small end.
  const size_t end = range.location + std::min(range.length, SIZE_MAX - range.location);
  for (int32_t m = 0; m < mask.length(); ++m) {
    const auto position = static_cast<size_t>(m);
    const bool started = position >= range.location;
    if (started && position >= end) break;
    const char16_t c = mask.charAt(m);
    // Past a "?" every position is input, so nothing more shifts.
    if (c == u'?') break;
    if (isInputSlot(c)) continue;
    // A literal before the range moves its start back and one inside shortens it: under "***.***",
    // location 4 length 3 becomes location 3 length 3.
    if (!started) {
      --plain.location;
    } else {
      --plain.length;
    }
  }
  return plain;
}

platform::TextRange QGlobalTextFieldFormatter::translateRangeToFormattedString(platform::TextRange range) const {
  if (!hasMask()) return range;
  const UnicodeString mask = u16(*formatString_);
  const auto size = static_cast<size_t>(mask.length());
  if (range.location >= size) return range;
  platform::TextRange formatted = range;
  size_t passed = 0;
  for (size_t m = range.location; m < size; ++m) {
    const char16_t c = mask.charAt(static_cast<int32_t>(m));
    if (isInputSlot(c)) {
      // Stops at the slot after the counted input, so literals before that slot are covered too:
      // under "***.***", location 0 length 3 becomes length 4.
      if (passed >= range.length || c == u'?') break;
      ++passed;
    } else {
      ++formatted.length;
    }
  }
  return formatted;
}

QGlobalTextFieldFormatter::TextBlock QGlobalTextFieldFormatter::unformatFunction() const {
  // Empty when no shared_ptr owns this formatter, and the block then returns its text unchanged.
  // The lock keeps the formatter alive during the call.
  std::weak_ptr<const QGlobalTextFieldFormatter> weakSelf = weak_from_this();
  return [weakSelf](const std::string& text) {
    const auto self = weakSelf.lock();
    if (!self) return text;
    std::string plain = text;
    self->unProcessedWithFormatterString(plain);
    return plain;
  };
}

}  // namespace quor
