/*
 * Shows the updated terms in a web page with a linked notice, records the customer's agreement and
 * moves on to the next screen. Without the OAuth flow, the terms are fetched into guidsDictionary_
 * and sent back as accepted; with it, guidsArray_ goes along with the request for an access token.
 * After agreement the customer goes to a preset next screen or through routeOnward, which picks
 * review, address form or card screen. The re-authentication variant uses the token request only,
 * and ties it to a token snapshot that is discarded on success and restored when the customer
 * leaves by the bar button or cancel. Service calls and page loading share one spinner, so page
 * loading tracks its own use in pageOverlayShown_.
 */
#include "flows/signin/QUpdatedTCViewController.h"

#include <algorithm>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QBaseSignInViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QErrorCodes.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QBaseSessionManager.h"
#include "services/QConstants.h"
#include "services/QSignInErrorMap.h"
#include "services/QTermsAndConditionsManager.h"
#include "services/QTokenManager.h"
#include "services/QUrls.h"
#include "text/QLocalizedString.h"
#include "text/URLEncoding.h"
#include "ui/QFontManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"
#include "ui/QWebViewController.h"

namespace quor {

namespace {

constexpr double kDisagreeButtonHeight = 44;
constexpr double kButtonsGap = 15;

// A missing value and one that cannot be encoded both become an empty string, so the address keeps
// its parameter with nothing after the equals sign.
std::string queryValue(const std::optional<std::string>& text) {
  return URLEncoding::urlEncodeUsingEncoding(text.value_or("")).value_or("");
}

// Positions from find are bytes, while the label's ranges count UTF-16 units, so both the text
// before the match and the match itself are measured again. A zero length means no match; an empty
// part is ruled out explicitly because find would report it at position 0.
platform::TextRange firstRangeOf(const std::string& text, const std::string& part) {
  const auto at = text.find(part);
  if (at == std::string::npos || part.empty()) return {0, 0};
  return {platform::Utf16::length(text.substr(0, at)), platform::Utf16::length(part)};
}

// Returns null when nothing was entered earlier, which opens the address form without a prefill.
// Only the QBaseAddress part is assigned into the new QAddress; whatever QAddress adds keeps its
// default values.
std::shared_ptr<QAddress> savedShippingAddress() {
  auto saved = QDataModel::sharedInstance()->enteredUserInfo();
  if (!saved || !saved->shippingAddress) return nullptr;
  auto address = std::make_shared<QAddress>();
  static_cast<QBaseAddress&>(*address) = *saved->shippingAddress;
  return address;
}

}  // namespace

// The ids are read only by the two OAuth requests, which send an empty array when none were given.
QUpdatedTCViewController::QUpdatedTCViewController(std::optional<nlohmann::json> guidsArray)
    : QViewController("QUpdatedTCViewController"), guidsArray_(std::move(guidsArray)) {
  setTitle(QLocalizedString::localizedStringForKey("Terms"));
}

// ---------------------------------------------------------------- life cycle

void QUpdatedTCViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("websiteView", websiteView_);
  b.outlet("attributedLabel", attributedLabel_);
  b.outlet("agreeAndContinueButton", agreeAndContinueButton_);
  b.outlet("disagreeButton", disagreeButton_);
  b.outlet("disagreeButtonHeightConstraint", disagreeButtonHeightConstraint_);
  b.outlet("disagreeAgreeButtonsVerticalDistance", disagreeAgreeButtonsVerticalDistance_);
  b.action("agreeAndContinue", [this] { agreeAndContinue(); });
  b.action("disagreeToTerms", [this] { disagreeToTerms(); });
  b.action("cancel", [this] { cancel(); });
}

void QUpdatedTCViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  if (disagreeButton_) disagreeButton_->setButtonStyle(1);
  sendZNTScreenLoad(kStep);
  if (agreeAndContinueButton_) agreeAndContinueButton_->setEnabled(true);
  if (websiteView_) {
    // Touches stay off until webViewDidFinishLoad turns them on, so the customer cannot act on a
    // half-loaded page. A failed first load leaves them off.
    websiteView_->setUserInteractionEnabled(false);
    // The delegate must be in place before loadRequest below, or the first request would bypass
    // webViewShouldStartLoadWithRequest and its start would raise no overlay.
    websiteView_->setDelegate(std::dynamic_pointer_cast<platform::WebViewDelegate>(selfPointer()));
  }
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  // Fetching early usually has the terms ready by the time the customer agrees; acceptTnC fetches
  // again if they are not. The OAuth flow needs no fetch because its ids came in through the
  // constructor.
  if (!QSessionController::sharedInstance()->oAuthFlowEnabled()) fetchTnC();
  request_ = platform::URLRequest(policyUpdatesAddress());
  // A cached copy is used only after the server confirms it is still current, so an outdated
  // policy is not shown from the cache.
  request_.setCachePolicy(platform::URLRequestCachePolicy::ReloadRevalidatingCacheData);
  request_.setTimeoutInterval(kNetworkTimeout);
  setAttributedText();
  if (websiteView_) websiteView_->loadRequest(request_);
}

void QUpdatedTCViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setCurrentAbondonScreenForZNT(std::string(kStep));
  setLeftNavButtonTitle(localized("Cancel"));
  updateNavBar();
}

std::string QUpdatedTCViewController::policyUpdatesAddress() {
  auto locales = QLocaleManager::sharedInstance();
  // Both values are query components: escaped, so no value can change the address.
  return QUrls::apiEndpoint() +
         "/legal/policy_updates?display=widget&country=" + queryValue(locales->userEnrolledCountry()) +
         "&locale=" + queryValue(locales->userSelectedLocale());
}

// ---------------------------------------------------------------- texts and bar

void QUpdatedTCViewController::setAttributedText() {
  if (!attributedLabel_) return;
  // The link names are searched for inside this translated sentence, so each translation must
  // contain its own wording of both names exactly. A name that is not found stays plain text
  // without a link.
  const std::string text = localized(
      "We have updated our Terms and Conditions. Please tap on \u201CAgree and Continue\u201C to agree to Quor "
      "Riduvori\u2019s Terms of Service and Privacy Policy before continuing.");
  attributedLabel_->setFont(QFontManager::SDKFont(12));
  attributedLabel_->setText(text);
  // With the sentence as written above, this name starts at byte 111 but at UTF-16 unit 105,
  // because the two quotation marks and the apostrophe take three bytes each and count as one
  // unit. The resulting range is {105, 16}.
  const auto terms = firstRangeOf(text, localized("Terms of Service"));
  if (terms.length > 0) attributedLabel_->addLinkToURL(QConstants::termsURL(), terms);
  const auto privacy = firstRangeOf(text, localized("Privacy Policy"));
  if (privacy.length > 0) attributedLabel_->addLinkToURL(QConstants::privacyURL(), privacy);
  attributedLabel_->setDelegate(std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
}

void QUpdatedTCViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Cancel"));
  if (agreeAndContinueButton_) agreeAndContinueButton_->setTitle(localized("Agree and Continue"));
  if (disagreeButton_) disagreeButton_->setTitle(localized("Disagree and Sign Out"));
  // Only customers in the EU get the separate button to disagree. Elsewhere it is disabled, hidden
  // and reduced to height 0 with a gap of 0, so the 44 + 15 = 59 points it would occupy close up.
  const bool inEU = QLocaleManager::sharedInstance()->isCurrentLocaleInEU();
  if (disagreeButton_) {
    disagreeButton_->setEnabled(inEU);
    disagreeButton_->setHidden(!inEU);
    // The frame takes the new height at once; the constraint set below keeps it through later
    // layout passes.
    const platform::Rect f = disagreeButton_->frame();
    disagreeButton_->setFrame({f.x(), f.y(), f.width(), inEU ? kDisagreeButtonHeight : 0});
  }
  if (disagreeButtonHeightConstraint_) disagreeButtonHeightConstraint_->setConstant(inEU ? kDisagreeButtonHeight : 0);
  if (disagreeAgreeButtonsVerticalDistance_) disagreeAgreeButtonsVerticalDistance_->setConstant(inEU ? kButtonsGap : 0);
}

void QUpdatedTCViewController::setupAccessibilityOnView() {
  if (agreeAndContinueButton_)
    agreeAndContinueButton_->setAccessibilityHint(localized("Double tap to agree and continue."));
  if (!attributedLabel_) return;
  attributedLabel_->setAccessibilityHint(localized("Double tap to review Terms of Service, and Privacy Policy"));
  attributedLabel_->setAccessibilityTraits(platform::kAccessibilityTraitLink);
  // The loop runs over a copy, since removing recognizers changes the label's own list. Clearing
  // them first also keeps repeated calls from stacking several tap handlers, and drops the old one
  // if VoiceOver has been turned off since.
  const auto recognizers = attributedLabel_->gestureRecognizers();
  for (const auto& recognizer : recognizers) attributedLabel_->removeGestureRecognizer(recognizer);
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  // The controller holds the label and the label holds the recognizer, so a strong pointer in the
  // handler would form a cycle and keep the screen alive.
  std::weak_ptr<QViewController> weak = selfPointer();
  attributedLabel_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->showTermsAndConditionsOptionsForAccessibility();
      }));
}

std::optional<std::string> QUpdatedTCViewController::accessibilityScreenName() {
  return localized("We have Updated Terms and Conditions, please review, agree and continue.");
}

void QUpdatedTCViewController::leftBarButtonAction() {
  // For button type 1, leaving means signing out; for other types the customer goes back to the
  // root screen still signed in. cancel() in this class makes no such distinction and just returns
  // to the root.
  if (QSessionController::sharedInstance()->quorButtonType() == 1) {
    QSessionController::sharedInstance()->logoutAndGoToSignIn();
  } else {
    backToRootViewController();
  }
}

void QUpdatedTCViewController::backToRootViewController() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// ---------------------------------------------------------------- actions

void QUpdatedTCViewController::agreeAndContinue() {
  if (QSessionController::sharedInstance()->oAuthFlowEnabled()) {
    acceptTnCForOauthFlow();
  } else {
    acceptTnC();
  }
  // Logged once the request has been started, so it counts the tap and says nothing about whether
  // the service accepted it.
  sendZNTButtonClick(kStep);
}

void QUpdatedTCViewController::disagreeToTerms() { QSessionController::sharedInstance()->logoutAndGoToSignIn(); }

void QUpdatedTCViewController::cancel() { backToRootViewController(); }

// ---------------------------------------------------------------- the service

void QUpdatedTCViewController::fetchTnC(std::function<void(bool)> then) {
  auto locales = QLocaleManager::sharedInstance();
  auto sdkLocale = locales->sdkLocale();
  // Without an SDK locale the country is sent as "0".
  const std::string country = std::to_string(sdkLocale ? sdkLocale->countryNumber : 0);
  std::string language = locales->userEnrolledLanguage().value_or("");
  // The service gets a two-letter language: "en_US" is cut to "en", while "en" is already short
  // enough and passes unchanged.
  if (platform::Utf16::length(language) >= 3) language = platform::Utf16::substring(language, 0, 2);
  QLoadingViewController::sharedInstance()->showSpinner();
  // The strong pointer keeps the screen alive until the answer arrives, so the callback can store
  // the terms or report the error even if the screen has been closed meanwhile.
  auto keep = std::static_pointer_cast<QUpdatedTCViewController>(selfPointer());
  QTermsAndConditionsManager::getUpdatedTermsAndConditionsWithCompletion(
      [keep, then](const auto& error, const auto& terms, const auto&) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        // An answer with neither error nor terms counts as a failure too. In both cases
        // guidsDictionary_ keeps its earlier value and the caller's callback, if given, gets
        // false.
        if (error || !terms) {
          keep->handleError(error);
          if (then) then(false);
          return;
        }
        keep->guidsDictionary_ = terms;
        if (then) then(true);
      },
      QTermsAndConditionsManager::kServiceName, country, language);
}

void QUpdatedTCViewController::acceptTnC() {
  if (!guidsDictionary_) {
    // Nothing to accept yet: fetch again, and accept only what the service names.
    std::weak_ptr<QUpdatedTCViewController> weak = std::static_pointer_cast<QUpdatedTCViewController>(selfPointer());
    // This cannot loop: the callback reports success only after guidsDictionary_ is set, so the
    // second acceptTnC passes the check above. After a failure the error has already been handled
    // and nothing is accepted until the customer taps again.
    fetchTnC([weak](bool fetched) {
      auto self = weak.lock();
      if (self && fetched) self->acceptTnC();
    });
    return;
  }
  // Works on a copy, so the fetched terms stay unchanged for another try. Terms that are not a
  // JSON object are replaced by an empty one, because writing a named key into an array or a
  // string would throw.
  nlohmann::json params = guidsDictionary_->is_object() ? *guidsDictionary_ : nlohmann::json::object();
  params["serviceName"] = QTermsAndConditionsManager::kServiceName;
  QLoadingViewController::sharedInstance()->showSpinner();
  auto keep = std::static_pointer_cast<QUpdatedTCViewController>(selfPointer());
  QTermsAndConditionsManager::acceptTermsAndConditionsWithCompletion(
      [keep](const auto& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (error) {
          keep->handleError(error);
          return;
        }
        // A next screen set by whoever opened this one takes precedence over routeOnward, and in
        // that case no intent is created here.
        if (auto next = keep->nextController()) {
          if (auto nav = keep->navigationController()) nav->pushViewController(next, true);
        } else {
          keep->routeOnward();
        }
      },
      QTermsAndConditionsManager::kServiceName, params);
}

void QUpdatedTCViewController::acceptTnCForOauthFlow() {
  QLoadingViewController::sharedInstance()->showSpinner();
  auto keep = std::static_pointer_cast<QUpdatedTCViewController>(selfPointer());
  QTermsAndConditionsManager::createAccessTokenForGrantTypeUpdatedTermsWithWithCompletion(
      [keep](const auto& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (error) {
          keep->handleError(error);
          return;
        }
        // Reached only once the token request has succeeded, so the intent is created after the
        // new terms are accepted. Unlike acceptTnC, this path does not look at nextController.
        keep->routeOnward();
      },
      guidsArray_.value_or(nlohmann::json::array()));
}

void QUpdatedTCViewController::routeOnward() {
  std::weak_ptr<QUpdatedTCViewController> weak = std::static_pointer_cast<QUpdatedTCViewController>(selfPointer());
  QBaseSignInViewController::createIntentOnSuccessSignIn(
      [weak](bool success, bool hasCards) {
        auto self = weak.lock();
        if (!success || !self) return;
        // Looked up when the answer arrives, not when the request starts: if the screen has left
        // its stack by then, nothing is pushed.
        auto nav = self->navigationController();
        if (!nav) return;
        if (hasCards) {
          nav->pushViewController(std::make_shared<QReviewAndContinueViewController>(), true);
          return;
        }
        auto card = std::make_shared<QPaymentInstrumentViewController>();
        card->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
        auto payment = QDataModel::sharedInstance()->paymentInfo();
        // The address form comes first only if the payment needs a shipping address and the
        // customer has none saved. With one saved address, or with no payment information, the
        // card screen opens directly.
        if (payment && payment->isShippingAddressRequired() &&
            QAddressManager::sharedInstance()->shippingAddresses().empty()) {
          auto address = std::make_shared<QSignupFlowAddressViewController>(
              false, savedShippingAddress(), QSessionController::sharedInstance()->acceptedShippingLocales(),
              QLocaleManager::sharedInstance()->sdkLocale());
          address->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
          address->setAfterFreshIdentityLookup(false);
          // The form carries the prepared card screen as its next step, so both share the same
          // user flow value.
          address->setNextController(card);
          nav->pushViewController(address, true);
        } else {
          nav->pushViewController(card, true);
        }
        self->popSelf();
      },
      true);
}

// ---------------------------------------------------------------- delegates

void QUpdatedTCViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&,
                                                                   const std::optional<std::string>& url) {
  auto page = std::make_shared<QWebViewController>();
  page->setUrl(url);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

bool QUpdatedTCViewController::webViewShouldStartLoadWithRequest(platform::WebView&,
                                                                 const platform::URLRequest& request,
                                                                 platform::WebViewNavigationType) {
  // Applies to the first request and to links followed inside the page: an address that
  // isTrustedBackendURL rejects is not loaded.
  return QBaseSessionManager::isTrustedBackendURL(request.url());
}

void QUpdatedTCViewController::webViewDidStartLoad(platform::WebView&) { raisePageOverlay(); }

void QUpdatedTCViewController::webViewDidFinishLoad(platform::WebView& webView) {
  webView.setUserInteractionEnabled(true);
  lowerPageOverlay();
  QWebViewController::settleLoadedPage(webView, viewIfLoaded());
}

void QUpdatedTCViewController::webViewDidFailLoadWithError(platform::WebView&, const platform::Error& error) {
  // The overlay comes down before the error is handled, so the spinner does not cover whatever
  // handleError shows.
  lowerPageOverlay();
  handleError(error);
}

void QUpdatedTCViewController::raisePageOverlay() {
  // The flag pairs one showSpinner with one hideSpinner even if the page reports several starts:
  // start, start, finish gives one of each. Without it, page events could disturb the spinner that
  // the service calls also use.
  if (pageOverlayShown_) return;
  pageOverlayShown_ = true;
  QLoadingViewController::sharedInstance()->showSpinner();
}

void QUpdatedTCViewController::lowerPageOverlay() {
  if (!pageOverlayShown_) return;
  pageOverlayShown_ = false;
  QLoadingViewController::sharedInstance()->hideSpinner();
}

void QUpdatedTCViewController::viewDidDisappear(bool animated) {
  QViewController::viewDidDisappear(animated);
  if (!pageOverlayShown_) return;
  auto nav = navigationController();
  // This also runs when another screen is pushed on top, for example a link from the notice. The
  // screen is then still in the stack, so its page goes on loading and the finish or failure
  // callback lowers the overlay.
  const bool inStack = nav && std::find(nav->viewControllers().begin(), nav->viewControllers().end(),
                                        selfPointer()) != nav->viewControllers().end();
  if (inStack) return;
  // Once the screen is out of the stack its load is pointless, and the overlay is lowered here
  // instead of waiting for a callback that may not come after stopping.
  if (websiteView_) websiteView_->stopLoading();
  lowerPageOverlay();
}

// ---------------------------------------------------------------- re-authentication variant

void QReauthorizeUpdatedTCViewController::restoreOldAccessToken() {
  QTokenManager::sharedInstance()->restoreAccessTokenSnapshot();
}

// Goes straight to the token request, without the oAuthFlowEnabled check or the click event of the
// base class.
void QReauthorizeUpdatedTCViewController::agreeAndContinue() { acceptTnCForOauthFlow(); }

// Routed through the bar button's action so that cancelling restores the old token as well; the
// base class would only return to the root.
void QReauthorizeUpdatedTCViewController::cancel() { leftBarButtonAction(); }

void QReauthorizeUpdatedTCViewController::leftBarButtonAction() {
  // However the customer leaves, the token from before the password is back in force.
  restoreOldAccessToken();
  // Runs after the token is restored, so a sign-out for button type 1 already works with the old
  // token.
  QUpdatedTCViewController::leftBarButtonAction();
}

void QReauthorizeUpdatedTCViewController::acceptTnCForOauthFlow() {
  QLoadingViewController::sharedInstance()->showSpinner();
  auto keep = std::static_pointer_cast<QReauthorizeUpdatedTCViewController>(selfPointer());
  QTermsAndConditionsManager::createAccessTokenForGrantTypeUpdatedTermsWithWithCompletion(
      [keep](const auto& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        // On failure the snapshot is kept, so the customer can agree again or leave with the
        // earlier token.
        if (error) {
          keep->handleError(error);
          return;
        }
        QSessionController::sharedInstance()->setRestrictedAccess(false);
        // Agreement makes the new token final. Restricted access is lifted and the snapshot
        // dropped before the callback and the next screen run, so both start from the finished
        // state.
        QTokenManager::sharedInstance()->discardAccessTokenSnapshot();
        if (keep->delegateFunctionActivity_) keep->delegateFunctionActivity_();
        // Fetched before popSelf, since a screen that has left the stack may no longer have a
        // navigation controller. The next screen is pushed first and this one removed afterwards;
        // with no next screen, only the removal happens.
        auto nav = keep->navigationController();
        if (auto next = keep->nextController(); next && nav) nav->pushViewController(next, true);
        keep->popSelf();
      },
      guidsArray_.value_or(nlohmann::json::array()));
}

}  // namespace quor
