#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextRange.h"

namespace quor::platform {

inline constexpr int kUnderlineStyleNone = 0;
inline constexpr int kUnderlineStyleSingle = 1;

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// How the lines of a paragraph are placed: alignment, indents and line height (0 = no limit).
struct QUOR_EXPORT ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  double lineSpacing = 0;
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
  double lineHeightMultiple = 0;
  bool operator==(const ParagraphStyle&) const = default;

  // The height of one line of text whose font gives it `natural` points.
  double lineHeight(double natural) const;
};

// The attributes of a run of text (unset members are absent).
struct QUOR_EXPORT TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<int> underlineStyle;
  std::optional<std::string> link;
  std::optional<ParagraphStyle> paragraphStyle;
  bool operator==(const TextAttributes&) const = default;
};

// Text with attributes on ranges (UTF-16 code units, as the platform counts).
class QUOR_EXPORT AttributedString {
 public:
  struct Run {
    TextRange range;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return attrs_.size(); }
  // Replaces the attributes of the range (clamped to the text).
  void setAttributes(const TextAttributes& attributes, TextRange range);
  // Sets the given members over the range, keeping the others.
  void addAttributes(const TextAttributes& attributes, TextRange range);
  TextAttributes attributesAtIndex(std::size_t index) const;
  // Maximal runs of equal attributes, in order.
  std::vector<Run> runs() const;
  void append(const AttributedString& other);

  bool operator==(const AttributedString&) const = default;

 private:
  std::string text_;
  std::vector<TextAttributes> attrs_;  // one per UTF-16 unit
};

}  // namespace quor::platform
