/*
 * Drives one checkout from its first screen to its dismissal, through a single shared controller.
 * A start picks the first screen, builds the navigation stack, presents it and subscribes to the
 * application's notifications; the session monitor, touches and errors then call back into the
 * same object. A set navVC_ marks a checkout as open, while currentSDKStatus_ says how its session
 * stands. Closing first tears down the managers that served the customer, and swaps the controller
 * for a fresh one only once the stack has left the screen. Callbacks registered for the checkout's
 * duration hold weak references, so they do not keep a replaced controller alive.
 */
#include "session/QSDKManager.h"

#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/signin/QWelcomeViewController.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Singleton.h"
#include "platform/http/URLError.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QErrorCodes.h"
#include "records/QLocalSessionMonitor.h"
#include "records/QLocaleManager.h"
#include "records/QMerchantConfig.h"
#include "records/QuorLibraryDelegate.h"
#include "services/QAddressManager.h"
#include "services/QDataAccessManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "session/QErrorAlerts.h"
#include "session/QLibraryWarmUp.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"
#include "ui/QNotificationView.h"
#include "ui/QViewController.h"

namespace quor {

namespace {

constexpr const char* kSandboxBannerText = "FOR TESTING PURPOSES ONLY";

std::shared_ptr<platform::Window> keyWindow() { return platform::Application::sharedApplication().keyWindow(); }

// Absent when no locale is set; the value is passed as the country argument of the text lookups
// below.
std::optional<std::string> sdkCountryCode() {
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  if (!locale) return std::nullopt;
  return locale->shortCountryName;
}

// The privacy cover's picture for a window of the given height, if there is one.
const char* coverImageForHeight(double height) {
  // Heights are compared exactly, so only these four window heights have a picture: 568 picks the
  // 640x1136 one, while 600 gives null.
  if (height == 480) return "QXO_LoadingScreen_640x960";
  if (height == 568) return "QXO_LoadingScreen_640x1136";
  if (height == 667) return "QXO_LoadingScreen_750x1334";
  if (height == 736) return "QXO_LoadingScreen_1242x2208.png";
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- creation and replacement

platform::SingletonSlot<QSDKManager>& QSDKManager::slot() {
  // Built on first use. The function given to the slot empties it and takes the removed controller
  // off the application notifications, so it stops reacting even while someone still holds a
  // reference.
  static platform::SingletonSlot<QSDKManager> slot("QSDKManager", [](auto& s) {
    if (auto old = s.exchange(nullptr)) old->stopObservingApplication();
  });
  return slot;
}

std::shared_ptr<QSDKManager> QSDKManager::sharedInstance() {
  bool created = false;
  // Only the call that really built the object goes on to init. The set-up is not in the
  // constructor because init uses shared_from_this, which works only once a shared_ptr owns the
  // object.
  auto instance = slot().get([] { return std::make_shared<QSDKManager>(); }, &created);
  // Outside the lock: the set-up asks other managers, which may ask for the controller.
  if (created) instance->init();
  return instance;
}

bool QSDKManager::hasInstance() { return slot().current() != nullptr; }

// May be null. Late callbacks use this form when they should update a controller that exists but
// not bring one into being.
std::shared_ptr<QSDKManager> QSDKManager::existingInstance() { return slot().current(); }

// The layers below the session reach the controller through its interface (records/).
std::shared_ptr<QSessionController> QSessionController::sharedInstance() { return QSDKManager::sharedInstance(); }

std::shared_ptr<QSessionController> QSessionController::existingInstance() { return QSDKManager::existingInstance(); }

void QSessionController::updateVisitIDIfNeeded() { QSDKManager::updateVisitIDIfNeeded(); }

QSDKManager::QSDKManager() = default;

QSDKManager::~QSDKManager() {
  // Observers are registered under this raw address, so all of them must go before the memory can
  // be reused by another object.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (localSessionMonitor_) localSessionMonitor_->stopMonitoring();
}

void QSDKManager::init() {
  QLibraryWarmUp::start();
  // The monitor is only put in place here; it starts counting when setCurrentSDKStatus enters the
  // active status.
  setLocalSessionMonitor(QLocalSessionMonitor::create());

  // Held weakly because perishManagers drops the sign-in manager while the locale manager may
  // still keep this callback. Once the manager is gone, the answer is false.
  std::weak_ptr<QSignInManager> signIn = QSignInManager::sharedInstance();
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  QLocaleManager::sharedInstance()->initializeWithLocalePersistenceCallBack(
      [signIn] {
        auto manager = signIn.lock();
        return manager ? manager->hasUserRememberedEmailAddress() : false;
      },
      [weakSelf] {
        // Lets the locale manager have the sandbox banner rewritten; without an open stack the
        // call does nothing.
        if (auto self = weakSelf.lock()) self->modifyNavBarForSandbox();
      });

  auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKGACD45);
  // A stored id of the right type is used again, so the visit id stays the same across
  // controllers; a missing or non-text value leads to a new one.
  if (stored && stored->is_string()) {
    sdkVisitId_ = stored->get<std::string>();
  } else {
    internalUpdateVisitID();
  }
}

void QSDKManager::internalUpdateVisitID() {
  auto correlation = QDataModel::sharedInstance()->createCorrelationIdforaDevice();
  // If no correlation id can be made, the visit id is the bare prefix "QUC_IOS_". It is stored at
  // once, so the next init finds it.
  sdkVisitId_ = "QUC_IOS_" + correlation.value_or("");
  QDataStorageManager::storeObject(nlohmann::json(*sdkVisitId_), kQSDKGACD45);
}

void QSDKManager::updateVisitIDIfNeeded() {
  // While cookies are not suppressed the present id is kept; otherwise a new one is made, creating
  // the controller first if there is none.
  if (QDataStorageManager::cookiesSuppressed()) sharedInstance()->internalUpdateVisitID();
}

// Replaces the controller instead of just dropping it. The slot is emptied first, since otherwise
// sharedInstance would hand back the old object.
void QSDKManager::selfDestruct() {
  std::shared_ptr<QSDKManager> old = slot().exchange(nullptr);
  // The merchant's picture is taken over before the old controller is let go, so the next checkout
  // can show it without a new download.
  auto headerImage = old ? old->merchantHeaderImage_ : nullptr;
  if (old) old->stopObservingApplication();
  // Gives up this function's own reference before the replacement is built. If it was the last
  // one, the old destructor runs now and stops its monitor before the new controller creates
  // another.
  old.reset();

  auto fresh = sharedInstance();
  fresh->setMerchantHeaderImage(headerImage);

  auto wipe = QDataStorageManager::retrieveObjectForKey(kQSDKCookieShouldBeWiped);
  // With the wipe flag set, only the stored id is removed; the fresh controller keeps its copy in
  // memory. Without the flag the id is written back, so it outlasts the swap.
  if (wipe && wipe->is_boolean() && wipe->get<bool>()) {
    QDataStorageManager::removeObjectForKey(kQSDKGACD45);
  } else if (fresh->sdkVisitId_) {
    QDataStorageManager::storeObject(nlohmann::json(*fresh->sdkVisitId_), kQSDKGACD45);
  }
}

void QSDKManager::setLocalSessionMonitor(std::shared_ptr<QLocalSessionMonitor> monitor) {
  // The old monitor is stopped before its pointer is lost, or it could still report an expiry for
  // a session nobody watches through it. Passing null leaves the controller without a monitor.
  if (localSessionMonitor_) localSessionMonitor_->stopMonitoring();
  localSessionMonitor_ = std::move(monitor);
}

std::shared_ptr<QNavigationController> QSDKManager::navVC() const { return navVC_; }
void QSDKManager::setNavVC(std::shared_ptr<QNavigationController> v) { navVC_ = std::move(v); }

std::shared_ptr<platform::View> QSDKManager::navView() const { return navVC_ ? navVC_->view() : nullptr; }

// ---------------------------------------------------------------- device facts

double QSDKManager::sdkNavBarHeight() const {
  if (!navVC_) return 0;
  auto bar = navVC_->navigationBar();
  return bar ? bar->frame().height() : 0;
}

double QSDKManager::keyBoardCorrectionForiPad() const {
  auto view = navView();
  auto container = view ? view->superview() : nullptr;
  auto window = keyWindow();
  if (!container || !window) return 0;
  // Measures how far the container's lower edge passes the window's height: y 200 plus height 600
  // in a window of 768 gives 32. A negative result means it ends above that edge; a missing view
  // or window gives 0.
  return container->frame().y() + container->frame().height() - window->frame().height();
}

std::optional<std::string> QSDKManager::getRememberedUserName() const {
  return QSignInManager::sharedInstance()->showEmailAddressForReturnedUser();
}

std::vector<std::shared_ptr<QLocale>> QSDKManager::acceptedShippingLocales() const {
  // The filter runs anew on every call, so a change in the merchant's constraints or in the locale
  // list shows the next time someone asks.
  return QLocale::arrayFilteredByCountryShortName(QMerchantConfig::sharedInstance()->shippingContraints(),
                                                  QLocaleManager::sharedInstance()->qlocaleList());
}

std::vector<std::shared_ptr<QLocale>> QSDKManager::acceptedBillingLocales() const {
  return QLocale::arrayFilteredByCountryShortName(QMerchantConfig::sharedInstance()->billingConstraints(),
                                                  QLocaleManager::sharedInstance()->qlocaleList());
}

// ---------------------------------------------------------------- start of a checkout

void QSDKManager::loadInitialViewController() {
  QUOR_ASSERT_MAIN_THREAD();
  // A second start while a stack exists does nothing; the way to a new one is closing, which puts
  // a fresh controller without a stack in the slot.
  if (navVC_) return;

  QuorAdTrackingManager::sharedInstance()->updateFlow("PAY_ENROLL");
  auto locales = QLocaleManager::sharedInstance();
  // Comes before the screens and the banner are created, so that texts looked up along the way
  // follow the refreshed language.
  locales->updateLanguageAndCountry();
  locales->setDisplayNonRomanRestrictionMessage(true);

  std::shared_ptr<QViewController> first;
  auto merchant = quorLibrarydelegate().lock();
  auto signIn = QSignInManager::sharedInstance();
  // The order of the cases matters: a merchant that suppresses enrollment gets sign-in even for an
  // unknown customer. A merchant that is gone, or gives no answer, counts as not suppressing.
  if (merchant && merchant->suppressEnrollment().value_or(false)) {
    auto screen = std::make_shared<QSignInViewController>();
    screen->setSuppressEnrollment(true);
    first = screen;
    QGATracking::sharedInstance()->setLoginStatus(2);
  } else if (signIn->hasUserRememberedEmailAddress() || signIn->hasUserEverDoneCheckoutWithZol()) {
    auto screen = std::make_shared<QSignInViewController>();
    screen->setSuppressEnrollment(false);
    first = screen;
    QGATracking::sharedInstance()->setLoginStatus(2);
  } else {
    first = std::make_shared<QSignUpViewController>();
    QGATracking::sharedInstance()->setLoginStatus(1);
  }

  std::shared_ptr<QViewController> root = first;
  // The welcome page goes in front of the chosen screen and keeps it as its next controller, so
  // the choice above holds either way.
  if (QMerchantConfig::sharedInstance()->readyToShowWelcomePage()) {
    auto welcome = std::make_shared<QWelcomeViewController>();
    welcome->setNextController(first);
    root = welcome;
  }

  setNavVC(QViewController::baseNavigationController());
  // The banner is attached to the stack's view, so this can work only after setNavVC.
  modifyNavBarForSandbox();
  navVC_->setViewControllers({root}, false);
  presentViewControllerandObservers();
}

// Can be called any number of times: it first looks for its own banner by tag, then removes it,
// renews its text or builds it. The start of a checkout and the locale callback both rely on that.
void QSDKManager::modifyNavBarForSandbox() {
  auto view = navView();
  if (!view) return;
  std::shared_ptr<platform::View> banner;
  for (const auto& sub : view->subviews()) {
    if (sub->tag() == kSandboxBannerTag) {
      banner = sub;
      break;
    }
  }
  // The banner belongs to server 2 alone; after a switch to another server, one left from before
  // is taken down.
  if (QDataModel::sharedInstance()->quorServer() != 2) {
    if (banner) banner->removeFromSuperview();
    return;
  }
  if (banner) {
    // The banner speaks the checkout's language, which a customer's sign-in or choice can change.
    for (const auto& sub : banner->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(sub)) label->setText(localized(kSandboxBannerText));
    return;
  }

  const platform::Color orange = platform::Color::rgba(0.9882352941176471, 0.6, 0, 1);
  banner = std::make_shared<platform::View>(platform::Rect(0, 20, sdkWindowWidth(), 36));
  banner->setTag(kSandboxBannerTag);
  banner->setBackgroundColor(orange);
  // The label is inset by 20 on each side: a window 320 wide gives a label 280 wide, in the
  // banner's own coordinates.
  auto label = std::make_shared<platform::Label>(platform::Rect(20, 10, sdkWindowWidth() - 40, 20));
  label->setText(localized(kSandboxBannerText));
  label->setFont(QFontManager::SDKBoldFont(12));
  label->setTextColor(platform::Color::blackColor());
  label->setBackgroundColor(orange);
  label->setTextAlignment(platform::TextAlignment::Center);
  banner->addSubview(label);
  view->addSubview(banner);
}

// Tries the merchant's own choice first, then the controller owning the window's first subview,
// then the window's root controller. The result can be null, so the caller has to check it.
std::shared_ptr<platform::ViewController> QSDKManager::fetchBaseViewControllerForSDK() {
  if (auto merchant = quorLibrarydelegate().lock()) {
    if (auto base = merchant->baseViewControllerForSDKLaunch()) return base;
  }
  auto window = keyWindow();
  if (!window) return nullptr;
  if (!window->subviews().empty()) {
    if (auto owner = window->subviews().front()->viewController()) return owner;
  }
  return window->rootViewController();
}

void QSDKManager::presentViewControllerandObservers() {
  QUOR_ASSERT_MAIN_THREAD();
  auto base = fetchBaseViewControllerForSDK();
  if (navVC_ && base) {
    if (isIPad()) {
      navVC_->setPreferredContentSize({375, 568});
      navVC_->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
      navVC_->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
      base->presentViewController(navVC_, false, nullptr);
      navVC_->setPreferredContentSize({375, 568});
      const auto& device = platform::Device::current();
      const auto frame = device.applicationFrame();
      const double w = frame.width(), h = frame.height();
      const bool portrait = device.statusBarOrientation == platform::InterfaceOrientation::Portrait ||
                            device.statusBarOrientation == platform::InterfaceOrientation::PortraitUpsideDown;
      navVC_->view()->setFrame(portrait ? platform::Rect(h * 0.5 - 284, w * 0.5 - 187, 375, 568)
                                        : platform::Rect(w * 0.5 - 284, h * 0.5 - 187, 568, 375));
    } else {
      navVC_->setModalPresentationStyle(platform::ModalPresentationStyle::FormSheet);
      base->presentViewController(navVC_, true, nullptr);
    }
  }
  sdkPresented_ = true;
  // No completion is passed, so the checkout does not wait for the profiling or hear its result.
  QSecurityManager::sharedInstance()->doThreatMetrixProfilingWithCompletion(nullptr);

  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  // Ties a notification to a member function. The object's address serves as the key for removal,
  // and the weak reference keeps the notification centre from holding the controller alive. A name
  // added below must also be added to stopObservingApplication.
  auto observe = [&](const char* name, void (QSDKManager::*handler)()) {
    center.addObserver(this, name, [weakSelf, handler](const platform::Notification&) {
      if (auto self = weakSelf.lock()) ((*self).*handler)();
    });
  };
  observe(platform::kApplicationDidEnterBackgroundNotification, &QSDKManager::applicationDidEnterBackground);
  observe(platform::kApplicationDidBecomeActiveNotification, &QSDKManager::applicationDidBecomeActive);
  observe(platform::kApplicationWillEnterForegroundNotification, &QSDKManager::applicationWillEnterForeground);
  observe(platform::kApplicationWillTerminateNotification, &QSDKManager::applicationWillTerminate);
  observe(platform::kApplicationWillResignActiveNotification, &QSDKManager::applicationWillResignActive);
}

void QSDKManager::stopObservingApplication() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removes these five names one by one, so anything else registered under the same address stays
  // until the destructor. Removing them again does no harm to the paths that may come here twice.
  for (const char* name :
       {platform::kApplicationDidEnterBackgroundNotification, platform::kApplicationWillEnterForegroundNotification,
        platform::kApplicationWillTerminateNotification, platform::kApplicationWillResignActiveNotification,
        platform::kApplicationDidBecomeActiveNotification}) {
    center.removeObserver(this, name);
  }
}

// ---------------------------------------------------------------- privacy cover

void QSDKManager::applicationWillResignActive() {
  // One cover at a time: a second one would overwrite the pointer to the first, which could then
  // no longer be removed from the window.
  if (splashScreenView_) return;
  auto window = keyWindow();
  if (!window) return;
  splashScreenView_ = std::make_shared<platform::View>(window->frame());
  if (const char* name = coverImageForHeight(window->frame().height())) {
    splashScreenView_->setBackgroundColor(platform::Color::colorWithPatternImage(platform::Image::imageNamed(name)));
  }
  splashScreenView_->setClipsToBounds(true);
  // Added to the window and not to the checkout's view, so it lies over the host app's content as
  // well.
  window->addSubview(splashScreenView_);

  auto& app = platform::Application::sharedApplication();
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  // An expired task has to be ended by its owner. The handler does that and clears the id, so the
  // same task is not ended twice.
  backgroundTask_ = app.beginBackgroundTaskWithExpirationHandler([weakSelf] {
    auto self = weakSelf.lock();
    if (!self || !self->backgroundTask_) return;
    platform::Application::sharedApplication().endBackgroundTask(*self->backgroundTask_);
    self->backgroundTask_.reset();
  });
}

void QSDKManager::removePrivacyCover() {
  // Doing nothing without a cover lets every ending call this freely, as well as both return
  // events below; the first to arrive removes the cover and the second finds none.
  if (!splashScreenView_) return;
  splashScreenView_->removeFromSuperview();
  splashScreenView_.reset();
}

void QSDKManager::applicationDidBecomeActive() { removePrivacyCover(); }

void QSDKManager::applicationWillEnterForeground() { removePrivacyCover(); }

// ---------------------------------------------------------------- Roman-characters notice

void QSDKManager::adjustGUIForNonRomanLanguageIfApplicable() {
  auto locales = QLocaleManager::sharedInstance();
  auto locale = locales->sdkLocale();
  // An absent language code compares unequal to "zh", so a locale without one is treated like any
  // other language.
  const bool chinese = locale && locale->languageCode == std::optional<std::string>("zh");
  if (chinese && locales->displayNonRomanRestrictionMessage()) {
    auto top = navVC_ ? navVC_->topViewController() : nullptr;
    if (top) {
      // The notice needs a view to sit on; with no stack or no top screen it is skipped and the
      // flag stays as it is.
      QNotificationView::showNotificationWithText(localized("Please use Roman characters only", sdkCountryCode()),
                                                  top->view());
    }
  } else if (!chinese) {
    // Leaving Chinese arms the notice again, so it can appear on the next switch back.
    locales->setDisplayNonRomanRestrictionMessage(true);
  }
}

// ---------------------------------------------------------------- merchant status

void QSDKManager::checkForMerchantConfigurationAndRenderCheckoutButton(MerchantStatusCompletion completion) {
  // A check set here takes over completely: it receives the completion, and neither the record nor
  // the service is consulted.
  if (merchantStatusCheck_) {
    merchantStatusCheck_(std::move(completion));
    return;
  }
  auto record = QDataModel::sharedInstance();
  if (!record->merchantapikey() || record->merchantapikey()->empty()) {
    // Without a key there is nothing to ask; the stored status stays as it was.
    if (completion) completion(101, std::nullopt);
    return;
  }
  // Optional all the way down: without a payment, a merchant or a profile id, the request goes out
  // with no profile name.
  std::optional<std::string> profileName;
  if (auto payment = record->paymentInfo()) {
    if (auto merchant = payment->merchantInfo()) profileName = merchant->externalProfileId;
  }
  // Both answers end here. The status is stored before the completion runs, so a merchant reading
  // it from the callback sees the new value. A controller that no longer exists is not created
  // just to hold it.
  auto finish = [completion](std::int32_t status, std::optional<platform::Error> error) {
    if (auto manager = QSDKManager::existingInstance()) manager->setCurrentMerchantAPIStatus(status);
    if (completion) completion(status, std::move(error));
  };
  QDataAccessManager::sharedInstance()->getMerchantConfigurationWithSuccess(
      [finish](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
               const platform::ResponseObject& body) {
        const nlohmann::json& answer = body.json();
        std::optional<nlohmann::json> status, config;
        // An answer that is not an object leaves both values absent, so it ends as status 103,
        // like a merchant that is not active.
        if (answer.is_object()) {
          status = platform::q_nilOrObjectForKey(answer, "merchantStatus");
          config = platform::q_nilOrObjectForKey(answer, "merchantConfig");
        }
        if (status && status->is_string() && status->get<std::string>() == "ACTIVE") {
          auto manager = QSDKManager::sharedInstance();
          if (config && config->is_object()) {
            auto banner = platform::q_nilOrObjectForKey(*config, "bannerURL");
            // The service gives the address without its ending: "shop/banner" becomes
            // "shop/banner_iOS.png".
            if (banner && banner->is_string()) manager->setMerchantHeaderURL(banner->get<std::string>() + "_iOS.png");
          }
          // Tested outside the block above, so an address remembered from an earlier answer is
          // fetched again when this one names none.
          if (manager->merchantHeaderURL()) {
            QDataAccessManager::sharedInstance()->fetchMerchantHeaderImageSuccess(
                [](std::shared_ptr<platform::Image> picture, std::string, std::optional<platform::Error>) {
                  // A failure, or an answer that is no picture, keeps the banner seen so far.
                  if (picture) QSDKManager::sharedInstance()->setMerchantHeaderImage(picture);
                });
          }
          finish(100, std::nullopt);
        } else {
          finish(103, platform::Error(kQErrorDomain, kQErrorIntegrationProblem));
        }
        QuorAdTrackingManager::addCampaign();
        // Runs for inactive merchants too. A missing or malformed configuration is passed on as an
        // empty object, so the reader always gets an object.
        QMerchantConfig::sharedInstance()->readFromJSONDictionary(
            config && config->is_object() ? *config : nlohmann::json::object());
      },
      [finish](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>& response,
               const platform::Error& error, const platform::ResponseObject&) {
        // Looked at before the status code, because being offline has its own error although it
        // shares status 105 with the unexpected cases.
        if (error.code() == platform::kURLErrorNotConnectedToInternet) {
          finish(105, platform::Error(kQErrorDomain, kQErrorMerchantStatusOffline));
          return;
        }
        // No response counts as code 0 and falls to the default. So 400 gives 101, 401 gives 102,
        // 404 gives 103, 500 gives 104, and anything else, such as 503, gives 105.
        const long code = response ? response->statusCode() : 0;
        switch (code) {
          case 400:
            finish(101, platform::Error(kQErrorDomain, kQErrorIntegrationProblem));
            break;
          case 401:
            finish(102, platform::Error(kQErrorDomain, kQErrorMerchantUnauthorized));
            break;
          case 404:
            finish(103, platform::Error(kQErrorDomain, kQErrorMerchantUnauthorized));
            break;
          case 500:
            finish(104, platform::Error(kQErrorDomain, kQErrorMerchantServerFailure));
            break;
          default:
            finish(105, platform::Error(kQErrorDomain, kQErrorMerchantStatusUnexpected));
            break;
        }
      },
      std::nullopt, profileName);
  // Set once the request has been handed over, whatever the service goes on to answer.
  QMerchantConfig::sharedInstance()->setStatus(1);
}

// ---------------------------------------------------------------- session status

void QSDKManager::setCurrentSDKStatus(std::int32_t status) {
  const std::int32_t old = currentSDKStatus_;
  // Setting the present status again changes nothing; in particular, a repeated active status does
  // not start the monitor a second time.
  if (status == old) return;
  if (status == kStatusActive) {
    // One recogniser serves every active period; it only watches touches, never takes them.
    if (!touchRecognizer_) {
      // Without a key window no recogniser is made, and the pointer stays empty so that the next
      // active period tries again.
      if (auto window = keyWindow()) {
        std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
        auto recognizer =
            std::make_shared<platform::LongPressGestureRecognizer>(this, [weakSelf](platform::GestureRecognizer&) {
              if (auto self = weakSelf.lock()) self->gestureNoOp();
            });
        recognizer->setMinimumPressDuration(0);
        recognizer->setCancelsTouchesInView(false);
        // This makes the recogniser ask gestureRecognizerShouldReceiveTouch about touches, which
        // is where the session is extended. The reference is weak, as the controller itself holds
        // the recogniser.
        recognizer->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(shared_from_this()));
        window->addGestureRecognizer(recognizer);
        touchRecognizer_ = recognizer;
      }
    }
    std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
    if (localSessionMonitor_) {
      // The monitor returns a function that is kept and called on touches to push the expiry back.
      // On expiry the customer sees the alert first and then the session is ended; if the
      // controller is gone, neither happens.
      accessTokenExtensionBlock_ = localSessionMonitor_->beginMonitoringWithExpirationHandler([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        showSessionExpiredAlertOnce();
        self->sessionExpire();
      });
    }
    currentSDKStatus_ = status;
    return;
  }
  // Only leaving the active status stops the monitor; a change between two other statuses just
  // records the new value.
  if (old == kStatusActive && localSessionMonitor_) localSessionMonitor_->stopMonitoring();
  currentSDKStatus_ = status;
}

bool QSDKManager::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& /*recognizer*/,
                                                      const platform::Touch& /*touch*/) {
  // The question itself is the signal: being asked about a touch shows that the customer is there,
  // so the session is extended. The false answer keeps the touch from the recogniser and leaves it
  // to the screens.
  if (accessTokenExtensionBlock_) accessTokenExtensionBlock_();
  return false;
}

void QSDKManager::removeTouchRecognizer() {
  if (!touchRecognizer_) return;
  // The view holds the recogniser too, so dropping the pointer alone would leave it attached to
  // the host app's window.
  if (auto view = touchRecognizer_->view()) view->removeGestureRecognizer(touchRecognizer_);
  touchRecognizer_.reset();
}

void QSDKManager::sessionExpire() {
  QUOR_ASSERT_MAIN_THREAD();
  // Cleared before the notification goes out, so observers of the logout find no intent left. The
  // SDK status is not changed here.
  QIntentManager::sharedInstance()->setIntentIdForSession(std::nullopt);
  platform::NotificationCenter::defaultCenter().post(kNotificationLogout, this);
  QTokenManager::sharedInstance()->logoutV2Token();
}

// ---------------------------------------------------------------- endings

void QSDKManager::cancelIntentIfApplicableWithCompletionHandler(std::function<void()> completion) {
  auto intents = QIntentManager::sharedInstance();
  auto intentId = intents->intentIdForSession();
  // An empty id counts as none. The completion then runs at once, inside this call; with a real id
  // it waits for the cancel to be answered and runs whatever that answer is.
  if (intentId && !intentId->empty()) {
    intents->cancelIntentWithCompletion(
        [completion](auto&&...) {
          if (completion) completion();
        },
        *intentId);
    return;
  }
  if (completion) completion();
}

// The order of the steps is the point here: whatever needs a manager comes before that manager is
// dropped, and the controller itself goes last, after the stack is off screen.
void QSDKManager::closeSDKWithCompletionHandler(CloseCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto tracker = QGATracking::sharedInstance();
  tracker->stopGATRACKING();
  QGATracking::selfDestruct();

  removePrivacyCover();
  // Has to be asked before perishManagers drops the sign-in manager. The language a customer
  // picked is kept only for one who is remembered.
  if (!QSignInManager::sharedInstance()->hasUserRememberedEmailAddress()) {
    QLocaleManager::sharedInstance()->setUserSelectedLocale(std::nullopt);
  }
  // From here on the application's notifications no longer reach a checkout that is being taken
  // apart, so no new privacy cover is put up during the dismissal.
  stopObservingApplication();
  QIntentManager::sharedInstance()->setIntentIdForSession(std::nullopt);
  resignSelfFromAnyDelegation();
  // No alert of the presenter outlives the checkout, stored or not.
  dismissPresenterAlert();
  // Stops the monitor if the session was active, and lets closeSDKWithError see that an ending is
  // already under way.
  setCurrentSDKStatus(kStatusClosed);
  // The host app's window keeps no trace of a closed checkout.
  removeTouchRecognizer();

  auto tokens = QTokenManager::sharedInstance();
  // The token is cleared while its manager is still the current one; perishManagers drops that
  // manager a few steps below.
  tokens->setAccessToken(std::nullopt);
  tokens->logoutV2Token();

  // The crash marker stays: only a successful report removes it (handlePreviousCrash).
  perishManagers();
  QLocaleManager::sharedInstance()->resetSDKLocale();
  QDataModel::selfDestruct();
  oAuthFlowEnabled_ = false;

  // Without a stack the teardown above is all there is: the completion belongs to a dismissal and
  // is not run, and the controller stays in place.
  if (!navVC_) return;
  // A strong reference on purpose: the dismissal ends after this function has returned, and the
  // controller must live until its completion has run.
  auto self = shared_from_this();
  auto finish = [self, completion] {
    // The merchant's delegate is still reachable here: the controller is replaced only after.
    if (completion) completion();
    QSDKManager::selfDestruct();
  };
  if (!navVC_->presentingViewController()) {
    // A stack built but never shown (an express sign-in that failed before its first screen):
    // nothing to dismiss, but the checkout still ends, or every later entry would find it open.
    platform::DispatchQueue::main().async(finish);
    return;
  }
  navVC_->dismissViewControllerAnimated(true, finish);
}

void QSDKManager::closeSDKWithError(const platform::Error& error) {
  QUOR_ASSERT_MAIN_THREAD();
  // With no checkout open, or one already closed, the close runs without a completion and the
  // merchant is not told of the error.
  if (!navVC_ || currentSDKStatus_ == kStatusClosed) {
    closeSDKWithCompletionHandler(nullptr);
    return;
  }
  // As after a payment, the merchant hears of the ending once the checkout is off screen.
  std::weak_ptr<QuorLibraryDelegate> merchant = quorLibrarydelegate();
  // The error is copied because the callback runs after this function has returned. The delegate
  // is held weakly, so a merchant that has gone by then is simply not called.
  closeSDKWithCompletionHandler([merchant, error] {
    if (auto delegate = merchant.lock()) delegate->checkoutFailedWithError(error);
  });
}

void QSDKManager::reportAbandonment(std::int32_t type) {
  auto tracker = QGATracking::sharedInstance();
  // Read once and passed twice, so both fields of the report name the same screen.
  const auto screen = tracker->currentScreenForGATracking();
  tracker->abondonmentwithEvent(std::string(), screen, std::string(), std::string(), std::string(kGAUndefined), type,
                                screen);
}

void QSDKManager::cancelCheckout() {
  QUOR_ASSERT_MAIN_THREAD();
  // Must come before the close, which clears the intent id and drops the intent manager;
  // afterwards there would be nothing to cancel.
  cancelIntentIfApplicableWithCompletionHandler([] { QTokenManager::sharedInstance()->logoutV2Token(); });
  // Reported while the tracker still exists, since closing destroys it. The type is 0 when the
  // customer had a session id and 1 when not.
  reportAbandonment(QSecurityManager::sharedInstance()->sessionId() ? 0 : 1);
  // Here the merchant hears of the ending before the screens go, unlike closeSDKWithError, which
  // tells it after the dismissal.
  if (auto merchant = quorLibrarydelegate().lock()) merchant->checkoutCancelled();
  closeSDKWithCompletionHandler(nullptr);
}

void QSDKManager::logoutAndGoToSignIn() {
  QUOR_ASSERT_MAIN_THREAD();
  // Without an intent the callback runs at once, otherwise after the answer. By then the managers
  // may have been replaced, so the token manager is looked up inside it and not captured.
  cancelIntentIfApplicableWithCompletionHandler([] {
    auto tokens = QTokenManager::sharedInstance();
    tokens->setAccessToken(std::nullopt);
    tokens->logoutV2Token();
  });
  QLocaleManager::sharedInstance()->resetSDKLocale();
  // A reset under way is left for sign-in as a session is ("Sign in as a different user" on the
  // reset's identity check); back at sign-in, or closed, nothing more is done.
  if (currentSDKStatus_ != kStatusActive && currentSDKStatus_ != kStatusResetInProgress) return;
  kickUserToSignIn();
  // The tracker is not among the managers dropped by the return to sign-in, so the report can
  // follow it.
  reportAbandonment(1);
  QGATracking::sharedInstance()->setLogintype(0);
}

void QSDKManager::kickUserToSignIn() {
  QUOR_ASSERT_MAIN_THREAD();
  auto screen = std::make_shared<QSignInViewController>();
  suppressTouchIDLogin_ = true;
  auto merchant = quorLibrarydelegate().lock();
  if (merchant && merchant->suppressEnrollment().value_or(false)) screen->setSuppressEnrollment(true);

  if (navVC_) {
    // The new screen is pushed, faded in and then made the only one in the stack. That last step
    // removes the way back to the previous customer's screens.
    navVC_->pushViewController(screen, false);
    platform::View::transitionWithView(navVC_->view(), 0.75, platform::kAnimationOptionTransitionCrossDissolve, nullptr,
                                       nullptr);
    navVC_->setViewControllers({screen}, false);
  }

  QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
  QIntentManager::sharedInstance()->setIntentIdForSession(std::nullopt);
  QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
  // The previous customer's access token must not outlive the return to sign-in, whatever the
  // service answers to the intent cancel.
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);

  // Open alerts and sheets belong to the customer who is leaving. handleError relies on this
  // happening before it shows its own alert.
  resignSelfFromAnyDelegation();
  // Leaving the active status also stops the session monitor, so no expiry is reported while the
  // sign-in screen waits.
  setCurrentSDKStatus(kStatusSignedOut);
  // Comes after the steps above that still write to the intent and token managers.
  perishManagers();
  oAuthFlowEnabled_ = false;
  restrictedAccess_ = false;
}

// Shared by closing and by the return to sign-in. The locale, merchant configuration and data
// model are not dropped here, so they outlive a sign-out; closing drops the data model itself.
void QSDKManager::perishManagers() {
  QPaymentInstrumentManager::selfDestruct();
  QAddressManager::selfDestruct();
  QSignInManager::selfDestruct();
  QLoadingViewController::selfDestruct();
  QIntentManager::selfDestruct();
  QTokenManager::selfDestruct();
  removePrivacyCover();
}

void QSDKManager::resignSelfFromAnyDelegation() {
  dismissSharedAlertView();
  dismissSharedActionSheet();
  dismissSharedAlertController();
}

void QSDKManager::dismissSharedAlertView() {
  if (!sharedAlertView_) return;
  // The delegate is detached first, so the dismissal with button 0 is not taken for the customer
  // pressing that button.
  sharedAlertView_->setDelegate({});
  sharedAlertView_->dismissWithClickedButtonIndex(0, true);
  sharedAlertView_.reset();
}

void QSDKManager::dismissSharedActionSheet() {
  if (!sharedActionSheet_) return;
  sharedActionSheet_->setDelegate({});
  // A sheet's cancel button need not be the first one, so its own index is used in place of 0.
  sharedActionSheet_->dismissWithClickedButtonIndex(sharedActionSheet_->cancelButtonIndex(), true);
  sharedActionSheet_.reset();
}

void QSDKManager::dismissPresenterAlert() {
  // Moved to a local first, so the member is already empty should the dismissal lead back into
  // this function.
  auto alert = std::move(presenterAlert_);
  presenterAlert_.reset();
  if (!alert) return;
  // A stored alert is held in both members; clearing the second keeps dismissSharedAlertView from
  // dismissing it again.
  if (sharedAlertView_ == alert) sharedAlertView_.reset();
  if (!alert->isVisible()) return;
  alert->setDelegate({});
  alert->dismissWithClickedButtonIndex(0, true);
}

void QSDKManager::dismissSharedAlertController() {
  if (!sharedAlertController_) return;
  // Closed without animation and with no delegate to detach, unlike the alert view and the action
  // sheet.
  sharedAlertController_->dismissViewControllerAnimated(false, nullptr);
  sharedAlertController_.reset();
}

void QSDKManager::handleError(const std::optional<platform::Error>& error) {
  QUOR_ASSERT_MAIN_THREAD();
  if (!error) return;
  // The country and all texts are fetched before any signing out, because that resets the SDK
  // locale and the alert would then appear in another language than the screen that failed.
  const auto country = sdkCountryCode();
  // The button text is looked up first, whatever the row.
  const std::string ok = localized("OK", country);
  const ErrorAlert& row = errorAlertForCode(error->code());
  const std::string button = std::string(row.button) == "OK" ? ok : localized(row.button, country);
  const std::string message = localized(row.message, country);
  // A row may have no title; the alert then gets an empty one.
  const std::optional<std::string> title =
      row.title ? std::optional<std::string>(localized(row.title, country)) : std::nullopt;

  // Signing out comes before the new alert is made, since it dismisses the shared alerts and would
  // take a stored one down again at once.
  if (row.signOut) logoutAndGoToSignIn();
  // One presenter alert at a time: the new one replaces the last one on screen.
  dismissPresenterAlert();

  auto alert = std::make_shared<platform::AlertView>(title.value_or(""), message,
                                                     std::weak_ptr<platform::AlertViewDelegate>(), button);
  presenterAlert_ = alert;
  // A stored alert is also kept as the shared one, so a later sign-out dismisses it. Any other is
  // known only as the presenter's alert and goes when the next error or the close replaces or ends
  // it.
  if (row.stored) {
    sharedAlertView_ = alert;
    sharedAlertView_->show();
  } else {
    alert->show();
  }

  // The lookup gives a null pointer when the error has no description; the report then carries an
  // absent value beside the message the customer saw.
  const std::string* description = error->value<std::string>(platform::kLocalizedDescriptionKey);
  const std::optional<std::string> desc = description ? std::optional<std::string>(*description) : std::nullopt;
  auto tracker = QGATracking::sharedInstance();
  tracker->errorOccuredonScreen(std::string("Error"), tracker->errorOccuredOnScreen(), desc, message, desc, message,
                                desc, std::to_string(error->code()));
}

}  // namespace quor
