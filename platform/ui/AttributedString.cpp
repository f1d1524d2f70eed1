/*
 * Stores a text beside a vector holding one full set of attributes per UTF-16 unit. The two must
 * grow together, since the vector's size is also the text's length. Edits write unit by unit
 * within clamped ranges, and equal neighbours are joined into runs only when asked for.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/base/Utf16.h"

namespace quor::platform {

double ParagraphStyle::lineHeight(double natural) const {
  // The multiple is applied first, then the minimum, then the maximum, so the maximum wins a
  // conflict. A natural height of 20 with multiple 1.5 gives 30, and a maximum of 24 brings it to
  // 24.
  double height = lineHeightMultiple > 0 ? natural * lineHeightMultiple : natural;
  if (minimumLineHeight > 0) height = std::max(height, minimumLineHeight);
  if (maximumLineHeight > 0) height = std::min(height, maximumLineHeight);
  return height;
}

// The units are counted on the member, not the moved-from parameter, so text_ must stay declared
// before attrs_.
AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), attrs_(Utf16::length(text_), attributes) {}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  std::size_t end = std::min(range.max(), attrs_.size());
  // A start past the end is pulled back to it, so the loop does nothing.
  for (std::size_t i = std::min(range.location, end); i < end; ++i) attrs_[i] = attributes;
}

void AttributedString::addAttributes(const TextAttributes& a, TextRange range) {
  std::size_t end = std::min(range.max(), attrs_.size());
  for (std::size_t i = std::min(range.location, end); i < end; ++i) {
    auto& t = attrs_[i];
    if (a.font) t.font = a.font;
    if (a.foregroundColor) t.foregroundColor = a.foregroundColor;
    if (a.backgroundColor) t.backgroundColor = a.backgroundColor;
    if (a.underlineStyle) t.underlineStyle = a.underlineStyle;
    if (a.link) t.link = a.link;
    if (a.paragraphStyle) t.paragraphStyle = a.paragraphStyle;
  }
}

TextAttributes AttributedString::attributesAtIndex(std::size_t index) const {
  return index < attrs_.size() ? attrs_[index] : TextAttributes{};
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> out;
  for (std::size_t i = 0; i < attrs_.size(); ++i) {
    // Only neighbours are compared: attributes A, A, B give runs {0, 2} and {2, 1}.
    if (!out.empty() && out.back().attributes == attrs_[i]) {
      ++out.back().range.length;
    } else {
      out.push_back({{i, 1}, attrs_[i]});
    }
  }
  return out;
}

void AttributedString::append(const AttributedString& other) {
  text_ += other.text_;
  attrs_.insert(attrs_.end(), other.attrs_.begin(), other.attrs_.end());
}

}  // namespace quor::platform
