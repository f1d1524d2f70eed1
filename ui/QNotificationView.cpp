/*
 * Slides a banner down from above its parent's top edge, in a timed form and a lasting one. Both
 * build a new banner, fill in its text and colours, park the loaded view just out of sight, add
 * the banner to the parent and then animate. The timed form chains a delayed slide back up and
 * removes itself; the lasting form stops once it is down. The moving part is the view loaded from
 * the layout, while the banner's own frame stays put.
 */
#include "ui/QNotificationView.h"

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "records/QSessionController.h"
#include "ui/QFontManager.h"

namespace quor {

namespace {

constexpr double kSlideDuration = 0.3;
// Used as the delay of the closing slide, so it counts from the end of the opening one. A timed
// banner is up for about 0.3 + 2 + 0.3 = 2.6 seconds, slides included.
constexpr double kDisplayTime = 2;
constexpr std::size_t kClosingWordsFromEnd = 15;

}  // namespace

// The banner itself has no size, so clipping must be off for the loaded view to be seen outside
// its bounds.
QNotificationView::QNotificationView() : platform::View(platform::Rect{0, 0, 0, 0}) { setClipsToBounds(false); }

std::shared_ptr<QNotificationView> QNotificationView::create() {
  // The layout is loaded after construction because it needs shared_from_this, which does not work
  // until a shared_ptr owns the object.
  auto banner = std::make_shared<QNotificationView>();
  banner->addAndConfigureViewFromXib();
  return banner;
}

void QNotificationView::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("notificationLabel", notificationLabel_);
  binder.outlet("borderImageView", borderImageView_);
  binder.outlet("notificationLabelHgtConstant", notificationLabelHgtConstant_);
  binder.outlet("notificationBackground", notificationBackground_);
  binder.outlet("confirmationIcon", confirmationIcon_);
}

void QNotificationView::addAndConfigureViewFromXib() {
  // Loads once; a repeated call only sets the label's font and colour again.
  if (!viewFromXib_) {
    auto loaded = platform::LayoutLoader::loadLayout("QNotificationView",
                                                     std::static_pointer_cast<QNotificationView>(shared_from_this()));
    if (loaded && !loaded->topLevelViews.empty()) {
      viewFromXib_ = loaded->topLevelViews.front();
      addSubview(viewFromXib_);
    }
  }
  if (auto label = notificationLabel()) {
    label->setFont(QFontManager::SDKFont(12));
    label->setTextColor(platform::Color::white(0.2));
  }
}

// The height is the lower edge of the border image, so the layout decides it. Without that outlet
// it is 0, and the banner has no height to slide by.
double QNotificationView::bannerHeight() const {
  auto border = borderImageView();
  return border ? border->frame().maxY() : 0;
}

platform::TextRange QNotificationView::underlinedRange(std::size_t length) {
  // The closing words: from 15 characters before the end up to, not including, the last one.
  // A shorter text underlines what it has, never a range outside it.
  std::size_t start = length >= kClosingWordsFromEnd ? length - kClosingWordsFromEnd : 0;
  // For length 40 the start is 25 and the end 39, giving {25, 14}. For length 10 the start is 0
  // and the end 9, giving {0, 9}. Lengths 0 and 1 give an empty range.
  std::size_t end = length > 0 ? length - 1 : 0;
  return {start, end > start ? end - start : 0};
}

std::shared_ptr<QNotificationView> QNotificationView::build(const std::shared_ptr<platform::View>& parentView) {
  auto banner = create();
  banner->setParentView(parentView);
  return banner;
}

void QNotificationView::moveTo(double y) {
  if (!viewFromXib_) return;
  platform::Rect f = viewFromXib_->frame();
  // Only y changes on purpose; x and width stay as the show call set them, and the height is read
  // again from the border image.
  viewFromXib_->setFrame({f.x(), y, f.width(), bannerHeight()});
}

void QNotificationView::showNotificationWithText(const std::string& text,
                                                 const std::shared_ptr<platform::View>& parentView) {
  // Each call makes its own banner with its own timing, so a second one neither replaces nor waits
  // for the first.
  auto banner = build(parentView);
  if (auto label = banner->notificationLabel()) label->setText(text);
  if (auto icon = banner->confirmationIcon()) icon->setHidden(false);
  if (auto background = banner->notificationBackground()) background->setBackgroundColor(platform::Color::whiteColor());
  double h = banner->bannerHeight();
  if (banner->viewFromXib_) {
    // A y of -h puts the lower edge exactly on the parent's top edge. This is set before the
    // banner is added, so it does not flash in its final place.
    banner->viewFromXib_->setFrame({banner->viewFromXib_->frame().x(), -h, QSessionController::sdkWindowWidth(), h});
  }
  // The parent is what keeps the banner once this function returns, as the animation blocks hold
  // it only weakly.
  if (parentView) parentView->addSubview(banner);
  banner->showNotification();
}

void QNotificationView::showCookieNotificationWithText(const platform::AttributedString& text,
                                                       const std::shared_ptr<platform::View>& parentView) {
  auto banner = build(parentView);
  if (auto icon = banner->confirmationIcon()) icon->setHidden(true);
  if (auto background = banner->notificationBackground()) {
    background->setBackgroundColor(platform::Color::white(0.463));
  }
  if (auto label = banner->notificationLabel()) {
    // Styling is done on a copy, since the caller's text is const.
    platform::AttributedString copy = text;
    platform::TextAttributes plain;
    plain.font = QFontManager::SDKFont(14);
    plain.foregroundColor = platform::Color::whiteColor();
    // The plain style covers the whole text, so it goes first; the underlined one then changes
    // just the closing words.
    copy.setAttributes(plain, {0, copy.length()});
    platform::TextAttributes underlined = plain;
    // Built from the plain style, so the underlined part keeps the same font and colour.
    underlined.underlineStyle = platform::kUnderlineStyleSingle;
    copy.setAttributes(underlined, underlinedRange(copy.length()));
    label->setAttributedText(copy);
  }
  double h = banner->bannerHeight();
  if (banner->viewFromXib_) {
    banner->viewFromXib_->setFrame({banner->viewFromXib_->frame().x(), -h, QSessionController::sdkWindowWidth(), h});
  }
  if (parentView) parentView->addSubview(banner);
  banner->showNotificationPermenent();
}

void QNotificationView::showNotification() {
  std::weak_ptr<QNotificationView> weak = std::static_pointer_cast<QNotificationView>(shared_from_this());
  platform::View::animateWithDuration(
      kSlideDuration, 0, platform::kAnimationOptionCurveLinear,
      [weak] {
        if (auto self = weak.lock()) self->moveTo(0);
      },
      [weak](bool finished) {
        // An interrupted slide stops the sequence: the banner stays where it is.
        if (auto self = weak.lock(); self && finished) self->removeNotification();
      });
}

// Has no completion step, so the banner stays down until something else removes it.
void QNotificationView::showNotificationPermenent() {
  std::weak_ptr<QNotificationView> weak = std::static_pointer_cast<QNotificationView>(shared_from_this());
  platform::View::animateWithDuration(kSlideDuration, 0, platform::kAnimationOptionCurveLinear,
                                      [weak] {
                                        if (auto self = weak.lock()) self->moveTo(0);
                                      },
                                      {});
}

// Returns at once; the slide up starts after the display time, and the banner leaves its parent
// only when that slide has finished.
void QNotificationView::removeNotification() {
  std::weak_ptr<QNotificationView> weak = std::static_pointer_cast<QNotificationView>(shared_from_this());
  platform::View::animateWithDuration(
      kSlideDuration, kDisplayTime, platform::kAnimationOptionCurveLinear,
      [weak] {
        // The height is read when the block runs, so the view moves up by its full current height
        // and ends out of sight.
        if (auto self = weak.lock()) self->moveTo(-self->bannerHeight());
      },
      [weak](bool finished) {
        if (auto self = weak.lock(); self && finished) self->removeFromSuperview();
      });
}

}  // namespace quor
