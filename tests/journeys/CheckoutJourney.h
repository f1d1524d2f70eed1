#pragma once

#include <memory>
#include <string>

#include "sandbox/lib/Sandbox.h"
#include "tests/support/JourneyTest.h"

namespace quor {
class QCarousel;
class QReviewAndContinueViewController;
}  // namespace quor

namespace quor::testing {

// Steps a customer takes in the checkout's later screens (review, cards, 3-D Secure, addresses),
// walked through the screens at customer pace from the merchant's entry call. A step acts only as
// the customer would (taps where a finger reaches, keys into the focused field) and, when it
// cannot, fails with what was on screen.
class CheckoutJourney : public JourneyTest {
 protected:
  void TearDown() override;

  // ---- the shop
  // Asks for the total on the review screen ("Pay") and for a shipping address.
  void payOnReviewAndShip();
  // Asks for 3-D Secure; the card issuer is a sandbox of its own over TLS (the checkout loads only
  // https pages), trusted through the client's CA setting. Answers whether it started.
  bool askForThreeDSecure();

  // ---- signing in
  // The merchant's entry call on a device that checked out before: the sign-in screen, the user
  // name (when asked) and password typed, "Sign In", and the review screen.
  ::testing::AssertionResult signInToReview(const std::string& user = kReturningCustomer,
                                            const std::string& password = kSandboxPassword);
  // The sign-in screen on top: types what it asks for and taps "Sign In".
  ::testing::AssertionResult typeSignIn(const std::string& user, const std::string& password);

  // ---- enrolling
  // The merchant's entry call on a new device: the sign-up screen, e-mail and names typed,
  // "Continue", and the card screen of a new customer.
  ::testing::AssertionResult enrolToCardScreen(const std::string& email = kNewCustomer);
  // The create-account screen on top: the password typed, "Create Password", and the review
  // screen (a Touch ID offer declined).
  ::testing::AssertionResult createAccountToReview(const std::string& password = "Fresh1!x");

  // ---- review
  // The review screen in the checkout's stack (on top or under the screens it opened), or none.
  std::shared_ptr<QReviewAndContinueViewController> review() const;
  // Swipes the carousel a tile at a time until the tile at `index` is in front.
  ::testing::AssertionResult swipeTo(QCarousel& carousel, long index);
  // The tile in front (its container's content), or none.
  static std::shared_ptr<platform::View> frontTile(QCarousel& carousel);
  // Swipes to the tile at `index` and taps it.
  ::testing::AssertionResult tapTile(QCarousel& carousel, long index);
  // Taps "Pay" and waits for what the merchant hears.
  ::testing::AssertionResult pay();

  // ---- the card screen on top
  // Types the card field by field as each hands the focus on: number, expiry (MMYY), security
  // code, then the nickname when one is given.
  void typeCard(const std::string& number, const std::string& expiry, const std::string& securityCode,
                const std::string& nickname = "");

  // ---- the address screen on top
  // Types a United States address (names when the form asks, street, city, state, ZIP, phone).
  void typeUSAddress(const std::string& line1 = "12 Oak Avenue");

  // ---- 3-D Secure
  // Waits for the issuer's page in the 3-D Secure screen.
  ::testing::AssertionResult waitForIssuerPage();
  // The customer answers the issuer's page; the issuer's answer follows `outcome` ("pass",
  // "fail", "deny", "abandon").
  ::testing::AssertionResult answerIssuer(const std::string& outcome);

  // The requests the wallet service received for the intent's update.
  std::size_t intentUpdates() const;

  std::unique_ptr<sandbox::Sandbox> issuer;
};

}  // namespace quor::testing
