// Journeys of a returning customer on the review screen: the card carousel with its art, a card
// added from the add tile, 3-D Secure, and what the merchant receives.
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/TextField.h"
#include "services/QAddressManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField.h"
#include "platform/ui/Image.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QDataStorageManager.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "session/QuorCheckoutButton.h"
#include "tests/journeys/CheckoutJourney.h"

namespace quor {
namespace {

using testing::CheckoutJourney;

class ReviewJourneysTest : public CheckoutJourney {
 protected:
  // Taps the tile in front, "Delete this card", then "Yes", and waits for the carousel again.
  ::testing::AssertionResult deleteFrontCard() {
    if (!driver->tap(frontTile(*review()->paymentCarousel())))
      return ::testing::AssertionFailure() << "the tile is out of reach";
    if (!driver->chooseAlertButton("Delete this card")) return ::testing::AssertionFailure() << "no card sheet";
    if (auto asked = waitForAlert(); !asked) return asked;
    const std::size_t before = deletions(), cards = review()->paymentListArray().size();
    if (!driver->chooseAlertButton("Yes")) return ::testing::AssertionFailure() << "no \"Yes\"";
    // The deletion's overlay is its own, so the screen looks settled before the answer is in:
    // wait for the carousel to lose the card.
    if (!driver->waitFor([&] { return deletions() > before && review()->paymentListArray().size() < cards; }))
      return ::testing::AssertionFailure() << "nothing deleted";
    return waitForScreen("QReviewAndContinueViewController");
  }
  std::size_t deletions() const {
    std::size_t count = 0;
    for (const auto& request : sandbox->requests()) count += request.method == "DELETE";
    return count;
  }
  long indexOfCard(const std::string& id) {
    const auto& cards = review()->paymentListArray();
    for (std::size_t i = 0; i < cards.size(); ++i)
      if (cards[i]->paymentInstrumentId == id) return static_cast<long>(i);
    return -1;
  }
  std::size_t requestsTo(const std::string& path) { return sandbox->requestsTo(path).size(); }
};

// The total the customer is shown is the total the service is sent: an amount of a fraction of a
// cent goes as the cent the review screen shows.
TEST_F(ReviewJourneysTest, TheTotalSentIsTheTotalShown) {
  const struct {
    const char* amount;
    const char* shown;
    const char* sent;
  } cases[] = {
      {"0.005", "Total: $0.00 USD", "0"}, {"19.995", "Total: $20.00 USD", "20"}, {"42.5", "Total: $42.50 USD", "42.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    payOnReviewAndShip();
    merchant->payment->setAmount(platform::Decimal::fromString(c.amount));
    ASSERT_TRUE(signInToReview());
    EXPECT_TRUE(driver->findByText(c.shown)) << driver->describe();
    auto sent = sandbox->lastRequestTo("/wallet-services-web/xo/account/ARMGUID/intent");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->jsonBody().value("total", ""), c.sent);
    ASSERT_TRUE(pay());
    TearDown();
    SetUp();
  }
}

// The add tile found by what it says, a new card typed, 3-D Secure passed at the issuer, paid:
// the merchant's summary names the new card.
TEST_F(ReviewJourneysTest, AddsACardFromTheAddTilePassesThreeDSecureAndPays) {
  payOnReviewAndShip();
  ASSERT_TRUE(askForThreeDSecure());
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  ASSERT_TRUE(swipeTo(*carousel, carousel->numberOfItems() - 1));
  ASSERT_TRUE(driver->tap("Add A Card")) << "the add tile says what it adds";
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  typeCard("4012888888881881", "1230", "123", "Weekend card");
  ASSERT_TRUE(driver->tap("continueButton"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(review()->paymentListArray().front()->lastFourDigits, "1881") << "the new card comes first";

  ASSERT_TRUE(driver->tap(review()->continueButton()));
  ASSERT_TRUE(waitForIssuerPage());
  ASSERT_TRUE(answerIssuer(sandbox::routes::kThreeDSOutcomePass));
  ASSERT_TRUE(waitForOutcome());
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_EQ(merchant->summaries.front()->lastFourDigits, "1881");
}

// The tiles show the art the wallet names for each card, fetched from the service; after paying
// with a Quor card, a remembered customer keeps that art for the express button.
TEST_F(ReviewJourneysTest, CardArtReachesTheTilesAndIsRememberedAfterPaying) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  auto tile = std::dynamic_pointer_cast<QCarouselPIView>(frontTile(*carousel));
  ASSERT_TRUE(tile);
  const std::string art = sandbox->baseURL() + "/images/card_art.png";
  EXPECT_TRUE(driver->waitFor([&] { return tile->cardArtAddress() == art && !tile->cardArtImage()->pngData().empty(); }))
      << "the default card's tile shows its own art";
  EXPECT_FALSE(QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt));

  ASSERT_TRUE(pay());
  EXPECT_TRUE(driver->waitFor([] { return QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value(); }))
      << "the art of the card paid with is remembered";
  EXPECT_FALSE(sandbox->requestsTo("/images/card_art.png").empty());
}

// The remembered card art belongs to the Quor card it came from: deleting a preferred card of
// another brand forgets the personalised button but keeps the art.
TEST_F(ReviewJourneysTest, DeletingAPreferredCardOfAnotherBrandKeepsTheRememberedArt) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  ASSERT_TRUE(pay()) << "paid with the Quor card: its art is remembered";
  ASSERT_TRUE(driver->waitFor([] { return QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value(); }));

  // Meanwhile the customer made the Mastercard the preferred card.
  sandbox->withState([](nlohmann::json& state) {
    for (auto& card : state["customers"]["returning"]["cards"]) card["isDefault"] = card["id"] == "card-2";
  });
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(typeSignIn(kReturningCustomer, kSandboxPassword));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(swipeTo(*review()->paymentCarousel(), indexOfCard("card-2")));
  ASSERT_TRUE(deleteFrontCard());
  EXPECT_EQ(indexOfCard("card-2"), -1);
  EXPECT_TRUE(QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value())
      << "the Quor card's art stays";
  EXPECT_FALSE(QDataStorageManager::retrieveObjectForKey(kQSDKQXOArt).has_value()) << "the personalised button goes";
}

// Cards deleted in a checkout opened from the shop's button: the first (preferred) card puts the
// button back to its plain picture; another card asks for a new personalised picture.
TEST_F(ReviewJourneysTest, TheShopsButtonFollowsTheCardsDeletedFromReview) {
  payOnReviewAndShip();
  auto button = QuorCheckoutButton::buttonWithFrame({20, 400, QuorCheckoutButton::kLargeSize.width,
                                                     QuorCheckoutButton::kLargeSize.height});
  button->setDelegate(merchant);
  button->setColor(QuorCheckoutButton::kColorStandard);
  shop->view()->addSubview(button);
  ASSERT_TRUE(driver->waitFor([&] { return button->isEnabled(); })) << "the merchant is active";
  deviceCheckedOutBefore();
  ASSERT_TRUE(driver->tap(button));
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(typeSignIn(kReturningCustomer, kSandboxPassword));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  auto draws = [&](const std::string& picture) {
    std::vector<std::string> drawn;
    button->describeAttributes(drawn);
    return std::find(drawn.begin(), drawn.end(), "background=" + picture) != drawn.end();
  };
  ASSERT_TRUE(driver->waitFor([&] { return draws("button.png"); })) << "the customer's personalised picture";

  ASSERT_TRUE(swipeTo(*review()->paymentCarousel(), indexOfCard("card-1")));
  ASSERT_TRUE(deleteFrontCard());
  EXPECT_TRUE(driver->waitFor([&] { return draws("xoBtnDefault_standard"); })) << "the plain picture again";

  const std::string picture = "/wallet-services-web/xo/button.png";
  const std::size_t asked = requestsTo(picture);
  ASSERT_TRUE(swipeTo(*review()->paymentCarousel(), indexOfCard("card-3")));
  ASSERT_TRUE(deleteFrontCard());
  EXPECT_TRUE(driver->waitFor([&] { return requestsTo(picture) > asked && draws("button.png"); }))
      << "a new personalised picture";
}

// A remembered customer paid with their Quor card from the shop's button, so the device keeps the
// card's art and the button its personalised picture. Signing in again from the button, the same
// customer keeps both; another customer is a new name, and the art goes.
TEST_F(ReviewJourneysTest, SigningInAgainKeepsTheRememberedCardArtOfTheSameCustomer) {
  struct Case {
    const char* second;
    bool artKept;
  } cases[] = {{kReturningCustomer, true}, {"camille.dubois@example.com", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    auto button = QuorCheckoutButton::buttonWithFrame({20, 400, QuorCheckoutButton::kLargeSize.width,
                                                       QuorCheckoutButton::kLargeSize.height});
    button->setDelegate(merchant);
    button->setColor(QuorCheckoutButton::kColorStandard);
    shop->view()->addSubview(button);
    ASSERT_TRUE(driver->waitFor([&] { return button->isEnabled(); })) << "the merchant is active";
    auto signInFromTheButton = [&](const std::string& user) {
      if (!driver->tap(button)) return ::testing::AssertionFailure() << "the shop's button";
      if (auto shown = waitForScreen("QSignInViewController"); !shown) return shown;
      auto signIn = screen<QSignInViewController>();
      // Someone else clears the remembered name first, with the field's clear button.
      if (!signIn->usernameField()->editable() && signIn->usernameField()->textField()->storedText() != user) {
        driver->tap(signIn->usernameField()->clearButton());
        driver->advance(1);
      }
      if (!signIn->storageSwitch()->isOn()) driver->tap(signIn->storageSwitch());
      if (auto typed = typeSignIn(user, kSandboxPassword); !typed) return typed;
      return waitForScreen("QReviewAndContinueViewController");
    };
    auto artRemembered = [] { return QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value(); };
    deviceCheckedOutBefore();
    ASSERT_TRUE(signInFromTheButton(kReturningCustomer));
    ASSERT_TRUE(pay()) << "paid with the Quor card";
    ASSERT_TRUE(driver->waitFor(artRemembered));
    ASSERT_TRUE(driver->waitFor([] { return QDataStorageManager::retrieveObjectForKey(kQSDKQXOArt).has_value(); }))
        << "the personalised picture";

    ASSERT_TRUE(signInFromTheButton(c.second));
    EXPECT_EQ(QSessionController::sharedInstance()->getRememberedUserName(), c.second);
    EXPECT_EQ(artRemembered(), c.artKept);
    if (c.artKept) {
      std::vector<std::string> drawn;
      button->describeAttributes(drawn);
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), "background=button.png"), drawn.end())
          << "the button keeps the customer's picture";
    }
    button->removeFromSuperview();
    TearDown();
    SetUp();
  }
}

// The customer leaves review alone for eight minutes and more: the session ends with one "Session
// Expired" alert over a fresh sign-in (the signed-in session's monitor and the server session's
// both run out), and once it is answered the sign-in screen is the customer's.
TEST_F(ReviewJourneysTest, AnIdleSessionEndsWithOneSessionExpiredAlert) {
  ASSERT_TRUE(signInToReview());
  auto expiredAlerts = [] {
    std::size_t count = 0;
    for (const auto& alert : platform::AlertStack::shared().visible()) count += alert->alertTitle() == "Session Expired";
    return count;
  };
  for (int minute = 0; minute < 10; ++minute) driver->advance(60);
  EXPECT_EQ(expiredAlerts(), 1u);
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(expiredAlerts(), 0u);
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
}

// None of the customer's cards is of a brand the shop takes: the review screen says so at once,
// and "Continue" opens the card screen for a new card.
TEST_F(ReviewJourneysTest, NoEligibleCardAsksForANewOneAtOnce) {
  payOnReviewAndShip();
  merchant->payment->setAcceptedPaymentTypesAndBrands(std::vector<std::string>{"ELO"});
  ASSERT_TRUE(signInToReview());
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(),
            "Sorry, your current cards on file aren't eligible for this transaction. Please add a ELO card to continue.");
  ASSERT_TRUE(driver->chooseAlertButton("Continue"));
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
}

// A customer who came in by fingerprint deletes a shipping address: the password is asked first
// and only then is the address deleted; the customer pays with what is left.
TEST_F(ReviewJourneysTest, DeletingAnAddressAfterAFingerprintSignInAsksThePasswordFirst) {
  payOnReviewAndShip();
  auto& sensor = platform::Biometrics::shared();
  sensor.setAvailable(true);
  sensor.setEnrolled(true);
  // The first checkout: the password typed, the customer remembered and Touch ID allowed.
  deviceCheckedOutBefore();
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  auto signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  if (!signIn->storageSwitch()->isOn()) {
    ASSERT_TRUE(driver->tap(signIn->storageSwitch()));
  }
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForAlert("Touch ID"));
  ASSERT_TRUE(driver->chooseAlertButton("Allow"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(pay());

  // The next checkout: the finger on the sensor.
  merchant->events.clear();
  sensor.scriptAnswer(std::nullopt);
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  auto addresses = review()->addressCarousel();
  const std::size_t before = QAddressManager::sharedInstance()->shippingAddresses().size();
  ASSERT_GT(before, 1u);
  ASSERT_TRUE(driver->tap(frontTile(*addresses)));
  ASSERT_TRUE(driver->chooseAlertButton("Delete this shipping address"));
  ASSERT_TRUE(waitForAlert());
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
  EXPECT_EQ(deletions(), 0u) << "nothing deleted before the password";
  auto prompt = screen<QReauthorizeSignInViewController>();
  ASSERT_TRUE(typeInto(prompt->passwordField()->textField(), testing::kSandboxPassword));
  ASSERT_TRUE(driver->tap(prompt->signInButtonForNewUser()));
  ASSERT_TRUE(driver->waitFor([&] { return QAddressManager::sharedInstance()->shippingAddresses().size() < before; }));
  EXPECT_EQ(deletions(), 1u);
  EXPECT_EQ(QAddressManager::sharedInstance()->shippingAddresses().size(), before - 1);
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

}  // namespace
}  // namespace quor
