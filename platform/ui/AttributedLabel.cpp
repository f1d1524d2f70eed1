/*
 * Estimates where each character of a label lies and uses that to turn touches into link taps.
 * layoutLines() is the shared base: it works on UTF-16 units and is recomputed on every call, so
 * the hit test and the character rectangles agree with the current text, font and bounds. Link
 * ranges index the same units, which is why a new text has to drop them. A finished touch goes
 * from point to character index to link to delegate, and falls back to the plain label when no
 * link is hit.
 */
#include "platform/ui/AttributedLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Utf16.h"

namespace quor::platform {

namespace {

enum class Unit { Other, Space, LineFeed };

// One entry per UTF-16 unit of the text: whether it is a space or a line feed.
std::vector<Unit> unitsOf(const std::string& text) {
  std::vector<Unit> units;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 sequence. A two-byte or three-byte character
    // makes one unit, and a four-byte one makes two, so that indexes match link ranges.
    std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    units.push_back(c == '\n' ? Unit::LineFeed : c == ' ' ? Unit::Space : Unit::Other);
    if (bytes == 4) units.push_back(Unit::Other);  // a surrogate pair
    i += bytes;
  }
  return units;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

AttributedLabel::AttributedLabel() {
  setUserInteractionEnabled(true);
  linkAttributes_.underlineStyle = kUnderlineStyleSingle;
  linkAttributes_.foregroundColor = Color::rgba(0, 0, 1);
}

AttributedLabel::AttributedLabel(Rect frame) : AttributedLabel() { setFrame(frame); }

void AttributedLabel::setText(const std::string& text) {
  // The ranges refer to the old text and would mark unrelated characters in the new one.
  links_.clear();
  Label::setText(text);
}

void AttributedLabel::setAttributedText(const AttributedString& text) {
  links_.clear();
  Label::setAttributedText(text);
}

void AttributedLabel::addLinkToURL(std::optional<std::string> url, TextRange range) {
  std::size_t length = attributedText().length();
  // Both ends are clamped to the text: with length 10, location 8 and length 5, the link covers 8
  // to 10 and is stored with length 2.
  std::size_t start = std::min(range.location, length);
  std::size_t end = std::min(range.max(), length);
  if (end <= start) return;
  links_.push_back({{start, end - start}, std::move(url)});
  AttributedString styled = attributedText();
  styled.addAttributes(linkAttributes_, {start, end - start});
  // Calls the base version on purpose, since this class's own setAttributedText() would clear the
  // links, including the one just added.
  Label::setAttributedText(styled);
}

ParagraphStyle AttributedLabel::paragraphStyle() const {
  // The style of the first character stands for the whole text; later paragraphs with another
  // style do not change the layout.
  if (attributedText().length() > 0) {
    if (auto style = attributedText().attributesAtIndex(0).paragraphStyle) return *style;
  }
  ParagraphStyle style;
  style.alignment = textAlignment();
  return style;
}

// Works in two passes: first the text is cut into lines of units, then each line gets its
// position, because vertical centring needs the final line count. An empty text gives no lines.
std::vector<AttributedLabel::Line> AttributedLabel::layoutLines() const {
  std::vector<Line> lines;
  auto units = unitsOf(text());
  if (units.empty()) return lines;
  const double charWidth = font().averageCharWidth();
  const Rect b = bounds();
  // A single-line label gets a limit longer than the text, so it never wraps. Otherwise at least
  // one unit fits per line, which keeps the loop moving forward in a very narrow label.
  const std::size_t perLine = numberOfLines() == 1
                                  ? units.size() + 1
                                  : std::max<std::size_t>(1, static_cast<std::size_t>(b.width() / charWidth));

  std::size_t start = 0;
  // The end position itself is allowed, so a text ending in a line feed gets a last empty line:
  // "a\n" gives lines of length 1 and 0.
  while (start <= units.size()) {
    std::size_t end = start;  // the end of this line's shown units
    std::size_t next = start;
    while (end < units.size() && units[end] != Unit::LineFeed && end - start < perLine) ++end;
    if (end < units.size() && units[end] == Unit::LineFeed) {
      next = end + 1;
    } else if (end < units.size() && end - start == perLine) {
      // Wrap at the last space of the line when there is one.
      std::size_t space = end;
      while (space > start && units[space] != Unit::Space) --space;
      // The search starts at the first unit that does not fit, so a space right there still allows
      // a full line. With 7 units per line, "hello world" breaks at the space at 5: the first line
      // has length 5 and the next starts at 6. Without a usable space the word is cut at the
      // limit.
      if (units[space] == Unit::Space && space > start) {
        end = space;
        next = space + 1;
      } else {
        next = end;
      }
    } else {
      // One past the last allowed start, which ends the loop.
      next = units.size() + 1;
    }
    lines.push_back({start, end - start, 0, 0});
    // Text after the last permitted line gets no position, so it cannot be hit. A line count of 0
    // sets no limit.
    if (numberOfLines() > 0 && static_cast<int>(lines.size()) == numberOfLines()) break;
    start = next;
  }

  const ParagraphStyle style = paragraphStyle();
  const double lineHeight = style.lineHeight(font().lineHeight());
  const double total =
      static_cast<double>(lines.size()) * lineHeight + static_cast<double>(lines.size() - 1) * style.lineSpacing;
  // Text taller than the label starts at the top. In a height of 50, two lines of 20 with spacing
  // 4 take 44, so they start at 3 and 27.
  double y = std::max(0.0, (b.height() - total) / 2);
  for (auto& line : lines) {
    double width = static_cast<double>(line.length) * charWidth;
    switch (style.alignment) {
      case TextAlignment::Center:
        line.x = (b.width() - width) / 2;
        break;
      case TextAlignment::Right:
        line.x = b.width() - width;
        break;
      default:
        line.x = 0;
    }
    line.y = y;
    y += lineHeight + style.lineSpacing;
  }
  return lines;
}

std::optional<std::size_t> AttributedLabel::characterIndexAtPoint(Point point) const {
  const double charWidth = font().averageCharWidth();
  const double lineHeight = paragraphStyle().lineHeight(font().lineHeight());
  for (const auto& line : layoutLines()) {
    // A point in the spacing between two lines belongs to neither and finds no character.
    if (point.y < line.y || point.y >= line.y + lineHeight) continue;
    if (point.x < line.x) return std::nullopt;
    // With the line at x 10 and an advance of 8, a touch at x 27 gives 17 / 8, so column 2.
    auto column = static_cast<std::size_t>(std::floor((point.x - line.x) / charWidth));
    if (column >= line.length) return std::nullopt;
    return line.start + column;
  }
  return std::nullopt;
}

std::optional<Rect> AttributedLabel::rectForCharacterAtIndex(std::size_t index) const {
  const double charWidth = font().averageCharWidth();
  const double lineHeight = paragraphStyle().lineHeight(font().lineHeight());
  for (const auto& line : layoutLines()) {
    // Line feeds and the spaces a line was wrapped at lie in no line, so they have no rectangle.
    if (index < line.start || index >= line.start + line.length) continue;
    return Rect(line.x + static_cast<double>(index - line.start) * charWidth, line.y, charWidth, lineHeight);
  }
  return std::nullopt;
}

const TextLink* AttributedLabel::linkAtPoint(Point point) const {
  auto index = characterIndexAtPoint(point);
  if (!index) return nullptr;
  // The link added last wins where two overlap.
  for (auto it = links_.rbegin(); it != links_.rend(); ++it)
    if (*index >= it->range.location && *index < it->range.max()) return &*it;
  return nullptr;
}

const TextLink* AttributedLabel::linkWithText(const std::string& text) const {
  // Searches in the order the links were added, the reverse of linkAtPoint().
  for (const auto& link : links_)
    if (Utf16::substring(this->text(), link.range.location, link.range.length) == text) return &link;
  return nullptr;
}

void AttributedLabel::touchesEnded(const Touch& touch) {
  if (const TextLink* link = linkAtPoint(touch.locationInView(this))) {
    // Copied because the delegate may set a new text, which clears the links and leaves the link
    // pointer dangling.
    auto url = link->url;
    if (auto d = delegate()) d->attributedLabelDidSelectLinkWithURL(*this, url);
    return;
  }
  Label::touchesEnded(touch);
}

AccessibilityTraits AttributedLabel::accessibilityTraits() const {
  return links_.empty() ? Label::accessibilityTraits() : Label::accessibilityTraits() | kAccessibilityTraitLink;
}

void AttributedLabel::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back(quoted(text()));
  for (const auto& link : links_)
    out.push_back("link=" + quoted(Utf16::substring(text(), link.range.location, link.range.length)));
  if (!isEnabled()) out.push_back("disabled");
}

}  // namespace quor::platform
