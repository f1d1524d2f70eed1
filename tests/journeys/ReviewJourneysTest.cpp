// Journeys of a returning customer on the review screen: the card carousel with its art, a card
// added from the add tile, 3-D Secure, and what the merchant receives.
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/Image.h"
#include "records/QDataStorageManager.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "tests/journeys/CheckoutJourney.h"

namespace quor {
namespace {

using testing::CheckoutJourney;

class ReviewJourneysTest : public CheckoutJourney {};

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

}  // namespace
}  // namespace quor
