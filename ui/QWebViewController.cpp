#include "ui/QWebViewController.h"

#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/http/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/ScrollView.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "services/QBaseSessionManager.h"
#include "services/QConstants.h"
#include "text/QLocalizedString.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr double kCookiePanelHeight = 150;

// Addresses the application may open outside the checkout, at the customer's tap: web pages only
// over https (mail and telephone links go to their own apps).
bool isOpenableOutside(const std::string& url) {
  for (const char* scheme : {"https://", "mailto:", "tel:"}) {
    const std::string prefix(scheme);
    if (url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Loads the checkout stopped itself: no alert for them.
bool isOwnStop(const platform::Error& error) {
  return (error.domain() == platform::kURLErrorDomain && error.code() == platform::kURLErrorCancelled) ||
         (error.domain() == platform::kWebKitErrorDomain &&
          error.code() == platform::kWebKitErrorFrameLoadInterruptedByPolicyChange);
}

}  // namespace

QWebViewController::QWebViewController() : QViewController("QWebViewController") {}

QWebViewController::~QWebViewController() = default;

std::shared_ptr<QWebViewController> QWebViewController::self() {
  return std::static_pointer_cast<QWebViewController>(shared_from_this());
}

QWebViewController::PageKind QWebViewController::pageKind() const {
  if (!url_) return PageKind::Other;
  const std::string& address = *url_;
  if (address.find(QConstants::termsURL()) != std::string::npos) return PageKind::Terms;
  if (address.find(QConstants::privacyURL()) != std::string::npos) return PageKind::Privacy;
  if (address.find(QConstants::electronicCommunicationURL()) != std::string::npos)
    return PageKind::ElectronicCommunication;
  if (address.find(QConstants::cookieURL()) != std::string::npos) return PageKind::Cookie;
  return PageKind::Other;
}

bool QWebViewController::isLegalTextPage() const {
  const PageKind kind = pageKind();
  return kind == PageKind::Terms || kind == PageKind::Privacy || kind == PageKind::ElectronicCommunication;
}

void QWebViewController::bindLayout(platform::LayoutBinder& binder) {
  QViewController::bindLayout(binder);
  binder.outlet("websiteView", websiteView_);
  binder.outlet("cookieToggleView", cookieToggleView_);
  binder.outlet("cookieToggleViewHeightConstraint", cookieToggleViewHeightConstraint_);
  binder.outlet("labelAcceptPreferences", labelAcceptPreferences_);
  binder.outlet("lablePleaseBeAware", lablePleaseBeAware_);
  binder.action("cookieToggleSwitchValueChanged", [this](platform::Control& control) {
    if (auto* toggle = dynamic_cast<platform::Switch*>(&control)) cookieToggleSwitchValueChanged(*toggle);
  });
}

// ---------------------------------------------------------------- set-up and appearance

void QWebViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  auto web = websiteView();
  if (web) {
    web->setDelegate(self());
    web->setUserInteractionEnabled(false);
  }
  showSpinnerOnce();

  platform::URLRequest request(url_.value_or(""));
  request.setCachePolicy(platform::URLRequestCachePolicy::ReloadRevalidatingCacheData);
  request.setTimeoutInterval(QNetworkTimeoutInteval);
  request_ = request;
  if (web) {
    // The customer's own choice of page: it may open outside when it is not the service's.
    loadingOwnPage_ = true;
    web->loadRequest(request);
    loadingOwnPage_ = false;
    web->scrollView()->setDecelerationRate(platform::kScrollViewDecelerationRateNormal);
  }

  const bool cookiePage = pageKind() == PageKind::Cookie;
  if (auto panel = cookieToggleView()) panel->setHidden(!cookiePage);
  if (auto height = cookieToggleViewHeightConstraint()) height->setConstant(cookiePage ? kCookiePanelHeight : 0);

  auto accept = labelAcceptPreferences();
  auto aware = lablePleaseBeAware();
  if (accept) accept->setText(localized("Accept Preference and Analytic Cookies"));
  if (aware) {
    aware->setText(localized(
        "Please be aware that if these Cookies are disabled, not all features of the Quor Riduvori Site may operate "
        "as intended, as described in the policy above."));
  }
  const double minimumScale = accept && accept->font().pointSize() > 0 ? 1 / accept->font().pointSize() : 0;
  for (const auto& label : {accept, aware}) {
    if (!label) continue;
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(minimumScale);
  }
}

void QWebViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  // No constraint solver: the page and the panel under it share the screen by the panel's height.
  auto root = viewIfLoaded();
  if (!root) return;
  const platform::Rect b = root->bounds();
  auto height = cookieToggleViewHeightConstraint();
  const double panel = height ? height->constant() : 0;
  if (auto web = websiteView()) web->setFrame({0, 0, b.width(), std::max(0.0, b.height() - panel)});
  if (auto toggle = cookieToggleView()) toggle->setFrame({0, std::max(0.0, b.height() - panel), b.width(), panel});
}

void QWebViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // The stored choice each time the page appears; nothing stored (a fresh install) reads as on.
  const bool on = !QDataStorageManager::cookiesSuppressed();
  if (auto panel = cookieToggleView()) {
    for (const auto& sub : panel->subviews()) {
      if (auto toggle = std::dynamic_pointer_cast<platform::Switch>(sub)) toggle->setOn(on, true);
    }
  }
  // A legal text page shows no cancel cross. The page answers so itself, so the bar keeps nothing
  // of it: the screen below has its cross back when the customer returns.
  if (isLegalTextPage()) {
    setShowRightNavBarButton(false);
    updateNavBar();
  }
}

void QWebViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Back"));
}

void QWebViewController::willPopOrDismissFromNavigationController(
    platform::NavigationController* navigationController) {
  QViewController::willPopOrDismissFromNavigationController(navigationController);
  // Leaving before the page came: nothing will lower the overlay this page raised.
  if (!spinnerShown_) return;
  if (auto web = websiteView()) {
    web->setDelegate({});
    web->stopLoading();
  }
  hideSpinnerOnce();
}

// ---------------------------------------------------------------- loading

bool QWebViewController::webViewShouldStartLoadWithRequest(platform::WebView& webView,
                                                           const platform::URLRequest& request,
                                                           platform::WebViewNavigationType navigationType) {
  if (QBaseSessionManager::isTrustedBackendURL(request.url())) return true;
  // Nothing but the wallet service's pages loads here. Only the customer leaves for another
  // address (a tapped link, or the page they chose): a redirect or a form the page submits by
  // itself never hands the application an address to open.
  const bool customersChoice = loadingOwnPage_ || navigationType == platform::WebViewNavigationType::LinkClicked;
  if (customersChoice && request.httpMethod() == "GET" && isOpenableOutside(request.url()))
    platform::Application::sharedApplication().openURL(request.url());
  // A first page that never starts leaves nothing to wait for.
  if (!webView.isLoading()) hideSpinnerOnce();
  return false;
}

void QWebViewController::webViewDidFinishLoad(platform::WebView& webView) {
  webView.setUserInteractionEnabled(true);
  hideSpinnerOnce();
  settleLoadedPage(webView, viewIfLoaded());
}

void QWebViewController::settleLoadedPage(platform::WebView& webView, const std::shared_ptr<platform::View>& root) {
  if (root) webView.scrollView()->zoomToRect(root->frame(), false);
  webView.scrollView()->setContentOffset({0, 0}, false);
  if (!webView.subviews().empty()) {
    if (auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(webView.subviews().front()))
      scroll->setBounces(false);
  }
}

void QWebViewController::webViewDidFailLoadWithError(platform::WebView& webView, const platform::Error& error) {
  (void)webView;
  hideSpinnerOnce();
  if (!isOwnStop(error)) handleError(error);
}

void QWebViewController::showSpinnerOnce() {
  if (spinnerShown_) return;
  spinnerShown_ = true;
  QLoadingViewController::sharedInstance()->showSpinner();
}

void QWebViewController::hideSpinnerOnce() {
  if (!spinnerShown_) return;
  spinnerShown_ = false;
  QLoadingViewController::sharedInstance()->hideSpinner();
}

// ---------------------------------------------------------------- consent

void QWebViewController::cookieToggleSwitchValueChanged(platform::Switch& toggle) {
  const bool on = toggle.isOn();
  QDataStorageManager::storeObject(nlohmann::json(!on), kQSDKCookieShouldBeWiped);
  if (!on) return;
  const std::string locale = QDataModel::getDeviceLocaleDetails().value("locale", std::string("en_US"));
  if (auto today = platform::DateFormatter::format(platform::Clock::current().wallTime(), "dd-MMMM-yyyy", locale))
    QDataStorageManager::storeObject(nlohmann::json(*today), kQSDKCookieBannerAcceptedDate);
}

}  // namespace quor
