#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"

namespace quor::platform {

class AttributedLabel;

class AttributedLabelDelegate {
 public:
  virtual ~AttributedLabelDelegate() = default;
  // A link of the label was tapped; `url` is absent for a link added without an address.
  virtual void attributedLabelDidSelectLinkWithURL(AttributedLabel& label, const std::optional<std::string>& url) {
    (void)label;
    (void)url;
  }
};

// A range of a label's text that answers taps.
struct TextLink {
  TextRange range;
  std::optional<std::string> url;
};

// An attributed-text label with tappable links. Links are ranges of the text (UTF-16 units) with
// an address or none, styled with `linkAttributes`; a tap on one tells the delegate. A new text
// drops the links. Where the text lies is estimated as the label estimates its size (average
// character advance, the line height of the paragraph style, lines wrapped at spaces, the block
// centred vertically), and the same estimate answers which character a touch is on.
class AttributedLabel : public Label {
 public:
  AttributedLabel();
  explicit AttributedLabel(Rect frame);

  std::shared_ptr<AttributedLabelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AttributedLabelDelegate> delegate) { delegate_ = std::move(delegate); }

  void setText(const std::string& text) override;
  void setAttributedText(const AttributedString& text) override;

  // Adds a link over the range (clamped to the text; an empty range adds nothing) and styles it.
  void addLinkToURL(std::optional<std::string> url, TextRange range);
  const std::vector<TextLink>& links() const { return links_; }
  // Applied to each link's range when it is added (default: underlined, blue).
  const TextAttributes& linkAttributes() const { return linkAttributes_; }
  void setLinkAttributes(TextAttributes attributes) { linkAttributes_ = std::move(attributes); }

  // The character under a point of the label (its own coordinates), if any.
  std::optional<std::size_t> characterIndexAtPoint(Point point) const;
  // Where a character is drawn, in the label's coordinates; none when it is not shown.
  std::optional<Rect> rectForCharacterAtIndex(std::size_t index) const;
  // The link under a point, if any.
  const TextLink* linkAtPoint(Point point) const;
  // The first link whose text is `text`.
  const TextLink* linkWithText(const std::string& text) const;
  // The paragraph style the label lays its text out with (the text's first, else its alignment).
  ParagraphStyle paragraphStyle() const;

  void touchesEnded(const Touch& touch) override;
  AccessibilityTraits accessibilityTraits() const override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  struct Line {
    std::size_t start = 0;
    std::size_t length = 0;  // shown units (a closing line feed or wrapping space excluded)
    double x = 0;
    double y = 0;
  };
  std::vector<Line> layoutLines() const;

  std::weak_ptr<AttributedLabelDelegate> delegate_;
  std::vector<TextLink> links_;
  TextAttributes linkAttributes_;
};

}  // namespace quor::platform
