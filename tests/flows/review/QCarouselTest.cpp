/*
 * Exercises the carousel's layout, scrolling, touch handling and reports to its delegate, with the
 * recording client as both data source and delegate. The carousels are 320 points wide and their
 * slots lie 160 apart, which is where the expected offsets, indices and scales come from.
 * `makeCarousel` drains the queue, so the first reload and its "scroll" event are over when it
 * returns; tests that look at later events clear the list first.
 */
#include <gtest/gtest.h>

#include "flows/review/QCarouselAddView.h"
#include "tests/flows/review/CarouselFixture.h"

namespace quor::testing {
namespace {

using platform::Size;
using Events = std::vector<std::string>;

class QCarouselTest : public CarouselFixture {};

// With a proportion the item is 0.8 of the carousel's height, and the width follows: 0.8 * 119 =
// 95.2, and 95.2 / 0.76282 = 124.8. Without one the numbers fit 320 / 2.3 = 139.13 for the width
// and 0.7 of that, 97.39, for the height.
TEST_F(QCarouselTest, ItemSizeFollowsWidthHeightAndProportion) {
  struct Case {
    double height;
    std::optional<Size> proportion;
    double width, itemHeight;
  } cases[] = {
      {156, std::nullopt, 139.13, 97.39},
      {156, Size{5.0, 5.0}, 124.8, 124.8},
      {119, Size{1.0, 0.7628205128205128}, 124.8, 95.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Has to be set before the carousel is made, because the reload inside `makeCarousel` asks for
    // it.
    client->proportion = c.proportion;
    auto carousel = makeCarousel(c.height);
    EXPECT_NEAR(carousel->itemSize().width, c.width, 0.005);
    EXPECT_NEAR(carousel->itemSize().height, c.itemHeight, 0.005);
  }
}

TEST_F(QCarouselTest, ContentIsHalfAWidthPerItemPlusHalf) {
  // The width is 160 per item plus 160: 4 items give 800, none gives 160. The add tile counts as
  // an item.
  struct Case {
    std::int64_t items;
    bool addTile;
    std::int64_t expectedItems;
    double contentWidth;
  } cases[] = {{3, true, 4, 800}, {0, false, 0, 160}, {0, true, 1, 320}, {1, false, 1, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + (c.addTile ? " with add tile" : ""));
    client->items = c.items;
    client->events.clear();
    auto carousel = makeCarousel(156, c.addTile);
    EXPECT_EQ(carousel->numberOfItems(), c.expectedItems);
    EXPECT_DOUBLE_EQ(carousel->contentView()->contentSize().width, c.contentWidth);
    // An empty carousel reports index 0 as well.
    EXPECT_EQ(client->events, Events{"scroll 0"});
    // At index 0 the tiles 0 and 1 are near enough to be built, hence the cap of 2.
    EXPECT_EQ(carousel->views().size(), static_cast<std::size_t>(std::min<std::int64_t>(c.expectedItems, 2)));
    carousel->removeFromSuperview();
  }
}

TEST_F(QCarouselTest, TheIndexIsTheOffsetInHalfWidthsRounded) {
  auto carousel = makeCarousel();
  // 80 / 160 is exactly 0.5 and rounds up to 1; a hundredth of a point less stays at 0.
  carousel->contentView()->setContentOffset({80, 0});
  EXPECT_EQ(carousel->currentIndex(), 1);
  carousel->contentView()->setContentOffset({79.99, 0});
  EXPECT_EQ(carousel->currentIndex(), 0);
}

TEST_F(QCarouselTest, TilesShrinkAndFadeWithTheirDistanceFromTheMiddle) {
  // The expected values fit alpha = 1 / (1 + d / 240) for a distance of d points and scale = 0.3 +
  // 0.7 * alpha. At 160 points that is 0.6 and 0.72, at 80 points 0.75 and 0.825.
  auto carousel = makeCarousel();
  EXPECT_DOUBLE_EQ(item(*carousel, 0)->transform().a, 1);
  EXPECT_DOUBLE_EQ(item(*carousel, 0)->alpha(), 1);
  EXPECT_NEAR(item(*carousel, 1)->transform().a, 0.72, 1e-9);
  EXPECT_NEAR(item(*carousel, 1)->alpha(), 0.6, 1e-9);
  carousel->contentView()->setContentOffset({80, 0});  // a quarter width from both
  for (std::int64_t i : {0, 1}) {
    EXPECT_NEAR(item(*carousel, i)->transform().a, 0.825, 1e-9);
    EXPECT_NEAR(item(*carousel, i)->alpha(), 0.75, 1e-9);
  }
  // Only the tile in front takes touches.
  EXPECT_TRUE(item(*carousel, 1)->subviews().front()->isUserInteractionEnabled());
  // Both tiles are equally far from the middle, but the index rounds up to 1, so tile 0 is the one
  // at the side.
  EXPECT_FALSE(item(*carousel, 0)->subviews().front()->isUserInteractionEnabled());
}

TEST_F(QCarouselTest, ASideTileTapScrollsAFrontTileTapSelectsTheAddTileAdds) {
  auto carousel = makeCarousel();
  client->events.clear();
  // The right neighbour shows its left part inside the carousel.
  driver->tapAt({300, 78});
  // Tile 1 is centred at x = 320 and about 100 points wide after scaling, so it covers x = 300.
  // The tap brings it to the front without selecting it.
  EXPECT_EQ(carousel->currentIndex(), 1);
  EXPECT_EQ(client->events, Events{"scroll 1"});
  driver->tap(item(*carousel, 1));
  EXPECT_EQ(client->events, (Events{"scroll 1", "select 1"}));
  // With three items, index 3 is the add tile. The list is cleared after the scroll so that it
  // holds the tap's event alone.
  carousel->scrollToIndex(3, false);
  client->events.clear();
  driver->tap(item(*carousel, 3));
  EXPECT_EQ(client->events, Events{"add"});
}

TEST_F(QCarouselTest, ADragSnapsTheNearestTileToTheMiddle) {
  client->items = 5;
  auto carousel = makeCarousel();
  client->events.clear();
  // 100 points to the left, released at speed: the snap goes to the nearest slot at once.
  driver->drag(item(*carousel, 0), -100, 0);
  // 100 / 160 = 0.625 rounds to slot 1, whose offset is 160.
  EXPECT_EQ(carousel->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(carousel->contentView()->contentOffset().x, 160);
  EXPECT_EQ(client->events, (Events{"scroll 1", "scroll 1"}));  // drag end, then deceleration start
  driver->advance(1);
  // The speed left at release must not carry the content past the slot.
  EXPECT_DOUBLE_EQ(carousel->contentView()->contentOffset().x, 160);

  // A slow drag held still before release snaps once; past the last tile it stops at the end.
  client->events.clear();
  // Five items and the add tile make the content 1120 wide, so the offset can't exceed 1120 - 320
  // = 800, which is slot 5. The rest before release leaves no speed, so there is no deceleration
  // and no second event.
  driver->drag(item(*carousel, 1), -700, 0, {.seconds = 0.4, .steps = 8, .rest = 0.5});
  EXPECT_EQ(carousel->currentIndex(), 5);
  EXPECT_EQ(client->events, Events{"scroll 5"});
}

TEST_F(QCarouselTest, ADragOverAPlainButtonKeepsItsTouchAnyOtherViewScrolls) {
  client->items = 2;
  auto carousel = makeCarousel();
  auto tile = std::dynamic_pointer_cast<QCarouselPIView>(item(*carousel, 0)->subviews().front());
  ASSERT_TRUE(tile);
  // Raises the banner, which puts its close button on the tile for the drag below.
  tile->setErrorMessage("This merchant does not accept this card");
  // The banner's close button is a plain button: the drag stays with it.
  driver->drag(tile->errorView()->errorDismissButton(), -60, 0);
  EXPECT_DOUBLE_EQ(carousel->contentView()->contentOffset().x, 0);
  // The title is a label: the drag scrolls.
  driver->drag(tile->cardTitleLabel(), -100, 0);
  EXPECT_EQ(carousel->currentIndex(), 1);
}

TEST_F(QCarouselTest, EveryReloadReportsItsStartIndexWithinTheItems) {
  client->items = 4;
  client->start = 2;
  auto carousel = makeCarousel();
  EXPECT_EQ(carousel->currentIndex(), 2);
  // One item and the add tile leave indices 0 and 1. A start index of 2 falls back to 0, not to
  // the last slot.
  client->items = 1;  // the start index is now past the end
  client->events.clear();
  // Two reloads in a row aren't merged: each reports its own index once the queue is drained.
  carousel->reloadData();
  carousel->reloadData();
  driver->drain();
  EXPECT_EQ(carousel->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(carousel->contentView()->contentOffset().x, 0);
  EXPECT_EQ(client->events, (Events{"scroll 0", "scroll 0"}));
}

TEST_F(QCarouselTest, OnlyTilesNearTheMiddleExist) {
  client->items = 10;
  auto carousel = makeCarousel(119);
  EXPECT_EQ(client->tilesMade, 2);  // 0 and 1; index 2 is 320 points out, beyond 160 + 136
  // Without animation the new tiles exist on return. Tiles 5 and 7 are 160 points from the middle
  // and stay; 4 and 8 are 320 away and aren't kept.
  carousel->scrollToIndex(6, false);
  std::vector<std::int64_t> built;
  for (auto& [i, v] : carousel->views()) built.push_back(i);
  EXPECT_EQ(built, (std::vector<std::int64_t>{5, 6, 7}));
  // Ten items and the add tile end at index 10, so 11 gives null.
  EXPECT_FALSE(carousel->viewForIndex(11));
  EXPECT_TRUE(carousel->viewForIndex(10));  // the add tile, made but not kept
  EXPECT_EQ(carousel->views().count(10), 0u);
}

TEST_F(QCarouselTest, SettersKeepTheirRules) {
  auto carousel = QCarousel::initWithFrame(platform::Rect(0, 0, 320, 156));
  // Set before the data source, so that the first reload finds a delegate to report to.
  carousel->setDelegate(client);
  // The count stays odd, with one tile in the middle: 4 becomes 3, 2 becomes 1, and 0 leaves it at
  // 1.
  carousel->setNumberOfVisibleViews(4);
  EXPECT_EQ(carousel->numberOfVisibleViews(), 3);
  carousel->setNumberOfVisibleViews(2);
  EXPECT_EQ(carousel->numberOfVisibleViews(), 1);
  carousel->setNumberOfVisibleViews(0);
  EXPECT_EQ(carousel->numberOfVisibleViews(), 1);
  carousel->setNumberOfVisibleViews(3);
  EXPECT_FALSE(carousel->viewForIndex(0));  // no data source
  carousel->setDataSource(client);
  driver->drain();
  EXPECT_EQ(client->events.size(), 1u);
  // The earlier source stays in place, so a carousel can't be emptied by passing null.
  carousel->setDataSource(nullptr);  // ignored: no reload
  driver->drain();
  EXPECT_EQ(carousel->dataSource(), client);
  EXPECT_EQ(client->events.size(), 1u);
}

TEST_F(QCarouselTest, ACardTilesDropDownReachesTheDelegateWithTheCurrentIndex) {
  client->proportion = Size{5.0, 5.0};  // square card tiles, as the review screen has them
  auto carousel = makeCarousel();
  // The tile has to be in front, since tiles at the side take no touches; the delegate then gets
  // the current index, 1.
  carousel->scrollToIndex(1, false);
  auto tile = std::dynamic_pointer_cast<QCarouselPIView>(item(*carousel, 1)->subviews().front());
  tile->setIsComboCard(true);
  client->events.clear();
  driver->tap(tile->comboDropDownButton());
  EXPECT_EQ(client->events, Events{"drop-down 1"});
}

TEST_F(QCarouselTest, TheAddTilesPlusFollowsItsDistance) {
  client->items = 1;
  client->proportion = Size{1.0, 0.7628205128205128};
  auto carousel = makeCarousel(119);
  auto add = std::dynamic_pointer_cast<QCarouselAddView>(item(*carousel, 1)->subviews().front());
  ASSERT_TRUE(add);
  // The item width. The card's height of 78.69 is about 0.6306 of it.
  double w = 124.8;
  EXPECT_NEAR(add->cardView()->frame().height(), 78.69, 0.005);
  // The three widths fit min(w, w / 2 + 160 - d) - 8 for a distance of d points: 54.4 at 160, 94.4
  // at 120 and 116.8 in the middle, where the cap w applies.
  EXPECT_NEAR(add->plusWidthConstraint()->constant(), w / 2 - 8, 1e-9);  // one slot away
  carousel->contentView()->setContentOffset({40, 0});                    // 120 points from the middle
  EXPECT_NEAR(add->plusWidthConstraint()->constant(), w / 2 + 40 - 8, 1e-9);
  carousel->scrollToIndex(1, false);
  EXPECT_NEAR(add->plusWidthConstraint()->constant(), w - 8, 1e-9);
}

TEST_F(QCarouselTest, CarouselsAndTilesMadeWithMakeSharedSetThemselvesUp) {
  // Goes round `initWithFrame`, so what a carousel needs at creation can't depend on that factory
  // alone. Four items and one "scroll 0" show the same result as `makeCarousel`.
  auto carousel = std::make_shared<QCarousel>(platform::Rect(0, 0, 320, 156));
  screen->view()->addSubview(carousel);
  carousel->setBounces(false);
  carousel->setShouldShowAddCard(true);
  carousel->setDataSource(client);
  carousel->setDelegate(client);
  driver->drain();
  EXPECT_EQ(carousel->numberOfItems(), 4);
  EXPECT_EQ(client->events, Events{"scroll 0"});
  auto tile = std::make_shared<QCarouselPIView>(platform::Rect(0, 0, 140, 140));
  tile->setCardLastFourDigits("0005");
  // No nickname or brand was set, yet the title is complete from the digits alone.
  EXPECT_EQ(tile->cardTitleLabel()->text(), "QUOR (x-0005)");
}

}  // namespace
}  // namespace quor::testing
