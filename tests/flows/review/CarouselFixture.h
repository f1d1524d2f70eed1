#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::testing {

// A data source and delegate that hands out card tiles titled by index and writes down what the
// carousel tells it.
class RecordingCarouselClient : public QCarouselDataSource, public QCarouselDelegate {
 public:
  std::int64_t numberOfItemsInCarousel(QCarousel&) override { return items; }
  std::shared_ptr<platform::View> viewForItemAtIndex(std::int64_t index, QCarousel&,
                                                     const std::shared_ptr<platform::View>&) override {
    ++tilesMade;
    auto tile = QCarouselPIView::initWithFrame(platform::Rect(0, 0, 140, 140));
    tile->setCardNickName("Card " + std::to_string(index));
    tile->setCardLastFourDigits(std::to_string(1000 + index));
    return tile;
  }
  std::optional<std::int64_t> preferredStartingIndexForCarousel(QCarousel&) override { return start; }

  void carouselDidSelectItemAtIndex(QCarousel&, std::int64_t index) override {
    events.push_back("select " + std::to_string(index));
  }
  void carouselDidScrollToIndex(QCarousel&, std::int64_t index) override {
    events.push_back("scroll " + std::to_string(index));
  }
  void didSelectAddCardInCarousel(QCarousel&) override { events.push_back("add"); }
  void carouselDidSelectComboCardDropDownAtIndex(QCarousel&, std::int64_t index) override {
    events.push_back("drop-down " + std::to_string(index));
  }
  std::optional<platform::Size> itemProportionsForCarousel(QCarousel&) override { return proportion; }

  std::int64_t items = 3;
  std::optional<std::int64_t> start;
  std::optional<platform::Size> proportion;
  std::vector<std::string> events;
  int tilesMade = 0;
};

// A 320-point wide carousel on a plain screen, as the screens make it, with the driver.
class CarouselFixture : public QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    driver = std::make_unique<platform::UIDriver>();
    screen = std::make_shared<platform::ViewController>();
    driver->setRootViewController(screen);
  }

  // Creates, adds and loads a carousel of the height (the reload runs before this returns).
  std::shared_ptr<QCarousel> makeCarousel(double height = 156, bool addTile = true) {
    auto c = QCarousel::initWithFrame(platform::Rect(0, 0, 320, height));
    screen->view()->addSubview(c);
    c->setBounces(false);
    c->setShouldShowAddCard(addTile);
    c->setDataSource(client);
    c->setDelegate(client);
    driver->drain();
    return c;
  }

  // The container of an index, which must be built.
  std::shared_ptr<platform::View> item(const QCarousel& c, std::int64_t index) const {
    auto it = c.views().find(index);
    return it == c.views().end() ? nullptr : it->second;
  }

  std::unique_ptr<platform::UIDriver> driver;
  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<RecordingCarouselClient> client = std::make_shared<RecordingCarouselClient>();
};

}  // namespace quor::testing
