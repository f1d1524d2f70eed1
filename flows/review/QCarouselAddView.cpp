/*
 * Builds a card shape holding a plus picture and sizes both from the tile's width. The constant of
 * the width constraint carries the plus box's width from resizeWithRemainingSpace to
 * layoutSubviews, which reads it back and sets the frames by hand. Both methods dereference what
 * sharedInit creates, so the tile has to come from initWithFrame.
 */
#include "flows/review/QCarouselAddView.h"

#include <algorithm>

#include "flows/review/QCarouselErrorView.h"
#include "text/SDKImage.h"

namespace quor {

using platform::LayoutConstraint;
using platform::Rect;

namespace {
// The proportion of the address tile's panel.
constexpr double kCardShapeRatio = 0.6305637982195845;
}  // namespace

std::shared_ptr<QCarouselAddView> QCarouselAddView::initWithFrame(Rect frame) {
  auto view = std::make_shared<QCarouselAddView>(frame);
  view->sharedInit();
  return view;
}

QCarouselAddView::QCarouselAddView(Rect frame) : View(frame) {}

void QCarouselAddView::sharedInit() {
  cardView_ = std::make_shared<platform::View>();
  plusView_ = std::make_shared<platform::ImageView>();
  plusInset_ = 4.0;
  plusTopInset_ = 18.0;
  cardView_->addSubview(plusView_);
  addSubview(cardView_);
  plusWidthConstraint_ = LayoutConstraint::constraintWithItem(
      plusView_, LayoutConstraint::Attribute::Width, LayoutConstraint::Relation::Equal, nullptr,
      LayoutConstraint::Attribute::NotAnAttribute, 1, bounds().width() - plusInset_);
  plusWidthConstraint_->setPriority(750);
  addConstraint(plusWidthConstraint_);

  layer().cornerRadius = 6;
  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  setBackgroundColor(platform::Color::clearColor());
  cardView_->layer().cornerRadius = 6;
  cardView_->setClipsToBounds(true);
  cardView_->setBackgroundColor(QCarouselErrorView::colorWithHexString("DBE9FD", 1.0));
  plusView_->setImage(SDKImage::sdkImageNamed("slot_plus_infocus"));
  plusView_->setContentMode(platform::ContentMode::ScaleAspectFit);
}

void QCarouselAddView::setLabel(const std::string& label) {
  setIsAccessibilityElement(true);
  setAccessibilityTraits(platform::kAccessibilityTraitButton);
  setAccessibilityLabel(label);
}

void QCarouselAddView::resizeWithRemainingSpace(double remainingSpace) {
  double w = bounds().width();
  // With w = 120, a remaining space of 20 gives 80 and a box of 80 - 8 = 72; 150 is held at 120
  // (box 112) and -10 at 60 (box 52).
  double value = std::clamp(w / 2 + remainingSpace, w / 2, std::max(w / 2, w));
  plusWidthConstraint_->setConstant(value - 2 * plusInset_);
  // Held weakly, so a pending animation does not keep the tile alive. The layout runs inside the
  // block so that the new frame is what gets animated.
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(0.1, [weak] {
    if (auto s = weak.lock()) {
      s->setNeedsLayout();
      s->layoutIfNeeded();
    }
  });
}

void QCarouselAddView::layoutSubviews() {
  Rect b = bounds();
  double cardHeight = b.width() * kCardShapeRatio;
  cardView_->setFrame(Rect(0, 0, b.width(), cardHeight));
  // At zero width a resize leaves the constant at -8, hence the floor. The left edge stays at 4,
  // so in a 120-wide tile a 112-wide box is centred at 60 and a 52-wide one at 30.
  double plusWidth = std::max(0.0, plusWidthConstraint_->constant());
  plusView_->setFrame(Rect(plusInset_, plusTopInset_, plusWidth, std::max(0.0, cardHeight - 2 * plusTopInset_)));
}

void QCarouselAddView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back("add-tile");
  if (const std::string label = accessibilityLabel(); !label.empty()) out.push_back("label=" + quotedForDump(label));
}

}  // namespace quor
