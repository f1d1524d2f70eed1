#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/URLRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/WebView.h"
#include "ui/QViewController.h"

namespace quor {

class QLoadingViewController;

// The term address posted to the issuer as "TermUrl" when the setting "THREEDS_TERM_URL" names
// none: an https site outside the checkout, never loaded (its post is caught before it leaves).
inline constexpr const char* kQThreeDSDefaultTermURL = "https://term.example.com";

// The card issuer's 3-D Secure check inside the checkout. The screen posts the payment
// authentication request ("TermUrl", "PaReq", "MD") to the issuer's access-control server in its
// web view, lets the customer answer the issuer's pages there, stops the issuer's final post to
// the term address before it leaves, and hands the "PaRes" of that post to the screen that pushed
// it (`parentVC`). It makes no request to the wallet service.
//
// Only https pages load inside (the issuer's address included); only the first post to the term
// address hands a result over, and any other way to the term server ends the check as failed
// without sending anything there. The shared busy overlay is up while a page loads (the bar stays
// usable, only the page waits) and is lowered once for each time this screen raised it, also when
// the screen goes away mid-load.
class QThreeDSAuthenticationViewController : public QViewController, public platform::WebViewDelegate {
 public:
  using Text = std::optional<std::string>;

  QThreeDSAuthenticationViewController();
  ~QThreeDSAuthenticationViewController() override;

  // --- set by the review screen before the push
  const Text& acsURL() const { return acsURL_; }
  void setAcsURL(Text url) { acsURL_ = std::move(url); }
  const Text& payload() const { return payload_; }
  void setPayload(Text payload) { payload_ = std::move(payload); }
  const Text& cardBrand() const { return cardBrand_; }
  void setCardBrand(Text brand) { cardBrand_ = std::move(brand); }
  // The screen that receives the result, held strongly: any screen with the review screen's
  // `updateIntentAfter3DSAuthenticationForPaResPayload(const std::optional<std::string>&)`, which is
  // called at most once, on the main thread, on a turn after the issuer's post was stopped, with
  // the issuer's "PaRes" (absent when its post held none: a failed or abandoned authentication,
  // which the service then refuses).
  const std::shared_ptr<platform::ViewController>& parentVC() const { return parentVC_; }
  template <typename Parent>
  requires std::derived_from<Parent, platform::ViewController> && requires(Parent& parent, const Text& paRes) {
    parent.updateIntentAfter3DSAuthenticationForPaResPayload(paRes);
  }
  void setParentVC(std::shared_ptr<Parent> parent) {
    parentVC_ = parent;
    resultReceiver_ = [target = parent.get()](const Text& paRes) {
      target->updateIntentAfter3DSAuthenticationForPaResPayload(paRes);
    };
    if (!parent) resultReceiver_ = nullptr;
  }

  // The term address this screen posts and watches for (set in viewDidLoad).
  const std::string& termURL() const { return termURL_; }
  // The setting "THREEDS_TERM_URL" when it is an absolute https address, else kQThreeDSDefaultTermURL.
  static std::string configuredTermURL();

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Fills the brand line: the brand's logo and width and the explanatory text.
  void updateCardBrandLogoAndString();
  // Posts `params` (names and values in turn) to `url` in `webView` as a form. Nothing is loaded
  // when the list has an odd number of entries or `url` is not an absolute https address.
  void UIWebViewWithPost(const std::shared_ptr<platform::WebView>& webView, const Text& url,
                         const std::vector<std::string>& params);
  void tagScreenLoadGAEvent();

  // --- web view
  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::URLRequest& request,
                                         platform::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

  // --- reading the issuer's post (pure; tested on their own)
  // Whether `url` names the term address: same scheme, host (any case), port and path. Only a
  // post there hands the issuer's result over.
  static bool isTermAddress(const std::string& url, const std::string& termURL);
  // Whether `url` is on the term address's origin (scheme, host, port). Any other navigation
  // there is refused and ends the check as failed (an absent result), once.
  static bool isTermServer(const std::string& url, const std::string& termURL);
  // The value of the first field `name` (exact case) of a form-encoded body, percent-decoded
  // (escapes in either case; "+" stays "+"). Absent when no field has that name or the body is
  // not ASCII text.
  static Text formValueForName(const std::string& body, const std::string& name);

  // --- outlets
  std::shared_ptr<platform::WebView> authenticationWebView() const { return authenticationWebView_.lock(); }
  std::shared_ptr<platform::ImageView> brandLogoImageView() const { return brandLogoImageView_.lock(); }
  std::shared_ptr<platform::Label> messageLabel() const { return messageLabel_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> brandLogoWidthConstraint() const {
    return brandLogoWidthConstraint_.lock();
  }

 private:
  void handOver(Text paRes);
  // Lowers every overlay this screen raised and has not lowered yet.
  void lowerOverlay();

  Text acsURL_;
  Text payload_;
  Text cardBrand_;
  std::shared_ptr<platform::ViewController> parentVC_;
  // Calls the parent's result operation (the parent is kept alive by parentVC_).
  std::function<void(const Text&)> resultReceiver_;
  std::string termURL_;
  bool resultHandedOver_ = false;
  // The overlay this screen raised, and how many of its raises are still up.
  std::shared_ptr<QLoadingViewController> overlay_;
  std::int64_t overlayRaised_ = 0;

  std::weak_ptr<platform::WebView> authenticationWebView_;
  std::weak_ptr<platform::ImageView> brandLogoImageView_;
  std::weak_ptr<platform::Label> messageLabel_;
  std::weak_ptr<platform::LayoutConstraint> brandLogoWidthConstraint_;
};

}  // namespace quor
