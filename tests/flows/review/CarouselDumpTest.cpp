/*
 * Puts a carousel of payment cards and one of addresses on a screen and compares the text dump of
 * that screen with stored files, first at rest and then after the second card's banner was
 * lowered. One screen object is data source and delegate for both carousels and tells them apart
 * by comparing addresses. The test prepares the image transport, the payment info and the accepted
 * card types, then fills the two lists, and shows the screen last, because the carousels read the
 * lists when they load.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "flows/review/QAddressCardFormatter.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselAddressView.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentCardFormatter.h"
#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"
#include "services/QImageFetcher.h"
#include "services/QPaymentInstrumentManager.h"
#include "tests/support/ScreenTest.h"

namespace quor::testing {
namespace {

// A screen with a card carousel and an address carousel, filled by the two formatters as the
// review screen fills them.
class TwoCarouselScreen : public QViewController, public QCarouselDataSource, public QCarouselDelegate {
 public:
  void viewDidLoad() override {
    QViewController::viewDidLoad();
    // Needs the screen to be owned by a shared_ptr already, which the test's make_shared provides.
    auto self = std::dynamic_pointer_cast<TwoCarouselScreen>(shared_from_this());
    cards = QCarousel::initWithFrame(platform::Rect(0, 0, 320, 156));
    addresses = QCarousel::initWithFrame(platform::Rect(0, 0, 320, 119));
    // Moves the 119-point-high carousel so that its top is at 300 - 59.5 = 240.5, below the cards,
    // which end at 156.
    addresses->setCenter({160, 300});
    for (auto& c : {cards, addresses}) {
      view()->addSubview(c);
      c->setBounces(false);
      // The add tile takes one more slot after the items, so the counts returned below leave it
      // out.
      c->setShouldShowAddCard(true);
      c->setDataSource(self);
      c->setDelegate(self);
    }
  }

  std::int64_t numberOfItemsInCarousel(QCarousel& c) override {
    // Compares object identity: a carousel that isn't the card one counts as the address one, here
    // and in the two methods below.
    return static_cast<std::int64_t>(&c == cards.get() ? cardList.size() : addressList.size());
  }
  std::shared_ptr<platform::View> viewForItemAtIndex(std::int64_t index, QCarousel& c,
                                                     const std::shared_ptr<platform::View>&) override {
    auto i = static_cast<std::size_t>(index);
    if (&c == cards.get()) {
      auto tile = QCarouselPIView::initWithFrame(platform::Rect(0, 0, 140, 140));
      // `at` throws on an index past the list, so a wrong index fails the test instead of reading
      // beyond the end.
      QPaymentCardFormatter::formatCarouselPaymentInstrumentView(tile, cardList.at(i));
      return tile;
    }
    auto tile = QCarouselAddressView::initWithFrame(platform::Rect(0, 0, 140, 140));
    QAddressCardFormatter::formatCarouselAddressView(tile, addressList.at(i), true);
    return tile;
  }
  std::optional<platform::Size> itemProportionsForCarousel(QCarousel& c) override {
    // Cards are square; an address tile is 0.7628 times as high as it is wide, for example 124.8
    // by 95.2.
    return &c == cards.get() ? platform::Size{5.0, 5.0} : platform::Size{1.0, 0.7628205128205128};
  }
  void carouselDidScrollToIndex(QCarousel&, std::int64_t) override {}

  std::shared_ptr<QCarousel> cards, addresses;
  std::vector<QPaymentInstrument> cardList;
  std::vector<QAddress> addressList;
};

class CarouselDumpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Same host as in the gold card's art URL below.
    platform::Settings::set(QImageFetcher::kSettingCardArtHosts, "images.example");  // the test's image host
  }
};

TEST_F(CarouselDumpTest, TilesShowIndexScaleFadeAndTexts) {
  // Completes inside the call with a fixed 300 by 190 image, so the art doesn't depend on a
  // network or on timing.
  QImageFetcher::setTransportForTests([](const std::string&, QImageFetcher::Completion completion) {
    completion(std::make_shared<platform::Image>("gold.png", platform::Size{300, 190}, 1), "png", std::nullopt);
  });
  auto info = std::make_shared<QuorPaymentInfo>();
  // Without a shipping requirement the refused Mumbai address would show no banner.
  info->setIsShippingAddressRequired(true);
  QDataModel::sharedInstance()->setPaymentInfo(info);
  QPaymentInstrumentManager::sharedInstance()->setAcceptedCardTypesByMerchant({"qu", "mc"});

  auto screen = std::make_shared<TwoCarouselScreen>();
  QPaymentInstrument gold;
  gold.cardBrand = "QUOR";
  gold.nickName = "Gold";
  gold.lastFourDigits = "1111";
  gold.expirationMonth = "09";
  gold.expirationYear = "2031";
  gold.accepted = true;
  gold.verificationStatus = "VERIFIED";
  gold.cardArts.push_back(QCardArt{});
  gold.cardArts.front().url = "https://images.example/art/gold.png";
  // The copy keeps the expiry and the status; it differs by having no nickname, no art and no
  // acceptance, so the dump holds both kinds of tile.
  QPaymentInstrument amex = gold;
  amex.cardBrand = "AMEX";
  amex.nickName = std::nullopt;
  amex.lastFourDigits = "0005";
  amex.accepted = false;
  amex.cardArts.clear();
  screen->cardList = {gold, amex};
  QAddress home;
  home.firstName = "Ann";
  home.lastName = "Lee";
  home.line1 = "1 Main St";
  home.line2 = std::nullopt;
  home.city = "Boston";
  home.stateProvinceCode = "MA";
  home.postalCode = "02110";
  home.countryCode = "US";
  home.accepted = true;
  // The state code "MA" is copied along, but the lines of an Indian address don't include the
  // state.
  QAddress mumbai = home;
  mumbai.line1 = "4 Marine Drive";
  mumbai.line2 = "Churchgate";
  mumbai.city = "Mumbai";
  mumbai.postalCode = "400020";
  mumbai.countryCode = "IN";
  mumbai.accepted = false;
  screen->addressList = {home, mumbai};
  show(screen);
  // Runs the queued reloads; before that the tiles aren't built.
  driver->drain();
  expectDumpMatches("two_carousels.txt");

  // The second card in front: its banner raised; lowered after a close tap and 1 s.
  driver->drag(screen->cards->views().at(0), -120, 0);
  // Slots are 160 points apart, half the carousel's width, so the drag of 120 points is 0.75 of a
  // slot and rounds to index 1.
  driver->advance(0.3);
  // `views` maps an index to a container, and the tile is the container's first subview.
  auto amexTile = std::dynamic_pointer_cast<QCarouselPIView>(screen->cards->views().at(1)->subviews().front());
  ASSERT_TRUE(amexTile);
  // Works because the card is in front by now: a tile at the side takes no touches.
  driver->tap(amexTile->errorView()->errorDismissButton());
  // Lowering ends between 0.95 and 1.05 s after the tap, so 1.1 s is past it.
  driver->advance(1.1);
  expectDumpMatches("two_carousels_second_card_lowered.txt");
}

}  // namespace
}  // namespace quor::testing
