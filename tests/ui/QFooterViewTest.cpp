/*
 * Checks a footer with three links: how it loads its contents, styles its buttons and passes taps
 * to its delegate. `Links` stands in for a screen and records each tap with the button's title.
 * The second test puts the footer on a driven screen and forces a layout before it reads titles,
 * hints and colours.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"
#include "ui/QFooterView.h"

namespace quor {
namespace {

// Handles only the terms and cookies links. The privacy callback is left to the protocol's
// default, which the last test relies on.
class Links : public QFooterViewProtocol {
 public:
  void footerViewDidClickTermsButton(QFooterView&, platform::Button* b) override {
    taps.push_back("terms " + b->currentTitle());
  }
  void footerViewDidClickCookiesButton(QFooterView&, platform::Button* b) override {
    taps.push_back("cookies " + b->currentTitle());
  }
  std::vector<std::string> taps;
};

class QFooterViewTest : public testing::QuorTest {};

// A footer made in code and one read from a layout file each load their contents once.
TEST_F(QFooterViewTest, LoadsItsContentsOnceHoweverItIsMade) {
  auto made = QFooterView::create({0, 0, 375, 40});
  // The contents were already loaded by `create`, so this second call must leave a single subview.
  made->addViewFromXib();
  EXPECT_EQ(made->subviews().size(), 1u);
  ASSERT_TRUE(made->termsButton());

  // The loader builds the footer from its class name and files it under its id, which is how it is
  // found below.
  auto loaded = platform::LayoutLoader::loadLayoutFromString(
      R"({"view": {"class": "View", "subviews": [{"class": "QFooterView", "id": "footer", "frame": [0, 0, 320, 40]}]}})",
      nullptr);
  ASSERT_TRUE(loaded);
  auto footer = std::dynamic_pointer_cast<QFooterView>(loaded->views.at("footer"));
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->subviews().size(), 1u);
  // The contents take the width of 320 from the layout's frame, not the 375 used for the footer
  // made in code.
  EXPECT_EQ(footer->viewFromXib()->frame().width(), 320);
  ASSERT_TRUE(footer->cookiesButton());
}

TEST_F(QFooterViewTest, LinksAreStyledLocalisedAndTellTheScreen) {
  platform::UIDriver driver;
  auto screen = std::make_shared<platform::ViewController>();
  driver.setRootViewController(screen);
  auto footer = QFooterView::create({0, 600, 375, 40});
  auto links = std::make_shared<Links>();
  footer->setDelegate(links);
  screen->view()->addSubview(footer);
  // Marks the layout as stale, so the next call really runs a pass instead of finding nothing to
  // do.
  footer->setNeedsLayout();
  footer->layoutIfNeeded();

  auto cookies = footer->cookiesButton();
  EXPECT_EQ(cookies->currentTitle(), "Cookies");
  EXPECT_EQ(cookies->accessibilityHint(), "Double tap to load cookie policies.");
  EXPECT_EQ(footer->privacyButton()->accessibilityHint(), "Double tap to load privacy policies.");
  EXPECT_EQ(footer->termsButton()->accessibilityHint(), "Double tap to load terms of service.");
  EXPECT_EQ(cookies->titleLabel()->font().pointSize(), 9);
  EXPECT_EQ(cookies->titleColorForState(platform::kControlStateNormal),
            platform::Color::rgba(0, 62 / 255.0, 169 / 255.0, 1));
  // Highlighting keeps the same blue and halves its opacity.
  EXPECT_EQ(cookies->titleColorForState(platform::kControlStateHighlighted),
            platform::Color::rgba(0, 62 / 255.0, 169 / 255.0, 0.5));

  EXPECT_TRUE(driver.tap("Terms"));
  EXPECT_TRUE(driver.tap("Cookies"));
  // A screen that does not answer a link is simply not told.
  EXPECT_TRUE(driver.tap("Privacy"));
  // Three taps reach a button but only two are recorded, in the order they were made.
  EXPECT_EQ(links->taps, (std::vector<std::string>{"terms Terms", "cookies Cookies"}));
}

}  // namespace
}  // namespace quor
