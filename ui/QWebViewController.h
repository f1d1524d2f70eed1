#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/http/URLRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Switch.h"
#include "platform/ui/WebView.h"
#include "ui/QViewController.h"

namespace quor {

// A legal text (terms of service, privacy policy, electronic-communication consent, cookie
// policy) as a page in the checkout's stack. The cookie page adds a consent switch that records
// whether the customer accepts preference and analytic cookies.
//
// Only pages of the wallet service load here: https on a configured backend host, or the local
// sandbox on the loopback interface. A link the customer taps to an https page elsewhere (or a
// mail or telephone link) goes to the application's open-URL instead; nothing else (a redirect,
// a form the page submits, a plain-http link) ever leaves the checkout.
class QWebViewController : public QViewController, public platform::WebViewDelegate {
 public:
  enum class PageKind { Terms, Privacy, ElectronicCommunication, Cookie, Other };

  QWebViewController();
  ~QWebViewController() override;

  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  // Which legal page `url` is: the first of the four addresses it contains.
  PageKind pageKind() const;

  void viewDidLoad() override;
  void customizeNavBar() {}
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void setupLocalizationOnView() override;
  void willPopOrDismissFromNavigationController(platform::NavigationController* navigationController) override;
  void setupAccessibilityOnView() override {}
  std::optional<std::string> accessibilityScreenName() override { return std::nullopt; }
  void bindLayout(platform::LayoutBinder& binder) override;

  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::URLRequest& request,
                                         platform::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(platform::WebView& webView) override { (void)webView; }
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

  void cookieToggleSwitchValueChanged(platform::Switch& toggle);
  // A page once loaded: fitted to the screen's view `root`, at its top, without bounce.
  static void settleLoadedPage(platform::WebView& webView, const std::shared_ptr<platform::View>& root);

  std::shared_ptr<platform::WebView> websiteView() const { return websiteView_.lock(); }
  std::shared_ptr<platform::View> cookieToggleView() const { return cookieToggleView_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> cookieToggleViewHeightConstraint() const {
    return cookieToggleViewHeightConstraint_.lock();
  }
  std::shared_ptr<platform::Label> labelAcceptPreferences() const { return labelAcceptPreferences_.lock(); }
  std::shared_ptr<platform::Label> lablePleaseBeAware() const { return lablePleaseBeAware_.lock(); }
  const std::optional<platform::URLRequest>& request() const { return request_; }

 private:
  bool isLegalTextPage() const;
  void showSpinnerOnce();
  // Lowers the busy overlay only when this page raised it and has not lowered it yet.
  void hideSpinnerOnce();
  std::shared_ptr<QWebViewController> self();

  std::optional<std::string> url_;
  std::weak_ptr<platform::WebView> websiteView_;
  std::weak_ptr<platform::View> cookieToggleView_;
  std::weak_ptr<platform::LayoutConstraint> cookieToggleViewHeightConstraint_;
  std::weak_ptr<platform::Label> labelAcceptPreferences_;
  std::weak_ptr<platform::Label> lablePleaseBeAware_;
  std::optional<platform::URLRequest> request_;
  bool spinnerShown_ = false;
  // True while the page's own first request is asked of this screen.
  bool loadingOwnPage_ = false;
};

}  // namespace quor
