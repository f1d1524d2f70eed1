/*
 * Follows the review screen from opening to what the merchant's app is told: its texts, when the
 * continue button is enabled, the intent update it sends, the 3DS detour and signing out. The
 * fixture registers a recording merchant that shares the payment object with the test, so a test
 * changes payment or merchantInfo first and then shows the screen. open() creates the intent
 * before showing it, and payAndClose() taps continue and waits for the loading overlay to go.
 * After that the outcome is read from the merchant's summaries, the sandbox's last request and the
 * shared managers.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/base/Decimal.h"
#include "platform/base/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TypeName.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "records/QPaymentInstrument.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "records/QuorThreeDSSetUp.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/review/ReviewCheckoutTest.h"
#include "tests/support/ScreenTest.h"
#include "ui/QLoadingViewController.h"

namespace quor {
namespace {

using nlohmann::json;

// Used both to plan a failing answer and to look up what was sent. The tests expect the first
// intent of a session to be called intent-1.
std::string intentPath(const std::string& id) { return "/wallet-services-web/xo/intent/" + id; }

// The merchant's app: records each summary with whether the checkout was still on screen.
class ReviewMerchant : public QuorLibraryDelegate {
 public:
  // Hands out the same object the fixture holds, so a change a test makes to the payment is seen
  // through the delegate too.
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment; }
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override {
    summaries.push_back(summary);
    // Pushed together with the summary, so equal positions in the two vectors belong to one call.
    // True would mean that the merchant was told while the checkout was still presented; without a
    // host it records false.
    checkoutStillPresented.push_back(host && host->presentedViewController() != nullptr);
  }
  std::shared_ptr<QuorPaymentInfo> payment;
  std::shared_ptr<platform::ViewController> host;
  std::vector<std::shared_ptr<QuorPaymentSummary>> summaries;
  std::vector<bool> checkoutStillPresented;
};

// The default payment is an amount of 1234.5. Tests modify the shared payment in place: replacing
// the pointer would leave the merchant with the old object.
class ReviewScreenTest : public testing::ReviewCheckoutTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setUpCheckout("1234.5");
    // Created after the set-up above, because it copies the payment and host pointers as they are
    // at this point.
    merchant = std::make_shared<ReviewMerchant>();
    merchant->payment = payment;
    merchant->host = host;
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  }
  // The header test switches the device language, which must not reach later tests.
  void TearDown() override {
    platform::Device::resetProfile();
    ScreenTest::TearDown();
  }

  // The screen works on an existing intent, so that is created first. The half second lets the
  // screen finish appearing before a test reads it.
  std::shared_ptr<QReviewAndContinueViewController> open() {
    createIntent();
    auto screen = show<QReviewAndContinueViewController>();
    driver->advance(0.5);
    return screen;
  }
  std::string labelText(const std::string& outlet) {
    auto label = driver->findAs<platform::Label>(outlet);
    // A label that is not found gives a readable mismatch in the failure message instead of a null
    // dereference. An empty label still gives an empty string, so the two cases can be told apart.
    return label ? label->text() : "<missing>";
  }
  // Looked up anew at each call, because some tests show several screens in a row and a stored
  // button would belong to an earlier one.
  std::shared_ptr<platform::Button> continueButton() { return driver->findAs<platform::Button>("continueButton"); }
  std::vector<std::string> shownCardIds(const QReviewAndContinueViewController& screen) {
    std::vector<std::string> ids;
    // A card without an id still takes its place as an empty string, so positions match the
    // carousel's.
    for (const auto& card : screen.paymentListArray()) ids.push_back(card->paymentInstrumentId.value_or(""));
    return ids;
  }
  // Scrolls without animation, so draining is enough for the new centre to take effect on the
  // selection and the button.
  void centreCard(QReviewAndContinueViewController& screen, long index) {
    screen.paymentCarousel()->scrollToIndex(index, false);
    driver->drain();
  }
  // Continue, then what the merchant hears once the checkout has closed.
  void payAndClose() {
    ASSERT_TRUE(driver->tap("continueButton"));
    settleUpdate();
  }
  // The intent update answered (the overlay is down) and the screens' animations done.
  void settleUpdate() {
    // Meant to be called after the action that starts the update: while the spinner count is still
    // zero the wait ends at once.
    ASSERT_TRUE(waitFor([&] { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; }));
    driver->advance(1);
  }

  std::shared_ptr<ReviewMerchant> merchant;
};

TEST_F(ReviewScreenTest, ShowsTheCardsLastAddedFirstStartingAtTheSelectedCard) {
  auto screen = open();
  EXPECT_EQ(shownCardIds(*screen), (std::vector<std::string>{"card-5", "card-4", "card-3", "card-2", "card-1"}));
  // The newest card comes first, so the selected card-1, being the oldest of five, sits at index
  // 4. The carousel must open there and not at 0.
  EXPECT_EQ(screen->paymentCarousel()->currentIndex(), 4);
  EXPECT_EQ(QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()->paymentInstrumentId, "card-1");
  EXPECT_TRUE(continueButton()->isEnabled());
  EXPECT_EQ(continueButton()->accessibilityHint(), "Double tap to Continue with your payment.");
  expectDumpMatches("review_returning_customer.txt");
}

// The currency decides whether a dollar sign appears and the device language decides grouping and
// placement: 1234.5 becomes "$1,234.50 USD" in en-US and "1 234,50 $ USD" in French, with a narrow
// no-break space between the thousands. A lower-case code is shown in capitals. The total
// disappears and the button reads "Continue" when the review action is 1 or the currency is empty.
TEST_F(ReviewScreenTest, HeaderFollowsTheMerchantsPaymentAndTheDeviceLanguage) {
  struct Case {
    const char* language;
    const char* currency;
    std::int32_t reviewAction;
    const char* total;  // nullptr: no total line
    const char* button;
  } cases[] = {
      {"en-US", "USD", 2, "Total: $1,234.50 USD", "Pay"},
      {"en-US", "cad", 2, "Total: $1,234.50 CAD", "Pay"},
      {"fr-CA", "usd", 2, "Total: 1\u202f234,50 $ USD", "Pay"},
      {"fr", "AUD", 2, "Total: 1\u202f234,50 $ AUD", "Pay"},
      {"en-US", "EUR", 2, "Total: 1,234.50 EUR", "Pay"},
      {"fr-FR", "EUR", 2, "Total: 1\u202f234,50 EUR", "Pay"},
      {"en-US", "USD", 1, nullptr, "Continue"},
      {"en-US", "", 2, nullptr, "Continue"},
  };
  createIntent();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.currency + " " + std::to_string(c.reviewAction));
    // Starts from a plain phone profile in each round, so just the language differs from case to
    // case.
    auto profile = platform::DeviceProfile::phone();
    profile.preferredLanguages = {c.language};
    platform::Device::setProfile(profile);
    payment->setCurrency(std::string(c.currency));
    merchantInfo->userReviewAction = c.reviewAction;
    // A new screen is shown for each case, after the payment and the profile have been changed,
    // while the one intent above serves them all.
    show<QReviewAndContinueViewController>();
    auto amount = driver->findAs<platform::Label>("amountLabel");
    if (c.total) {
      ASSERT_TRUE(amount);
      EXPECT_EQ(amount->text(), c.total);
      // "Total:" in the regular face, the rest bold.
      EXPECT_EQ(amount->attributedText().attributesAtIndex(0).font->fontName(), "ArialMT");
      // "Total: " takes up positions 0 to 6, so position 7 is the first character of the amount.
      EXPECT_EQ(amount->attributedText().attributesAtIndex(7).font->fontName(), "Arial-BoldMT");
    } else {
      EXPECT_FALSE(amount);  // hidden with no height
    }
    EXPECT_EQ(continueButton()->currentTitle(), c.button);
  }
}

// A custom message replaces the default line and is cut at 70 characters: 71 go in and the first
// 70 are shown. The card-on-file case has the same review action 2 as the first one, yet both its
// line and its button differ, so that flag takes precedence over the action.
TEST_F(ReviewScreenTest, MerchantLine) {
  const std::string seventy(70, 'x');
  struct Case {
    std::optional<std::string> custom;
    std::int32_t reviewAction;
    bool cardOnFile;
    std::string line, button;
  } cases[] = {
      {std::nullopt, 2, false, "You'll continue to Demo Outfitters after you've placed your order", "Pay"},
      {std::nullopt, 1, false, "Continue to Demo Outfitters to complete your purchase", "Continue"},
      {seventy, 2, false, seventy, "Pay"},
      {seventy + "y", 2, false, seventy, "Pay"},
      {std::nullopt, 2, true, "Continue to add your card to Demo Outfitters", "Add Card to Merchant"},
  };
  createIntent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    merchantInfo->customReviewActionContinueMessage = c.custom;
    merchantInfo->userReviewAction = c.reviewAction;
    merchantInfo->communicateCardStoredOnFile = c.cardOnFile;
    show<QReviewAndContinueViewController>();
    EXPECT_EQ(labelText("mercLogoLabel"), c.line);
    EXPECT_EQ(continueButton()->currentTitle(), c.button);
  }
  // The display name stands out in the default lines.
  auto line = driver->findAs<platform::Label>("mercLogoLabel");
  // Reads the label left by the last case, the card-on-file line, where "Demo" begins at position
  // 29. An earlier position would fall in the words before the name.
  EXPECT_EQ(line->attributedText().attributesAtIndex(line->text().find("Demo")).font->fontName(), "Arial-BoldMT");
}

// With five cards, card-n sits at index 5 - n, and index 5, one past the last card, is the add
// tile. The cases jump between usable and unusable tiles, so the button has to be switched both
// off and on again rather than keep its first state.
TEST_F(ReviewScreenTest, OnlyAUsableCardUnderTheCentreEnablesContinue) {
  auto screen = open();
  struct Case {
    long index;
    const char* what;
    bool enabled;
  } cases[] = {
      {5, "the add tile", false},    {4, "card-1", true},
      {1, "card-4, expired", false}, {2, "card-3, combination card not set", false},
      {3, "card-2", true},           {0, "card-5, expires this month", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    centreCard(*screen, c.index);
    EXPECT_EQ(continueButton()->isEnabled(), c.enabled);
    EXPECT_EQ(continueButton()->accessibilityHint(), c.enabled ? "Double tap to Continue with your payment." : "");
  }
  // Centring the add tile leaves the card selected in the manager but not usable.
  centreCard(*screen, 5);
  // The loop ended on card-5 at index 0, and moving on to the add tile does not clear that
  // selection. A selected card in the manager is therefore no proof that the customer can
  // continue; validItemInPICarousel() is what tells.
  EXPECT_EQ(QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()->paymentInstrumentId, "card-5");
  EXPECT_FALSE(screen->validItemInPICarousel());
}

TEST_F(ReviewScreenTest, AnUnacceptedBrandKeepsContinueOffWithoutTheNotEligibleAlert) {
  payment->setAcceptedPaymentTypesAndBrands(std::vector<std::string>{"MasterCard"});
  auto screen = open();
  // An alert could show up in either of two places, the SDK manager's shared alert or the alert
  // stack, so both are checked.
  EXPECT_FALSE(QSDKManager::sharedInstance()->sharedAlertView());
  EXPECT_TRUE(platform::AlertStack::shared().visible().empty());
  EXPECT_FALSE(continueButton()->isEnabled());  // card-1 is a Quor card
  // Index 3 is card-2, a MasterCard and thus the accepted brand.
  centreCard(*screen, 3);
  EXPECT_TRUE(continueButton()->isEnabled());
}

TEST_F(ReviewScreenTest, WholeCheckoutEndsWithOneSummaryAfterTheClose) {
  payment->setDatalevel(std::string("full"));
  auto screen = open();
  centreCard(*screen, 3);  // card-2
  payAndClose();
  ASSERT_EQ(merchant->summaries.size(), 1u);
  // Comparing whole vectors checks two things at once: there was a single call, and the checkout
  // was already gone when it came.
  EXPECT_EQ(merchant->checkoutStillPresented, std::vector<bool>{false});
  const auto& summary = *merchant->summaries.front();
  EXPECT_EQ(summary.callId, "intent-1");
  EXPECT_EQ(summary.encKey, "enc-key-intent-1");
  EXPECT_EQ(summary.encPaymentData, "enc-data-intent-1");
  // These digits and the brand belong to card-2, which shows that the summary follows the centred
  // card and not the card-1 the screen opened on.
  EXPECT_EQ(summary.lastFourDigits, "4444");
  EXPECT_EQ(summary.cardBrand, "MASTERCARD");
  EXPECT_EQ(summary.cardType, "CREDIT");
  EXPECT_EQ(summary.countryCode, "US");
  EXPECT_EQ(summary.postalCode, "62701");
  auto sent = sandbox->lastRequestTo(intentPath("intent-1"));
  ASSERT_TRUE(sent);
  // Parsed JSON is compared, so the order of the keys does not matter, but an extra or missing
  // field would fail.
  EXPECT_EQ(sent->jsonBody(), json::parse(R"({"paymentInstrumentId": "card-2", "shippingAddressId": "addr-1"})"));
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSDKManager::kStatusNone);  // a fresh controller
  // Leaves time for a late second call, which would break the rule of one summary per checkout.
  driver->advance(5);
  EXPECT_EQ(merchant->summaries.size(), 1u);
}

TEST_F(ReviewScreenTest, DataLevelNoneGivesOnlyTheCallId) {
  payment->setDatalevel(std::string("none"));
  open();
  payAndClose();
  ASSERT_EQ(merchant->summaries.size(), 1u);
  const auto& summary = *merchant->summaries.front();
  EXPECT_EQ(summary.callId, "intent-1");
  // The fields are optionals, so this checks that they are absent, not just empty.
  EXPECT_FALSE(summary.encKey || summary.encPaymentData || summary.lastFourDigits || summary.cardBrand ||
               summary.cardType || summary.countryCode || summary.postalCode);
}

// The summary is built by a static function, so no screen is needed. The numeric encKey is dropped
// rather than turned into text, while "1" is taken as the last four digits without a check on its
// length. The missing intent id becomes an empty string where the other missing values stay unset.
TEST_F(ReviewScreenTest, SummaryReadsOnlyTextsAndAMissingIntentGivesAnEmptyCallId) {
  QIntentManager::sharedInstance()->setIntentIdForSession(std::nullopt);
  auto summary = QReviewAndContinueViewController::paymentSummaryForAnswer(
      json::parse(R"({"encKey": 7, "partialPaymentInstrument": {"paymentType": "x", "lastFourDigits": "1"}})"));
  EXPECT_EQ(summary->callId, "");
  EXPECT_FALSE(summary->encKey);
  EXPECT_FALSE(summary->cardBrand);
  EXPECT_EQ(summary->lastFourDigits, "1");
}

TEST_F(ReviewScreenTest, AFailedUpdateShowsTheErrorAndTheCustomerCanTryAgain) {
  open();
  // Applies to the next request on this path, so the second attempt below gets the sandbox's
  // normal answer.
  sandbox->answerNext(intentPath("intent-1"), 500, R"({"responseStatus": {"status": 500, "code": "E"}})");
  ASSERT_TRUE(driver->tap("continueButton"));
  settleUpdate();
  ASSERT_FALSE(platform::AlertStack::shared().visible().empty());
  EXPECT_TRUE(merchant->summaries.empty());
  EXPECT_TRUE(continueButton()->isEnabled());
  // The error alert has to be gone before the button is tapped again.
  QSDKManager::sharedInstance()->dismissPresenterAlert();
  driver->drain();
  payAndClose();
  EXPECT_EQ(merchant->summaries.size(), 1u);
}

TEST_F(ReviewScreenTest, ThreeDSRefusalDisablesTheCardAndShowsAlert77) {
  // Has to be on the payment before the customer taps continue; with it the update leads to the
  // authentication screen instead of ending the checkout.
  auto setup = std::make_shared<QuorThreeDSSetUp>();
  setup->threeDSActive = QuorActivate3DS;
  payment->setThreeDSSetUp(setup);
  auto screen = open();
  ASSERT_TRUE(driver->tap("continueButton"));
  settleUpdate();
  ASSERT_TRUE(screen->threeDSVC());
  auto threeDS = screen->threeDSVC();
  EXPECT_EQ(topScreen(), threeDS);
  // Address, payload and brand must have been handed over from the update's answer and the
  // selected card, here card-1, by the time the screen is on top.
  EXPECT_EQ(threeDS->acsURL(), sandbox->baseURL() + "/acs");
  EXPECT_EQ(threeDS->payload(), "pareq-intent-1");
  EXPECT_EQ(threeDS->cardBrand(), "QUOR");

  // The authentication result is passed in directly, as no web page runs in the test. It triggers
  // a second update of the intent, which the sandbox refuses for this payload.
  screen->updateIntentAfter3DSAuthenticationForPaResPayload(std::string("deny"));  // 1037: 100013
  settleUpdate();
  EXPECT_EQ(topScreen(), screen);
  // The mark is on the card itself, so card-1 becomes unusable and continue goes off, while the
  // customer stays on the review and can pick another card.
  EXPECT_TRUE(QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()->disabledFor3DS);
  ASSERT_TRUE(screen->sharedAlertView());
  EXPECT_EQ(screen->sharedAlertView()->tag(), 77);
  EXPECT_FALSE(continueButton()->isEnabled());
  EXPECT_TRUE(merchant->summaries.empty());
  expectDumpMatches("review_3ds_refused.txt");
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(topScreen(), screen);  // another usable card is left: no card screen
}

TEST_F(ReviewScreenTest, ThreeDSPassedPaysOnce) {
  auto setup = std::make_shared<QuorThreeDSSetUp>();
  setup->threeDSActive = QuorActivate3DS;
  payment->setThreeDSSetUp(setup);
  auto screen = open();
  ASSERT_TRUE(driver->tap("continueButton"));
  settleUpdate();
  ASSERT_TRUE(screen->threeDSVC());
  screen->updateIntentAfter3DSAuthenticationForPaResPayload(std::string("pares-ok"));
  settleUpdate();
  // The intent is updated twice, before and after the authentication, but just the second update
  // may reach the merchant.
  ASSERT_EQ(merchant->summaries.size(), 1u);
  EXPECT_EQ(merchant->checkoutStillPresented, std::vector<bool>{false});
  EXPECT_EQ(merchant->summaries.front()->lastFourDigits, "1111");
}

TEST_F(ReviewScreenTest, LeftButtonAsksThenSignsOut) {
  open();
  // Set explicitly, so that the signed-out status at the end is a real change made by the "Yes"
  // answer.
  QSDKManager::sharedInstance()->setCurrentSDKStatus(QSDKManager::kStatusActive);
  ASSERT_TRUE(driver->tapLeftBarButton());
  auto alert = platform::AlertStack::shared().visible();
  ASSERT_EQ(alert.size(), 1u);
  expectDumpMatches("review_go_back_question.txt");
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  // "No" merely closes the question; the next tap on the left button must be able to ask it again.
  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  driver->advance(1);
  EXPECT_EQ(topScreenName(), "QSignInViewController");
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSDKManager::kStatusSignedOut);
  EXPECT_TRUE(merchant->summaries.empty());
}

TEST_F(ReviewScreenTest, BannerShowsOnceAfterThePush) {
  createIntent();
  // Something has to be underneath, so that the review arrives by a push and can later be
  // uncovered again by a pop.
  show(std::make_shared<QViewController>());
  auto screen = std::make_shared<QReviewAndContinueViewController>();
  // Set before the push, because the banner is shown as the push completes.
  screen->setBannerMessage(std::string("Your Quor Riduvori account was created!"));
  push(screen);
  EXPECT_NE(dump().find("Your Quor Riduvori account was created!"), std::string::npos);
  // The message is cleared once shown, which is why coming back to the same screen object finds
  // nothing to display.
  EXPECT_FALSE(screen->bannerMessage());
  // Gives the first banner time to leave, or the last check would still find its text.
  driver->advance(5);
  // Away and back: no second banner.
  push(std::make_shared<QViewController>());
  navigation()->popViewControllerAnimated(false);
  driver->drain();
  EXPECT_EQ(dump().find("Your Quor Riduvori account was created!"), std::string::npos);
}

// Without a shipping requirement the address tile shows the centred card's billing address;
// that address is never made the shipping selection nor sent as a shipping address.
TEST_F(ReviewScreenTest, BillingAddressShownWithoutShippingIsNeverTheShippingAddress) {
  payment->setIsShippingAddressRequired(false);
  auto screen = open();
  // Remembered before the card changes, to prove afterwards that displaying addr-2 left the
  // shipping selection alone.
  auto shipping = QAddressManager::sharedInstance()->selectedShippingAddress();
  centreCard(*screen, 3);  // card-2, billed to addr-2
  ASSERT_EQ(screen->addressListArray().size(), 1u);
  EXPECT_EQ(screen->addressListArray().front()->addressID, "addr-2");
  EXPECT_EQ(labelText("shipToLabel"), "Billing Address");
  EXPECT_EQ(QAddressManager::sharedInstance()->selectedShippingAddress(), shipping);
  payAndClose();
  auto sent = sandbox->lastRequestTo(intentPath("intent-1"));
  ASSERT_TRUE(sent);
  // The request has no shippingAddressId at all, although an address is visible on the screen.
  EXPECT_EQ(sent->jsonBody(), json::parse(R"({"paymentInstrumentId": "card-2"})"));
  ASSERT_EQ(merchant->summaries.size(), 1u);
  EXPECT_FALSE(merchant->summaries.front()->postalCode);
}

}  // namespace
}  // namespace quor
