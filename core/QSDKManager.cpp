/*
 * Keeps the one session manager of the process and runs the start, replacement and end of a
 * checkout session. Callers reach it through sharedInstance(), which creates it on demand, stores
 * it in a slot guarded by a lock and then sets up its locale callbacks and visit id.
 * selfDestruct() swaps in a successor, while closing keeps the object and tears down the service
 * managers, tokens and data model around it. The visit id is mirrored in persistent storage, so a
 * successor can pick it up again.
 */
#include "core/QSDKManager.h"

#include <mutex>

#include "core/QDataModel.h"
#include "core/QDataStorageManager.h"
#include "core/QMerchantConfig.h"
#include "core/QSecurityManager.h"
#include "core/QuorLibraryDelegate.h"
#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "text/QLocaleManager.h"
#include "text/QLocalizedString.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"
#include "ui/QNavigationController.h"

namespace quor {

namespace {

// A static inside the function is built on first use, so the lock is ready even for calls made
// while other statics are being set up.
std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

// Read and changed only while classLock() is held.
std::shared_ptr<QSDKManager>& instanceSlot() {
  static std::shared_ptr<QSDKManager> instance;
  return instance;
}

}  // namespace

// ---------------------------------------------------------------- creation and replacement

std::shared_ptr<QSDKManager> QSDKManager::sharedInstance() {
  // The hook is registered once per process, however often the instance is replaced, and acts on
  // whatever the slot holds when it runs.
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QSDKManager", [] {
      std::shared_ptr<QSDKManager> old;
      {
        std::lock_guard<std::mutex> guard(classLock());
        // Moving empties the slot, so the next sharedInstance() call builds a new manager. The old
        // one is stopped and released after the lock is given up, because the lock is not
        // recursive and code that asked for the manager under it would hang.
        old = std::move(instanceSlot());
      }
      if (old) old->stopObservingApplication();
    });
  });
  std::shared_ptr<QSDKManager> created;
  {
    std::lock_guard<std::mutex> guard(classLock());
    if (instanceSlot()) return instanceSlot();
    created = std::make_shared<QSDKManager>();
    // Stored before init() runs, so that a nested sharedInstance() call gets this object instead
    // of creating another.
    instanceSlot() = created;
  }
  // Outside the lock: the set-up asks other managers, which may ask for the controller.
  created->init();
  return created;
}

bool QSDKManager::hasInstance() {
  std::lock_guard<std::mutex> guard(classLock());
  return instanceSlot() != nullptr;
}

std::shared_ptr<QSDKManager> QSDKManager::existingInstance() {
  std::lock_guard<std::mutex> guard(classLock());
  return instanceSlot();
}

QSDKManager::QSDKManager() = default;

// Removes the observer for every notification, while stopObservingApplication() removes it for
// five named ones.
QSDKManager::~QSDKManager() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Kept apart from the constructor because shared_from_this() works only once a shared_ptr owns the
// object.
void QSDKManager::init() {
  // Both callbacks hold weak pointers, so registering them keeps neither manager alive. Once the
  // sign-in manager is gone the first one answers false.
  std::weak_ptr<QSignInManager> signIn = QSignInManager::sharedInstance();
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  QLocaleManager::sharedInstance()->initializeWithLocalePersistenceCallBack(
      [signIn] {
        auto manager = signIn.lock();
        return manager ? manager->hasUserRememberedEmailAddress() : false;
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->modifyNavBarForSandbox();
      });

  // A stored text is taken over as the visit id; a missing value or one of another type leads to a
  // new id.
  auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKGACD45);
  if (stored && stored->is_string()) {
    sdkVisitId_ = stored->get<std::string>();
  } else {
    internalUpdateVisitID();
  }
}

void QSDKManager::internalUpdateVisitID() {
  auto correlation = QDataModel::sharedInstance()->createCorrelationIdforaDevice();
  // A correlation id "abc" gives "QUC_IOS_abc"; without one the prefix alone is the id.
  sdkVisitId_ = "QUC_IOS_" + correlation.value_or("");
  QDataStorageManager::storeObject(nlohmann::json(*sdkVisitId_), kQSDKGACD45);
}

// Gives no key when the payment info, the merchant info or the key itself is missing.
std::optional<std::string> QSDKManager::getMerchantAPIKey() {
  auto paymentInfo = QDataModel::sharedInstance()->paymentInfo();
  auto merchantInfo = paymentInfo ? paymentInfo->merchantInfo() : nullptr;
  return merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt;
}

void QSDKManager::updateVisitIDIfNeeded() {
  // Goes through sharedInstance(), so it may create the manager, and then replaces the id both in
  // memory and in storage.
  if (QDataStorageManager::cookiesSuppressed()) sharedInstance()->internalUpdateVisitID();
}

// Replaces the manager rather than just dropping it: a fresh one is in the slot when this returns,
// and the merchant's header image is carried over to it.
void QSDKManager::selfDestruct() {
  std::shared_ptr<QSDKManager> old;
  {
    std::lock_guard<std::mutex> guard(classLock());
    old = std::move(instanceSlot());
  }
  auto headerImage = old ? old->merchantHeaderImage_ : nullptr;
  if (old) old->stopObservingApplication();
  // Lets go of the old manager before its successor is built. If nobody else holds it, its
  // destructor runs here, outside the lock.
  old.reset();

  auto fresh = sharedInstance();
  fresh->setMerchantHeaderImage(headerImage);

  auto wipe = QDataStorageManager::retrieveObjectForKey(kQSDKCookieShouldBeWiped);
  // Only a stored boolean true wipes the saved id, and the fresh manager still keeps its own in
  // memory. In the other case the id is written back to storage.
  if (wipe && wipe->is_boolean() && wipe->get<bool>()) {
    QDataStorageManager::removeObjectForKey(kQSDKGACD45);
  } else if (fresh->sdkVisitId_) {
    QDataStorageManager::storeObject(nlohmann::json(*fresh->sdkVisitId_), kQSDKGACD45);
  }
}

void QSDKManager::setLocalSessionMonitor(std::shared_ptr<QLocalSessionMonitor> monitor) {
  localSessionMonitor_ = std::move(monitor);
}

std::shared_ptr<QNavigationController> QSDKManager::navVC() const { return navVC_; }
void QSDKManager::setNavVC(std::shared_ptr<QNavigationController> v) { navVC_ = std::move(v); }


// ---------------------------------------------------------------- device facts

bool QSDKManager::isIPad() { return platform::Device::current().idiom == platform::InterfaceIdiom::Pad; }

bool QSDKManager::isRetina() { return platform::Device::current().scale == 2.0; }

// On a pad the SDK window has a fixed size of 375 by 568; on other devices it takes the screen's
// size.
double QSDKManager::sdkWindowWidth() { return isIPad() ? 375 : platform::Device::current().screenSize.width; }

double QSDKManager::sdkWindowHeight() { return isIPad() ? 568 : platform::Device::current().screenSize.height; }

std::optional<std::string> QSDKManager::getRememberedUserName() const {
  return QSignInManager::sharedInstance()->showEmailAddressForReturnedUser();
}

// ---------------------------------------------------------------- start of a checkout

void QSDKManager::loadInitialViewController() {}

void QSDKManager::modifyNavBarForSandbox() {}

void QSDKManager::stopObservingApplication() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {platform::kApplicationDidEnterBackgroundNotification,
                           platform::kApplicationWillEnterForegroundNotification,
                           platform::kApplicationWillTerminateNotification,
                           platform::kApplicationWillResignActiveNotification,
                           platform::kApplicationDidBecomeActiveNotification}) {
    center.removeObserver(this, name);
  }
}

// ---------------------------------------------------------------- merchant status

void QSDKManager::checkForMerchantConfigurationAndRenderCheckoutButton(MerchantStatusCompletion completion) {
  // A check function that has been set takes over completely: it gets the completion, and the
  // status is not touched here.
  if (merchantStatusCheck_) {
    merchantStatusCheck_(std::move(completion));
    return;
  }
  // Until the service check exists the merchant counts as active.
  currentMerchantAPIStatus_ = 100;
  if (completion) completion(currentMerchantAPIStatus_, std::nullopt);
}

// ---------------------------------------------------------------- session status and endings

void QSDKManager::setCurrentSDKStatus(std::int32_t status) { currentSDKStatus_ = status; }

// The completion runs either way: after the cancel when the session has an intent, at once when it
// has none. An empty intent id counts as none, and an empty completion is allowed.
void QSDKManager::cancelIntentIfApplicableWithCompletionHandler(std::function<void()> completion) {
  auto intents = QIntentManager::sharedInstance();
  auto intentId = intents->intentIdForSession();
  if (intentId && !intentId->empty()) {
    intents->cancelIntentWithCompletion([completion] {
      if (completion) completion();
    }, *intentId);
    return;
  }
  if (completion) completion();
}

// Ends the session step by step: tracking first, then the session's state and tokens, then the
// managers, and the data model near the end. The steps that still need a manager stand before
// perishManagers().
void QSDKManager::closeSDKWithCompletionHandler(CloseCompletion /*completion*/) {
  auto tracker = QGATracking::sharedInstance();
  tracker->stopGATRACKING();
  QGATracking::selfDestruct();
  // A remembered customer keeps the chosen language. This must be asked before perishManagers()
  // drops the sign-in manager that knows the answer.
  if (!QSignInManager::sharedInstance()->hasUserRememberedEmailAddress()) {
    QLocaleManager::sharedInstance()->setUserSelectedLocale(std::nullopt);
  }
  stopObservingApplication();
  QIntentManager::sharedInstance()->setIntentIdForSession(std::nullopt);
  setCurrentSDKStatus(kStatusClosed);
  auto tokens = QTokenManager::sharedInstance();
  tokens->setAccessToken(std::nullopt);
  tokens->logoutV2Token();
  QDataStorageManager::removeObjectForKey(kQSDKCrashReportingDetails);
  perishManagers();
  QLocaleManager::sharedInstance()->resetSDKLocale();
  QDataModel::selfDestruct();
  oAuthFlowEnabled_ = false;
}

void QSDKManager::logoutAndGoToSignIn() {}

// Clears only the access token and the session id; unlike closing, it leaves the managers and the
// intent in place.
void QSDKManager::kickUserToSignIn() {
  // The previous customer's credentials must not outlive the return to sign-in.
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
}

// Leaves out the tracker and the data model, which closeSDKWithCompletionHandler() drops itself.
void QSDKManager::perishManagers() {
  QPaymentInstrumentManager::selfDestruct();
  QAddressManager::selfDestruct();
  QSignInManager::selfDestruct();
  QIntentManager::selfDestruct();
  QTokenManager::selfDestruct();
}

}  // namespace quor

namespace quor {

void QSDKManager::handleError(const std::optional<platform::Error>& /*error*/) {}

// Until the session endings are built: a confirmed cancel cancels the intent, tells the merchant
// and closes.
void QSDKManager::cancelCheckout() {
  // The callback holds a strong pointer, so the manager outlives a cancel that finishes later.
  auto self = shared_from_this();
  cancelIntentIfApplicableWithCompletionHandler([self] {
    // The merchant is told before the session is torn down; a delegate that is already gone is
    // skipped.
    if (auto delegate = self->quorLibrarydelegate().lock()) delegate->checkoutCancelled();
    self->closeSDKWithCompletionHandler(nullptr);
  });
}

// Without a navigation controller the height is 0.
double QSDKManager::sdkNavBarHeight() const {
  return navVC_ ? navVC_->navigationBar()->frame().height() : 0;
}

// Tells how far the view's container reaches below the window: a container ending at 800 in a
// window 768 high gives 32. A view that is not loaded, has no container or lacks a key window
// gives 0.
double QSDKManager::keyBoardCorrectionForiPad() const {
  auto view = navVC_ ? navVC_->viewIfLoaded() : nullptr;
  auto container = view ? view->superview() : nullptr;
  auto window = platform::Application::sharedApplication().keyWindow();
  if (!container || !window) return 0;
  return container->frame().maxY() - window->frame().height();
}

}  // namespace quor
