/*
 * Holds the text and estimates the room it needs by counting characters rather than measuring
 * glyphs. Both size queries choose a width limit, where 0 means none, and leave the work to
 * textSizeForWidth. Layout nodes feed the same setters that code calls, and the dump and
 * accessibility answers read the text back from the one attributed string.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Utf16.h"
#include "platform/ui/LayoutContext.h"

namespace quor::platform {

Label::Label() { setUserInteractionEnabled(false); }
Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
  // Replaces the whole attributed string, so the runs of an earlier attributed text go too.
  attributed_ = AttributedString(text);
  isAttributed_ = false;
  setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
  attributed_ = text;
  isAttributed_ = true;
  setNeedsDisplay();
}

Size Label::textSizeForWidth(double width) const {
  if (text().empty()) return {0, 0};
  double charWidth = font_.averageCharWidth();
  // Lines split at line feeds; each wraps at the width when more than one line is allowed.
  std::size_t start = 0;
  double widest = 0;
  int lines = 0;
  const std::string& s = text();
  while (true) {
    auto nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    double w = static_cast<double>(Utf16::length(line)) * charWidth;
    // With 8 points a character, 30 characters need 240 points; at width 100 that is 2.4, so 3
    // lines, and the widest becomes 100. A one-line label does not wrap and reports the full 240.
    if (width > 0 && w > width && lines_ != 1) {
      lines += static_cast<int>(std::ceil(w / width));
      widest = width;
    } else {
      // An empty piece still counts as a line, so "ab" with a line feed after it makes two.
      lines += 1;
      widest = std::max(widest, w);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A limit of 0 or less leaves the count alone. Only the height is capped; the width keeps the
  // widest of all the lines.
  if (lines_ > 0) lines = std::min(lines, lines_);
  return {std::ceil(widest), std::ceil(lines * font_.lineHeight())};
}

Size Label::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : 0;
  if (lines_ == 1) width = 0;
  return textSizeForWidth(width);
}

Size Label::intrinsicContentSize() const {
  // Uses the preferred width alone; at 0 the text breaks only at its line feeds.
  return textSizeForWidth(preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0);
}

std::string Label::accessibilityLabel() const {
  if (auto& l = explicitAccessibilityLabel()) return *l;
  return text();
}

bool Label::isAccessibilityElement() const { return explicitAccessibilityElement().value_or(true); }

AccessibilityTraits Label::accessibilityTraits() const {
  auto t = View::accessibilityTraits();
  // Static text is only the fallback: traits from the base view replace it rather than add to it.
  return t == kAccessibilityTraitNone ? kAccessibilityTraitStaticText : t;
}

void Label::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  // The base view's properties go first, then the label's own; a property that yields no value
  // keeps what was set before.
  View::applyLayoutProperties(node, context);
  using C = LayoutContext;
  if (auto v = C::string(node, "text")) setText(*v);
  if (auto v = C::font(node, "font")) setFont(*v);
  if (auto v = C::color(node, "textColor")) setTextColor(*v);
  if (auto v = C::number(node, "textAlignment")) setTextAlignment(static_cast<TextAlignment>(static_cast<int>(*v)));
  if (auto v = C::number(node, "numberOfLines")) setNumberOfLines(static_cast<int>(*v));
  if (auto v = C::boolean(node, "adjustsFontSizeToFitWidth")) setAdjustsFontSizeToFitWidth(*v);
  if (auto v = C::number(node, "minimumScaleFactor")) setMinimumScaleFactor(*v);
}

void Label::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back(quotedForDump(text()));
  // Run ranges are passed to Utf16::substring, since they do not count the bytes of the stored
  // string. A run both underlined and linked gives two entries.
  for (const auto& run : attributed_.runs()) {
    if (run.attributes.underlineStyle.value_or(0) != 0)
      out.push_back("underlined=" + quotedForDump(Utf16::substring(text(), run.range.location, run.range.length)));
    if (run.attributes.link)
      out.push_back("link=" + quotedForDump(Utf16::substring(text(), run.range.location, run.range.length)));
  }
  if (!enabled_) out.push_back("disabled");
}

}  // namespace quor::platform
