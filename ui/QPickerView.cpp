/*
 * Keeps a drop-down's wheel, display and overall height in step. Two constraints hold the heights,
 * one for the wheel and one for the whole control, and applyHeights() copies their constants into
 * the actual frames. The methods that open, close, show or hide therefore change the constraints
 * first and call applyHeights() last; a height set without that call stays invisible. The set-up
 * runs once, from create() or when the control wakes from another layout, and the accessors lock
 * weak pointers, so most uses check for null.
 */
#include "ui/QPickerView.h"

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "ui/QFontManager.h"

namespace quor {

std::shared_ptr<QPickerView> QPickerView::create(platform::Rect frame) {
  // The set-up can't move into the constructor: it needs shared_from_this(), which works only once
  // a shared_ptr owns the control.
  auto control = std::make_shared<QPickerView>(frame);
  control->initWithCoder();
  return control;
}

void QPickerView::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("pickerView", pickerView_);
  binder.outlet("selectedValueLabel", selectedValueLabel_);
  binder.outlet("showOptionsButton", showOptionsButton_);
  binder.outlet("pickerHeightConstraint", pickerHeightConstraint_);
  binder.action("showOptionsButtonTapped", [this] { showOptionsButtonTapped(); });
}

void QPickerView::awakeFromLayout() { initWithCoder(); }

void QPickerView::initWithCoder() {
  // content_ marks the set-up as done, so a second call neither adds the content twice nor resets
  // an open wheel.
  if (content_) return;
  auto loaded = platform::LayoutLoader::loadLayout("QPickerView", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) content_ = loaded->topLevelViews.front();
  // A missing or empty layout gets a plain container, so the steps below can rely on content_
  // being set.
  if (!content_) content_ = std::make_shared<platform::View>();
  content_->setFrame(bounds());
  addSubview(content_);
  // A layout without a wheel or display still gives a working control.
  if (!pickerView()) {
    // The wheel starts with no height just under the display line, at y 60; applyHeights() later
    // gives it the height its constraint holds.
    auto wheel = std::make_shared<platform::PickerView>(platform::Rect(0, kClosedHeight, bounds().width(), 0));
    content_->addSubview(wheel);
    pickerView_ = wheel;
  }
  if (!selectedValueLabel()) {
    // A margin of 15 on each side: a control 375 wide gets a label 345 wide.
    auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, bounds().width() - 30, kClosedHeight));
    content_->addSubview(label);
    selectedValueLabel_ = label;
  }
  if (!pickerHeightConstraint()) {
    auto c = std::make_shared<platform::LayoutConstraint>(
        pickerView(), platform::LayoutConstraint::Attribute::Height, platform::LayoutConstraint::Relation::Equal,
        std::weak_ptr<platform::View>(), platform::LayoutConstraint::Attribute::NotAnAttribute, 1, 0);
    pickerView()->addConstraint(c);
    pickerHeightConstraint_ = c;
  }

  isPickerViewShown_ = false;
  selectedValueLabel()->setText("");
  selectedValueLabel()->setFont(QFontManager::SDKFont(14));
  pickerHeightConstraint()->setConstant(0);
  pickerView()->setHidden(true);
  // The control's own height constraint is made here rather than taken from the layout.
  // addConstraint() keeps it alive, as the member is weak.
  auto own = std::make_shared<platform::LayoutConstraint>(
      weak_from_this(), platform::LayoutConstraint::Attribute::Height, platform::LayoutConstraint::Relation::Equal,
      std::weak_ptr<platform::View>(), platform::LayoutConstraint::Attribute::NotAnAttribute, 1, kClosedHeight);
  addConstraint(own);
  qPickerViewHeightConstraint_ = own;
  applyHeights();
}

void QPickerView::setWheel(double height, bool hidden) {
  if (auto c = pickerHeightConstraint()) c->setConstant(height);
  if (auto wheel = pickerView()) wheel->setHidden(hidden);
}

void QPickerView::setControlHeight(double height) {
  if (auto c = qPickerViewHeightConstraint()) c->setConstant(height);
}

void QPickerView::applyHeights() {
  platform::Rect f = frame();
  // Without its own constraint the control keeps the height it has. With it, opening gives 60 +
  // 162 = 222 and hiding gives 0, while position and width stay as they were.
  double height = qPickerViewHeightConstraint() ? qPickerViewHeightConstraint()->constant() : f.height();
  setFrame({f.x(), f.y(), f.width(), height});
  // This has to follow setFrame(), because bounds() must already show the new height.
  if (content_) content_->setFrame(bounds());
  if (auto wheel = pickerView(); wheel && pickerHeightConstraint()) {
    platform::Rect w = wheel->frame();
    // The wheel spans the control, whatever width its layout gave it.
    wheel->setFrame({w.x(), w.y(), bounds().width(), pickerHeightConstraint()->constant()});
  }
  // The superview lays out at once, so views placed around the control can react to its new height
  // before this call returns.
  if (auto parent = superview()) {
    parent->setNeedsLayout();
    parent->layoutIfNeeded();
  }
}

void QPickerView::showOptionsButtonTapped() {
  if (isPickerViewShown_) {
    setWheel(0, true);
    setControlHeight(kClosedHeight);
  } else {
    setWheel(kWheelHeight, false);
    setControlHeight(kClosedHeight + kWheelHeight);
  }
  // The flag flips after the branch has read it; setWheel() and setControlHeight() don't touch it.
  isPickerViewShown_ = !isPickerViewShown_;
  applyHeights();
}

void QPickerView::updateDisplayLabelWithText(const std::string& text) {
  if (auto label = selectedValueLabel()) {
    label->setText(text);
    label->setTextColor(platform::Color::white(0.2));
  }
}

std::string QPickerView::displayLabelText() const {
  auto label = selectedValueLabel();
  return label ? label->text() : "";
}

void QPickerView::dismissPickerView() {
  setWheel(0, true);
  setControlHeight(kClosedHeight);
  isPickerViewShown_ = false;
  applyHeights();
}

void QPickerView::setInitialText(const std::string& text) {
  if (auto label = selectedValueLabel()) {
    label->setText(text);
    label->setTextColor(platform::Color::white(0.8));
  }
}

void QPickerView::showPickerView() {
  setControlHeight(kClosedHeight);
  applyHeights();
}

void QPickerView::hidePickerView() {
  // The wheel's constraint keeps its last constant while hidden. With the flag cleared, the next
  // tap on the button takes the opening branch and sets both heights again.
  setControlHeight(0);
  if (auto wheel = pickerView()) wheel->setHidden(true);
  isPickerViewShown_ = false;
  applyHeights();
}

bool QPickerView::isPickerViewHidden() const {
  auto c = qPickerViewHeightConstraint();
  // Comparing with exactly 0 works because hidePickerView() stores a literal 0, not a computed
  // height. A control whose constraint is gone counts as not hidden.
  return c && c->constant() == 0;
}

void QPickerView::describeAttributes(std::vector<std::string>& out) const {
  platform::View::describeAttributes(out);
  // Hidden is tested first, since the open flag alone can't tell a closed control from a hidden
  // one.
  out.push_back(isPickerViewHidden() ? "hidden" : isPickerViewShown_ ? "open" : "closed");
}

}  // namespace quor
