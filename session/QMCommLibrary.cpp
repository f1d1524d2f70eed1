/*
 * Leads a merchant's payment through a row of gates: backend addresses, supported version, then
 * merchant and payment data. A version list whose fetch failed may be fetched again first, so the
 * later gates can run after the call has returned. checkoutWithPayment goes on to fill QDataModel
 * and start the session, while checkForExpressCheckout only answers through its completion.
 * Refusals go to the merchant's delegate, and a logout from an observed session controller brings
 * the customer back to sign-in.
 */
#include "session/QMCommLibrary.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Singleton.h"
#include "records/QDataModel.h"
#include "records/QValidSDKVersionInfo.h"
#include "records/QuorErrorCodes.h"
#include "records/QuorLibraryDelegate.h"
#include "services/QUrls.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QMCommValidator.h"
#include "session/QSDKManager.h"
#include "text/QLocalizedString.h"

namespace quor {

unsigned char startGATracking = 0;

std::shared_ptr<QMCommLibrary> QMCommLibrary::sharedInstance() {
  // The test reset puts a fresh library in place at once; its logout observations go with the old.
  static platform::SingletonSlot<QMCommLibrary> slot("QMCommLibrary", [](auto& s) {
    // The old library is held until the block ends, so its address cannot pass to another object
    // before its observations are removed by that address.
    auto old = s.exchange(std::make_shared<QMCommLibrary>());
    platform::NotificationCenter::defaultCenter().removeObserver(old.get());
    startGATracking = 0;
  });
  return slot.get([] { return std::make_shared<QMCommLibrary>(); });
}

platform::Error QMCommLibrary::sdkVersionError() {
  return platform::Error(
      kQuorErrorDomain, kQuorErrorUnsupportedLibraryVersion,
      {{platform::kLocalizedFailureReasonErrorKey, localized("Quor Riduvori SDK Access Issue - invalid SDK version.")},
       {platform::kLocalizedRecoverySuggestionErrorKey,
        localized("Invalid version of Quor Riduvori SDK appears to be in use.")}});
}

platform::Error QMCommLibrary::osVersionError() {
  return platform::Error(
      kQuorErrorDomain, kQuorErrorUnsupportedSystemVersion,
      {{platform::kLocalizedFailureReasonErrorKey, localized("Quor Riduvori OS issue - OS version not supported.")},
       {platform::kLocalizedRecoverySuggestionErrorKey,
        localized("Upgrade the OS version to the minimum supported versions suggested in the integration guide.")}});
}

std::optional<platform::Error> QMCommLibrary::backendAddressError() {
  // The returned name completes the QUOR_ prefix below, so the merchant can read which setting to
  // change.
  const auto setting = QInsecureBackendSetting();
  if (!setting) return std::nullopt;
  return platform::Error(
      kQuorErrorDomain, kQuorErrorInsecureBackendAddress,
      {{platform::kLocalizedFailureReasonErrorKey,
        "Quor Riduvori SDK configuration issue - the setting QUOR_" + *setting + " is not an https address."},
       {platform::kLocalizedRecoverySuggestionErrorKey,
        std::string("Set the backend base addresses to https addresses (plain http only for a service on this "
                    "machine).")}});
}

void QMCommLibrary::reportFailure(const platform::Error& error) {
  // The delegate is held weakly; locking it keeps it alive during the call. Without a delegate the
  // error is dropped.
  if (auto merchant = delegate()) merchant->checkoutFailedWithError(error);
}

// Only a received list can refuse. While the fetch is unfinished or has failed the answer is true,
// so a network problem does not block a checkout. A false answer has already told the merchant and
// closed the session, so callers must not report it again.
bool QMCommLibrary::checkIfSDKVersionIsSupported() {
  auto info = QValidSDKVersionInfo::sharedInstance();
  if (info->sdkVersionCheckStatus() != QValidSDKVersionInfo::kReceived) return true;
  if (info->containsVersion(QMcomSDKVersion)) return true;
  reportFailure(sdkVersionError());
  QSDKManager::sharedInstance()->closeSDKWithCompletionHandler(nullptr);
  return false;
}

void QMCommLibrary::withFreshVersionList(std::function<void()> next) {
  auto info = QValidSDKVersionInfo::sharedInstance();
  const auto kind = info->sdkVersionError();
  // Both parts must hold: the status says the fetch failed, and the kind is one of these two. A
  // failure of another kind goes straight to next.
  const bool refetch = (kind == QValidSDKVersionInfo::kOffline || kind == QValidSDKVersionInfo::kOtherFailure) &&
                       info->sdkVersionCheckStatus() == QValidSDKVersionInfo::kFailed;
  if (!refetch) {
    next();
    return;
  }
  // The result is ignored on purpose of the flow: next runs after success and failure alike and
  // reads the outcome from QValidSDKVersionInfo.
  QCheckoutButtonManager::fetchSupportedSDKVersions(
      [next = std::move(next)](bool, std::optional<platform::Error>) { next(); });
}

void QMCommLibrary::checkoutWithPayment(const std::shared_ptr<QuorPaymentInfo>& paymentInfo) {
  if (auto error = backendAddressError()) {
    reportFailure(*error);
    return;
  }
  // The weak pointer keeps a pending fetch from prolonging the library's life; if the library is
  // gone by then, nothing starts. shared_from_this needs an instance owned by a shared_ptr, as
  // sharedInstance provides.
  std::weak_ptr<QMCommLibrary> weakSelf = shared_from_this();
  withFreshVersionList([weakSelf, paymentInfo] {
    auto self = weakSelf.lock();
    if (self && self->checkIfSDKVersionIsSupported()) self->proceedFurtherOnSuccessSDKVersionCheck(paymentInfo);
  });
}

void QMCommLibrary::proceedFurtherOnSuccessSDKVersionCheck(const std::shared_ptr<QuorPaymentInfo>& paymentInfo) {
  if (!validateMerchantandPaymentInfo(paymentInfo)) return;
  auto record = QDataModel::sharedInstance();
  // The record is filled before the controller loads its first screen, so whatever reads it from
  // there on finds this payment and server.
  record->setPaymentInfo(paymentInfo);
  record->setQuorServer(quorServer_);
  QSDKManager::sharedInstance()->loadInitialViewController();
  observeLogoutOfCurrentSessionController();
}

bool QMCommLibrary::validateMerchantandPaymentInfo(const std::shared_ptr<QuorPaymentInfo>& paymentInfo) {
  // A missing payment information also means missing merchant information, which wins.
  auto merchantError = QMCommValidator::validateZolMerchantInfo(paymentInfo ? paymentInfo->merchantInfo() : nullptr);
  // Both checks run before either result is used, but the merchant hears at most one error.
  auto paymentError = QMCommValidator::validateZolPaymentInfo(paymentInfo);
  if (merchantError) {
    reportFailure(*merchantError);
    return false;
  }
  if (paymentError) {
    reportFailure(*paymentError);
    return false;
  }
  return true;
}

void QMCommLibrary::checkForExpressCheckout(const std::shared_ptr<QuorPaymentInfo>& paymentInfo,
                                            Completion completion) {
  if (auto error = backendAddressError()) {
    reportFailure(*error);
    if (completion) completion(error);
    return;
  }
  std::weak_ptr<QMCommLibrary> weakSelf = shared_from_this();
  withFreshVersionList([weakSelf, paymentInfo, completion] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!self->checkIfSDKVersionIsSupported()) {
      // The express panel waits for this answer: give it the error the merchant already heard.
      if (completion) completion(sdkVersionError());
      return;
    }
    // The delegate gets the detailed validation error from this call; the completion below gets
    // only a general one with code 0, or none when the input is valid.
    const bool valid = self->validateMerchantandPaymentInfo(paymentInfo);
    if (completion)
      completion(valid ? std::nullopt : std::optional<platform::Error>(platform::Error("QErrorDomain", 0)));
  });
  // Runs without waiting for the version list or the validation, whereas checkoutWithPayment
  // observes only once the session is loaded.
  observeLogoutOfCurrentSessionController();
}

void QMCommLibrary::observeLogoutOfCurrentSessionController() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // An observation whose controller is gone can never fire again; dropped before the new one is
  // added (a dead controller's address may be the new one's), so that an app does not keep one
  // observation, and with it the controller's storage, for every checkout it ever made.
  std::erase_if(logoutObservations_, [&](const LogoutObservation& o) {
    if (!o.controller.expired()) return false;
    // The sender is used as an address to match the registration and is not dereferenced, so it
    // may belong to a controller already destroyed.
    center.removeObserver(this, QSDKManager::kNotificationLogout, o.sender);
    return true;
  });
  auto controller = QSDKManager::sharedInstance();
  std::weak_ptr<QSDKManager> weakController = controller;
  std::weak_ptr<QMCommLibrary> weakSelf = shared_from_this();
  logoutObservations_.push_back({weakController, controller.get()});
  // Each registration adds one observation. The handler also checks that the registered
  // controller is still alive, so a new controller that happens to reuse a dead one's
  // address is not mistaken for it.
  center.addObserver(
      this, QSDKManager::kNotificationLogout,
      [weakSelf, weakController](const platform::Notification& note) {
        auto registered = weakController.lock();
        if (!registered || note.object != registered.get()) return;
        // The center holds no strong reference to the library through this handler, so an
        // observation cannot keep it alive.
        if (auto self = weakSelf.lock()) self->logoutUser();
      },
      controller.get());
}

void QMCommLibrary::logoutUser() {
  // The controller is looked up when the delay ends, so the one current at that time is sent to
  // sign-in. Nothing is captured, so this happens even if the library is gone by then.
  platform::DispatchQueue::main().after(0.3, [] { QSDKManager::sharedInstance()->logoutAndGoToSignIn(); });
}

}  // namespace quor
