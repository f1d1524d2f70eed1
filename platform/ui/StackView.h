#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {

// A stack of arranged subviews: each layout pass places the shown ones one after another along
// the axis, each at its own length (its intrinsic size, else its current frame), across the whole
// stack; a hidden arranged view takes no room. Hiding or showing an arranged view lays the stack
// out again. Subviews that are not arranged are left alone.
class StackView : public View {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  StackView() = default;
  explicit StackView(Rect frame) : View(frame) {}
  ~StackView() override;

  Axis axis() const { return axis_; }
  void setAxis(Axis axis);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);

  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
  // Also adds the view as the last subview.
  void addArrangedSubview(const std::shared_ptr<View>& view);
  // The view stays a subview.
  void removeArrangedSubview(const std::shared_ptr<View>& view);

  // The shown arranged views laid end to end, with the spacing between them.
  Size intrinsicContentSize() const override;
  void layoutSubviews() override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;

 private:
  double lengthOf(const View& view) const;

  Axis axis_ = Axis::Vertical;
  double spacing_ = 0;
  std::vector<std::shared_ptr<View>> arranged_;
};

}  // namespace quor::platform
