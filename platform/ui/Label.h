/*
 * Declares a text view whose content lives in one attributed string, whether it was set plain or
 * attributed. Setting text replaces that string and a flag remembers which kind it was. The
 * measuring methods read the text, font, line limit and preferred width; the remaining appearance
 * values are stored for whoever reads them.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace quor::platform {

// Values run on from 0, so CharWrap is 1 and TruncatingMiddle is 5; inserting one in between would
// shift the later numbers.
enum class LineBreakMode { WordWrap = 0, CharWrap, Clip, TruncatingHead, TruncatingTail, TruncatingMiddle };

// Static text: plain or attributed, with font, colour, alignment, lines and shrink-to-fit kept as
// state. Sizes are estimates from the font's size (no glyph metrics).
class QUOR_EXPORT Label : public View {
 public:
  Label();
  explicit Label(Rect frame);

  // Refers into the stored attributed string, so copy the result if it must outlast the next
  // setText or setAttributedText.
  const std::string& text() const { return attributed_.string(); }
  // Virtual, as is setAttributedText, so a subclass can step in; text from a layout node comes
  // through here too.
  virtual void setText(const std::string& text);
  const AttributedString& attributedText() const { return attributed_; }
  virtual void setAttributedText(const AttributedString& text);
  bool hasAttributedText() const { return isAttributed_; }

  const Font& font() const { return font_; }
  // Changes later measurements, which read the font anew at each call.
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = std::move(color); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  int numberOfLines() const { return lines_; }
  // 1 turns wrapping off, a larger number wraps and caps the height, and 0 wraps without a cap.
  void setNumberOfLines(int lines) { lines_ = lines; }
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreak_ = mode; }
  bool adjustsFontSizeToFitWidth() const { return shrink_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { shrink_ = adjusts; }
  double minimumScaleFactor() const { return minimumScale_; }
  void setMinimumScaleFactor(double scale) { minimumScale_ = scale; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  // Read by intrinsicContentSize only; sizeThatFits goes by the size it is handed.
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

  // The size the text needs at a width (estimate: average character advance, line height 1.2 em).
  Size textSizeForWidth(double width) const;
  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;

  std::string accessibilityLabel() const override;
  bool isAccessibilityElement() const override;
  AccessibilityTraits accessibilityTraits() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  AttributedString attributed_;
  // Tells which setter ran last, not whether the text has any attributes.
  bool isAttributed_ = false;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  // Empty means that no separate highlight colour was set.
  std::optional<Color> highlightedTextColor_;
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
  // Shrinking and its minimum scale do not enter the size estimate, which uses the font at its
  // full size.
  bool shrink_ = false;
  double minimumScale_ = 0;
  bool enabled_ = true;
  bool highlighted_ = false;
  // 0 or less means no limit.
  double preferredMaxLayoutWidth_ = 0;
};

}  // namespace quor::platform
