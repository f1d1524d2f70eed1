/*
 * Checks the size, layout, header image and pop notices of the custom navigation bar. `showBar`
 * builds a new navigation controller, makes it the driver's root and returns its bar, so the tests
 * set the device, server or merchant image before calling it. Most results are read straight from
 * frames and from the image's recorded crops and parts, not from rendered pixels.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/base/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QDataModel.h"
#include "session/QSDKManager.h"
#include "tests/support/QuorTest.h"
#include "ui/QCustomNavBar.h"
#include "ui/QNavigationController.h"
#include "ui/QViewController.h"

namespace quor {
namespace {

class QCustomNavBarTest : public testing::QuorTest {
 protected:
  // Without an argument the root is a plain `QViewController`. A test passes its own root when it
  // needs to watch what the navigation controller tells it.
  std::shared_ptr<QCustomNavBar> showBar(std::shared_ptr<platform::ViewController> root = nullptr) {
    nav = QViewController::baseNavigationController();
    nav->setViewControllers({root ? root : std::make_shared<QViewController>()});
    driver.setRootViewController(nav);
    return nav->customNavBar();
  }
  // At scale 1 points and pixels are the same, so the sizes in the cases can be read as either.
  static std::shared_ptr<platform::Image> header(double width, double height) {
    return platform::Image::imageWithColor(platform::Color::blackColor(), {width, height}, 1);
  }

  platform::UIDriver driver;
  std::shared_ptr<QNavigationController> nav;
};

TEST_F(QCustomNavBarTest, GeometryFollowsDeviceAndEnvironment) {
  struct Case {
    bool pad;
    int server;
    double height, width, buttonY, logoY;
  };
  // Server 2 is the sandbox, whose bar is taller: 84 instead of 48 on the phone and 104 instead of
  // 64 on the pad.
  for (const Case& c : {Case{false, 1, 48, 375, 0, 11.75}, Case{true, 1, 64, 375, 2, 21.75},
                        Case{false, 2, 84, 375, 0, 49.75}, Case{true, 2, 104, 375, 10, 67.75}}) {
    SCOPED_TRACE(std::string(c.pad ? "pad" : "phone") + (c.server == 2 ? " sandbox" : ""));
    platform::Device::setProfile(c.pad ? platform::DeviceProfile::pad() : platform::DeviceProfile::phone());
    QDataModel::sharedInstance()->setQuorServer(c.server);
    auto bar = showBar();
    // The position and width asked for here are wrong on purpose. The bar must put itself back at
    // the origin with a width of 375 and keep only the height.
    bar->setFrame({30, 40, 1000, bar->sizeThatFits({}).height});
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->sizeThatFits({}).height, c.height);
    EXPECT_EQ(bar->frame(), (platform::Rect{0, 0, c.width, c.height}));
    EXPECT_EQ(bar->navBarFooterBorder()->frame(), (platform::Rect{0, c.height - 4, c.width, 4}));
    // The logo is centred across the bar: (375 - 144) / 2 gives x = 115.5.
    EXPECT_EQ(bar->navBarLogo()->frame(), (platform::Rect{(c.width - 144) / 2, c.logoY, 144, 21}));
    EXPECT_EQ(bar->rightNavView()->frame().x(), c.width - 50 - 5);
    // The 4 points are the footer border, so the button's view is centred in the space above it.
    EXPECT_EQ(bar->rightNavView()->frame().y(), (c.height - bar->rightNavView()->frame().height() - 4) / 2);
  }
}

TEST_F(QCustomNavBarTest, HeaderImageChoice) {
  struct Case {
    std::shared_ptr<platform::Image> merchant;
    bool usedAsIs;
  };
  auto exact = header(375, 64);
  // A merchant image is used only if it reaches 375 by 64 in both directions. Being short by 0.1
  // in either one is enough to fall back to the default header.
  for (const Case& c :
       {Case{nullptr, false}, Case{header(375, 63.9), false}, Case{header(374.9, 64), false}, Case{exact, true}}) {
    QSDKManager::sharedInstance()->setMerchantHeaderImage(c.merchant);
    auto bar = showBar();
    auto background = bar->backgroundImageForBarMetrics(platform::BarMetrics::Default);
    ASSERT_NE(background, nullptr);
    if (c.usedAsIs) {
      // This compares pointers: an image of the exact size is handed back itself, with no copy or
      // crop.
      EXPECT_EQ(background, exact);
    } else {
      EXPECT_EQ(background->source(), "img_fullheader.png");
      EXPECT_EQ(background->size(), (platform::Size{375, 64}));
    }
  }
}

TEST_F(QCustomNavBarTest, WideAndTallHeadersAreCut) {
  // A retina header twice the bar's width and height: the right part, then the bottom band.
  QSDKManager::sharedInstance()->setMerchantHeaderImage(
      platform::Image::imageWithColor(platform::Color::blackColor(), {750, 128}, 2));
  auto background = showBar()->backgroundImageForBarMetrics(platform::BarMetrics::Default);
  EXPECT_EQ(background->size(), (platform::Size{375, 64}));
  // Crops are in pixels. At scale 2 the header is 1500 by 256, so the first cut halves the width
  // at full height, and the second brings the height to 128. The result of 750 by 128 pixels is
  // the 375 by 64 points checked above.
  EXPECT_THAT(background->operations(), ::testing::Contains("crop 375,0,750,256"));
  EXPECT_THAT(background->operations(), ::testing::Contains("crop 0,64,750,128"));
}

TEST_F(QCustomNavBarTest, SandboxHeaderIsComposedAroundTheDefaultBand) {
  QDataModel::sharedInstance()->setQuorServer(2);
  auto background = showBar()->backgroundImageForBarMetrics(platform::BarMetrics::Default);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->size(), (platform::Size{375, 100}));
  const auto& parts = background->parts();
  // An assertion, because the lines below index the parts and would read past the end if there
  // were fewer.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].destination, (platform::Rect{0, 0, 375, 21}));
  EXPECT_EQ(parts[1].destination, (platform::Rect{0, 22, 375, 35}));
  EXPECT_EQ(parts[1].image->size(), (platform::Size{375, 36}));
  EXPECT_EQ(parts[2].destination, (platform::Rect{0, 56, 375, 45}));
}

TEST_F(QCustomNavBarTest, BarWithoutDelegateKeepsItsFlagsButDisablesTheRightButton) {
  auto bar = showBar();
  ASSERT_TRUE(bar->rightNavButton()->isEnabled());
  bar->setCustomDelegate({});
  // The button's state is worked out during layout, so a pass is forced after the delegate is
  // cleared.
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  // The flag says whether a button is wanted, and the delegate decides whether it can be used. The
  // first stays true while the button itself is disabled.
  EXPECT_TRUE(bar->showRightBarButton());
  EXPECT_FALSE(bar->showLeftBarButton());
  EXPECT_FALSE(bar->rightNavButton()->isEnabled());
  EXPECT_THAT(driver.describe(), ::testing::HasSubstr("left: none\n"));
}

TEST_F(QCustomNavBarTest, PopFromAForeignScreenGivesNoNotice) {
  class Watcher : public QViewController {
   public:
    void willPopOrDismissFromNavigationController(platform::NavigationController*) override { ++notices; }
    int notices = 0;
  };
  auto watcher = std::make_shared<Watcher>();
  showBar(watcher);
  // The top screen is a plain platform controller, not a `QViewController`, so popping it must not
  // notify the delegate.
  nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  nav->setNavigationControllerDelegate(watcher);
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(watcher->notices, 0);
  nav->pushViewController(std::make_shared<QViewController>(), false);
  // The delegate is set again after the push, so that the watcher is surely the one in place when
  // the pop happens.
  nav->setNavigationControllerDelegate(watcher);
  nav->popToRootViewControllerAnimated(false);
  // This pop leaves a `QViewController`, so the count goes from 0 to 1. Popping to the root
  // notifies once, as a single screen is removed.
  EXPECT_EQ(watcher->notices, 1);
}

}  // namespace
}  // namespace quor
