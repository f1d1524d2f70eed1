#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace quor {

// The add tile a carousel puts after its last card or address: a light blue card shape with a
// plus whose box widens as the tile comes to the front, so the plus moves to the shape's middle.
// Make it with init() (the constructor alone is the platform's initialiser without the set-up).
class QCarouselAddView : public platform::View {
 public:
  static std::shared_ptr<QCarouselAddView> init() { return initWithFrame({}); }
  static std::shared_ptr<QCarouselAddView> initWithFrame(platform::Rect frame);
  explicit QCarouselAddView(platform::Rect frame = {});

  // Called on every scroll pass with half the carousel's width minus the tile's distance from the
  // middle: the plus box is w - 8 wide in front, w / 2 - 8 a slot or more away, linear between.
  void resizeWithRemainingSpace(double remainingSpace);
  // Makes the tile one VoiceOver element, a button read as `label`.
  void setLabel(const std::string& label);

  std::shared_ptr<platform::View> cardView() const { return cardView_; }
  std::shared_ptr<platform::ImageView> plusView() const { return plusView_; }
  std::shared_ptr<platform::LayoutConstraint> plusWidthConstraint() const { return plusWidthConstraint_; }

  void layoutSubviews() override;
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  void sharedInit();

  std::shared_ptr<platform::View> cardView_;
  std::shared_ptr<platform::ImageView> plusView_;
  std::shared_ptr<platform::LayoutConstraint> plusWidthConstraint_;
  double plusInset_ = 4.0;
  double plusTopInset_ = 18.0;
};

}  // namespace quor
