/*
 * Drives the error banner of a card tile through its states: absent, raised with the full message,
 * moving, and lowered to a strip with a short text. The tests set a message on the tile, tap the
 * banner and advance the driver's clock, since a change of state takes about a second, then read
 * the state from `bannerDescription` and the constraints. The last two tests cover the spoken
 * labels per language and the parsing of hex colours.
 */
#include <gtest/gtest.h>

#include "flows/review/QCarouselErrorView.h"
#include "flows/review/QCarouselPIView.h"
#include "records/QLocaleManager.h"
#include "tests/flows/review/CarouselFixture.h"

namespace quor::testing {
namespace {

class QCarouselErrorViewTest : public CarouselFixture {
 protected:
  // The base creates the driver and the screen used here, so it runs first. Draining after the
  // tile is added lets pending work finish before a test measures the banner.
  void SetUp() override {
    CarouselFixture::SetUp();
    tile = QCarouselPIView::initWithFrame(platform::Rect(0, 0, 124.8, 124.8));
    screen->view()->addSubview(tile);
    driver->drain();
    banner = tile->errorView();
  }

  std::shared_ptr<QCarouselPIView> tile;
  std::shared_ptr<QCarouselErrorView> banner;
};

TEST_F(QCarouselErrorViewTest, AUsableCardShowsNoBannerAnUnusableOneARaisedOne) {
  tile->setErrorMessage("");
  EXPECT_EQ(banner->bannerDescription(), "");
  tile->setErrorMessage("Not available to use.");
  EXPECT_EQ(banner->bannerDescription(), "banner=raised \"Not available to use.\" close");
  // In UIKit 0 means no limit on lines, so a long message can wrap; the lowered strip is held to
  // 1.
  EXPECT_EQ(banner->errorLabel()->numberOfLines(), 0);
  // Emptied again, the banner keeps what it shows.
  tile->setErrorMessage("");
  EXPECT_EQ(banner->bannerDescription(), "banner=raised \"Not available to use.\" close");
}

TEST_F(QCarouselErrorViewTest, TheBannerLowersAndRaisesInTwoSlidesEnablingItsButtonAtTheEnd) {
  tile->setErrorMessage("This merchant does not accept AMEX");
  // Measured while raised; the offsets below are fractions of this height.
  const double h = banner->bounds().height();
  driver->tap(banner->errorDismissButton());
  EXPECT_FALSE(banner->errorDismissButton()->isEnabled());
  // The constraint takes its end value when the slide starts, so the constant is already h while
  // the banner still counts as moving.
  EXPECT_DOUBLE_EQ(banner->errorTopConstraint()->constant(), h);  // out of sight
  EXPECT_EQ(banner->bannerDescription(), "banner=moving");
  // A second tap during the lowering does nothing.
  driver->tap(banner->errorDismissButton());
  driver->advance(0.5);
  // By now the second slide is under way: a top offset of 0.7 h leaves a strip of 0.3 h in view.
  EXPECT_NEAR(banner->errorTopConstraint()->constant(), 0.7 * h, 1e-9);
  EXPECT_NEAR(banner->errorView()->frame().height(), 0.3 * h, 1e-9);
  EXPECT_FALSE(banner->errorRiseButton()->isEnabled());
  driver->advance(0.45);
  // At 0.95 s the button is still off and at 1.05 s it is on, so it is enabled at the end of the
  // slides and not at their start.
  EXPECT_FALSE(banner->errorRiseButton()->isEnabled());
  driver->advance(0.1);
  EXPECT_TRUE(banner->errorRiseButton()->isEnabled());
  EXPECT_EQ(banner->bannerDescription(), "banner=lowered \"Not Available\" open");
  EXPECT_EQ(banner->errorLabel()->numberOfLines(), 1);

  // A tap anywhere on the strip raises it again.
  driver->tap(banner->errorLabel());
  // Raising starts with the open button off, and the close button stays off until the banner is up
  // again.
  EXPECT_FALSE(banner->errorRiseButton()->isEnabled());
  driver->advance(0.5);
  EXPECT_FALSE(banner->errorDismissButton()->isEnabled());
  driver->advance(0.5);
  EXPECT_EQ(banner->bannerDescription(), "banner=raised \"This merchant does not accept AMEX\" close");
  EXPECT_DOUBLE_EQ(banner->errorTopConstraint()->constant(), 0);
  EXPECT_DOUBLE_EQ(banner->errorView()->frame().height(), h);
}

TEST_F(QCarouselErrorViewTest, ALoweredBannerKeepsItsPlaceWhenItsMessageChanges) {
  tile->setErrorMessage("Not available to use.");
  driver->tap(banner->errorDismissButton());
  driver->advance(1.1);
  // The new message is stored while the strip keeps its short text; it comes into view when the
  // banner is raised.
  tile->setErrorMessage("Additional card information required before continuing.");
  EXPECT_EQ(banner->bannerDescription(), "banner=lowered \"Not Available\" open");
  driver->tap(banner->errorRiseButton());
  driver->advance(1.1);
  EXPECT_EQ(banner->bannerDescription(),
            "banner=raised \"Additional card information required before continuing.\" close");
}

// What VoiceOver reads for the tile's buttons (the combination card's drop-down, the banner's close
// and open buttons) is in the checkout's language.
TEST_F(QCarouselErrorViewTest, TheTilesButtonsAreReadInTheCheckoutsLanguage) {
  const struct {
    const char* locale;
    const char* dropDown;
    const char* close;
    const char* open;
  } cases[] = {
      {"en-US", "Funding option", "Close", "Open"},
      {"fr-FR", "Mode de financement", "Fermer", "Ouvrir"},
      {"zh-HK", "付款來源", "關閉", "打開"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    auto locales = QLocaleManager::sharedInstance();
    // Set before the tile is made, which is why the loop builds its own tile: the fixture's was
    // created in `SetUp`, under the earlier locale.
    locales->setUserLocale(locales->localeFromLocaleString(c.locale));
    auto shown = QCarouselPIView::initWithFrame(platform::Rect(0, 0, 124.8, 124.8));
    EXPECT_EQ(shown->comboDropDownButton()->accessibilityLabel(), c.dropDown);
    EXPECT_EQ(shown->errorView()->errorDismissButton()->accessibilityLabel(), c.close);
    EXPECT_EQ(shown->errorView()->errorRiseButton()->accessibilityLabel(), c.open);
  }
}

TEST_F(QCarouselErrorViewTest, HexColoursReadLikeTheScanner) {
  // The leading "#" is optional.
  EXPECT_EQ(QCarouselErrorView::intFromHexString("#DA5643"), 0xDA5643u);
  EXPECT_EQ(QCarouselErrorView::intFromHexString("DBE9FD"), 0xDBE9FDu);
  // Text that isn't hex gives 0 and no error, so the result can't be told from black.
  EXPECT_EQ(QCarouselErrorView::intFromHexString("zz"), 0u);
  auto c = QCarouselErrorView::colorWithHexString("DA5643", 0.85);
  // A channel is its byte divided by 255: 0xDA is 218, about 0.855. The alpha is passed through.
  EXPECT_NEAR(c.red, 0xDA / 255.0, 1e-9);
  EXPECT_NEAR(c.alpha, 0.85, 1e-9);
}

}  // namespace
}  // namespace quor::testing
