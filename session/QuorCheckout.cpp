/*
 * Runs a checkout for a merchant without the library's own button and lets it open only if the
 * merchant's status passes the button rule. invokeQuorCheckout records the payment, key and
 * server, asks for the merchant configuration, and then goes through invokeQUORSDK to
 * startCheckoutDirectly. The last step reads the payment back from the shared QDataModel, so it
 * has to be recorded first. The delayed steps run on the main queue and hold this object weakly.
 */
#include "session/QuorCheckout.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Singleton.h"
#include "platform/ui/Image.h"
#include "records/QDataModel.h"
#include "records/QuorErrorCodes.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorPaymentInfo.h"
#include "services/QSecurityManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "session/QuorUncaughtExceptionHandler.h"
#include "text/QLocalizedString.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {
constexpr const char* EVENT_CATEGORY_MERCHANT_SITE = "Merchant Site";
}

std::shared_ptr<QuorCheckout> QuorCheckout::sharedInstance() {
  static platform::SingletonSlot<QuorCheckout> slot("QuorCheckout");
  return slot.get([] { return std::make_shared<QuorCheckout>(); });
}

void QuorCheckout::invokeQuorCheckout(Completion completion, Options options,
                                      const std::shared_ptr<QuorLibraryDelegate>& delegate) {
  startGATracking = 1;
  auto tracker = QGATracking::sharedInstance();
  tracker->setGAFlow(2);
  tracker->setButtonType(5);
  tracker->setXoButtonType(std::string(QUOR_CUSTOM));
  tracker->buttonClickwithLabel(std::string(QUOR_CUSTOM), std::string(EVENT_CATEGORY_MERCHANT_SITE),
                                std::string(QUOR_CUSTOM), std::string(QUOR_CUSTOM), 5, 0, true);

  QuorUncaughtExceptionHandler::install();

  // Held weakly, so the merchant must keep its delegate alive until the checkout starts; otherwise
  // startCheckoutDirectly finds no one to hand over or report to.
  delegate_ = delegate;

  auto record = QDataModel::sharedInstance();
  // A null delegate leaves the payment, key and server recorded earlier in place, while a delegate
  // without a payment clears the payment and the key.
  if (delegate) {
    auto paymentInfo = delegate->paymentInfo();
    record->setPaymentInfo(paymentInfo);
    auto merchantInfo = paymentInfo ? paymentInfo->merchantInfo() : nullptr;
    record->setMerchantapikey(merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt);
    record->setQuorServer(delegate->quorServer());
  }

  QCheckoutButtonManager::makeSDKVersionCall();

  std::weak_ptr<QuorCheckout> weakSelf = shared_from_this();
  platform::DispatchQueue::main().after(0.1, [weakSelf, completion, options] {
    QLoadingViewController::sharedInstance()->showSpinner();
    QSDKManager::sharedInstance()->checkForMerchantConfigurationAndRenderCheckoutButton(
        [weakSelf, completion, options](std::int32_t status, std::optional<platform::Error> error) {
          QLoadingViewController::sharedInstance()->hideSpinner();
          if (error) QSDKManager::sharedInstance()->handleError(*error);
          // The status alone decides whether the checkout starts. A null button is passed because
          // the merchant draws its own.
          if (QCheckoutButtonManager::setupButton(nullptr, status)) {
            // This only schedules the start, so completion runs before the checkout opens and
            // tells the merchant that it was accepted, not that it has finished.
            if (auto self = weakSelf.lock()) self->invokeQUORSDK(options);
            if (completion) completion(error);
          } else if (completion) {
            completion(platform::Error(QLocalizedString::localizedStringForKey(kIntegrationProblem, std::nullopt),
                                       kQuorErrorMerchantStatusRefused));
          }
        });
  });
}

void QuorCheckout::invokeQUORSDK(Options options) {
  std::weak_ptr<QuorCheckout> weakSelf = shared_from_this();
  platform::DispatchQueue::main().after(0.1, [weakSelf, options] {
    if (auto self = weakSelf.lock()) self->startCheckoutDirectly(options);
  });
}

void QuorCheckout::startCheckoutDirectly(Options /*options*/) {
  auto merchant = delegate();
  if (!QuorCheckoutButton::isOSSupported()) {
    if (merchant) merchant->checkoutFailedWithError(QMCommLibrary::osVersionError());
    return;
  }
  auto paymentInfo = QDataModel::sharedInstance()->paymentInfo();
  auto library = QMCommLibrary::sharedInstance();
  // The delegate and server are handed over before checkoutWithPayment. Without a merchant the
  // library keeps the server it already had.
  library->setDelegate(merchant);
  if (merchant) library->setQuorServer(merchant->quorServer());
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  library->checkoutWithPayment(paymentInfo);
}

std::shared_ptr<platform::Image> QuorCheckout::fetchCardArtImage() {
  if (auto cached = QCheckoutButtonManager::getCachedButtonImage()) return cached;
  return platform::Image::imageNamed(kStandardCardArt);
}

bool QuorCheckout::isCustomCardArt() {
  auto shown = fetchCardArtImage();
  auto standard = platform::Image::imageNamed(kStandardCardArt);
  // With a picture missing there are no bytes to compare: two missing pictures count as standard,
  // one missing counts as custom.
  if (!shown || !standard) return shown != standard;
  // The PNG bytes are compared rather than the pointers, so the same picture loaded twice still
  // counts as standard.
  return shown->pngData() != standard->pngData();
}

void QuorCheckout::setCustomizationURL(const std::optional<std::string>& launchText) {
  QuorAdTrackingManager::sharedInstance()->updateParameters(launchText);
}

// Only the session id is dropped here; the server is read from the delegate at the next checkout.
void QuorCheckout::changeEnvironment() { QSecurityManager::sharedInstance()->setSessionId(std::nullopt); }

}  // namespace quor
