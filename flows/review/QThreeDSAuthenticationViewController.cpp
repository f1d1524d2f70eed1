#include "flows/review/QThreeDSAuthenticationViewController.h"

#include <algorithm>
#include <cctype>

#include "platform/base/AsciiText.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Settings.h"
#include "platform/http/WebAddress.h"
#include "platform/ui/HTMLDocument.h"
#include "platform/ui/LayoutBinder.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"
#include "ui/QFontManager.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr const char* kThreeDSScreen = "3DS";
constexpr double kMargin = 15;
constexpr double kLogoTop = 12;
constexpr double kIssuerLogoHeight = 30;
constexpr double kGap = 8;

struct BrandLine {
  const char* brand;
  const char* logo;
  double logoWidth;
  const char* message;
};

constexpr BrandLine kBrandLines[] = {
    {"QUOR", "3ds_verified_quor_logo", 49,
     "This card is enrolled in Verified by Quor. For your protection, your financial institution is requesting "
     "that you authenticate the transaction before you can continue."},
    {"MASTERCARD", "3ds_mc_securecode", 55,
     "This card is enrolled in MasterCard\u00ae SecureCode\u2122. For your protection, your financial institution is "
     "requesting that you authenticate the transaction before you can continue."},
};

// Every "%XX" escape in either case becomes its byte; a "%" not followed by two hex digits stays.
std::string percentDecoded(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = platform::hexDigitValue(text[i + 1]);
      const int low = platform::hexDigitValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool isHttpsAddress(const std::string& url) {
  auto parts = platform::web_address::parts(url);
  return parts && parts->scheme == "https";
}

bool isPost(const platform::URLRequest& request) {
  std::string method = request.httpMethod();
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return method == "POST";
}

}  // namespace

QThreeDSAuthenticationViewController::QThreeDSAuthenticationViewController()
    : QViewController("QThreeDSAuthenticationViewController") {}

QThreeDSAuthenticationViewController::~QThreeDSAuthenticationViewController() {
  // Gone mid-load (the checkout closed over it): its web view reports nothing more.
  lowerOverlay();
}

std::string QThreeDSAuthenticationViewController::configuredTermURL() {
  // A setting that is no https address could never be recognised: the issuer's post would load.
  const std::string configured = platform::Settings::get("THREEDS_TERM_URL", kQThreeDSDefaultTermURL);
  return isHttpsAddress(configured) ? configured : kQThreeDSDefaultTermURL;
}

void QThreeDSAuthenticationViewController::bindLayout(platform::LayoutBinder& binder) {
  QViewController::bindLayout(binder);
  binder.outlet("authenticationWebView", authenticationWebView_);
  binder.outlet("brandLogoImageView", brandLogoImageView_);
  binder.outlet("messageLabel", messageLabel_);
  binder.outlet("brandLogoWidthConstraint", brandLogoWidthConstraint_);
}

// ---------------------------------------------------------------- life cycle

void QThreeDSAuthenticationViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  updateCardBrandLogoAndString();
  termURL_ = configuredTermURL();
  std::vector<std::string> params = {"TermUrl", termURL_};
  // Without a request there is nothing to authenticate: the issuer gets the term address alone.
  if (payload_) params.insert(params.end(), {"PaReq", *payload_, "MD", ""});
  UIWebViewWithPost(authenticationWebView(), acsURL_, params);
  tagScreenLoadGAEvent();
  sendZNTScreenLoad(ZNT_STEP_THREE_DS_STEP_UP_VALUE);
}

void QThreeDSAuthenticationViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setCurrentAbondonScreenForZNT(std::string(ZNT_STEP_THREE_DS_STEP_UP_VALUE));
  QGATracking::sharedInstance()->setErrorOccuredOnScreen(std::string(kThreeDSScreen));
}

void QThreeDSAuthenticationViewController::viewWillDisappear(bool animated) {
  QViewController::viewWillDisappear(animated);
  // Leaving (Back, the review screen's pop, the checkout closing): a load in progress would
  // otherwise keep the overlay up over the screen that follows.
  if (auto web = authenticationWebView(); web && web->isLoading()) web->stopLoading();
  lowerOverlay();
}

void QThreeDSAuthenticationViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  // No constraint solver: the brand line across the top, the issuer's pages under it.
  auto root = viewIfLoaded();
  if (!root) return;
  const platform::Rect b = root->bounds();
  auto width = brandLogoWidthConstraint();
  const double logoWidth = width ? width->constant() : 0;
  double bottom = kLogoTop;
  if (auto logo = brandLogoImageView()) {
    logo->setFrame({kMargin, kLogoTop, logoWidth, kIssuerLogoHeight});
    if (logoWidth > 0) bottom = kLogoTop + kIssuerLogoHeight;
  }
  if (auto label = messageLabel()) {
    const double x = logoWidth > 0 ? kMargin + logoWidth + kGap : kMargin;
    const double w = std::max(0.0, b.width() - x - kMargin);
    const double h = label->text().empty() ? 0 : label->sizeThatFits({w, 0}).height;
    label->setFrame({x, kGap, w, h});
    bottom = std::max(bottom, kGap + h);
  }
  if (auto web = authenticationWebView()) {
    const double top = bottom + kGap;
    web->setFrame({0, top, b.width(), std::max(0.0, b.height() - top)});
  }
}

void QThreeDSAuthenticationViewController::updateCardBrandLogoAndString() {
  auto label = messageLabel();
  if (label) {
    label->setFont(QFontManager::SDKFont(10));
    label->setTextColor(platform::Color::rgb255(119, 119, 119, 1));
    label->setText("");
  }
  for (const auto& line : kBrandLines) {
    if (cardBrand_ != std::optional<std::string>(line.brand)) continue;
    if (auto logo = brandLogoImageView()) logo->setImage(SDKImage::sdkImageNamed(line.logo));
    if (auto width = brandLogoWidthConstraint()) width->setConstant(line.logoWidth);
    if (label) label->setText(QLocalizedString::localizedStringForKey(line.message, std::nullopt));
  }
  if (label) label->sizeToFit();
}

void QThreeDSAuthenticationViewController::UIWebViewWithPost(const std::shared_ptr<platform::WebView>& webView,
                                                             const Text& url, const std::vector<std::string>& params) {
  if (!webView || params.size() % 2 != 0) return;
  // The issuer's address comes from the service: it must be an https address of its own, never a
  // file, a page in the clear or a scheme of the device.
  if (!url || !isHttpsAddress(*url)) return;
  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t i = 0; i + 1 < params.size(); i += 2) fields.emplace_back(params[i], params[i + 1]);
  // Posted as a form body directly: no page is built from the service's values.
  platform::URLRequest request(*url);
  request.setHTTPMethod("POST");
  request.setValue(std::string("application/x-www-form-urlencoded"), "Content-Type");
  request.setHTTPBody(platform::HTMLDocument::urlEncodedFormData(fields));
  webView->loadRequest(request);
}

void QThreeDSAuthenticationViewController::tagScreenLoadGAEvent() {
  const Text screen = std::string(kThreeDSScreen);
  const Text undefined = std::string(kGAUndefined);
  QGATracking::sharedInstance()->loadScreenWithEvent(screen, screen, screen, screen, screen, undefined, undefined, 0,
                                                     undefined, undefined, undefined, undefined, undefined, undefined,
                                                     undefined, undefined, undefined);
}

// ---------------------------------------------------------------- web view

bool QThreeDSAuthenticationViewController::webViewShouldStartLoadWithRequest(
    platform::WebView& webView, const platform::URLRequest& request, platform::WebViewNavigationType navigationType) {
  (void)webView, (void)navigationType;
  if (isTermAddress(request.url(), termURL_) && isPost(request)) {
    // The issuer's answer: read, never sent. Only the first one counts.
    if (!resultHandedOver_) {
      resultHandedOver_ = true;
      handOver(formValueForName(request.httpBody(), "PaRes"));
    }
    return false;
  }
  if (isTermServer(request.url(), termURL_)) {
    // Anything else bound for the term server (another path or spelling of it, a GET) is no
    // answer the checkout can read: nothing goes there, and the check ends as failed.
    if (!resultHandedOver_) {
      resultHandedOver_ = true;
      handOver(std::nullopt);
    }
    return false;
  }
  return isHttpsAddress(request.url());
}

void QThreeDSAuthenticationViewController::webViewDidStartLoad(platform::WebView& webView) {
  if (!overlay_) overlay_ = QLoadingViewController::sharedInstance();
  ++overlayRaised_;
  // The issuer's page may be slow: the bar (Back, Cancel) stays usable while it comes, and only
  // the page itself waits.
  overlay_->showSpinnerKeepingTouches();
  webView.setUserInteractionEnabled(false);
}

void QThreeDSAuthenticationViewController::webViewDidFinishLoad(platform::WebView& webView) {
  if (overlayRaised_ <= 0) return;
  --overlayRaised_;
  overlay_->hideSpinnerKeepingTouches();
  if (overlayRaised_ == 0) webView.setUserInteractionEnabled(true);
}

void QThreeDSAuthenticationViewController::webViewDidFailLoadWithError(platform::WebView& webView,
                                                                       const platform::Error& error) {
  // No message and no retry: the customer leaves with Back or cancel.
  (void)error;
  webViewDidFinishLoad(webView);
}

void QThreeDSAuthenticationViewController::lowerOverlay() {
  for (; overlayRaised_ > 0; --overlayRaised_) overlay_->hideSpinnerKeepingTouches();
  if (auto web = authenticationWebView()) web->setUserInteractionEnabled(true);
}

void QThreeDSAuthenticationViewController::handOver(Text paRes) {
  if (!parentVC_ || !resultReceiver_) return;
  // On a later turn, so the web view has been told not to load the term address first.
  platform::DispatchQueue::main().async(
      [parent = parentVC_, receive = resultReceiver_, paRes = std::move(paRes)] { receive(paRes); });
}

// ---------------------------------------------------------------- reading the issuer's post

bool QThreeDSAuthenticationViewController::isTermAddress(const std::string& url, const std::string& termURL) {
  auto target = platform::web_address::parts(url);
  auto term = platform::web_address::parts(termURL);
  return target && term && *target == *term;
}

bool QThreeDSAuthenticationViewController::isTermServer(const std::string& url, const std::string& termURL) {
  auto target = platform::web_address::originOf(url);
  auto term = platform::web_address::originOf(termURL);
  return target && term && *target == *term;
}

QThreeDSAuthenticationViewController::Text QThreeDSAuthenticationViewController::formValueForName(
    const std::string& body, const std::string& name) {
  if (std::any_of(body.begin(), body.end(), [](unsigned char c) { return c >= 0x80 || c == 0; })) return std::nullopt;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(start, end - start);
    const std::size_t equals = field.find('=');
    const std::string fieldName = percentDecoded(field.substr(0, equals));
    if (fieldName == name)
      return equals == std::string::npos ? std::string() : percentDecoded(field.substr(equals + 1));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace quor
