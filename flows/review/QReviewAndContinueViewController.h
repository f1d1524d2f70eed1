#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselDataSource.h"
#include "flows/review/QCarouselDelegate.h"
#include "ui/QViewController.h"

namespace quor::platform {
class AlertController;
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

struct QAddress;
struct QPaymentInstrument;
struct QuorPaymentSummary;
class QAddressManager;
class QPaymentInstrumentManager;
class QThreeDSAuthenticationViewController;

// The review screen: the merchant's logo and total, the card carousel and under it the shipping
// addresses (or, when the merchant needs none, the chosen card's billing address), and the
// continue button that puts the choice on the checkout intent, runs 3-D Secure when the service
// asks, builds the payment summary, closes the checkout and hands the summary to the merchant.
// Main thread only.
class QReviewAndContinueViewController : public QViewController, public QCarouselDataSource, public QCarouselDelegate {
 public:
  // Alert tags of this screen (the cancel confirmation is the base screen's 22).
  static constexpr std::int64_t kDeleteAddressAlertTag = 11;
  static constexpr std::int64_t kDeleteCardAlertTag = 44;
  static constexpr std::int64_t kNoCardAlertTag = 55;
  static constexpr std::int64_t kNoEligibleCardAlertTag = 66;
  static constexpr std::int64_t k3DSFailedAlertTag = 77;
  static constexpr std::int64_t kGoBackAlertTag = 99;
  static constexpr const char* kStep = "review_continue";
  static constexpr double kCardCarouselHeight = 156;
  static constexpr double kAddressCarouselHeight = 119;
  static constexpr double kAddressItemProportion = 0.7628205128205128;

  QReviewAndContinueViewController() : QViewController("QReviewAndContinueViewController") {}

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  // Leaves the card carousel's delegation, then the base's alerts and sheets.
  void resignSelfFromAnyDelegation();

  // --- header and texts
  void customizeView();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;

  // --- bar buttons and alerts
  // "Cancel" on the left: asks before going back to sign-in (tag 99).
  void leftBarButtonAction() override;
  bool showBackImage() const override { return true; }
  void cancel() { rightBarButtonAction(); }
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;
  void showNoCardAlert();
  void showNoCardAcceptedByMerchantAlert();
  void show3DSFailedAlert();

  // --- the road to the merchant
  void payOrContinueAction();
  void initiate3DSAuthentication(const nlohmann::json& answer);
  // Called by the 3-D Secure screen on the main thread with the issuer's result. No result (absent
  // or empty) ends the check as failed at once, without asking the service.
  void updateIntentAfter3DSAuthenticationForPaResPayload(const std::optional<std::string>& payload);
  void handle3DSFailure();
  void handlePaymentCompletion(const nlohmann::json& answer);
  // The summary the merchant receives for an intent-update answer: only the call id with data
  // level "NONE".
  static std::shared_ptr<QuorPaymentSummary> paymentSummaryForAnswer(const nlohmann::json& answer);

  // --- carousels and selection rules
  void setupCarousel();
  // Refreshes both lists from the managers; true when a carousel needs reloading.
  bool populateCarouselData();
  bool shouldReloadShippingCarousel() const;
  void refreshCarousels();
  void populateViewForPaymentCarousel(const std::shared_ptr<platform::View>& view, long index);
  void populateViewForAddressCarousel(const std::shared_ptr<platform::View>& view, long index);
  void scrollToSelectedPayment();
  void scrollToSelectedAddress();
  void updateValidItemInPICarouselStatus();
  bool isValidItem(const std::shared_ptr<QPaymentInstrument>& card) const;
  bool hasValidPIItemSupportedByMerchant() const;
  bool isCardTypeAcceptedByMerchant(const std::shared_ptr<QPaymentInstrument>& card) const;
  void handleComboCardSelection();

  long numberOfItemsInCarousel(QCarousel& carousel) override;
  std::shared_ptr<platform::View> viewForItemAtIndex(long index, QCarousel& carousel,
                                                     const std::shared_ptr<platform::View>& reusingView) override;
  std::optional<long> preferredStartingIndexForCarousel(QCarousel& carousel) override;
  void carouselDidScrollToIndex(QCarousel& carousel, long index) override;
  void carouselDidSelectItemAtIndex(QCarousel& carousel, long index) override;
  void didSelectAddCardInCarousel(QCarousel& carousel) override;
  void carouselDidSelectComboCardDropDownAtIndex(QCarousel& carousel, long index) override;
  std::optional<platform::Size> itemProportionsForCarousel(QCarousel& carousel) override;

  // --- card and address actions
  // The card screen for a new card (flow 1, back to this screen after the save), behind the
  // password prompt while restricted (QReviewAndContinueViewControllerCardScreen.cpp).
  virtual void launchAddPaymentView();
  virtual void launchAddPaymentViewFor3DSFailedScenario();
  // The address screens (QReviewAndContinueViewControllerAddress.cpp).
  virtual void launchAddAddressView();
  virtual void launchEditAddressView();
  // The sheets, deletions and the combination-card choice (QReviewAndContinueViewControllerActions.cpp).
  // Every change passes the password prompt first while the session is restricted.
  virtual void showEditCardActionSheet(const std::shared_ptr<platform::View>& anchor);
  virtual void showEditAddressActionSheet(const std::shared_ptr<platform::View>& anchor);
  void showComboCardActionSheet();
  // Adds Cancel to `sheet` and presents it, anchored to `anchor` on a pad.
  void presentActionSheet(const std::shared_ptr<platform::AlertController>& sheet,
                          const std::shared_ptr<platform::View>& anchor);
  void showDeleteCardConfirmationAlert();
  void showDeleteShippingConfirmationAlert();
  virtual void launchEditPaymentView();
  virtual void launchDeletePaymentView();
  virtual void launchDeleteAddressView();
  // Pushes `target`, behind the password prompt while restricted (the add and edit screens).
  void openBehindReauthorisation(const std::shared_ptr<QViewController>& target);
  // Runs `action` now, or after the password prompt while restricted (deletions, card type).
  void performBehindReauthorisation(std::function<void()> action);
  void deletePI(const std::shared_ptr<QPaymentInstrument>& card);
  void deleteAddress(const std::shared_ptr<QAddress>& address);
  void handleComboCardSelectionToType(const std::string& type);
  void changeComboCardSelection(const std::shared_ptr<QPaymentInstrument>& card);

  // --- properties
  const std::optional<std::string>& intentId() const { return intentId_; }
  const std::optional<std::string>& bannerMessage() const { return bannerMessage_; }
  // The banner's key, shown (looked up) once when the screen next appears.
  void setBannerMessage(std::optional<std::string> message) { bannerMessage_ = std::move(message); }
  const std::vector<std::shared_ptr<QPaymentInstrument>>& paymentListArray() const { return paymentListArray_; }
  const std::vector<std::shared_ptr<QAddress>>& addressListArray() const { return addressListArray_; }
  const std::shared_ptr<QCarousel>& paymentCarousel() const { return paymentCarousel_; }
  const std::shared_ptr<QCarousel>& addressCarousel() const { return addressCarousel_; }
  bool validItemInPICarousel() const { return validItemInPICarousel_; }
  bool validItemInAddressCarousel() const { return validItemInAddressCarousel_; }
  std::shared_ptr<QThreeDSAuthenticationViewController> threeDSVC() const { return threeDSVC_.lock(); }
  const std::shared_ptr<platform::Button>& continueButton() const { return continueButton_; }
  bool shouldSkipLaunch() const { return shouldSkipLaunch_; }

 private:
  std::shared_ptr<QReviewAndContinueViewController> self();
  bool shippingRequired() const;
  bool payMode() const;
  void updateContinueButton();
  void setContinueEnabled(bool enabled);
  void showAlert(std::int64_t tag, const std::string& message, const std::string& cancel,
                 const std::vector<std::string>& others);
  void updateIntentFinished(const std::optional<nlohmann::json>& answer, const std::optional<platform::Error>& error);
  // Sends the card's new credit or debit choice; a refusal puts `earlierType` back on the card.
  void changeComboCardSelection(const std::shared_ptr<QPaymentInstrument>& card,
                                const std::optional<std::string>& earlierType);
  void popThreeDSScreenIfOnTop();

  std::optional<std::string> intentId_;
  std::optional<std::string> bannerMessage_;
  std::weak_ptr<platform::Label> amountLabel_;
  std::weak_ptr<platform::View> paymentView_;
  std::weak_ptr<platform::View> addressView_;
  std::shared_ptr<platform::ImageView> mercLogoImageView_;
  std::shared_ptr<platform::Label> mercLogoLabel_;
  std::shared_ptr<platform::Label> shipToLabel_;
  std::shared_ptr<platform::Label> payWithLabel_;
  std::shared_ptr<platform::Button> continueButton_;
  std::weak_ptr<platform::LayoutConstraint> totalLabelHeightConstraint_;
  std::weak_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  std::shared_ptr<QPaymentInstrumentManager> paymentManager_;
  std::shared_ptr<QAddressManager> addressManager_;
  std::vector<std::shared_ptr<QPaymentInstrument>> paymentListArray_;
  std::vector<std::shared_ptr<QAddress>> addressListArray_;
  std::shared_ptr<QCarousel> paymentCarousel_;
  std::shared_ptr<QCarousel> addressCarousel_;
  bool validItemInPICarousel_ = false;
  bool validItemInAddressCarousel_ = false;
  std::weak_ptr<QThreeDSAuthenticationViewController> threeDSVC_;
  bool shouldSkipLaunch_ = false;
  // The summary goes to the merchant once, whatever answers arrive after it.
  bool paymentCompleted_ = false;
};

}  // namespace quor
