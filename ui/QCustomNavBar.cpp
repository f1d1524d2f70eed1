/*
 * Lays out a navigation bar with a header image, a centred logo, a yellow rule along the bottom
 * and up to two side buttons. Each layout pass asks the delegate which buttons to show and enable,
 * wraps the reused buttons in new bar items, and then places logo, rule and buttons. Between
 * passes, the two enableDisable methods change a button's state on the spot. Taps go back to the
 * delegate together with the top item's current bar item. The sandbox has its own geometry and a
 * composed header.
 */
#include "ui/QCustomNavBar.h"

#include <cmath>

#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "records/QDataModel.h"
#include "records/QSessionController.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"
#include "text/ScaledImage.h"
#include "ui/QFontManager.h"

namespace quor {

namespace {

constexpr double kHeaderHeight = 64;
constexpr double kTolerance = 0.05;
constexpr double kLogoWidth = 144;
constexpr double kLogoHeight = 21;
constexpr double kRuleHeight = 4;

bool isSandbox() { return QDataModel::sharedInstance()->quorServer() == 2; }

std::shared_ptr<platform::Image> scaled(const std::shared_ptr<platform::Image>& image, platform::Size size) {
  return ScaledImage::scaledImageWithImage(image, size);
}

}  // namespace

// The values are the bar's height, the frame of a side button and the logo offset. They are worked
// out on each call, so a change of server shows at the next sizing or layout pass.
QCustomNavBar::Geometry QCustomNavBar::geometry() {
  bool pad = QSessionController::isIPad();
  if (isSandbox()) {
    return pad ? Geometry{104, {0, 28, 50, 84}, 56} : Geometry{84, {0, 20, 50, 84}, 40};
  }
  return pad ? Geometry{64, {0, 2, 50, 44}, 4} : Geometry{48, {0, 0, 50, 44}, 0};
}

platform::Color QCustomNavBar::yellow() { return platform::Color::rgba(247 / 255.0, 182 / 255.0, 0, 1); }

QCustomNavBar::QCustomNavBar() = default;

platform::Size QCustomNavBar::sizeThatFits(platform::Size size) const {
  (void)size;
  return {bounds().width(), geometry().height};
}

std::shared_ptr<platform::Image> QCustomNavBar::imageWithColor(const platform::Color& color) {
  return platform::Image::imageWithColor(color, {QSessionController::sdkWindowWidth(), 1});
}

void QCustomNavBar::setFrame(platform::Rect frame) {
  // Only the height is taken from the caller; the bar spans the SDK window from its top left
  // corner. In a window 375 wide, {10, 20, 300, 48} becomes {0, 0, 375, 48}.
  platform::NavigationBar::setFrame({0, 0, QSessionController::sdkWindowWidth(), frame.height()});
}

void QCustomNavBar::layoutSubviews() {
  platform::NavigationBar::layoutSubviews();
  // A pass asked for from another thread waits for the main thread.
  platform::DispatchQueue::main().sync([this] { layoutPass(); });
}

// The merchant's header when it covers the bar, else the default header; cut to the bar's width
// and the header height; in the sandbox, composed with a band of the default header in the middle.
std::shared_ptr<platform::Image> QCustomNavBar::headerImage(double barWidth) const {
  auto fallback = SDKImage::sdkImageNamed("img_fullheader.png");
  auto image = QSessionController::sharedInstance()->merchantHeaderImage();
  // A merchant image too small in either direction is replaced, not stretched: 600 by 50 covers
  // the width but not the height of 64, so the default header is used.
  if (!image || image->size().width < barWidth - kTolerance || image->size().height < kHeaderHeight - kTolerance) {
    image = scaled(fallback, {barWidth, kHeaderHeight});
  }
  if (!image) return nullptr;
  if (image->size().width > barWidth + kTolerance) {
    // The rectangle counts two units to the point, and the result is halved afterwards. For an
    // image 400 wide over a bar of 320, the cut starts at 80 and spans 640 of 800 units, which
    // keeps the middle.
    auto cut = image->croppedToRect({image->size().width - barWidth, 0, 2 * barWidth, 2 * image->size().height});
    image = scaled(cut, {cut->size().width / 2, cut->size().height / 2});
    if (!image) return nullptr;
  }
  if (image->size().height > kHeaderHeight + kTolerance) {
    // The same centring for the height: an image 100 high is cut from 36 over 128 of 200 units,
    // leaving 36 above and below, and ends up 64 high.
    auto cut = image->croppedToRect({0, image->size().height - kHeaderHeight, 2 * barWidth, 2 * kHeaderHeight});
    image = scaled(cut, {cut->size().width / 2, cut->size().height / 2});
    if (!image) return nullptr;
  }
  if (isSandbox()) {
    double width = image->size().width;
    bool bigPhone = !QSessionController::isIPad() && std::fabs(QSessionController::sdkWindowWidth() - 414) < kTolerance;
    double s = bigPhone ? 3 : 2;
    // These cuts count s units to the point. With s = 2 the top part is 42 units high, and the
    // lower part starts at 19 * 2 + 1 = 39 and asks for 90.
    auto top = image->croppedToRect({0, 0, width * s, 21 * s});
    auto lower = image->croppedToRect({0, 19 * s + 1, width * s, 45 * s});
    auto band = scaled(fallback, {width, 36});
    // On a canvas 100 high the top part takes 0 to 21, the band 22 to 57, and the lower part
    // begins at 56, overlapping the band by one point.
    std::vector<platform::Image::Part> parts;
    parts.push_back({top, {0, 0, barWidth, 21}});
    if (band) parts.push_back({band, {0, 22, barWidth, 35}});
    parts.push_back({lower, {0, 56, barWidth, 45}});
    image = platform::Image::compose({width, 100}, 1, std::move(parts));
  }
  return image;
}

std::shared_ptr<platform::Button> QCustomNavBar::makeButton(const Geometry& g) const {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  button->setFrame(g.buttonFrame);
  button->setTintColor(platform::Color::whiteColor());
  button->setTitleColor(platform::Color::whiteColor(), platform::kControlStateNormal);
  button->setTitleColor(platform::Color::darkGrayColor(), platform::kControlStateDisabled);
  button->setTitleColor(platform::Color::whiteColor().withAlpha(0.5), platform::kControlStateHighlighted);
  button->setTitleColor(platform::Color::whiteColor().withAlpha(0.5), platform::kControlStateSelected);
  if (auto label = button->titleLabel()) label->setFont(QFontManager::SDKFont(12));
  return button;
}

void QCustomNavBar::layoutPass() {
  Geometry g = geometry();
  setTranslucent(false);
  // The right button is off in each pass unless the delegate enables it again. The other three
  // flags keep their last value when the delegate gives no answer.
  enableRightNavBarButton_ = false;

  double barWidth = bounds().width();
  setTintColor(platform::Color::whiteColor());
  setBackgroundImage(headerImage(barWidth), platform::BarMetrics::Default);
  setShadowImage(imageWithColor(yellow()));

  auto item = topItem();
  // The navigation item owns these bar items, so the raw pointers hold only until the matching set
  // call below swaps them; the delegate calls that take them have to come first.
  platform::BarButtonItem* leftItem = item ? item->leftBarButtonItem().get() : nullptr;
  platform::BarButtonItem* rightItem = item ? item->rightBarButtonItem().get() : nullptr;
  auto delegate = customDelegate();
  bool backImage = false;
  if (delegate) {
    if (auto v = delegate->navigationBarShowHideLeftButtonForItem(*this, leftItem)) showLeftBarButton_ = *v;
    if (auto v = delegate->navigationBarEnableDisableLeftButtonForItem(*this, leftItem)) enableLeftNavBarButton_ = *v;
    if (auto v = delegate->navigationBarShowHideRightButtonForItem(*this, rightItem)) showRightBarButton_ = *v;
    if (auto v = delegate->navigationBarEnableDisableRightButtonForItem(*this, rightItem))
      enableRightNavBarButton_ = *v;
    if (auto v = delegate->navigationBarShowBackImage(*this, leftItem)) backImage = *v;
  }

  if (!showLeftBarButton_) {
    // Takes away the bar item only; the button and its view are kept for a later pass that shows
    // them again.
    if (item) item->setLeftBarButtonItem(nullptr);
  } else {
    // Made once and reused, so the tap handler is added a single time; adding it in each pass
    // would report one tap several times. The frame therefore stays that of the first pass to show
    // the button.
    if (!leftNavButton_) {
      leftNavButton_ = makeButton(g);
      // The bar owns the button and the button owns its handler, so a strong pointer here would
      // keep the bar alive for good.
      std::weak_ptr<QCustomNavBar> weak = std::static_pointer_cast<QCustomNavBar>(shared_from_this());
      leftNavButton_->addTarget(
          this,
          [weak](platform::Control&) {
            if (auto bar = weak.lock()) bar->leftBarButtonItemAction();
          },
          platform::kControlEventTouchUpInside);
      leftNavButton_->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
      leftNavButton_->setContentEdgeInsets({0, 0, 0, 0});
      leftNavButton_->setTitle(std::string());
    }
    leftNavButton_->setImageEdgeInsets({0, 10, 0, 0});
    if (!leftNavView_) {
      leftNavView_ = std::make_shared<platform::View>(g.buttonFrame);
      leftNavView_->addSubview(leftNavButton_);
    }
    // The bar item is new in each pass, but its custom view stays the same;
    // enableDisableLeftBarButtonState() recognises the bar's own button by that view.
    leftNavBarButton_ = std::make_shared<platform::BarButtonItem>(leftNavView_);
    leftNavBarButton_->setEnabled(enableLeftNavBarButton_);
    if (enableLeftNavBarButton_ && delegate) {
      if (auto hint = delegate->navigationBarAccessibilityHintOfLeftItem(*this, leftItem)) {
        leftNavButton_->setAccessibilityHint(*hint);
      }
    }
    // The delegate's title serves as the accessibility label and is not drawn on the button;
    // without one, the translated "Cancel" is used.
    auto title = delegate ? delegate->navigationBarTitleOfLeftItem(*this, leftItem) : std::nullopt;
    leftNavButton_->setAccessibilityLabel(title ? *title : QLocalizedString::localizedStringForKey("Cancel"));
    // The button is reused from screen to screen: a screen without the arrow takes it away.
    leftNavButton_->setImage(backImage ? SDKImage::sdkImageNamed("btn_back.png") : nullptr,
                             platform::kControlStateNormal);
    if (item) item->setLeftBarButtonItem(leftNavBarButton_);
  }

  // Follows the left side's steps, with a cross image set once where the left arrow is decided
  // anew in each pass.
  if (!showRightBarButton_) {
    if (item) item->setRightBarButtonItem(nullptr);
  } else {
    if (!rightNavButton_) {
      rightNavButton_ = makeButton(g);
      std::weak_ptr<QCustomNavBar> weak = std::static_pointer_cast<QCustomNavBar>(shared_from_this());
      rightNavButton_->addTarget(
          this,
          [weak](platform::Control&) {
            if (auto bar = weak.lock()) bar->rightBarButtonItemAction();
          },
          platform::kControlEventTouchUpInside);
      rightNavButton_->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
      rightNavButton_->setContentEdgeInsets({0, 0, 0, 10});
      rightNavButton_->setImage(SDKImage::sdkImageNamed("btn_cross.png"), platform::kControlStateNormal);
      rightNavButton_->setEnabled(enableRightNavBarButton_);
    }
    rightNavButton_->setTitleEdgeInsets({0, 0, 0, 20});
    if (!rightNavView_) {
      rightNavView_ = std::make_shared<platform::View>(g.buttonFrame);
      rightNavView_->addSubview(rightNavButton_);
    }
    rightNavBarButton_ = std::make_shared<platform::BarButtonItem>(rightNavView_);
    rightNavBarButton_->setEnabled(enableRightNavBarButton_);
    rightNavButton_->setEnabled(enableRightNavBarButton_);
    if (enableRightNavBarButton_ && delegate) {
      if (auto hint = delegate->navigationBarAccessibilityHintOfRightItem(*this, rightItem)) {
        rightNavButton_->setAccessibilityHint(*hint);
      }
    }
    auto title = delegate ? delegate->navigationBarTitleOfRightItem(*this, rightItem) : std::nullopt;
    rightNavButton_->setAccessibilityLabel(title ? *title : QLocalizedString::localizedStringForKey("Continue"));
    rightNavButton_->setNeedsLayout();
    if (item) item->setRightBarButtonItem(rightNavBarButton_);
  }

  platform::Rect b = bounds();
  // Logo and rule are added once and merely moved in later passes; adding them each time would
  // pile up subviews.
  if (!navBarLogo_) {
    navBarLogo_ = std::make_shared<platform::ImageView>(
        scaled(SDKImage::sdkImageNamed(QNavBarZolLogoName), {kLogoWidth, kLogoHeight}));
    navBarLogo_->setContentMode(platform::ContentMode::ScaleAspectFit);
    addSubview(navBarLogo_);
  }
  // In a bar 48 high with offset 0 the logo's top lies at (48 - 32.5) / 2 + 4 = 11.75. Because the
  // offset is halved too, 40 in a bar 84 high moves it down by 20, to 49.75.
  navBarLogo_->setFrame({(b.x() + b.width() - kLogoWidth) / 2, (g.logoOffset + b.y() + b.height() - 32.5) / 2 + 4,
                         kLogoWidth, kLogoHeight});

  if (!navBarFooterBorder_) {
    navBarFooterBorder_ = std::make_shared<platform::View>();
    navBarFooterBorder_->setBackgroundColor(yellow());
    addSubview(navBarFooterBorder_);
  }
  navBarFooterBorder_->setFrame({0, b.y() + b.height() - kRuleHeight, b.width(), kRuleHeight});

  // Has to follow the assignments above, as it finds the side views by comparing with the custom
  // views of the current bar items.
  for (const auto& sub : subviews()) {
    bool isRight = item && item->rightBarButtonItem() && sub == item->rightBarButtonItem()->customView();
    bool isLeft = item && item->leftBarButtonItem() && sub == item->leftBarButtonItem()->customView();
    if (!isRight && !isLeft) continue;
    platform::Rect f = sub->frame();
    // Centres the view in the space above the rule: 44 high in a bar of 64 gives (64 - 44 - 4) / 2
    // = 8. Across, a right view 50 wide in a bar of 375 starts at 320, 5 short of the edge.
    double y = (b.y() + b.height() - f.height() - kRuleHeight) / 2;
    double x = isRight ? b.x() + b.width() - f.width() - 5 : 5;
    sub->setFrame({x, y, f.width(), f.height()});
  }
}

// Applies the state at once, without waiting for a layout pass. It lasts until the next pass,
// which clears the flag and asks the delegate again.
void QCustomNavBar::enableDisableRightBarButtonState(bool enabled) {
  enableRightNavBarButton_ = enabled;
  auto item = topItem();
  auto barItem = item ? item->rightBarButtonItem() : nullptr;
  if (barItem) barItem->setEnabled(enabled);
  // A bar item that a screen supplied itself has another custom view; it gets the enabled state
  // above, and the rest is skipped.
  std::shared_ptr<platform::Button> button =
      barItem && rightNavView_ && barItem->customView() == rightNavView_ ? rightNavButton_ : nullptr;
  if (!button) return;
  button->setEnabled(enabled);
  std::optional<std::string> hint;
  if (auto delegate = customDelegate(); delegate && enabled) {
    hint = delegate->navigationBarAccessibilityHintOfRightItem(*this, barItem.get());
  }
  // Disabling, or a delegate without an answer, clears the old hint so that VoiceOver doesn't read
  // one that no longer applies.
  button->setAccessibilityHint(hint.value_or(""));
  if (platform::Accessibility::isVoiceOverRunning()) {
    // Passing the button along moves VoiceOver's focus to it, so its new state is read out.
    platform::Accessibility::postNotification(platform::AccessibilityNotification::LayoutChanged, button);
  }
}

// Works like the right side, but the flag outlasts a layout pass: it holds until the delegate
// answers otherwise.
void QCustomNavBar::enableDisableLeftBarButtonState(bool enabled) {
  enableLeftNavBarButton_ = enabled;
  auto item = topItem();
  auto barItem = item ? item->leftBarButtonItem() : nullptr;
  if (barItem) barItem->setEnabled(enabled);
  std::shared_ptr<platform::Button> button =
      barItem && leftNavView_ && barItem->customView() == leftNavView_ ? leftNavButton_ : nullptr;
  if (!button) return;
  button->setEnabled(enabled);
  std::optional<std::string> hint;
  if (auto delegate = customDelegate(); delegate && enabled) {
    hint = delegate->navigationBarAccessibilityHintOfLeftItem(*this, barItem.get());
  }
  button->setAccessibilityHint(hint.value_or(""));
  if (platform::Accessibility::isVoiceOverRunning()) {
    platform::Accessibility::postNotification(platform::AccessibilityNotification::LayoutChanged, button);
  }
}

void QCustomNavBar::leftBarButtonItemAction() {
  if (auto delegate = customDelegate()) {
    auto item = topItem();
    // The bar item is looked up at the time of the tap, since each pass replaces it. The delegate
    // has to accept null, which it gets when the bar has no top item.
    delegate->navigationBarDidTapLeftItem(*this, item ? item->leftBarButtonItem().get() : nullptr);
  }
}

void QCustomNavBar::rightBarButtonItemAction() {
  if (auto delegate = customDelegate()) {
    auto item = topItem();
    delegate->navigationBarDidTapRightItem(*this, item ? item->rightBarButtonItem().get() : nullptr);
  }
}

}  // namespace quor
