#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselDataSource.h"
#include "flows/review/QCarouselDelegate.h"
#include "platform/ui/AttributedLabel.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

struct QAddress;
struct QEnteredUserInfo;
class QBaseAddressViewController;
struct QPaymentInstrument;
class QGlobalCTAButton;

// The card screen: a customer adds a card to the wallet or edits a stored one, in one of three
// journeys (`currentUserFlow`): 0 a new customer enrolling (next: create account), 1 a signed-in
// customer from the review screen (back to it), 2 a signed-in customer without a usable card
// (next: a new review screen). It owns the card form (number with its brand logos, expiry,
// security code, nickname), the save, and the billing-address carousel.
//
// Secrets: the security code lives only in its field until a request is built and is emptied
// after every request, on every appearance and when the screen goes away; the card number lives
// in the digit buffer (and, before a save, in the typed-values record for the refill) and is wiped
// after a successful save and when the screen goes away. An unchanged form is recognised by a
// keyed digest of the number, never by the number. Main thread only.
class QPaymentInstrumentViewController : public QViewController,
                                         public QGlobalFormTextFieldProtocol,
                                         public QCarouselDataSource,
                                         public QCarouselDelegate,
                                         public platform::AttributedLabelDelegate {
 public:
  static constexpr unsigned long kNewCustomerFlow = 0;
  static constexpr unsigned long kFromReviewFlow = 1;
  static constexpr unsigned long kSignedInWithoutCardFlow = 2;
  static constexpr std::int64_t kNoAcceptedCardAlertTag = 88;
  static constexpr std::size_t kCreditCardLength = 16;
  static constexpr std::size_t kAMEXCreditCardLength = 15;
  static constexpr std::size_t kCreditCardLengthPlusSpaces = 19;
  static constexpr std::size_t kAMEXCreditCardLengthPlusSpaces = 17;
  static constexpr std::size_t kCreditCardObscureLength = 12;
  static constexpr std::size_t kAMEXCreditCardObscureLength = 11;
  static constexpr double kDimmedValue = 0.25;
  static constexpr double kFlagWidthValue = 37;
  static constexpr double kFlagImageViewHorizontalSpacingValue = 5;
  static constexpr double kCarouselHeight = 115;
  static constexpr double kCarouselHolderHeight = 149;
  static constexpr double kAddressTileWidth = 140;
  static constexpr double kAddressItemProportion = 0.7628205128205128;
  static constexpr const char* kMask = "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";

  QPaymentInstrumentViewController();
  ~QPaymentInstrumentViewController() override;
  std::string className() const override { return "QPaymentInstrumentViewController"; }

  // --- life cycle, texts and bar (QPaymentInstrumentViewController.cpp)
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void disableCardScan();
  void viewSetUp();
  void localizeBreadCrumbView();
  void localizeFooterView();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  void registerForKeyboardNotifications();
  void leftBarButtonAction() override;
  bool showBackImage() const override { return true; }
  void backAction();
  void clearFieldsAndGoBack();
  // Continue. (The base's nextButtonClicked(field) is the return-key walk through the form.)
  using QViewController::nextButtonClicked;
  void nextButtonClicked();
  void acceptPreferredStatusButtonTouched();
  void showNoCardAcceptedByMerchantAlertFor3DSFailedScenario();
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;
  // The billing header's " (?)" link.
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;

  // --- card number and logos (QPaymentInstrumentViewControllerCardNumber.cpp)
  void displaySupportedCreditCardsByMerchant();
  void checkForCardTypeAndPostion(long index);
  void updateCardTypes(const std::string& numberOrBrand);
  void formatCardNumber(const std::string& digits);
  bool isAMEXCard(const std::string& number) const;
  bool isCreditCardMaxLength() const;
  void setupForEditPaymentInstrument();
  bool cardNumberShouldChange(platform::TextRange range, const std::string& replacement);

  // --- fields and validation (QPaymentInstrumentViewControllerFields.cpp)
  void globalTextFieldDidBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField& field,
                                                                 platform::TextField& textField,
                                                                 platform::TextRange range,
                                                                 const std::string& replacement) override;
  void globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField& textField) override;
  void globalTextFieldDidEndEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldShouldReturn(QGlobalFormTextField& field, platform::TextField& textField) override;
  std::shared_ptr<platform::View> getNextTextField(const std::shared_ptr<platform::View>& active) override;
  std::shared_ptr<platform::View> getPreviousTextField(const std::shared_ptr<platform::View>& active) override;
  void adjustAppearanceForGlobalTextField(QGlobalFormTextField& field, bool endEditing);
  void setupActiveField();
  void importUserInformation(const std::shared_ptr<QEnteredUserInfo>& info);
  void validateAllPaymentFields();
  void updateViewForChangesInTextField(const std::shared_ptr<QGlobalFormTextField>& field);
  void checkOnCardNumberField();
  void checkOnExpirationField();
  void checkOnCVVField();
  void checkOnCardholderNameField();
  bool hasTextFieldReachedMaxLength(const QGlobalFormTextField& field) const;
  bool isPaymentFormValidAndCompleted() const;
  bool isPaymentMethodScreenValidandCompleted() const;
  void enableNextButtonIfApplicable();
  std::shared_ptr<QEnteredUserInfo> saveUserEnteredInfo();
  bool areTextFieldsSameAsPrefilledUserInfo() const;
  void replaceUserEnteredCardNumberIfApplicable(const std::string& number);

  // --- submission (QPaymentInstrumentViewControllerSubmission.cpp)
  // Completion of the operations below: error first, the record on success.
  using SaveCompletion =
      std::function<void(const std::optional<platform::Error>&, const std::shared_ptr<QPaymentInstrument>&)>;
  std::shared_ptr<QPaymentInstrument> paymentInstrumentFromFormForAddPI() const;
  std::shared_ptr<QPaymentInstrument> paymentInstrumentFromFormForEditPI() const;
  void showCreateAccountScreen();
  void showReviewAndContinueOnSuccessSignUp();
  void addPaymentInstrumentForABillingAddress();
  void updatePaymentInstrument();
  void addPIforBillingAddress(const std::shared_ptr<QAddress>& address);
  void addPIForBillingAddressId(const std::shared_ptr<QPaymentInstrument>& card, const std::optional<std::string>& id,
                                SaveCompletion completion);
  void updatePIForBillingAddressId(const std::shared_ptr<QPaymentInstrument>& card,
                                   const std::optional<std::string>& id, SaveCompletion completion);
  void addPIForBillingAddress(const std::shared_ptr<QPaymentInstrument>& card, const std::shared_ptr<QAddress>& address,
                              SaveCompletion completion);
  void updatePIWithNewBillingAddress(const std::shared_ptr<QPaymentInstrument>& card,
                                     const std::shared_ptr<QAddress>& address, SaveCompletion completion);
  void errorWhileAddorEditPISoClearCVV();

  // --- billing-address carousel (QPaymentInstrumentViewControllerBilling.cpp)
  void extractAddresses();
  void setupCarousel();
  void refreshCarousels();
  void populateViewForAddressCarousel(const std::shared_ptr<platform::View>& view, long index);
  long indexOfAddress(const std::shared_ptr<QAddress>& address) const;
  void scrollToSelectedAddress();
  void billingAddressSelectionHasChangedTo(std::shared_ptr<QAddress> address) {
    selectedBillingAddress_ = std::move(address);
  }
  void pushBillingAddressScreen();
  std::shared_ptr<QPaymentInstrument> paymentInstrumentForAddBillingAddressForm() const { return paymentInstrument_; }
  std::int64_t numberOfItemsInCarousel(QCarousel& carousel) override;
  std::shared_ptr<platform::View> viewForItemAtIndex(std::int64_t index, QCarousel& carousel,
                                                     const std::shared_ptr<platform::View>& reusingView) override;
  std::optional<std::int64_t> preferredStartingIndexForCarousel(QCarousel& carousel) override;
  void carouselDidScrollToIndex(QCarousel& carousel, std::int64_t index) override;
  void carouselDidSelectItemAtIndex(QCarousel& carousel, std::int64_t index) override;
  void didSelectAddCardInCarousel(QCarousel& carousel) override;
  std::optional<platform::Size> itemProportionsForCarousel(QCarousel& carousel) override;

  // --- properties set by the opener
  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long flow) { currentUserFlow_ = flow; }
  bool isEditPaymentInstrumentFlow() const { return isEditPaymentInstrumentFlow_; }
  void setIsEditPaymentInstrumentFlow(bool edit) { isEditPaymentInstrumentFlow_ = edit; }
  bool afterFreshIdentityLookup() const { return afterFreshIdentityLookup_; }
  void setAfterFreshIdentityLookup(bool fresh) { afterFreshIdentityLookup_ = fresh; }
  const std::shared_ptr<QAddress>& billingAddress() const { return billingAddress_; }
  void setBillingAddress(std::shared_ptr<QAddress> address) { billingAddress_ = std::move(address); }

  // --- state
  bool successfullyAddedPI() const { return successfullyAddedPI_; }
  bool hasAnyFieldChanged() const { return hasAnyFieldChanged_; }
  bool validItemInAddressCarousel() const { return validItemInAddressCarousel_; }
  const std::shared_ptr<QAddress>& selectedBillingAddress() const { return selectedBillingAddress_; }
  const std::shared_ptr<QAddress>& savedBillingAddress() const { return savedBillingAddress_; }
  const std::vector<std::shared_ptr<QAddress>>& addressListArray() const { return addressListArray_; }
  const std::shared_ptr<QCarousel>& addressCarousel() const { return addressCarousel_; }
  // The billing-address form opened last, while it lives (the navigation stack holds it).
  std::shared_ptr<QBaseAddressViewController> addBillingAddressViewController() const {
    return addBillingAddressViewController_.lock();
  }
  // Digits typed so far (empty in edit mode and once the number is wiped).
  std::size_t creditCardBufferLength() const { return creditCardBuffer_.size(); }

 private:
  bool editMode() const;
  // The number field as a form field (lists of the four fields hold one type).
  std::shared_ptr<QGlobalFormTextField> numberField() const { return cardNumberTextField_; }
  std::shared_ptr<QPaymentInstrument> editedCard() const;
  std::shared_ptr<QPaymentInstrumentViewController> self();
  // Runs `block` on the main queue after `seconds` while the screen lives.
  void later(double seconds, std::function<void(QPaymentInstrumentViewController&)> block);
  void showAlert(std::int64_t tag, const std::string& message, const std::string& cancel,
                 const std::vector<std::string>& others);
  void presentAlertController(const std::string& message,
                              const std::vector<std::pair<std::string, std::function<void()>>>& actions,
                              bool firstIsCancel);
  void layoutFooterSeparatorWithoutCarousel();
  void lockSavedCardNumberRow();
  void saveSucceeded();
  // Wipes the number from the buffer and the field (a saved card's row keeps its mask) and,
  // with `alsoRecord`, the typed-values record's copy.
  void wipeCardNumber(bool keepLockedRow, bool alsoRecord);
  void wipeSecrets(const std::shared_ptr<QPaymentInstrument>& card);
  // 4 for an Amex card (typed, edited or saved), else 3.
  std::size_t securityCodeLength() const;
  std::string expiryText() const;
  std::string cvvText() const;
  std::string nickNameText() const;
  void popOne(bool animated);
  // Pops (animated or not) to the bottom-most screen of the stack that `matches`; none: nothing.
  void popToFirst(const std::function<bool(const platform::ViewController&)>& matches, bool animated);
  template <typename T>
  void popToFirst(bool animated) {
    popToFirst([](const platform::ViewController& vc) { return dynamic_cast<const T*>(&vc) != nullptr; }, animated);
  }

  // State
  unsigned long currentUserFlow_ = kFromReviewFlow;
  bool isEditPaymentInstrumentFlow_ = false;
  bool afterFreshIdentityLookup_ = false;
  bool successfullyAddedPI_ = false;
  bool hasAnyFieldChanged_ = false;
  bool ignoreFieldValidations_ = false;
  bool validItemInAddressCarousel_ = false;
  bool cardNumberFieldContinuousValidation_ = false;
  bool expirationFieldContinuousValidation_ = false;
  bool cvvFieldContinuousValidation_ = false;
  bool cardholderNameFieldContinuousValidation_ = false;
  bool carouselToBeShown_ = false;
  // The number row shows a saved card's mask and is not editable.
  bool cardRowLocked_ = false;
  std::string creditCardBuffer_;
  // Of the saved card, while the row is locked: the digest and last four of its number.
  std::string lockedDigest_;
  std::string lockedLastFour_;
  std::shared_ptr<QAddress> selectedBillingAddress_;
  std::shared_ptr<QAddress> billingAddress_;
  std::vector<std::shared_ptr<QAddress>> addressListArray_;
  // Weak: the sign-up flow form holds this screen strongly as its previous screen.
  std::weak_ptr<QBaseAddressViewController> addBillingAddressViewController_;
  // The billing address the form saved last: a candidate of the carousel from then on (a billing
  // address is never among the shipping addresses).
  std::shared_ptr<QAddress> savedBillingAddress_;
  std::shared_ptr<QPaymentInstrument> paymentInstrument_;
  std::shared_ptr<QCarousel> addressCarousel_;

  // Outlets
  std::shared_ptr<platform::Label> paymentMethodHeadingLabel_;
  std::shared_ptr<platform::Label> breadcrumbLabel_;
  std::weak_ptr<platform::LayoutConstraint> breadcrumbLabelHeightConstraint_;
  std::weak_ptr<platform::LayoutConstraint> breadcrumbFooterDeclarationVerticalSpacingConstraint_;
  std::shared_ptr<platform::View> footerDeclarationView_;
  std::weak_ptr<platform::LayoutConstraint> footerDeclarationViewHeightConstraint_;
  std::shared_ptr<platform::View> footerDeclarationTopBorderView_;
  std::shared_ptr<platform::Label> paymentfooterLabel_;
  std::shared_ptr<QCustomMenuTextField> cardNumberTextField_;
  std::shared_ptr<QGlobalFormTextField> expirationTextField_;
  std::shared_ptr<QGlobalFormTextField> cvvTextField_;
  std::shared_ptr<QGlobalFormTextField> cardNickNameTextField_;
  std::shared_ptr<QGlobalCTAButton> continueButton_;
  std::shared_ptr<platform::ImageView> quorCardImageView_;
  std::shared_ptr<platform::ImageView> masterCardImageView_;
  std::shared_ptr<platform::ImageView> amexCardImageView_;
  std::shared_ptr<platform::ImageView> discoverCardImageView_;
  std::shared_ptr<platform::ImageView> quorOrbelinCardImageView_;
  std::shared_ptr<platform::ImageView> eloCardImageView_;
  std::weak_ptr<platform::LayoutConstraint> quorImageViewWidthConstraint_;
  std::weak_ptr<platform::LayoutConstraint> mcImageViewWidthConstraint_;
  std::weak_ptr<platform::LayoutConstraint> amexImageViewWidthConstraint_;
  std::weak_ptr<platform::LayoutConstraint> diImageViewWidthConstraint_;
  std::weak_ptr<platform::LayoutConstraint> quorMCHorizontalSpacingConstraint_;
  std::weak_ptr<platform::LayoutConstraint> mcAMEXHorizontalSpacingConstraint_;
  std::weak_ptr<platform::LayoutConstraint> amexDIHorizontalSpacingConstraint_;
  std::shared_ptr<platform::View> displayPreferredStatusView_;
  std::shared_ptr<platform::Label> displayPreferredStatusLabel_;
  std::shared_ptr<platform::View> acceptPreferredStatusView_;
  std::shared_ptr<platform::Label> acceptPreferredStatusLabel_;
  std::shared_ptr<platform::Button> acceptPreferredStatusButton_;
  std::weak_ptr<platform::LayoutConstraint> preferredCardStatusViewHeightConstraint_;
  std::shared_ptr<platform::View> billingAddressHolderView_;
  std::shared_ptr<platform::AttributedLabel> billingAddressHeaderLabel_;
  std::shared_ptr<platform::View> addressHolderView_;
  std::weak_ptr<platform::LayoutConstraint> addressCarouselHolderHeightConstraint_;
  std::weak_ptr<platform::LayoutConstraint> continueFooterViewSeparatorConstraint_;
  std::weak_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  std::shared_ptr<platform::ImageView> scanCard_;
  std::weak_ptr<platform::LayoutConstraint> scanCardLeadingConstraint_;
  std::weak_ptr<platform::LayoutConstraint> scanCardWidthConstraint_;
  std::weak_ptr<platform::LayoutConstraint> cardNumberFieldAlignCenterConstraint_;
};

}  // namespace quor
