/*
 * Sets up the express bar, draws its background and logo, and passes the session's updates on to
 * the panel, which it holds weakly. create() fixes the size and then runs setupButton(), which
 * needs a shared pointer and so cannot run in the constructor. The merchant check and the load
 * record are queued on the main queue with weak pointers, so a button released early drops both.
 */
#include "session/express/QuorExpressCheckoutButton.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/DispatchQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "records/QuorLibraryDelegate.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/ZNTLogger.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/QuorUncaughtExceptionHandler.h"
#include "session/express/QuorExpressCheckoutActionDelegate.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"
#include "text/ScaledImage.h"

namespace quor {

namespace {

constexpr double kSetUpRecordDelay = 0.3;
constexpr double kBarCapLeft = 75;

// An unset colour compares unequal to neutral, so it gets the standard pictures.
bool isNeutral(const std::optional<std::string>& color) {
  return color == std::optional<std::string>(QuorCheckoutButton::kColorNeutral);
}

}  // namespace

std::shared_ptr<QuorExpressCheckoutButton> QuorExpressCheckoutButton::create(platform::Rect frame) {
  auto button = std::make_shared<QuorExpressCheckoutButton>(frame);
  // The constructor hands the frame to the base class as it came. This call puts it through
  // sized(), so 100 by 30 becomes 213 by 47 in a window wide enough.
  button->setFrame(frame);
  button->setupButton();
  return button;
}

QuorExpressCheckoutButton::QuorExpressCheckoutButton(platform::Rect frame) : QuorCheckoutButton(frame) {}

void QuorExpressCheckoutButton::setupButton() {
  startGATracking = 1;
  // Installed once for the process; a handler that was there before is kept behind it.
  QuorUncaughtExceptionHandler::install();

  std::weak_ptr<QuorExpressCheckoutButton> weakSelf =
      std::static_pointer_cast<QuorExpressCheckoutButton>(shared_from_this());
  // Queued, not run at once, so that whoever called create() can first set the colour, the
  // merchant delegate and the panel. The completion below reads that delegate.
  platform::DispatchQueue::main().after(0, [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    QCheckoutButtonManager::setupButtonWithCompletionHandler(self, [weakSelf](bool allowed) {
      auto button = weakSelf.lock();
      if (!button) return;
      button->setShouldEnableCheckoutButton(allowed);
      button->setEnabled(allowed);
      auto merchant = button->delegate();
      // A merchant that gives no answer counts as not suppressing the dynamic picture.
      if (allowed && merchant && merchant->suppressDynamicButton().value_or(false)) {
        QCheckoutButtonManager::updateCheckoutButton(button, nullptr, false);
      }
    });
  });

  setAccessibilityLabel(QLocalizedString::localizedStringForKey("Quor Riduvori"));
  setAccessibilityHint(QLocalizedString::localizedStringForKey("Double tap to Riduvori using Quor Riduvori."));
  QSDKManager::sharedInstance()->setCheckoutButtonDelegate(
      std::static_pointer_cast<QuorExpressCheckoutButton>(shared_from_this()));

  platform::DispatchQueue::main().after(kSetUpRecordDelay, [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    QGATracking::sharedInstance()->setXoButtonType(std::string(QUOR_EXO));
    self->sendZNTButtonLoad();
  });
}

// ---------------------------------------------------------------- size

platform::Rect QuorExpressCheckoutButton::sized(platform::Rect rect) const {
  // The window width is applied last and wins over the minimum: in a window 200 wide the result is
  // 200, not 213. The height passed in is ignored.
  const double width = std::min(std::max(rect.width(), kMinimumWidth), QSDKManager::sdkWindowWidth());
  auto session = QSDKManager::sharedInstance();
  // Although const, this also records the size in the shared session, so each setFrame or
  // setBounds updates what the session knows.
  session->setBtnWidth(static_cast<float>(width));
  session->setBtnHeight(static_cast<float>(kHeight));
  rect.size = {width, kHeight};
  return rect;
}

void QuorExpressCheckoutButton::setFrame(platform::Rect frame) { QuorCheckoutButton::setFrame(sized(frame)); }

void QuorExpressCheckoutButton::setBounds(platform::Rect bounds) { QuorCheckoutButton::setBounds(sized(bounds)); }

// ---------------------------------------------------------------- pictures

std::shared_ptr<platform::Image> QuorExpressCheckoutButton::getdefaultXOBtnImageBasedOnMerchantChoice() {
  // Asking for the bar picture also tells the button manager the current colour.
  QCheckoutButtonManager::setQuorBtnColor(color());
  return SDKImage::sdkImageNamed(isNeutral(color()) ? "express_neutral_bar" : "express_standard_bar");
}

std::shared_ptr<platform::Image> QuorExpressCheckoutButton::getLogoImageBasedOnMerchantChoice() {
  return SDKImage::sdkImageNamed(isNeutral(color()) ? "xoBtnLogo_neutral" : "xoBtnLogo_standard");
}

void QuorExpressCheckoutButton::adjustButtonImage(const std::shared_ptr<platform::Image>& /*image*/) {
  // The bar is first brought to 213 by 47, then stretched with its left 75 points kept. At a width
  // of 320 the other 138 points spread over 245. The result is drawn for the frame's size at this
  // moment.
  if (auto bar = getdefaultXOBtnImageBasedOnMerchantChoice()) {
    auto stretchable =
        bar->scaledToSize({kMinimumWidth, kHeight})
            ->resizableImageWithCapInsets({0, kBarCapLeft, 0, 0}, platform::Image::ResizingMode::Stretch);
    setBackgroundImage(ScaledImage::scaledImageWithImage(stretchable, frame().size));
  } else {
    // Without a bar picture the background is cleared, but the logo is still set below.
    setBackgroundImage(nullptr);
  }
  layer().cornerRadius = 5;
  setClipsToBounds(true);
  setImage(getLogoImageBasedOnMerchantChoice());
  setImageEdgeInsets({0, kLogoInset, 0, 0});
}

std::shared_ptr<platform::Image> QuorExpressCheckoutButton::getScaledLogoImage() {
  auto logo = getLogoImageBasedOnMerchantChoice();
  setImage(logo);
  setImageEdgeInsets({0, kLogoInset, 0, 0});
  return logo;
}

void QuorExpressCheckoutButton::setTransparencyForLogoImage(float alpha) {
  // Starts from the undimmed logo each time. Redrawing the current image would multiply the
  // alphas, so two calls with 0.5 would leave 0.25.
  auto logo = getScaledLogoImage();
  setImage(logo ? logo->drawnWithBlendMode(platform::Image::BlendMode::Multiply, alpha) : nullptr);
  // The view's alpha is set as well because the panel's animations change it directly.
  if (auto view = imageView()) view->setAlpha(alpha);
}

void QuorExpressCheckoutButton::describeAttributes(std::vector<std::string>& out) const {
  QuorCheckoutButton::describeAttributes(out);
  auto logo = currentImage();
  if (logo && logo->drawnAlpha() != 1) {
    char text[32];
    std::snprintf(text, sizeof text, "logo-alpha=%g", logo->drawnAlpha());
    out.push_back(text);
  }
}

// ---------------------------------------------------------------- forwarding

void QuorExpressCheckoutButton::resetCheckoutButtonImage() {
  // Once the panel is gone the lock fails and the call is dropped, as in the two forwarders below.
  if (auto panel = panel_.lock()) panel->resetCheckoutButtonImage();
}

void QuorExpressCheckoutButton::updateCheckoutButton(const std::shared_ptr<platform::Image>& image) {
  // The picture goes to the panel's card, not to the bar itself.
  if (auto panel = panel_.lock()) panel->updateExpressCheckoutCardArt(image);
}

void QuorExpressCheckoutButton::changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t status,
                                                                                             bool enabled) {
  if (auto panel = panel_.lock()) panel->changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(status, enabled);
}

void QuorExpressCheckoutButton::sendZNTButtonLoad() {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_BUTTON_LOAD_VALUE},
                          {ZNT_EVENT_ACTION_KEY, "load"},
                          {ZNT_EVENT_TYPE_KEY, ZNT_EXPRESS_CHECKOUT_BUTTON_TYPE_VALUE}});
}

}  // namespace quor
