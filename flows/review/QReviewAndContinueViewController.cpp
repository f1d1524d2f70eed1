/*
 * Runs the last step of a checkout: it draws the merchant's header, sends the chosen card and
 * address to the checkout intent and ends the flow. viewDidLoad fetches the managers that the
 * later methods dereference, and viewWillAppear reads the intent id that both intent updates send.
 * Answers meet in updateIntentFinished, which either opens a 3-D Secure screen or completes the
 * payment. That screen reports back through updateIntentAfter3DSAuthenticationForPaResPayload,
 * whose success returns to the same place, so several challenges can follow one another. Failed
 * checks mark the card and raise an alert, and alert answers come back by tag.
 */
#include "flows/review/QReviewAndContinueViewController.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <filesystem>

#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/base/AsciiText.h"
#include "platform/base/Device.h"
#include "platform/base/NumberFormatter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TypeName.h"
#include "records/QAddress.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QMerchantConfig.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "services/QARMSessionManager.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "text/QLocalizedString.h"
#include "text/QStringAddition.h"
#include "text/SDKBundle.h"
#include "text/ScaledImage.h"
#include "ui/QFooterView.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNotificationView.h"

namespace quor {

namespace {

constexpr const char* kScreenName = "Review and Continue";
constexpr const char* kContinueHint = "Double tap to Continue with your payment.";
// Counted in UTF-16 units, not bytes, so accented letters do not shorten the merchant's line.
constexpr std::size_t kCustomLineLimit = 70;

// Fills the "%@" slots of a format in order; slots without an argument stay as they are.
std::string format(const std::string& pattern, const std::vector<std::string>& arguments) {
  // Arguments are copied in without being searched again, so a merchant name that contains "%@"
  // stays literal. "Total: $%@ %@" with {"12.50", "USD"} gives "Total: $12.50 USD".
  std::string out;
  std::size_t from = 0, used = 0;
  for (auto at = pattern.find("%@"); at != std::string::npos && used < arguments.size();
       at = pattern.find("%@", from)) {
    out += pattern.substr(from, at - from) + arguments[used++];
    from = at + 2;
  }
  // Carries the text after the last filled slot, or the whole pattern when there was no slot or no
  // argument.
  return out + pattern.substr(from);
}

// Null when either the payment info or its merchant part is missing. A non-null result therefore
// also proves that payment info exists, which customizeView relies on.
std::shared_ptr<QuorMerchantInfo> merchantInfo() {
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  return payment ? payment->merchantInfo() : nullptr;
}

// A text member of an answer, nested by keys; anything but a text reads as absent.
std::optional<std::string> reviewTextAt(const nlohmann::json& answer, std::initializer_list<const char*> path) {
  // Walks by pointer so that no subtree is copied. The object check comes before each find, so an
  // answer of an unexpected shape ends as absent instead of throwing.
  const nlohmann::json* at = &answer;
  for (const char* key : path) {
    if (!at->is_object()) return std::nullopt;
    auto it = at->find(key);
    if (it == at->end()) return std::nullopt;
    at = &*it;
  }
  return at->is_string() ? std::optional<std::string>(at->get<std::string>()) : std::nullopt;
}

// The merchant's logo from the host app: a plain resource name, never a path.
std::shared_ptr<platform::Image> hostAppLogo(const std::string& name) {
  // Separators, ".." and an embedded zero byte are refused before the name is joined to the bundle
  // path, which keeps the lookup inside that folder.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos || name.find('\0') != std::string::npos) {
    return nullptr;
  }
  // The error_code overload reports a missing or unreadable file as false rather than throwing, so
  // the caller just gets no logo.
  std::error_code ec;
  const auto file = SDKBundle::mainBundle().path / (name + ".png");
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  return platform::Image::imageWithContentsOfFile(file);
}

platform::TextAttributes fontOf(const std::string& name, double size) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font(name, size);
  return attributes;
}

// The display name set in bold 10 where it first appears in the line.
platform::AttributedString lineWithBoldName(const std::string& line, const std::string& name) {
  platform::AttributedString text(line);
  const auto at = line.find(name);
  // Searching for an empty name would match at position 0, hence the second test.
  if (at != std::string::npos && !name.empty()) {
    // find works in bytes while attribute ranges count UTF-16 units, so both ends are converted.
    // For "Continue to Café" the range is {12, 4}, although "Café" takes five bytes in UTF-8.
    const auto location = platform::Utf16::length(line.substr(0, at));
    text.addAttributes(fontOf("Arial-BoldMT", 10), {location, platform::Utf16::length(name)});
  }
  return text;
}

// The device's locale id ("en_US") from its first language and its region.
std::string deviceLocaleId() {
  const auto& device = platform::Device::current();
  std::string language = device.preferredLanguages.empty() ? "en" : device.preferredLanguages.front();
  // Cuts at the first separator: "en-GB" becomes "en", and a plain "en" stays whole because the
  // search then yields npos. With region "US" the result is "en_US", whatever region the language
  // tag named.
  language = language.substr(0, language.find_first_of("-_"));
  return language + "_" + device.regionCode;
}

bool deviceLanguageIsFrench() {
  const auto& languages = platform::Device::current().preferredLanguages;
  // A prefix test anchored at position 0, so "fr" and "fr-CA" both count. Only the first preferred
  // language decides.
  return !languages.empty() && languages.front().rfind("fr", 0) == 0;
}

}  // namespace

std::shared_ptr<QReviewAndContinueViewController> QReviewAndContinueViewController::self() {
  // Needs the screen to be owned by a shared_ptr already, so it cannot be used from the
  // constructor. Callbacks capture the result to keep the screen alive until they run.
  return std::static_pointer_cast<QReviewAndContinueViewController>(shared_from_this());
}

bool QReviewAndContinueViewController::shippingRequired() const {
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // Missing payment info reads as "not required": the labels then speak of billing, and no address
  // id goes out with the intent.
  return payment && payment->isShippingAddressRequired();
}

bool QReviewAndContinueViewController::payMode() const {
  // Paying here needs both a total set by the merchant and review action 2. In every other case
  // the button says "Continue" or the card-on-file title, and the total is hidden.
  auto merchant = merchantInfo();
  return QDataModel::sharedInstance()->hasAmountAndCurrencySetByMerchant() && merchant &&
         merchant->userReviewAction == 2;
}

// ---------------------------------------------------------------- life cycle

void QReviewAndContinueViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  // Outlets held weakly are locked at each use in this file, and the shared ones are tested for
  // null, so an outlet that is not set is skipped.
  b.outlet("amountLabel", amountLabel_);
  b.outlet("paymentView", paymentView_);
  b.outlet("addressView", addressView_);
  b.outlet("mercLogoImageView", mercLogoImageView_);
  b.outlet("mercLogoLabel", mercLogoLabel_);
  b.outlet("shipToLabel", shipToLabel_);
  b.outlet("payWithLabel", payWithLabel_);
  b.outlet("continueButton", continueButton_);
  b.outlet("totalLabelHeightConstraint", totalLabelHeightConstraint_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("payOrContinueAction", [this] { payOrContinueAction(); });
}

void QReviewAndContinueViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  QGATracking::sharedInstance()->setCurrentScreenForGATracking(std::string(kScreenName));
  sendZNTScreenLoad(kStep);
  auto previous = previousController();
  // The raw pointer gives typeid a plain dereference to work on, which yields the screen's dynamic
  // type. `previous` keeps the object alive meanwhile.
  const platform::ViewController* previousScreen = previous.get();
  // Customers arriving straight from account creation are left out of the existing-user event;
  // having no previous screen counts as existing.
  if (!previousScreen || platform::TypeName::of(typeid(*previousScreen)) != "QCreateAccountViewController") {
    QSessionController::logFBEvent("QUC - Existing User Pymt and Shipping Pg");
  }
  // Both managers must be set before anything below uses them: the no-eligible-card alert, for
  // one, dereferences paymentManager_ for its list of card types.
  paymentManager_ = QPaymentInstrumentManager::sharedInstance();
  addressManager_ = QAddressManager::sharedInstance();
  setupCarousel();
  // The carousels have just been set up, so the first viewDidAppear skips its refresh. That call
  // clears the flag, and later appearances refresh.
  shouldSkipLaunch_ = true;
  customizeView();
  QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
  if (!hasValidPIItemSupportedByMerchant()) showNoCardAcceptedByMerchantAlert();
  if (QSessionController::sharedInstance()->quorButtonType() == 0)
    QCheckoutButtonPictures::fetchDynamicCheckoutButton();
  // The finger on the button, before it lifts: the intent update's connection is refreshed if it
  // may have idled out while the customer looked.
  if (continueButton_) {
    continueButton_->addTarget(
        this, [](platform::Control&) { QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm(); },
        platform::kControlEventTouchDown);
  }
}

void QReviewAndContinueViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  if (!showLeftNavBarButton()) setShowLeftNavBarButton(true);
  // Read again at each appearance. Both intent updates send this stored copy, while the payment
  // summary asks the session for its id at completion.
  intentId_ = QIntentManager::sharedInstance()->intentIdForSession();
  // Runs on every return to this screen too, for example from a card or address screen, not just
  // on the first showing.
  QDataModel::sharedInstance()->clearSensitiveDataStoredInSDK();
  QGATracking::sharedInstance()->setCurrentScreenForGATracking(std::string(kScreenName));
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QReviewAndContinueViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  // The customer looks before paying: the intent update's connection is kept warm meanwhile.
  QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm();
  if (nonEmpty(bannerMessage_)) {
    QNotificationView::showNotificationWithText(localized(*bannerMessage_), view());
    // Cleared right after it is shown, so coming back to this screen does not repeat an old
    // banner.
    bannerMessage_.reset();
  }
  if (shouldSkipLaunch_) {
    shouldSkipLaunch_ = false;
  } else {
    // Cards or addresses may have changed on a screen that covered this one.
    refreshCarousels();
  }
  auto scroll = scrollView();
  if (scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
}

void QReviewAndContinueViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  const double width = QSessionController::sdkWindowWidth();
  auto scroll = scrollView();
  auto footer = footerView();
  if (scroll && footer) {
    // The scrollable area ends at the footer's lower edge. On taller windows this value is
    // replaced further down.
    scroll->setContentSize({width, footer->frame().y() + footer->frame().height()});
  }
  if (paymentCarousel_) paymentCarousel_->setFrame({0, 0, width, kCardCarouselHeight});
  if (addressCarousel_) addressCarousel_->setFrame({0, 0, width, kAddressCarouselHeight});
  if (scroll && footer) {
    auto frame = footer->frame();
    footer->setFrame({frame.x(), frame.y(), scroll->frame().width(), frame.height()});
    // Above 568 the content is made exactly as large as the scroll view, which leaves nothing to
    // scroll; smaller windows keep the size set above.
    if (QSessionController::sdkWindowHeight() > 568) {
      scroll->setContentSize(scroll->frame().size);
      footer->setNeedsLayout();
    }
    if (auto spacing = spacingBeforeFooter_.lock(); spacing && mercLogoLabel_) {
      const auto line = mercLogoLabel_->frame();
      // Space left between the merchant line and the footer when the footer sits at the bottom. A
      // scroll view at y 64 with height 600, a line ending at 520 and a footer of 60 give 664 -
      // 520 - 60 = 84. If the line ended at 590 the gap would be 14, and the minimum of 30
      // applies.
      const double gap =
          (scroll->frame().y() + scroll->frame().height()) - (line.y() + line.height()) - footer->frame().height();
      spacing->setConstant(std::max(gap, 30.0));
    }
  }
}

void QReviewAndContinueViewController::resignSelfFromAnyDelegation() {
  if (paymentCarousel_) paymentCarousel_->setDelegate(std::weak_ptr<QCarouselDelegate>());
  QViewController::resignSelfFromAnyDelegation();
}

// ---------------------------------------------------------------- header and texts

void QReviewAndContinueViewController::customizeView() {
  auto merchant = merchantInfo();
  auto payment = QDataModel::sharedInstance()->paymentInfo();

  if (mercLogoImageView_) {
    const auto size = mercLogoImageView_->frame().size;
    std::shared_ptr<platform::Image> logo;
    // A named asset takes precedence, and there is no fallback once it is named: if its file
    // cannot be found, the configured logo is not tried and the image view keeps what it had.
    if (merchant && nonEmpty(merchant->merchantLogoAssetName)) {
      logo = hostAppLogo(*merchant->merchantLogoAssetName);
    } else {
      logo = QMerchantConfig::sharedInstance()->getLogoImage();
    }
    if (logo) {
      if (auto scaled = ScaledImage::scaledImageWithImage(logo, size)) mercLogoImageView_->setImage(scaled);
    }
  }

  const bool pay = payMode();
  // `payment` is dereferenced below without a test because payMode() is true only when
  // merchantInfo() found a merchant, which it reads from the payment info.
  if (pay) {
    const bool french = deviceLanguageIsFrench();
    // French devices format as "fr_FR" whatever their region, matching the French pattern chosen
    // below. An amount that is missing or cannot be formatted becomes an empty text.
    const std::string localeId = french ? "fr_FR" : deviceLocaleId();
    const std::string amount =
        payment->amount() ? platform::NumberFormatter::format(*payment->amount(), localeId, "#,##0.00").value_or("")
                          : std::string();
    // Upper case first, so that "usd" also matches the comparisons below and is displayed as
    // "USD".
    const std::string currency = platform::asciiUpper(payment->currency().value_or(""));
    std::string pattern;
    // These three share the dollar sign, so the code stays beside it to tell them apart. In
    // English, 12.5 USD reads "Total: $12.50 USD" and 12.5 EUR reads "Total: 12.50 EUR".
    if (currency == "USD" || currency == "AUD" || currency == "CAD") {
      pattern = localized(french ? "Total: %@ $ %@" : "Total: $%@ %@");
    } else {
      pattern = localized("Total: %@ %@");
    }
    if (auto label = amountLabel_.lock()) {
      platform::AttributedString text(format(pattern, {amount, currency}), fontOf("Arial-BoldMT", 14));
      // The first six units, "Total:" in English, go back to regular weight while the amount stays
      // bold. The min keeps the range inside a text shorter than six.
      text.addAttributes(fontOf("ArialMT", 14), {0, std::min<std::size_t>(6, platform::Utf16::length(text.string()))});
      label->setAttributedText(text);
    }
    if (continueButton_) continueButton_->setTitle(localized("Pay"));
  } else {
    // Hiding the label alone would leave its space in the layout, so its height is also set to
    // zero.
    if (auto height = totalLabelHeightConstraint_.lock()) height->setConstant(0);
    if (auto label = amountLabel_.lock()) label->setHidden(true);
    if (continueButton_) continueButton_->setTitle(localized("Continue"));
  }

  const std::string name = merchant && merchant->displayName ? *merchant->displayName : std::string();
  if (mercLogoLabel_ && merchant) {
    // The merchant's own message wins over the standard line and is shown without a bold name.
    // With neither a message nor a display name, the label keeps its present text.
    if (nonEmpty(merchant->customReviewActionContinueMessage)) {
      std::string line = *merchant->customReviewActionContinueMessage;
      if (platform::Utf16::length(line) > kCustomLineLimit) line = platform::Utf16::substringTo(line, kCustomLineLimit);
      mercLogoLabel_->setText(line);
    } else if (!name.empty()) {
      const std::string pattern = localized(pay ? "You'll continue to %@ after you've placed your order"
                                                : "Continue to %@ to complete your purchase");
      mercLogoLabel_->setAttributedText(lineWithBoldName(format(pattern, {name}), name));
    }
  }

  // Must come after the blocks above, because it replaces the button title and merchant line they
  // have set. A total shown in pay mode stays visible.
  if (merchant && merchant->communicateCardStoredOnFile) {
    if (continueButton_) continueButton_->setTitle(localized("Add Card to Merchant"));
    if (mercLogoLabel_) {
      if (!name.empty()) {
        mercLogoLabel_->setAttributedText(
            lineWithBoldName(format(localized("Continue to add your card to %@"), {name}), name));
      } else {
        mercLogoLabel_->setText(localized("Continue to add your card"));
      }
    }
  }

  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
}

void QReviewAndContinueViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Cancel"));
  if (payWithLabel_) payWithLabel_->setText(localized(shippingRequired() ? "Pay with" : "Card Details"));
  if (shipToLabel_) shipToLabel_->setText(localized(shippingRequired() ? "Ship to" : "Billing Address"));
  // Storing a card on file overrides the "Pay with" or "Card Details" text just set, so this has
  // to follow it. The address label is not affected.
  auto merchant = merchantInfo();
  if (merchant && merchant->communicateCardStoredOnFile && payWithLabel_)
    payWithLabel_->setText(localized("Select Card"));
}

void QReviewAndContinueViewController::setupAccessibilityOnView() {
  QViewController::setupAccessibilityOnView();
  setLeftNavButtonAccessibilityHint(localized("Double tap to dismiss Riduvori payment."));
  if (continueButton_) {
    // A disabled button gets an empty hint, so that nobody is told to tap it. The state is read
    // when this runs; a later change of the button needs the hint set again.
    continueButton_->setAccessibilityHint(continueButton_->isEnabled() ? localized(kContinueHint) : std::string());
  }
  if (mercLogoImageView_) mercLogoImageView_->setAccessibilityLabel(localized("Merchant Logo."));
}

std::optional<std::string> QReviewAndContinueViewController::accessibilityScreenName() {
  return localized("Review and Continue with your payment options");
}

// ---------------------------------------------------------------- bar buttons and alerts

void QReviewAndContinueViewController::showAlert(std::int64_t tag, const std::string& message,
                                                 const std::string& cancelTitle,
                                                 const std::vector<std::string>& others) {
  // The tag is what alertViewClickedButtonAtIndex uses to route the answer, so it is set before
  // the alert is shown. Keeping the alert as the shared one lets that handler recognise it
  // afterwards.
  auto alert = std::make_shared<platform::AlertView>("", message, selfPointer(), cancelTitle, others);
  alert->setTag(tag);
  setSharedAlertView(alert);
  alert->show();
}

void QReviewAndContinueViewController::leftBarButtonAction() {
  // The handler acts on index 1, the first title after the cancel title. Swapping "No" and "Yes"
  // here would turn staying into leaving.
  showAlert(kGoBackAlertTag, localized("Are you sure you want to cancel the payment and go back?"), localized("No"),
            {localized("Yes")});
}

void QReviewAndContinueViewController::showNoCardAlert() {
  showAlert(kNoCardAlertTag,
            localized("Oops, looks like you have no cards on file. Please add a credit or debit card to continue with "
                      "this purchase."),
            localized("Cancel"), {localized("OK")});
}

void QReviewAndContinueViewController::showNoCardAcceptedByMerchantAlert() {
  // Three texts are looked up separately around the list of card types. The spaces inside the keys
  // separate the pieces, so they belong to the lookup and to the sentence.
  const std::string message = localized("Sorry, your current cards on file aren't eligible for this transaction.") +
                              localized(" Please add a ") + paymentManager_->getAcceptedCardTypeListString() +
                              localized(" card to continue.");
  showAlert(kNoEligibleCardAlertTag, message, localized("Cancel"), {localized("Continue")});
}

void QReviewAndContinueViewController::show3DSFailedAlert() {
  showAlert(k3DSFailedAlertTag,
            localized("Sorry, your financial institution was unable to authenticate your card. For your security, "
                      "please use another card."),
            localized("OK"), {});
}

void QReviewAndContinueViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  // Logging out or opening another screen may drop the last outside reference to this one; this
  // copy holds it until the method returns.
  auto keep = self();
  const auto tag = alertView.tag();
  if (tag == kCancelConfirmationAlertTag) {
    // The base screen answers its own question (and dismisses it).
    QViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
    return;
  }
  if (tag == kDeleteAddressAlertTag && buttonIndex == 1) launchDeleteAddressView();
  if (tag == kDeleteCardAlertTag && buttonIndex == 1) launchDeletePaymentView();
  if ((tag == kNoCardAlertTag || tag == kNoEligibleCardAlertTag) && buttonIndex == 1) launchAddPaymentView();
  // No index test here: the alert has a single button. The customer is sent to add a card only
  // when no usable card is left, otherwise they can pick another in the carousel.
  if (tag == k3DSFailedAlertTag && !hasValidPIItemSupportedByMerchant()) launchAddPaymentViewFor3DSFailedScenario();
  if (tag == kGoBackAlertTag && buttonIndex == 1) {
    sendZNTAbondonment();
    QSessionController::sharedInstance()->logoutAndGoToSignIn();
  }
  // One of the actions above may have put up a new shared alert. Comparing identity closes the
  // shared alert only if it is still the one just answered.
  if (&alertView == sharedAlertView().get()) dismissSharedAlertView();
}

// ---------------------------------------------------------------- the road to the merchant

void QReviewAndContinueViewController::payOrContinueAction() {
  assert(platform::isMainThread() && "screens run on the main thread");
  QSessionController::logFBEvent("QUC - Existing User Continue Button");
  // Stays up until updateIntentFinished hides it, on success and on error alike.
  QLoadingViewController::sharedInstance()->showSpinner();
  auto card = paymentManager_->selectedPaymentInstrument();
  auto address = addressManager_->selectedShippingAddress();
  auto keep = self();
  // The captured `keep` holds the screen until the answer arrives. Without a selected card or
  // address the matching id is sent as absent.
  std::make_shared<QIntentManager>()->updateIntentWithCompletion(
      [keep](const std::optional<nlohmann::json>& answer, const std::optional<platform::Error>& error) {
        keep->updateIntentFinished(answer, error);
      },
      card ? card->paymentInstrumentId : std::nullopt,
      // Only a shipping address goes out as one; the billing address shown without a shipping
      // requirement is never the selection.
      shippingRequired() && address ? address->addressID : std::nullopt, intentId_);
  sendZNTButtonClick(kStep);
}

void QReviewAndContinueViewController::updateIntentFinished(const std::optional<nlohmann::json>& answer,
                                                            const std::optional<platform::Error>& error) {
  // Hidden before branching, since an error, a challenge screen or the completion may follow.
  QLoadingViewController::sharedInstance()->hideSpinner();
  if (error) {
    handleError(error);
    return;
  }
  // A missing answer without an error is treated as an empty object and so goes on to completion.
  const nlohmann::json body = answer.value_or(nlohmann::json::object());
  // The lookup is made only on an object; for other JSON types `required` is just the end
  // iterator, and the test below stops at is_object().
  const auto required = body.is_object() ? body.find("threeDSRequired") : body.end();
  // Only a JSON boolean true starts a challenge. An absent member, false, or a text such as "true"
  // leads to completion.
  if (body.is_object() && required != body.end() && required->is_boolean() && required->get<bool>()) {
    initiate3DSAuthentication(body);
  } else {
    handlePaymentCompletion(body);
  }
}

void QReviewAndContinueViewController::initiate3DSAuthentication(const nlohmann::json& answer) {
  // Taken before threeDSVC_ is overwritten below, otherwise the earlier challenge screen could no
  // longer be found on the stack.
  auto spent = threeDSVC();
  auto screen = std::make_shared<QThreeDSAuthenticationViewController>();
  screen->setAcsURL(reviewTextAt(answer, {"threeDSData", "acsURL"}));
  screen->setPayload(reviewTextAt(answer, {"threeDSData", "payload"}));
  auto card = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
  screen->setCardBrand(card ? card->cardBrand : std::nullopt);
  screen->setParentVC(self());
  // Held weakly: the navigation stack is what keeps the screen alive, and the pointer empties by
  // itself once the screen is gone.
  threeDSVC_ = screen;
  auto nav = navigationController();
  if (!nav) return;
  // A further challenge after a check takes the spent check's place: its page has answered, and
  // Back must lead to this screen, not to it.
  auto stack = nav->viewControllers();
  // Replaced only while the spent screen is on top; if the customer has already left it, the new
  // one is pushed as usual. `stack` is a copy, so the change takes effect through
  // setViewControllers.
  if (spent && !stack.empty() && stack.back() == spent) {
    stack.back() = screen;
    nav->setViewControllers(stack, true);
    return;
  }
  nav->pushViewController(screen, true);
}

void QReviewAndContinueViewController::updateIntentAfter3DSAuthenticationForPaResPayload(
    const std::optional<std::string>& payload) {
  if (!payload || payload->empty()) {
    // No result from the issuer is an authentication that did not happen: the failure path on
    // the device, with nothing to send.
    popThreeDSScreenIfOnTop();
    handle3DSFailure();
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  // The selection is read again at this moment rather than remembered from the first update.
  auto card = paymentManager_->selectedPaymentInstrument();
  auto address = addressManager_->selectedShippingAddress();
  auto keep = self();
  std::make_shared<QIntentManager>()->updateIntentAfter3DSAuthenticationWithCompletion(
      [keep](const std::optional<nlohmann::json>& answer, const std::optional<platform::Error>& error) {
        // On success the challenge screen is left in place on purpose of the shared path:
        // initiate3DSAuthentication can swap it for a further challenge, and completion closes the
        // whole checkout. The spinner is hidden there as well.
        if (!error) {
          keep->updateIntentFinished(answer, error);
          return;
        }
        QLoadingViewController::sharedInstance()->hideSpinner();
        // Popped before the failure is reported, so that the alert or error belongs to this screen
        // and not to the finished challenge.
        keep->popThreeDSScreenIfOnTop();
        // These two codes mean the authentication itself failed or was denied, which rules out the
        // card. Any other error leaves the card usable and takes the general route.
        if (error->code() == kQErrorIntent3DSFailed || error->code() == kQErrorIntent3DSDenied) {
          keep->handle3DSFailure();
        } else {
          keep->handleError(error);
        }
      },
      card ? card->paymentInstrumentId : std::nullopt,
      shippingRequired() && address ? address->addressID : std::nullopt, *payload, intentId_);
}

void QReviewAndContinueViewController::popThreeDSScreenIfOnTop() {
  auto nav = navigationController();
  auto threeDS = threeDSVC();
  // The top check prevents popping some other screen, or this one, when the customer has already
  // gone back from the challenge.
  if (nav && threeDS && nav->topViewController() == threeDS) nav->popViewControllerAnimated(true);
}

void QReviewAndContinueViewController::handle3DSFailure() {
  // The mark is set before the reload, so the carousel is rebuilt with it, and before the alert,
  // whose answer checks whether a valid card remains.
  if (auto card = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()) card->disabledFor3DS = true;
  if (paymentCarousel_) paymentCarousel_->reloadData();
  show3DSFailedAlert();
}

std::shared_ptr<QuorPaymentSummary> QReviewAndContinueViewController::paymentSummaryForAnswer(
    const nlohmann::json& answer) {
  auto summary = std::make_shared<QuorPaymentSummary>();
  summary->callId = QIntentManager::sharedInstance()->intentIdForSession().value_or("");
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // The call id is already filled in at this point. An absent data level does not equal "NONE", so
  // it yields the full summary.
  if (payment && payment->datalevel() == std::optional<std::string>("NONE")) return summary;
  // Each member is read on its own, so one that is missing or is not a text stays absent without
  // affecting the others.
  summary->encKey = reviewTextAt(answer, {"encKey"});
  summary->encPaymentData = reviewTextAt(answer, {"encPaymentData"});
  summary->lastFourDigits = reviewTextAt(answer, {"partialPaymentInstrument", "lastFourDigits"});
  summary->cardBrand = reviewTextAt(answer, {"partialPaymentInstrument", "paymentType", "cardBrand"});
  summary->cardType = reviewTextAt(answer, {"partialPaymentInstrument", "paymentType", "cardType"});
  summary->countryCode = reviewTextAt(answer, {"partialShippingAddress", "countryCode"});
  summary->postalCode = reviewTextAt(answer, {"partialShippingAddress", "postalCode"});
  return summary;
}

void QReviewAndContinueViewController::handlePaymentCompletion(const nlohmann::json& answer) {
  if (paymentCompleted_) return;
  // Set before any other work, so that a second answer arriving during the steps below returns at
  // once.
  paymentCompleted_ = true;
  // Built first because it reads the session's intent id and the payment info, which must still be
  // there; logout and closing come later.
  auto summary = paymentSummaryForAnswer(answer);

  auto sdk = QSessionController::sharedInstance();
  auto card = paymentManager_->selectedPaymentInstrument();
  // The express button is redrawn only for button type 1, and only after the stored card art was
  // changed successfully.
  auto buttonUpdated = [](bool success) {
    if (success && QSessionController::sharedInstance()->quorButtonType() == 1) {
      QCheckoutButtonPictures::updateExpressCheckoutButton();
    }
  };
  const auto remembered = sdk->getRememberedUserName();
  // The art is kept only for a remembered user paying with a "QUOR" card whose first art has a
  // URL. In all other cases the stored art is cleared, so an earlier card's picture does not
  // linger. The empty test must precede front().
  if (nonEmpty(remembered) && card && card->cardBrand == std::optional<std::string>("QUOR") &&
      !card->cardArts.empty() && nonEmpty(card->cardArts.front().url)) {
    QCheckoutButtonPictures::saveCardArtImageWithURL(*card->cardArts.front().url,
                                                     [buttonUpdated] { buttonUpdated(true); });
  } else {
    QCheckoutButtonPictures::clearCardArtImage(buttonUpdated);
  }

  QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  QTokenManager::sharedInstance()->logoutV2Token();
  // The merchant hears of the payment only once the checkout is off screen and its data cleared.
  std::weak_ptr<QuorLibraryDelegate> merchant = sdk->quorLibrarydelegate();
  sdk->closeSDKWithCompletionHandler([merchant, summary] {
    if (auto delegate = merchant.lock()) delegate->checkoutSuccessWithSummary(summary);
  });
}

}  // namespace quor
