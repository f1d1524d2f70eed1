/*
 * Draws the merchant's checkout button, holds it to a small or large size, and turns a tap into a
 * checkout. Buttons are made through buttonWithFrame, because setup needs shared_from_this, which
 * works only once a shared pointer owns the object. Setup queues turnOne, which records the
 * merchant's data and asks whether the button may be enabled, and then turnTwo, which reports the
 * load. A tap brings the recorded payment up to date, hands it to the library and then reports the
 * click. Payment data, button type and size live in shared objects, so several buttons on a page
 * affect each other.
 */
#include "session/QuorCheckoutButton.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Image.h"
#include "records/QDataModel.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "services/analytics/ZNTLogger.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckout.h"
#include "session/QuorUncaughtExceptionHandler.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"

namespace quor {

namespace {

// Splits at the dots and reads each piece as a number, so "7.1.2" gives 7, 1, 2. A piece without
// leading digits counts as 0: an empty text gives a single 0, and "7." gives 7, 0.
std::vector<long> versionParts(const std::string& text) {
  std::vector<long> parts;
  std::size_t start = 0;
  // The test is <= so that the empty piece after a final dot is still read; substr accepts a start
  // equal to the length.
  while (start <= text.size()) {
    auto dot = text.find('.', start);
    auto piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    parts.push_back(std::strtol(piece.c_str(), nullptr, 10));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

constexpr const char* kMerchantSite = "Merchant Site";
constexpr const char* kQXO = "QXO";

// The small button's logo and its offset, in points.
constexpr platform::Size kSmallLogoSize{90.67289719626169, 13.02127659574468};
constexpr double kSmallLogoOffset = 50.638297872340424;
constexpr double kLargeLogoOffset = 70;

}  // namespace

std::shared_ptr<QuorCheckoutButton> QuorCheckoutButton::buttonWithFrame(platform::Rect frame) {
  auto button = std::make_shared<QuorCheckoutButton>(frame);
  // The constructor cannot reach the sizing rule; apply it now as the platform's initialiser does.
  button->setFrame(frame);
  button->setupButton();
  return button;
}

QuorCheckoutButton::QuorCheckoutButton(platform::Rect frame) : platform::Button(frame) {}

void QuorCheckoutButton::setupButton() {
  startGATracking = 1;
  QuorUncaughtExceptionHandler::install();

  auto self = std::static_pointer_cast<QuorCheckoutButton>(shared_from_this());
  std::weak_ptr<QuorCheckoutButton> weakSelf = self;
  // Even with a delay of 0, turnOne waits for the code now running on the main queue. A merchant
  // creating the button there can therefore still set the delegate before turnOne reads it.
  platform::DispatchQueue::main().after(0, [weakSelf] {
    if (auto button = weakSelf.lock()) button->turnOne();
  });

  setAccessibilityLabel(QLocalizedString::localizedStringForKey("Quor Riduvori"));
  setAccessibilityHint(QLocalizedString::localizedStringForKey("Double tap to Riduvori using Quor Riduvori."));

  // The target has to be this button itself, because sendAction drops actions meant for another
  // object.
  addTarget(
      this,
      [](platform::Control& control) {
        if (auto* button = dynamic_cast<QuorCheckoutButton*>(&control)) button->startCheckout();
      },
      platform::kControlEventTouchUpInside, "startCheckout");

  QSDKManager::sharedInstance()->setCheckoutButtonDelegate(self);

  // The strong capture keeps the button alive for these 0.3 seconds, so the load is reported even
  // if the merchant lets go of the button at once.
  platform::DispatchQueue::main().after(0.3, [self] { self->turnTwo(); });
}

void QuorCheckoutButton::turnOne() {
  auto merchant = delegate();
  // Each step of the chain may be null. Without a merchant the record's payment and key are
  // cleared and the server becomes 0, so nothing from an earlier button lingers.
  auto paymentInfo = merchant ? merchant->paymentInfo() : nullptr;
  auto merchantInfo = paymentInfo ? paymentInfo->merchantInfo() : nullptr;
  auto record = QDataModel::sharedInstance();
  record->setPaymentInfo(paymentInfo);
  record->setMerchantapikey(merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt);
  record->setQuorServer(merchant ? merchant->quorServer() : 0);

  std::weak_ptr<QuorCheckoutButton> weakSelf = std::static_pointer_cast<QuorCheckoutButton>(shared_from_this());
  QCheckoutButtonManager::setupButtonWithCompletionHandler(
      std::static_pointer_cast<QuorCheckoutButton>(shared_from_this()), [weakSelf](bool enable) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag must be set before setEnabled(true), which does nothing while the flag is
        // false.
        self->setShouldEnableCheckoutButton(enable);
        self->setEnabled(enable);
        auto merchant = self->delegate();
        // A merchant that leaves this choice unset counts as not suppressing the dynamic picture.
        if (enable && merchant && merchant->suppressDynamicButton().value_or(false)) {
          QCheckoutButtonManager::updateCheckoutButton(self, nullptr, false);
        }
      });
}

void QuorCheckoutButton::turnTwo() {
  auto tracker = QGATracking::sharedInstance();
  tracker->setGAFlow(2);
  // The type is 1 for custom card art and 0 for the standard picture. It is stored on the tracker
  // because startCheckout reads it back, along with the button type name, to report the click.
  tracker->setButtonType(QuorCheckout::sharedInstance()->isCustomCardArt() ? 1 : 0);
  tracker->setXoButtonType(std::string(kQXO));
  tracker->buttonClickwithLabel(std::string(kQXO), std::string(kMerchantSite), std::string(kQXO), std::string(kQXO),
                                tracker->buttonType(), 0, true);
  sendZNTButtonLoad();
}

void QuorCheckoutButton::setColor(const std::string& color) {
  // A name other than the two known colours falls back to the standard one, so the picture lookups
  // below need to tell only two cases apart.
  color_ = (color == kColorNeutral || color == kColorStandard) ? color : std::string(kColorStandard);
  QCheckoutButtonManager::setQuorBtnColor(color_);
}

platform::Rect QuorCheckoutButton::sized(platform::Rect rect) const {
  auto manager = QSDKManager::sharedInstance();
  // A non-zero type, which startCheckout sets for an express button, leaves the rectangle and the
  // saved sizes untouched.
  if (manager->quorButtonType() != 0) return rect;
  // A height equal to the large one counts as large; anything lower snaps to the small height. The
  // height asked for is used only for this choice.
  const bool small = rect.height() < kLargeSize.height;
  const platform::Size minimum = small ? kSmallSize : kLargeSize;
  // The width is raised to the minimum first and capped by the window afterwards, so in a window
  // narrower than the minimum the window wins.
  const double width = std::min(std::max(rect.width(), minimum.width), QSDKManager::sdkWindowWidth());
  // Sizing also writes to the shared session controller, so the values there are those of the
  // button sized last.
  manager->setBtnWidth(static_cast<float>(width));
  manager->setBtnHeight(static_cast<float>(minimum.height));
  rect.size = {width, minimum.height};
  return rect;
}

// Frame and bounds both pass through sized(), so neither route can give a standard button a height
// between the two allowed ones.
void QuorCheckoutButton::setFrame(platform::Rect frame) { platform::Button::setFrame(sized(frame)); }

void QuorCheckoutButton::setBounds(platform::Rect bounds) { platform::Button::setBounds(sized(bounds)); }

void QuorCheckoutButton::setEnabled(bool enabled) {
  // While the flag is false, calls to enable and to disable are both ignored and the state stays
  // as it was.
  if (shouldEnableCheckoutButton_) platform::Button::setEnabled(enabled);
}

void QuorCheckoutButton::sendAction(const platform::ControlAction& action, platform::ControlEvents event) {
  // Actions that other code attaches with its own target are not delivered, so a tap reaches only
  // handlers registered with the button as their target.
  if (action.target != static_cast<const void*>(this)) return;
  platform::Button::sendAction(action, event);
}

void QuorCheckoutButton::describeAttributes(std::vector<std::string>& out) const {
  platform::Button::describeAttributes(out);
  if (auto background = currentBackgroundImage()) out.push_back("background=" + background->name());
}

// ---------------------------------------------------------------- pictures

void QuorCheckoutButton::adjustButtonImage(const std::shared_ptr<platform::Image>& image) {
  // A cached or available dynamic picture is not enough; without an image in hand the static
  // artwork is drawn.
  if ((QCheckoutButtonManager::hasCachedButtonImage() || QDataModel::sharedInstance()->dynamicButtonAvailable()) &&
      image) {
    adjustDynamicButtonImage(image);
    return;
  }
  auto background = getdefaultXOBtnImageBasedOnMerchantChoice();
  auto logo = getLogoImageBasedOnMerchantChoice();
  double offset = kLargeLogoOffset;
  // An exact comparison works because sized() assigns this very constant as the height of a small
  // button.
  if (bounds().height() == kSmallSize.height) {
    if (background) background = background->scaledToSize(kSmallSize);
    if (logo) logo = logo->scaledToSize(kSmallLogoSize);
    offset = kSmallLogoOffset;
  } else if (background) {
    background = background->scaledToSize(kLargeSize);
  }
  layer().cornerRadius = 5;
  setClipsToBounds(true);
  if (background) {
    // The left cap reaches 5 points past the logo's offset, which makes 70 + 5 = 75 on the large
    // button. That strip keeps its width, and the part to its right stretches to fill the frame.
    background = background->resizableImageWithCapInsets({0, offset + 5, 0, 0}, platform::Image::ResizingMode::Stretch);
    setBackgroundImage(background->scaledToSize(frame().size));
  } else {
    setBackgroundImage(nullptr);
  }
  setImage(logo);
  setImageEdgeInsets({0, offset, 0, 0});
}

void QuorCheckoutButton::adjustDynamicButtonImage(const std::shared_ptr<platform::Image>& image) {
  setBackgroundImage(image ? image->scaledToSize(bounds().size) : nullptr);
  // The picture covers the whole button, so a logo left over from the static artwork has to go or
  // it would be drawn on top.
  setImage(nullptr);
}

std::shared_ptr<platform::Image> QuorCheckoutButton::getdefaultXOBtnImageBasedOnMerchantChoice() {
  QCheckoutButtonManager::setQuorBtnColor(color_);
  // A disabled button has one locked picture whatever its colour, and the logo lookup follows the
  // same rule so that the two match.
  if (!isEnabled()) return SDKImage::sdkImageNamed("xoBtnDefault_locked");
  // color_ is optional; an unset colour is not equal to neutral and therefore gets the standard
  // picture.
  return SDKImage::sdkImageNamed(color_ == std::optional<std::string>(kColorNeutral) ? "xoBtnDefault_neutral"
                                                                                     : "xoBtnDefault_standard");
}

std::shared_ptr<platform::Image> QuorCheckoutButton::getLogoImageBasedOnMerchantChoice() {
  if (!isEnabled()) return SDKImage::sdkImageNamed("xoBtnLogo_locked");
  return SDKImage::sdkImageNamed(color_ == std::optional<std::string>(kColorNeutral) ? "xoBtnLogo_neutral"
                                                                                     : "xoBtnLogo_standard");
}

void QuorCheckoutButton::updateCheckoutButton(const std::shared_ptr<platform::Image>& image) {
  // The last argument is true only when a picture is supplied and this is not an express button.
  QCheckoutButtonManager::updateCheckoutButton(std::static_pointer_cast<QuorCheckoutButton>(shared_from_this()), image,
                                               image && !isExpressButton());
  setNeedsDisplay();
}

void QuorCheckoutButton::resetCheckoutButtonImage() {
  updateCheckoutButton(nullptr);
  QCheckoutButtonManager::clearCardArtImage(nullptr);
}

// ---------------------------------------------------------------- the tap

int QuorCheckoutButton::compareVersions(const std::string& a, const std::string& b) {
  // Parts are compared as numbers, not text: "10.0" is above "6.0" because 10 > 6, although a text
  // comparison would put it below.
  auto pa = versionParts(a), pb = versionParts(b);
  const auto n = std::max(pa.size(), pb.size());
  // The shorter list is filled with zeros, so "6" and "6.0" come out equal.
  pa.resize(n, 0);
  pb.resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

bool QuorCheckoutButton::isOSSupported() {
  // Version 6.0 itself passes, while 5.1.1 compares as -1 and is refused.
  return compareVersions(platform::Device::current().systemVersion, "6.0") >= 0;
}

void QuorCheckoutButton::startCheckout() {
  auto merchant = delegate();
  if (!isOSSupported()) {
    if (merchant) merchant->checkoutFailedWithError(QMCommLibrary::osVersionError());
    return;
  }
  auto self = std::static_pointer_cast<QuorCheckoutButton>(shared_from_this());
  auto record = QDataModel::sharedInstance();
  auto current = merchant ? merchant->paymentInfo() : nullptr;
  std::shared_ptr<QuorPaymentInfo> chosen = record->paymentInfo();
  if (chosen) {
    // The merchant may have changed the amount or the key since the button was set up.
    if (current) {
      // The recorded object is changed in place, so other holders see the new values too. Only the
      // amount, key and external profile id are refreshed; its other details stay as they were.
      chosen->setAmount(current->amount());
      auto from = current->merchantInfo();
      auto into = chosen->merchantInfo();
      if (!into) {
        into = std::make_shared<QuorMerchantInfo>();
        chosen->setMerchantInfo(into);
      }
      // The merchant may return the very object that is already recorded, in which case there is
      // nothing to copy.
      if (from && from != into) {
        into->merchantAPIKey = from->merchantAPIKey;
        into->externalProfileId = from->externalProfileId;
      } else if (!from) {
        // If the merchant no longer supplies its details, the old key and profile are cleared
        // rather than used for this payment.
        into->merchantAPIKey.reset();
        into->externalProfileId.reset();
      }
      record->setMerchantapikey(into->merchantAPIKey);
    }
  } else {
    // Nothing was recorded yet, so the merchant's own object is used as it is. It may be null, and
    // null is then what the library receives.
    chosen = current;
    record->setPaymentInfo(chosen);
    auto merchantInfo = chosen ? chosen->merchantInfo() : nullptr;
    record->setMerchantapikey(merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt);
  }
  const std::int32_t server = merchant ? merchant->quorServer() : 0;
  record->setQuorServer(server);

  auto library = QMCommLibrary::sharedInstance();
  // The library and the session controller get their delegate, and the library its server, before
  // checkoutWithPayment, so the checkout starts with this tap's merchant.
  library->setDelegate(merchant);
  library->setQuorServer(server);
  auto session = QSDKManager::sharedInstance();
  session->setQuorLibrarydelegate(merchant);
  library->checkoutWithPayment(chosen);

  auto tracker = QGATracking::sharedInstance();
  tracker->buttonClickwithLabel(tracker->xoButtonType(), std::string(kMerchantSite), tracker->xoButtonType(),
                                tracker->xoButtonType(), tracker->buttonType(), 0, false);
  sendZNTButtonClick();

  // Fetched again rather than reused, so the settings below go to whichever session controller is
  // current after the checkout call.
  session = QSDKManager::sharedInstance();
  session->setCheckoutButtonDelegate(self);
  // sized() reads this shared type: after an express tap it leaves rectangles alone until the type
  // is set back to 0.
  session->setQuorButtonType(isExpressButton() ? 1 : 0);
  if (!isExpressButton()) {
    session->setBtnWidth(static_cast<float>(bounds().width()));
    session->setBtnHeight(static_cast<float>(bounds().height()));
  }
  QuorAdTrackingManager::addCampaign();
}

// ---------------------------------------------------------------- event log

void QuorCheckoutButton::sendZNTButtonLoad() {
  // The type is read when the event is sent, about 0.3 seconds after setup, so it tells whether a
  // dynamic picture was available by then.
  ZNTLogger::sendZNTInfo(
      {{"E", "button_load"},
       {"ACTION", "load"},
       {"TYPE", QDataModel::sharedInstance()->dynamicButtonAvailable() ? "dynamic_checkout" : "static_checkout"}});
}

void QuorCheckoutButton::sendZNTButtonClick() {
  ZNTLogger::sendZNTInfo({{"E", "button_click"}, {"ACTION", "click"}, {"STEP", "merchant_screen"}, {"TYPE", "screen"}});
}

}  // namespace quor
