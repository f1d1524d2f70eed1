/*
 * Declares a busy spinner as a view that holds its state: style, animating flag, hiding rule and
 * optional colour. Starting and stopping change visibility only while the hiding rule is on.
 */
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace quor::platform {

// Layout data gives the style as one of these numbers, so renumbering changes what existing
// layouts mean.
enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
  explicit ActivityIndicatorView(Rect frame);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // Hidden while stopped (the default).
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  // Changes the stored style only; the frame keeps the size set at construction.
  void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) { style_ = style; }
  const std::optional<Color>& color() const { return color_; }
  void setColor(std::optional<Color> color) { color_ = std::move(color); }

  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  ActivityIndicatorViewStyle style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  std::optional<Color> color_;
};

}  // namespace quor::platform
