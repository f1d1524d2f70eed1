/*
 * Adds a small text button to a form field and keeps it near the bottom right corner. Running
 * setupView creates the button once and adds it to the field, and every layout pass places it
 * again through updateConstraints. A tap runs the block the owner supplied, or does nothing when
 * there is none.
 */
#include "ui/QGlobalFormTextField2_LearnMore.h"

#include "platform/ui/LayoutConstraint.h"

namespace quor {

void QGlobalFormTextField2_LearnMore::setupView() {
  QGlobalFormTextField2::setupView();
  // Set-up can run more than once on the same field, so the button and its tap target are made
  // only the first time.
  if (!learnMoreButton_) {
    learnMoreButton_ = std::make_shared<platform::Button>(platform::Rect{0, 30, 20, 20});
    learnMoreButton_->setTitle(std::string("(?)"));
    learnMoreButton_->setTitleColor(platform::Color::rgb255(0, 122, 255));
    learnMoreButton_->titleLabel()->setFont(platform::Font::systemFontOfSize(12));
    // The field owns the button and the button keeps this block, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<QGlobalFormTextField2_LearnMore> weak =
        std::static_pointer_cast<QGlobalFormTextField2_LearnMore>(shared_from_this());
    learnMoreButton_->addTarget(
        this,
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->tapLearnMoreButton();
        },
        platform::kControlEventTouchUpInside, "tapLearnMoreButton");
  }
  addSubview(learnMoreButton_);
  updateConstraints();
}

void QGlobalFormTextField2_LearnMore::updateConstraints() {
  // A layout pass may come before setupView has made the button.
  if (!learnMoreButton_) return;
  using A = platform::LayoutConstraint::Attribute;
  using R = platform::LayoutConstraint::Relation;
  // The four constraints go in only while the field has none, so repeated calls do not stack
  // duplicates; the frame below is set either way.
  if (constraints().empty()) {
    auto self = shared_from_this();
    addConstraint(platform::LayoutConstraint::constraintWithItem(learnMoreButton_, A::Width, R::Equal, nullptr,
                                                                 A::NotAnAttribute, 1, 20));
    addConstraint(platform::LayoutConstraint::constraintWithItem(learnMoreButton_, A::Height, R::Equal, nullptr,
                                                                 A::NotAnAttribute, 1, 20));
    addConstraint(platform::LayoutConstraint::constraintWithItem(learnMoreButton_, A::Trailing, R::Equal, self,
                                                                 A::Trailing, 1, -20));
    addConstraint(
        platform::LayoutConstraint::constraintWithItem(learnMoreButton_, A::Bottom, R::Equal, self, A::Bottom, 1, -13));
  }
  // No solver: the frame the constraints give.
  platform::Rect b = bounds();
  // Each origin is the far edge less margin and size: in a field of 320 x 60 the button lands at x
  // 280, y 27.
  learnMoreButton_->setFrame({b.width() - 20 - 20, b.height() - 13 - 20, 20, 20});
}

void QGlobalFormTextField2_LearnMore::layoutSubviews() {
  QGlobalFormTextField2::layoutSubviews();
  updateConstraints();
}

void QGlobalFormTextField2_LearnMore::tapLearnMoreButton() {
  if (tapLearnMoreButtonBlock_) tapLearnMoreButtonBlock_();
}

void QGlobalFormTextField2_LearnMore::describeAttributes(std::vector<std::string>& out) const {
  QGlobalFormTextField2::describeAttributes(out);
  if (learnMoreButton_ && !learnMoreButton_->isHidden())
    out.push_back("learn-more=\"" + learnMoreButton_->currentTitle() + "\"");
}

}  // namespace quor
