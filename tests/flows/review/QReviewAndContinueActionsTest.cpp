/*
 * Drives the review screen against a sandbox wallet service by tapping tiles, sheets and alerts,
 * then checks the requests the sandbox recorded and the lists the screen holds. The session,
 * token, payment and selected cards live in shared singletons, so the fixture fills them before
 * open() creates the intent and shows the screen. A test that needs other rights, other cards or
 * another device sets them up before it calls open(). Answers and animations take time, so actions
 * are followed by clock advances or by settleUntil() before their results are read.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "platform/base/Decimal.h"
#include "platform/base/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "records/QPaymentInstrument.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QARMSessionManager.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QLoadingViewController.h"

namespace quor {
namespace {

using testing::kReturningCustomer;

using nlohmann::json;
using ::testing::HasSubstr;

// Both prefixes end in a slash, so requestsUnder() counts a request for whichever card or address
// follows it.
const std::string kCardPath = "/wallet-services-web/pi/account/ARMGUID/paymentinstrument/";
const std::string kAddressPathPrefix = "/wallet-services-web/account/ARMGUID/address/";

// Starts out as a customer in restricted access on a refreshed token, with a 20.00 USD payment
// that requires shipping. Tests about the actions themselves lift the restriction; the password
// test leaves it in place.
class ReviewActionsTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto locale = QLocaleManager::sharedInstance();
    locale->setUserEnrolledCountry(std::string("US"));
    locale->setUserSelectedLocale(std::string("en-US"));
    QDataModel::sharedInstance()->setQuorServer(2);
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = "sandbox-demo-merchant-key";
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(merchant);
    payment->setCurrency("USD");
    payment->setAmount(platform::Decimal::fromString("20.00"));
    payment->setIsShippingAddressRequired(true);
    QDataModel::sharedInstance()->setPaymentInfo(payment);
    // A Touch ID session: the remembered customer, a token from the refresh grant.
    QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(kReturningCustomer));
    // The sandbox has to know the token before the client presents it. It is entered as issued to
    // the returning customer and also marked as coming from a refresh, which is what makes the
    // service refuse a delete later on.
    sandbox->withState([](json& state) {
      state["credentials"]["issued"]["access"]["at-refresh"] = kReturningCustomer;
      state["credentials"]["issued"]["fromRefresh"]["at-refresh"] = true;
    });
    QTokenManager::sharedInstance()->setAccessToken(std::string("at-refresh"));
    // This is the client's own gate and is separate from the token's origin on the service:
    // clearing this flag alone still leaves a token that cannot delete.
    QSDKManager::sharedInstance()->setRestrictedAccess(true);
  }
  // The pad test changes the device profile, which would otherwise carry over into the tests that
  // run after it.
  void TearDown() override {
    platform::Device::resetProfile();
    ScreenTest::TearDown();
  }
  // The intent must have been answered before the screen is shown, hence the wait on the
  // completion. The check is an EXPECT because the ASSERT macros return without a value and cannot
  // be used in a function that returns one.
  std::shared_ptr<QReviewAndContinueViewController> open() {
    bool done = false;
    QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto&, const auto&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
    review = show<QReviewAndContinueViewController>();
    driver->advance(0.5);
    return review;
  }
  // Reads the current index at the moment of the tap, so it follows earlier scrolling. The result
  // of the tap is passed back for the test to assert on.
  bool tapCentredCard() {
    auto carousel = review->paymentCarousel();
    return driver->tap(carousel->viewForIndex(carousel->currentIndex()));
  }
  bool tapCentredAddress() {
    auto carousel = review->addressCarousel();
    return driver->tap(carousel->viewForIndex(carousel->currentIndex()));
  }
  void settle() {
    waitFor([&] { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; }, 0.5);
    driver->advance(1);
  }
  // An ASSERT that fails in here leaves just this helper, not the calling test. The caller
  // therefore still has to check which screen comes up afterwards.
  void enterPassword() {
    auto prompt = std::dynamic_pointer_cast<QReauthorizeSignInViewController>(topScreen());
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(driver->tap(prompt->passwordField()->textField()));
    driver->type("Sandbox1!");
    prompt->view()->endEditing(true);
    driver->advance(0.2);
    driver->tap(prompt->signInButtonForNewUser());
  }
  // Alternates short waits for requests with small steps of the driver's clock, since an answer
  // may start an animation and an animation may lead to another request. With 200 rounds of 0.05
  // it gives up after about 10 seconds of each. The condition is evaluated again after the final
  // second, so a state that held briefly and then went away counts as a failure.
  bool settleUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      waitFor(done, 0.05);
      driver->advance(0.05);
    }
    driver->advance(1);
    return done();
  }
  std::size_t requestsUnder(const std::string& prefix, const std::string& method) const {
    std::size_t n = 0;
    for (const auto& r : sandbox->requests()) {
      // rfind with position 0 can match at the start alone, which makes this a "starts with" test.
      // The count covers the sandbox's whole request list, not just what came after the last
      // action.
      if (r.method == method && r.path.rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }

  // Null until open() has run; the tap helpers dereference it.
  std::shared_ptr<QReviewAndContinueViewController> review;
};

// The review keeps the intent update's connection warm: as it appears, and when a finger goes down
// on its continue button after the customer looked for a long while.
TEST_F(ReviewActionsTest, AppearingAndTouchingContinueRefreshTheConnection) {
  const auto warmUps = [&] { return sandbox->connectionWarmUpPorts().size(); };
  open();
  EXPECT_TRUE(waitFor([&] { return warmUps() >= 1; }));
  // Moves just past the keep-warm period, so that the touch below finds a connection due for a
  // refresh.
  driver->advance(QARMSessionManager::kKeepWarmSeconds + 1);
  waitFor([] { return false; }, 0.3);  // a refresh on its way comes back
  driver->advance(1);
  // Taken after any refresh under way has come back, because the check below expects exactly one
  // more.
  const std::size_t before = warmUps();
  // The finger goes down and stays there: the refresh has to come from the touch itself, not from
  // a completed tap.
  ASSERT_TRUE(driver->touchDownOn(driver->find("continueButton"), {10, 10}));
  EXPECT_TRUE(waitFor([&] { return warmUps() == before + 1; }));
  driver->liftTouch();
}

// Begins with the restriction from SetUp. The edit is held back behind the password screen and
// resumes by itself once the password is accepted, which also lifts the restriction for the delete
// that follows.
TEST_F(ReviewActionsTest, RestrictedEditAsksThePasswordOnceThenActionsRunDirectly) {
  open();
  ASSERT_TRUE(tapCentredCard());
  driver->advance(0.5);
  expectDumpMatches("review_edit_card_sheet.txt");
  ASSERT_TRUE(driver->chooseAlertButton("Edit this card"));
  driver->advance(1);
  ASSERT_EQ(topScreenName(), "QReauthorizeSignInViewController");
  driver->advance(1);
  enterPassword();
  ASSERT_TRUE(settleUntil([&] { return topScreenName() == "QPaymentInstrumentViewController"; }));
  auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(topScreen());
  EXPECT_TRUE(card->isEditPaymentInstrumentFlow());
  // The card screen remembers the review it came from, and the left button below must lead back to
  // that same object.
  EXPECT_EQ(card->previousController(), review);
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_EQ(topScreen(), review);

  // A second action asks nothing: the delete question, then the request.
  const std::size_t before = review->paymentListArray().size();
  ASSERT_TRUE(tapCentredCard());
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Delete this card"));
  driver->advance(0.5);
  EXPECT_THAT(dump(), HasSubstr("Are you sure you want to delete this card?"));
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  ASSERT_TRUE(settleUntil([&] { return review->paymentListArray().size() == before - 1; }));
  EXPECT_EQ(requestsUnder(kCardPath, "DELETE"), 1u);
  EXPECT_EQ(topScreen(), review);
}

TEST_F(ReviewActionsTest, TheServiceRefusesAChangeOnATokenNoPasswordRenewed) {
  // Even if the client let the change through, the refreshed token cannot delete.
  QSDKManager::sharedInstance()->setRestrictedAccess(false);
  open();
  const std::size_t before = review->paymentListArray().size();
  ASSERT_TRUE(tapCentredCard());
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Delete this card"));
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  // Waits for both, because the sandbox can record the DELETE before the client has handled the
  // refusal and put up its alert.
  ASSERT_TRUE(settleUntil(
      [&] { return requestsUnder(kCardPath, "DELETE") == 1 && platform::AlertStack::shared().top() != nullptr; }));
  auto shown = platform::AlertStack::shared().top();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->alertMessage().empty());
  // A refused delete must leave the card in the list.
  EXPECT_EQ(review->paymentListArray().size(), before);
}

TEST_F(ReviewActionsTest, DeletingTheOnlyCardWithShippingRequiredTurnsContinueOffAndAsksForACard) {
  QSDKManager::sharedInstance()->setRestrictedAccess(false);
  // Drops the refreshed token from SetUp, which the service would not accept for a delete.
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  // The wallet is cut down to its first card before open(), so the list the screen loads has a
  // single entry to delete.
  sandbox->withState([](json& state) {
    json& cards = state["customers"]["returning"]["cards"];
    cards = json::array({cards[0]});
  });
  open();
  ASSERT_TRUE(tapCentredCard());
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Delete this card"));
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  ASSERT_TRUE(settleUntil([&] { return review->paymentListArray().empty(); }));
  EXPECT_THAT(dump(), HasSubstr("Oops, looks like you have no cards on file."));
  EXPECT_FALSE(review->continueButton()->isEnabled());
}

TEST_F(ReviewActionsTest, AnAddressIsDeletedATenthOfASecondAfterTheAnswer) {
  QSDKManager::sharedInstance()->setRestrictedAccess(false);
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  open();
  const std::size_t before = review->addressListArray().size();
  ASSERT_TRUE(tapCentredAddress());
  driver->advance(0.5);
  ASSERT_TRUE(driver->chooseAlertButton("Delete this shipping address"));
  driver->advance(0.5);
  EXPECT_THAT(dump(), HasSubstr("Are you sure you want to delete this address?"));
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  driver->drain();
  // Nothing may have been sent right after the answer; the next 0.1 second is what lets the DELETE
  // go out.
  EXPECT_EQ(requestsUnder(kAddressPathPrefix, "DELETE"), 0u);
  driver->advance(0.1);
  ASSERT_TRUE(settleUntil([&] { return review->addressListArray().size() == before - 1; }));
  EXPECT_EQ(requestsUnder(kAddressPathPrefix, "DELETE"), 1u);
}

TEST_F(ReviewActionsTest, ACombinationCardSwitchedToDebitIsUpdatedAndItsTileRefilled) {
  QSDKManager::sharedInstance()->setRestrictedAccess(false);
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  open();
  // Stays -1 if the wallet has no combination card, which the assertion after the loop catches
  // before the index is used. With several such cards the last one wins.
  long index = -1;
  for (std::size_t i = 0; i < review->paymentListArray().size(); ++i) {
    if (review->paymentListArray()[i]->isCombinationCard) index = static_cast<long>(i);
  }
  ASSERT_GE(index, 0);
  // List positions and carousel positions are the same, so the index found in the list can be used
  // for scrolling.
  review->paymentCarousel()->scrollToIndex(index, false);
  driver->drain();
  auto item = review->paymentCarousel()->viewForIndex(index);
  auto tile = std::dynamic_pointer_cast<QCarouselPIView>(item->subviews().front());
  ASSERT_TRUE(tile);
  ASSERT_TRUE(driver->tap(tile->comboDropDownButton()));
  driver->advance(0.5);
  EXPECT_THAT(dump(), HasSubstr("Orbelin (Debit)"));
  EXPECT_THAT(dump(), HasSubstr("QCarouselPIView title=\"Select Fun... (x-0005)\""));
  ASSERT_TRUE(driver->chooseAlertButton("Orbelin (Debit)"));
  ASSERT_TRUE(settleUntil([&] { return requestsUnder(kCardPath, "PUT") == 1; }));
  // The manager keeps the choice as "Debit", while the request body below carries it in capitals.
  EXPECT_EQ(QPaymentInstrumentManager::sharedInstance()->requestedCardTypeForComboCard(), "Debit");
  for (const auto& r : sandbox->requests()) {
    if (r.method == "PUT" && r.path.rfind(kCardPath, 0) == 0) {
      EXPECT_THAT(r.body, HasSubstr("DEBIT"));
    }
  }
  // The tile is filled again from the wallet's answer: the choice is made, so the funding prompt
  // gives way to the card's own name.
  ASSERT_TRUE(settleUntil(
      [&] { return dump().find("QCarouselPIView title=\"Quor Combo... (x-0005)\"") != std::string::npos; }));
  EXPECT_THAT(dump(), ::testing::Not(HasSubstr("Select Fun...")));
  // The tile is fetched from the carousel again, since the one held from before the update need
  // not be the one on display now.
  auto refilled =
      std::dynamic_pointer_cast<QCarouselPIView>(review->paymentCarousel()->viewForIndex(index)->subviews().front());
  ASSERT_TRUE(refilled);
  EXPECT_EQ(refilled->comboCardType(), "Orbelin");
}

TEST_F(ReviewActionsTest, OnAPadTheSheetPointsUpAtTheTappedTile) {
  // Set before open(), so that the screen is built and the sheet presented under the pad profile.
  platform::Device::setProfile(platform::DeviceProfile::pad());
  open();
  auto carousel = review->paymentCarousel();
  auto tile = carousel->viewForIndex(carousel->currentIndex());
  ASSERT_TRUE(driver->tap(tile));
  driver->advance(0.5);
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(platform::AlertStack::shared().top());
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->presentedWithoutAnchor());
  // The popover holds its source view weakly, so it has to be locked before it can be compared
  // with the tile.
  EXPECT_EQ(sheet->popoverPresentationController().sourceView.lock(), tile);
  EXPECT_EQ(sheet->popoverPresentationController().permittedArrowDirections, 1u);
  EXPECT_EQ(sheet->popoverPresentationController().sourceRect.height(), tile->bounds().height());
}

}  // namespace
}  // namespace quor
