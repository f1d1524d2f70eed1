// The card screen itself: outlets, loading and appearance, texts, the Continue routing, the back
// paths and their questions, the 3-D Secure alert, keyboard insets, the event log and VoiceOver.
#include "flows/review/QPaymentInstrumentViewController.h"

#include <algorithm>
#include <cassert>

#include "flows/address/QBaseAddressViewController.h"
#include "flows/review/QCardLogoImageView.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TypeName.h"
#include "records/QAddress.h"
#include "records/QCardSecrets.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QNotificationView.h"

namespace quor {

namespace {

// A constraint that is gone or was never bound counts as 0, so the layout sums below need no
// checks of their own.
double constantOf(const std::weak_ptr<platform::LayoutConstraint>& constraint) {
  auto c = constraint.lock();
  return c ? c->constant() : 0;
}

// A view with no height takes no room: the UI layer has no solver, so the frame follows too.
void collapse(const std::shared_ptr<platform::View>& view, const std::weak_ptr<platform::LayoutConstraint>& height) {
  // Some callers pass an empty reference because the view has no height constraint of its own; the
  // frame and the hidden flag then do the work.
  platform::setConstant(height, 0);
  if (!view) return;
  auto f = view->frame();
  view->setFrame({f.x(), f.y(), f.width(), 0});
  view->setHidden(true);
}

}  // namespace

QPaymentInstrumentViewController::QPaymentInstrumentViewController()
    : QViewController("QPaymentInstrumentViewController") {
  QCardLogoImageView::registerClass();
}

QPaymentInstrumentViewController::~QPaymentInstrumentViewController() {
  // The observers hold a plain pointer to this screen, so they must be gone before it is.
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardWillHideNotification);
  // Covers a screen destroyed without passing through the other wiping paths, so the card number
  // does not stay in freed memory.
  QCardSecrets::wipe(creditCardBuffer_);
}

// Works only while a shared pointer owns the screen, so it must not be called from the constructor
// or destructor.
std::shared_ptr<QPaymentInstrumentViewController> QPaymentInstrumentViewController::self() {
  return std::static_pointer_cast<QPaymentInstrumentViewController>(shared_from_this());
}

// Runs the block from the main queue, even for a delay of zero, so it does not run inside the
// caller. The queue holds the screen weakly: if it is gone by then the block is skipped, otherwise
// the lock keeps it alive until the block returns.
void QPaymentInstrumentViewController::later(double seconds,
                                             std::function<void(QPaymentInstrumentViewController&)> block) {
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  auto run = [weak, block = std::move(block)] {
    if (auto screen = weak.lock()) block(*screen);
  };
  if (seconds > 0)
    platform::DispatchQueue::main().after(seconds, std::move(run));
  else
    platform::DispatchQueue::main().async(std::move(run));
}

// The flag alone is not enough: without a selected card the screen behaves as in add mode. The
// answer is worked out at each call, so it changes when the manager's selection does.
bool QPaymentInstrumentViewController::editMode() const {
  return isEditPaymentInstrumentFlow_ && QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
}

std::shared_ptr<QPaymentInstrument> QPaymentInstrumentViewController::editedCard() const {
  return editMode() ? QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument() : nullptr;
}

// ---------------------------------------------------------------- outlets

void QPaymentInstrumentViewController::bindLayout(platform::LayoutBinder& b) {
  // The strings are the names used by the layout, so renaming one means changing both sides. Code
  // below tests outlets for null before using them, and new code should do the same.
  QViewController::bindLayout(b);
  b.outlet("paymentMethodHeadingLabel", paymentMethodHeadingLabel_);
  b.outlet("breadcrumbLabel", breadcrumbLabel_);
  b.outlet("breadcrumbLabelHeightConstraint", breadcrumbLabelHeightConstraint_);
  b.outlet("breadcrumbFooterDeclarationVerticalSpacingConstraint",
           breadcrumbFooterDeclarationVerticalSpacingConstraint_);
  b.outlet("footerDeclarationView", footerDeclarationView_);
  b.outlet("footerDeclarationViewHeightConstraint", footerDeclarationViewHeightConstraint_);
  b.outlet("footerDeclarationTopBorderView", footerDeclarationTopBorderView_);
  b.outlet("paymentfooterLabel", paymentfooterLabel_);
  b.outlet("cardNumberTextField", cardNumberTextField_);
  b.outlet("expirationTextField", expirationTextField_);
  b.outlet("cvvTextField", cvvTextField_);
  b.outlet("cardNickNameTextField", cardNickNameTextField_);
  b.outlet("continueButton", continueButton_);
  b.outlet("quorCardImageView", quorCardImageView_);
  b.outlet("masterCardImageView", masterCardImageView_);
  b.outlet("amexCardImageView", amexCardImageView_);
  b.outlet("discoverCardImageView", discoverCardImageView_);
  b.outlet("quorOrbelinCardImageView", quorOrbelinCardImageView_);
  b.outlet("eloCardImageView", eloCardImageView_);
  b.outlet("quorImageViewWidthConstraint", quorImageViewWidthConstraint_);
  b.outlet("mcImageViewWidthConstraint", mcImageViewWidthConstraint_);
  b.outlet("amexImageViewWidthConstraint", amexImageViewWidthConstraint_);
  b.outlet("diImageViewWidthConstraint", diImageViewWidthConstraint_);
  b.outlet("quorMCHorizontalSpacingConstraint", quorMCHorizontalSpacingConstraint_);
  b.outlet("mcAMEXHorizontalSpacingConstraint", mcAMEXHorizontalSpacingConstraint_);
  b.outlet("amexDIHorizontalSpacingConstraint", amexDIHorizontalSpacingConstraint_);
  b.outlet("displayPreferredStatusView", displayPreferredStatusView_);
  b.outlet("displayPreferredStatusLabel", displayPreferredStatusLabel_);
  b.outlet("acceptPreferredStatusView", acceptPreferredStatusView_);
  b.outlet("acceptPreferredStatusLabel", acceptPreferredStatusLabel_);
  b.outlet("acceptPreferredStatusButton", acceptPreferredStatusButton_);
  b.outlet("preferredCardStatusViewHeightConstraint", preferredCardStatusViewHeightConstraint_);
  b.outlet("billingAddressHolderView", billingAddressHolderView_);
  b.outlet("billingAddressHeaderLabel", billingAddressHeaderLabel_);
  b.outlet("addressHolderView", addressHolderView_);
  b.outlet("addressCarouselHolderHeightConstraint", addressCarouselHolderHeightConstraint_);
  b.outlet("continueFooterViewSeparatorConstraint", continueFooterViewSeparatorConstraint_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.outlet("scanCard", scanCard_);
  b.outlet("scanCardLeadingConstraint", scanCardLeadingConstraint_);
  b.outlet("scanCardWidthConstraint", scanCardWidthConstraint_);
  b.outlet("cardNumberFieldAlignCenterConstraint", cardNumberFieldAlignCenterConstraint_);
  b.action("nextButtonClicked", [this] { nextButtonClicked(); });
  b.action("acceptPreferredStatusButtonTouched", [this] { acceptPreferredStatusButtonTouched(); });
}

// ---------------------------------------------------------------- loading

void QPaymentInstrumentViewController::viewDidLoad() {
  // The numbered steps depend on each other. Outlets get their delegates first, the typed values
  // and addresses are loaded next, the mode and flow then decide whether a carousel is shown, and
  // only after that is the carousel built or its room given up.
  QViewController::viewDidLoad();
  auto me = self();
  for (const auto& field : std::initializer_list<std::shared_ptr<QGlobalFormTextField>>{
           cardNumberTextField_, expirationTextField_, cvvTextField_, cardNickNameTextField_}) {
    if (field) field->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldProtocol>(me));
  }
  if (billingAddressHeaderLabel_)
    billingAddressHeaderLabel_->setDelegate(std::static_pointer_cast<platform::AttributedLabelDelegate>(me));

  // 2. After a password reset the screen confirms it.
  if (auto previous = previousController()) {
    // typeid on the dereferenced pointer gives the screen's real class, not the base class.
    // Comparing by name spares this file that screen's header, but the string must follow if the
    // class is renamed.
    const platform::ViewController* previousScreen = previous.get();
    if (platform::TypeName::of(typeid(*previousScreen)) == "QOTPCreatePasswordViewController")
      QNotificationView::showNotificationWithText(localized("Your password has been successfully reset."), view());
  }
  // 3.
  QGATracking::sharedInstance()->setCurrentScreenForGATracking(std::string(editMode() ? "Edit Card" : "Add Card"));
  // 4., 5.
  displaySupportedCreditCardsByMerchant();
  cardNumberFieldContinuousValidation_ = expirationFieldContinuousValidation_ = cvvFieldContinuousValidation_ =
      cardholderNameFieldContinuousValidation_ = false;
  // 6. Field styling.
  if (cardNickNameTextField_) {
    cardNickNameTextField_->showHideFooterBorder(1);
    cardNickNameTextField_->setIsLastFormField(true);
  }
  if (expirationTextField_) {
    expirationTextField_->setIsPartOfMultiTextField(true);
    expirationTextField_->showHideRightBorder(1);
    expirationTextField_->adjustViewForLeftSplitTextField();
  }
  if (cvvTextField_) {
    cvvTextField_->setIsPartOfMultiTextField(true);
    cvvTextField_->adjustViewForRightSplitTextField();
  }
  if (cardNumberTextField_) cardNumberTextField_->showHideFooterBorder(2);
  // 7.
  registerForKeyboardNotifications();
  viewSetUp();
  // Must come before step 10, which searches the address list and, for some flows, decides from it
  // whether there is a carousel.
  extractAddresses();
  // 8. Add mode: the Orbelin logo gives up its place. The MasterCard slot keeps what the accepted
  // brands gave it, so an accepted MasterCard stays visible.
  if (!editMode() && quorOrbelinCardImageView_) {
    quorOrbelinCardImageView_->setHidden(true);
    // Hiding alone would leave the logo's place in the row, so the frame is emptied as well.
    quorOrbelinCardImageView_->setFrame({});
  }
  // 9.
  disableCardScan();
  // 10. Mode and flow.
  const auto& cards = QPaymentInstrumentManager::sharedInstance()->paymentInstruments();
  if (editMode()) {
    // The number of a stored card is fixed; only its other fields can be changed.
    if (cardNumberTextField_) cardNumberTextField_->setEditable(false);
    setupForEditPaymentInstrument();
    // Used below without a null check, which relies on editMode() still holding after the setup
    // call.
    auto card = editedCard();
    std::shared_ptr<QAddress> own;
    if (card->billingAddress && card->billingAddress->addressID && !card->billingAddress->addressID->empty()) {
      // The card's address is looked up in the loaded list so that the selection is one of the
      // carousel's own objects. If the id is not in the list, own stays null and a later step
      // falls back to billingAddress_.
      for (const auto& candidate : addressListArray_) {
        if (candidate && candidate->addressID == card->billingAddress->addressID) own = candidate;
      }
    } else if (!cards.empty()) {
      own = QAddressManager::getAddressObjectForAddressId(cards.front()->billingAddressId);
    }
    selectedBillingAddress_ = own;
    collapse(breadcrumbLabel_, breadcrumbLabelHeightConstraint_);
    platform::setConstant(breadcrumbFooterDeclarationVerticalSpacingConstraint_, 0);
    if (!cards.empty()) {
      if (cardNickNameTextField_ && !nickNameText().empty()) cardNickNameTextField_->showClearButton();
      carouselToBeShown_ = true;
      // For customers who are not new, the label that merely states the preferred card gives way
      // to the row with the button that can change it.
      if (currentUserFlow_ != kNewCustomerFlow) {
        if (acceptPreferredStatusView_) acceptPreferredStatusView_->setHidden(false);
        if (displayPreferredStatusView_) displayPreferredStatusView_->setHidden(true);
      }
    } else {
      // With no cards on file there is nothing to prefer, so both preferred-card rows go.
      collapse(displayPreferredStatusView_, preferredCardStatusViewHeightConstraint_);
      collapse(acceptPreferredStatusView_, {});
      carouselToBeShown_ = !addressListArray_.empty();
      if (currentUserFlow_ != kFromReviewFlow) {
        // The billing section shows only if there is an address to put in it. The last address in
        // the list then replaces whatever was selected above.
        const bool any = !addressListArray_.empty();
        if (billingAddressHolderView_) billingAddressHolderView_->setHidden(!any);
        if (billingAddressHeaderLabel_) billingAddressHeaderLabel_->setHidden(!any);
        if (any) selectedBillingAddress_ = addressListArray_.back();
        // Without a carousel, layoutFooterSeparatorWithoutCarousel() subtracts these 21 and 14
        // from the room it hands to the footer, so they must be set before step 12.
        platform::setConstant(breadcrumbLabelHeightConstraint_, 21);
        platform::setConstant(breadcrumbFooterDeclarationVerticalSpacingConstraint_, 14);
      }
    }
  } else if (currentUserFlow_ == kNewCustomerFlow) {
    auto payment = QDataModel::sharedInstance()->paymentInfo();
    // Missing payment information counts as no shipping address needed, and so as no carousel.
    carouselToBeShown_ = payment && payment->isShippingAddressRequired();
    // A new customer's first card becomes the preferred card anyway.
    collapse(displayPreferredStatusView_, preferredCardStatusViewHeightConstraint_);
    collapse(acceptPreferredStatusView_, {});
  } else {
    // The breadcrumb announces the next step of enrolment, which a customer who already has an
    // account does not go through.
    collapse(breadcrumbLabel_, breadcrumbLabelHeightConstraint_);
    platform::setConstant(breadcrumbFooterDeclarationVerticalSpacingConstraint_, 0);
    carouselToBeShown_ = true;
  }
  // 11.
  if (continueButton_) continueButton_->setEnabled(false);
  for (const auto& field : {numberField(), expirationTextField_, cvvTextField_}) {
    if (field) field->textField()->setKeyboardType(platform::KeyboardType::NumberPad);
  }
  if (footerDeclarationTopBorderView_)
    footerDeclarationTopBorderView_->setBackgroundColor(platform::Color::rgba(0.9333, 0.9333, 0.9333, 1));
  if (cardNumberTextField_) cardNumberTextField_->textField()->setReturnKeyType(platform::ReturnKeyType::Go);
  for (const auto& field : {expirationTextField_, cvvTextField_, cardNickNameTextField_}) {
    if (field) field->textField()->setReturnKeyType(platform::ReturnKeyType::Next);
  }
  // 12.
  if (carouselToBeShown_) {
    // The carousel has to exist before it can be refreshed.
    setupCarousel();
    refreshCarousels();
  } else {
    layoutFooterSeparatorWithoutCarousel();
  }
  // 13.
  if (!selectedBillingAddress_) selectedBillingAddress_ = billingAddress_;
  // 14.
  auto record = QDataModel::sharedInstance()->enteredUserInfo();
  // Cleared before it is copied on the next line. After a fresh identity lookup, a card added
  // earlier must not make this screen lock its number row.
  if (afterFreshIdentityLookup_ && record) record->successfullyAddedPI = false;
  successfullyAddedPI_ = record && record->successfullyAddedPI;
  // 15.
  if (!showLeftNavBarButton()) setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  // New customers keep the right-hand button as the base class left it.
  if (currentUserFlow_ != kNewCustomerFlow) setShowRightNavBarButton(false);
  // 17.
  sendZNTScreenLoad(editMode() ? ZNT_STEP_EDIT_CARD_VALUE : ZNT_STEP_ADD_CARD_VALUE);
}

void QPaymentInstrumentViewController::layoutFooterSeparatorWithoutCarousel() {
  // Read before the next line overwrites it, since the footer gets the room the carousel gives up.
  // With a former height of 200, a spacing of 14 and a breadcrumb of 21, the separator becomes 200
  // - 15 - 14 - 21 = 150.
  const double former = constantOf(addressCarouselHolderHeightConstraint_);
  platform::setConstant(addressCarouselHolderHeightConstraint_, 15);
  if (addressHolderView_) addressHolderView_->setHidden(true);
  // The header belongs to the carousel: without one it would stand over nothing.
  if (billingAddressHeaderLabel_) billingAddressHeaderLabel_->setHidden(true);
  const double separator = former - 15 - constantOf(breadcrumbFooterDeclarationVerticalSpacingConstraint_) -
                           constantOf(breadcrumbLabelHeightConstraint_);
  platform::setConstant(continueFooterViewSeparatorConstraint_, separator);
}

// Hiding the button would still leave its gap, so width and leading space go to zero too, and the
// number field loses its offset from the centre.
void QPaymentInstrumentViewController::disableCardScan() {
  if (scanCard_) {
    scanCard_->setHidden(true);
    scanCard_->setUserInteractionEnabled(false);
  }
  platform::setConstant(scanCardWidthConstraint_, 0);
  platform::setConstant(scanCardLeadingConstraint_, 0);
  platform::setConstant(cardNumberFieldAlignCenterConstraint_, 0);
}

// Runs from viewDidLoad() and, in add mode, again at each appearance, so whatever is added here
// must bear being repeated.
void QPaymentInstrumentViewController::viewSetUp() {
  setLeftNavButtonTitle(localized(currentUserFlow_ == kFromReviewFlow ? "Back" : "Cancel"));
  if (displayPreferredStatusLabel_) {
    displayPreferredStatusLabel_->setText(localized("This is your preferred card to pay with"));
    displayPreferredStatusLabel_->setFont(QFontManager::SDKFont(12));
  }
  if (acceptPreferredStatusLabel_) {
    acceptPreferredStatusLabel_->setText(localized("Preferred card to pay with"));
    acceptPreferredStatusLabel_->setFont(QFontManager::SDKFont(12));
  }
  if (cardNickNameTextField_)
    cardNickNameTextField_->textField()->setAutocapitalizationType(platform::AutocapitalizationType::Words);
  // The typed-values record belongs to a card being added. Importing it in edit mode would mix
  // those values into the stored card.
  if (!editMode()) {
    if (auto record = QDataModel::sharedInstance()->enteredUserInfo()) importUserInformation(record);
  }
  localizeBreadCrumbView();
  localizeFooterView();
}

void QPaymentInstrumentViewController::localizeBreadCrumbView() {
  // The breadcrumb speaks to a new customer adding a card; in the other cases viewDidLoad() has
  // collapsed it or it has nothing to announce.
  if (!breadcrumbLabel_ || currentUserFlow_ != kNewCustomerFlow || editMode()) return;
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // Names the step that follows: account creation when a shipping address is required, otherwise
  // the billing address. Missing payment information falls to the latter.
  const bool shipping = payment && payment->isShippingAddressRequired();
  const platform::Color grey = platform::Color::white(0.4667, 1);
  platform::TextAttributes bold;
  bold.font = QFontManager::SDKBoldFont(12);
  bold.foregroundColor = grey;
  platform::TextAttributes regular;
  regular.font = QFontManager::SDKFont(12);
  regular.foregroundColor = grey;
  platform::AttributedString text(localized("Next") + ": ", bold);
  text.append(platform::AttributedString(
      localized(shipping ? "You'll create your Quor Riduvori account" : "Add Your Billing Address"), regular));
  breadcrumbLabel_->setAttributedText(text);
  breadcrumbLabel_->setTextAlignment(platform::TextAlignment::Center);
}

void QPaymentInstrumentViewController::localizeFooterView() {
  if (!paymentfooterLabel_) return;
  paymentfooterLabel_->setText(
      localized("Quor Riduvori may share information about how you use this card in Quor Riduvori with the financial "
                "institution that issued the card for customer service, usage analysis, fraud prevention and "
                "marketing related to Quor Riduvori"));
  // The size depends on the translated text, so it is fitted after the text is set.
  paymentfooterLabel_->sizeToFit();
}

// ---------------------------------------------------------------- appearance and layout

void QPaymentInstrumentViewController::viewWillAppear(bool animated) {
  // Runs on first showing and on each return, for example from the address form, so it rebuilds
  // what may have changed meanwhile. The button is evaluated near the end, after the refill and
  // after the security code has been emptied.
  QViewController::viewWillAppear(animated);
  if (!editMode()) {
    viewSetUp();
    auto record = QDataModel::sharedInstance()->enteredUserInfo();
    // A card already saved is shown as a locked row. Either the row was locked before, or the
    // record must hold both the digest and the last four digits; with only one of them the row
    // stays open.
    if (successfullyAddedPI_ && (cardRowLocked_ || (record && record->cardNumberDigest && record->cardLastFour))) {
      lockSavedCardNumberRow();
      extractAddresses();
      // Undoes layoutFooterSeparatorWithoutCarousel(), which may have hidden the holder and header
      // and cut the height to 15 while no address was needed. The carousel is set up after the
      // room is back.
      if (addressHolderView_) addressHolderView_->setHidden(false);
      platform::setConstant(addressCarouselHolderHeightConstraint_, kCarouselHolderHeight);
      if (billingAddressHeaderLabel_) billingAddressHeaderLabel_->setHidden(false);
      if (billingAddressHolderView_) billingAddressHolderView_->setHidden(false);
      setupCarousel();
    }
  }
  // 3. A security code is never kept across appearances.
  if (cvvTextField_) {
    // The text is held both by the inner text field and by the form field around it, so both are
    // cleared; clearing one would leave the code in the other.
    cvvTextField_->textField()->setText("");
    cvvTextField_->setTextFieldText("");
  }
  // clearFieldsAndGoBack() switches validation off while leaving, and a screen that is shown again
  // needs it back.
  ignoreFieldValidations_ = false;
  // 4.
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0))
    resetOffsetOfTheScrollViewToZero(scroll);
  // 5.
  setupLocalizationOnView();
  setupActiveField();
  // Comes after the security code was cleared, so the button reflects the fields as the customer
  // now sees them.
  enableNextButtonIfApplicable();
  // 6.
  QGATracking::sharedInstance()->setCurrentScreenForGATracking(std::string(editMode() ? "Edit Card" : "Add Card"));
  setCurrentAbondonScreenForZNT(std::string(editMode() ? ZNT_STEP_EDIT_CARD_VALUE : ZNT_STEP_ADD_CARD_VALUE));
}

void QPaymentInstrumentViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  // Tests the carousel itself, not carouselToBeShown_, because viewWillAppear() may have built one
  // that viewDidLoad() had decided against.
  if (addressCarousel_) refreshCarousels();
}

void QPaymentInstrumentViewController::viewWillDisappear(bool animated) {
  QViewController::viewWillDisappear(animated);
  // Ends editing so that the keyboard does not stay up over the next screen.
  view()->endEditing(true);
}

void QPaymentInstrumentViewController::viewDidDisappear(bool animated) {
  QViewController::viewDidDisappear(animated);
  // Gone from the stack (not merely covered by the billing-address form or the next screen): the
  // secrets go with it. The typed-values record keeps its copy of an unsaved number for the refill
  // when the customer comes back during enrolment.
  if (!getSelfIndex()) {
    if (cvvTextField_) {
      cvvTextField_->textField()->setText("");
      cvvTextField_->setTextFieldText("");
    }
    wipeCardNumber(cardRowLocked_, false);
  }
}

void QPaymentInstrumentViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  const double width = QSessionController::sdkWindowWidth();
  if (addressCarousel_) {
    // The frame is set only when it differs, so a settled layout is left alone when this runs
    // again.
    const auto f = addressCarousel_->frame();
    if (f.width() != width || f.height() != kCarouselHeight) addressCarousel_->setFrame({0, 0, width, kCarouselHeight});
  }
  auto scroll = scrollView();
  auto footer = footerView();
  if (scroll && breadcrumbLabel_ && footer) {
    const auto crumb = breadcrumbLabel_->frame();
    // The space left between the breadcrumb's bottom edge and the footer. A scroll view at 64 with
    // height 600, a breadcrumb ending at 500 and a footer of 100 leave 64 + 600 - 500 - 100 = 64,
    // which becomes the spacing and pushes the footer to the bottom. Less than 30 is not applied.
    const double room =
        scroll->frame().y() + scroll->frame().height() - (crumb.y() + crumb.height()) - footer->frame().height();
    if (room >= 30 && room != constantOf(spacingBeforeFooter_)) platform::setConstant(spacingBeforeFooter_, room);
  }
  // Holds the minimum of 30 even when an outlet is unbound; a constraint that is missing reads as
  // 0.
  if (constantOf(spacingBeforeFooter_) < 30) platform::setConstant(spacingBeforeFooter_, 30);
}

// ---------------------------------------------------------------- texts and VoiceOver

void QPaymentInstrumentViewController::setupLocalizationOnView() {
  // Called at each appearance, so titles and placeholders follow the current flow and mode. It
  // ends with the accessibility texts.
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized(currentUserFlow_ == kFromReviewFlow ? "Back" : "Cancel"));
  if (paymentMethodHeadingLabel_) {
    std::string heading = currentUserFlow_ == kNewCustomerFlow ? "Add Your Card" : "Add A Card";
    // Edit mode overrides the heading chosen from the flow.
    if (editMode()) heading = "Edit Your Card";
    paymentMethodHeadingLabel_->setText(localized(heading));
  }
  const std::pair<std::shared_ptr<QGlobalFormTextField>, const char*> placeholders[] = {
      {cardNumberTextField_, "Card Number"},
      {expirationTextField_, "Expires"},
      {cvvTextField_, "Security Code"},
      {cardNickNameTextField_, "Card Nickname (Optional)"}};
  for (const auto& [field, key] : placeholders) {
    if (field) field->setTextFieldPlaceholder(localized(key));
  }
  if (billingAddressHeaderLabel_) {
    const std::string head = localized("Billing Address");
    const std::string link = " (?)";
    platform::AttributedString text(head + link);
    platform::TextAttributes linkLook;
    linkLook.font = platform::Font("ArialMT", 12);
    linkLook.foregroundColor = platform::Color::rgb255(2, 151, 224);
    // The range is counted in UTF-16 units on the translated heading, so it moves with the
    // language. In English the heading has 15 units and the link 4, which gives position 15 and
    // length 4, the leading space included.
    const platform::TextRange range{platform::Utf16::length(head), platform::Utf16::length(link)};
    text.addAttributes(linkLook, range);
    billingAddressHeaderLabel_->setAttributedText(text);
    // The link has no address to open. A tap comes back through the label's delegate, set in
    // viewDidLoad(), and shows an explanation instead.
    billingAddressHeaderLabel_->addLinkToURL(std::nullopt, range);
  }
  localizeBreadCrumbView();
  localizeFooterView();
  setupAccessibilityOnView();
}

void QPaymentInstrumentViewController::setupAccessibilityOnView() {
  QViewController::setupAccessibilityOnView();
  if (acceptPreferredStatusButton_) {
    acceptPreferredStatusButton_->setAccessibilityLabel(localized("Preferred card to pay with"));
    acceptPreferredStatusButton_->setAccessibilityHint(
        localized("Double tap to choose this card as your preferred card for payment"));
  }
  const std::tuple<std::shared_ptr<QGlobalFormTextField>, const char*, const char*> fields[] = {
      {cardNickNameTextField_, "Card Nickname (Optional)", "Card Nickname (Optional)"},
      {cardNumberTextField_, "Card Number", "Your Card number"},
      {cvvTextField_, "Security Code", "cvv of the card"},
      {expirationTextField_, "Expires", "Date in format MM/YY."}};
  for (const auto& [field, label, hint] : fields) {
    if (!field) continue;
    field->textField()->setAccessibilityLabel(localized(label));
    field->textField()->setAccessibilityHint(localized(hint));
  }
  const std::pair<std::shared_ptr<platform::ImageView>, const char*> logos[] = {
      {quorCardImageView_, "Quor Card"},
      {masterCardImageView_, "Master Card"},
      {amexCardImageView_, "American Express Card"},
      {discoverCardImageView_, "Discover Card"},
      {quorOrbelinCardImageView_, "Quor Orbelin Card"},
      {eloCardImageView_, "ELO Card"}};
  for (const auto& [logo, label] : logos) {
    if (logo) logo->setAccessibilityLabel(localized(label));
  }
  if (continueButton_)
    continueButton_->setAccessibilityHint(continueButton_->isEnabled() ? localized("Double tap to proceed.")
                                                                       : std::string());
  if (acceptPreferredStatusLabel_)
    acceptPreferredStatusLabel_->setAccessibilityHint(localized("Preferred card to pay with"));
  if (displayPreferredStatusLabel_)
    displayPreferredStatusLabel_->setAccessibilityHint(localized("This is your preferred card to pay with"));
  setLeftNavButtonAccessibilityHint(localized(currentUserFlow_ == kFromReviewFlow
                                                  ? "Double tap to pop out of this screen."
                                                  : "Double tap to cancel checkout."));
}

std::optional<std::string> QPaymentInstrumentViewController::accessibilityScreenName() {
  // Without a heading label the result is an empty string, not an absent value.
  return paymentMethodHeadingLabel_ ? paymentMethodHeadingLabel_->text() : std::string();
}

void QPaymentInstrumentViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&,
                                                                           const std::optional<std::string>&) {
  // The link carries no target, so both arguments are ignored and any tap opens this one
  // explanation. The empty handler makes "Ok" merely close it.
  presentAlertController(localized("This is the address connected to this card on your bank statement."),
                         {{localized("Ok"), {}}}, false);
}

// ---------------------------------------------------------------- keyboard

void QPaymentInstrumentViewController::registerForKeyboardNotifications() {
  // Old registrations are removed first, so calling this twice does not handle each keyboard event
  // twice. The destructor removes the same two names; a new one must be added there as well.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::kKeyboardDidShowNotification);
  center.removeObserver(this, platform::kKeyboardWillHideNotification);
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification& n) { keyboardWasShown(n); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardWillBeHidden(n); });
}

// ---------------------------------------------------------------- alerts

void QPaymentInstrumentViewController::showAlert(std::int64_t tag, const std::string& message,
                                                 const std::string& cancelTitle,
                                                 const std::vector<std::string>& others) {
  // The screen is the alert's delegate and its answers arrive in alertViewClickedButtonAtIndex(),
  // where the tag is the means of telling one question from another. Keeping it as the shared
  // alert lets that method dismiss it afterwards.
  auto alert = std::make_shared<platform::AlertView>("", message, selfPointer(), cancelTitle, others);
  alert->setTag(tag);
  setSharedAlertView(alert);
  alert->show();
}

void QPaymentInstrumentViewController::presentAlertController(
    const std::string& message, const std::vector<std::pair<std::string, std::function<void()>>>& actions,
    bool firstIsCancel) {
  auto alert =
      platform::AlertController::alertControllerWithTitle(std::nullopt, message, platform::AlertControllerStyle::Alert);
  bool first = true;
  for (const auto& [title, handler] : actions) {
    // Only the first action can get the cancel style, and only when the caller asks for it, so
    // such a caller must list the declining answer first.
    const auto style =
        first && firstIsCancel ? platform::AlertActionStyle::Cancel : platform::AlertActionStyle::Default;
    first = false;
    // Copied into a plain variable because a lambda cannot capture a structured binding before
    // C++20. The handler may be empty, which makes the button just close the alert.
    auto run = handler;
    alert->addAction(platform::AlertAction::actionWithTitle(title, style, [run](platform::AlertAction&) {
      if (run) run();
    }));
  }
  // Registered with the session before it is presented, so the session already knows the alert
  // while it is on screen.
  QSessionController::sharedInstance()->setSharedAlertController(alert);
  presentViewController(alert, true);
}

void QPaymentInstrumentViewController::showNoCardAcceptedByMerchantAlertFor3DSFailedScenario() {
  const std::string message = localized("Sorry, your current cards on file aren't eligible for this transaction.") +
                              localized(" Please add a ") +
                              QPaymentInstrumentManager::sharedInstance()->getAcceptedCardTypeListString() +
                              localized(" card to continue.");
  // "Cancel" is button 0, which pops this screen in the handler below; "Continue" matches no
  // branch there and leaves the customer here to add a card.
  showAlert(kNoAcceptedCardAlertTag, message, localized("Cancel"), {localized("Continue")});
}

void QPaymentInstrumentViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  // Popping the screen or cancelling the checkout can release its last owner, and the lines after
  // that still use it.
  auto keep = self();
  if (alertView.tag() == kNoAcceptedCardAlertTag && buttonIndex == 0) popOne(true);
  if (alertView.tag() == kCancelConfirmationAlertTag && buttonIndex == 1) {
    // The abandonment is logged before the checkout is cancelled, while the screen and session it
    // reports on are still in place.
    sendZNTAbondonment();
    QSessionController::sharedInstance()->cancelCheckout();
  }
  // Another alert may have become the shared one meanwhile, so it is dismissed only if it is the
  // alert that was answered.
  if (&alertView == sharedAlertView().get()) dismissSharedAlertView();
}

// ---------------------------------------------------------------- Continue and preferred card

void QPaymentInstrumentViewController::nextButtonClicked() {
  // The single route forward, used by the Continue button and by the "Yes" of the save question.
  // With an address chosen the card is updated or added; otherwise the address form comes first.
  QUOR_ASSERT_MAIN_THREAD();
  // Ends editing first, so the field in use hands over its text before anything is saved.
  view()->endEditing(true);
  if (selectedBillingAddress_) {
    if (editMode())
      updatePaymentInstrument();
    else
      addPaymentInstrumentForABillingAddress();
  } else {
    pushBillingAddressScreen();
  }
  sendZNTButtonClick(ZNT_STEP_ADD_CARD_VALUE);
}

void QPaymentInstrumentViewController::acceptPreferredStatusButtonTouched() {
  // Only flips the button's look; the choice lives in its selected state.
  if (acceptPreferredStatusButton_)
    acceptPreferredStatusButton_->setSelected(!acceptPreferredStatusButton_->isSelected());
}

// ---------------------------------------------------------------- back paths

void QPaymentInstrumentViewController::leftBarButtonAction() { backAction(); }

// Leaving depends on the flow. From the review screen it asks about unsaved changes; signed in
// without a card it may mean cancelling the checkout; otherwise it records the typed values and
// goes back.
void QPaymentInstrumentViewController::backAction() {
  auto keep = self();
  auto saveQuestion = [this] {
    // The handlers hold the screen weakly, because the alert can outlive it and a strong reference
    // would keep a closed screen and its card data alive.
    std::weak_ptr<QPaymentInstrumentViewController> weak = self();
    presentAlertController(localized("Save changes?"),
                           {{localized("No"),
                             [weak] {
                               // "No" drops the typed values and leaves.
                               if (auto s = weak.lock()) s->clearFieldsAndGoBack();
                             }},
                            {localized("Yes"),
                             [weak] {
                               auto s = weak.lock();
                               if (!s) return;
                               // The button stands for the validity of the whole form, so its
                               // state is brought up to date before it is read.
                               s->enableNextButtonIfApplicable();
                               if (s->continueButton_ && !s->continueButton_->isEnabled()) {
                                 auto alert = std::make_shared<platform::AlertView>(
                                     "", localized("One or more entries contains an error"),
                                     std::weak_ptr<platform::AlertViewDelegate>(), localized("OK"),
                                     std::vector<std::string>{});
                                 // Shown without a delegate or tag, as nothing has to follow its
                                 // "OK"; the customer simply stays on the form.
                                 alert->show();
                               } else {
                                 // Saving takes the same path as the button, so a missing billing
                                 // address still leads to the address form.
                                 s->nextButtonClicked();
                               }
                             }}},
                           false);
  };
  auto withSavedFlag = [this] {
    // The record carries the flag to the next visit, where viewDidLoad() reads it to decide
    // whether the number row is locked. No record means nothing is kept.
    if (auto record = saveUserEnteredInfo()) record->successfullyAddedPI = successfullyAddedPI_;
  };
  auto nav = navigationController();
  // Looks through the whole stack, not just at the screen directly below.
  const bool addressInStack =
      nav && std::any_of(nav->viewControllers().begin(), nav->viewControllers().end(), [](const auto& vc) {
        return dynamic_cast<const QBaseAddressViewController*>(vc.get()) != nullptr;
      });
  switch (currentUserFlow_) {
    case kFromReviewFlow: {
      auto card = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
      // Switching the funding option of a combination card touches no field on this form, so it is
      // counted as a change separately.
      const bool comboChanged = card && card->comboProcessMethodChanged;
      if (!hasAnyFieldChanged_ && !comboChanged) {
        clearFieldsAndGoBack();
      } else {
        saveQuestion();
      }
      break;
    }
    case kSignedInWithoutCardFlow:
      if (addressInStack && !hasAnyFieldChanged_) {
        clearFieldsAndGoBack();
      } else if (addressInStack) {
        // Saved before the question is put, because its "No" empties the fields.
        withSavedFlag();
        saveQuestion();
      } else {
        // With no address form in the stack, going back means giving up the payment, so the
        // question is about cancelling. "No" only closes the alert and, being listed first, gets
        // the cancel style.
        presentAlertController(localized("Are you sure you want to cancel the payment and go back?"),
                               {{localized("No"), {}},
                                {localized("Yes"),
                                 [weak = std::weak_ptr<QPaymentInstrumentViewController>(self())] {
                                   auto s = weak.lock();
                                   if (!s) return;
                                   s->sendZNTAbondonment();
                                   QSessionController::sharedInstance()->cancelCheckout();
                                 }}},
                               true);
      }
      break;
    default:
      // The values are saved first because the next call empties the fields; in the other order
      // the record would receive blanks. New customers come through here and find their entries
      // again when they return.
      withSavedFlag();
      clearFieldsAndGoBack();
      break;
  }
}

void QPaymentInstrumentViewController::popOne(bool animated) {
  // Requires two screens, so the last one left in the stack is not popped.
  if (auto nav = navigationController(); nav && nav->viewControllers().size() >= 2)
    nav->popViewControllerAnimated(animated);
}

void QPaymentInstrumentViewController::popToFirst(const std::function<bool(const platform::ViewController&)>& matches,
                                                  bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  // Searches from the bottom of the stack, so with several matches the one nearest the root wins
  // and everything above it goes. Without a match the stack is left alone.
  for (const auto& vc : nav->viewControllers()) {
    if (vc && matches(*vc)) {
      nav->popToViewController(vc, animated);
      // Leaves at once, since the pop changes the list being walked.
      return;
    }
  }
}

void QPaymentInstrumentViewController::clearFieldsAndGoBack() {
  // The pop below can drop the stack's reference to this screen while the method is still running.
  auto keep = self();
  for (const auto& field : {numberField(), expirationTextField_, cvvTextField_, cardNickNameTextField_}) {
    if (!field) continue;
    field->textField()->setText("");
    // As with the security code, the inner field and its wrapper each hold the text, so both are
    // emptied.
    field->setTextFieldText("");
  }
  QCardSecrets::wipe(creditCardBuffer_);
  // Set before leaving, so that the emptied fields are not reported as errors while the screen
  // closes. viewWillAppear() turns validation on again.
  ignoreFieldValidations_ = true;
  if (currentUserFlow_ == kNewCustomerFlow) {
    auto payment = QDataModel::sharedInstance()->paymentInfo();
    // A new customer goes back to the form that started this part of enrolment: the address form
    // if shipping is required, otherwise the sign-up form. Screens in between are skipped.
    if (payment && payment->isShippingAddressRequired())
      popToFirst<QBaseAddressViewController>(true);
    else
      popToFirst<QSignUpViewController>(true);
    return;
  }
  view()->endEditing(true);
  popOne(true);
}

}  // namespace quor
