/*
 * Shows notification banners on a screen's view and checks their size, text, movement and removal.
 * The confirmation slides in, waits and removes itself, while the cookie banner stays and
 * underlines its closing words. The tests look the banner up among the parent's subviews after
 * each call, and step through the slides with advance().
 */
#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "platform/base/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"
#include "ui/QFontManager.h"
#include "ui/QNotificationView.h"

namespace quor {
namespace {

using ::testing::HasSubstr;

class QNotificationViewTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    screen = std::make_shared<platform::ViewController>();
    driver.setRootViewController(screen);
    parent = screen->view();
  }
  // Returns the first banner among the parent's direct subviews, or null when there is none, which
  // is also how the tests see that a banner has gone.
  std::shared_ptr<QNotificationView> banner() {
    for (auto& v : parent->subviews())
      if (auto b = std::dynamic_pointer_cast<QNotificationView>(v)) return b;
    return nullptr;
  }

  platform::UIDriver driver;
  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::View> parent;
};

TEST_F(QNotificationViewTest, ConfirmationSlidesInAndLeavesByItself) {
  QNotificationView::showNotificationWithText("Your password has been successfully reset.", parent);
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  double h = shown->bannerHeight();
  EXPECT_GT(h, 0);
  // The banner's own frame is empty; what is seen is the inner view, so sizes and positions are
  // read from that one.
  EXPECT_EQ(shown->frame(), (platform::Rect{0, 0, 0, 0}));
  EXPECT_EQ(shown->viewFromXib()->frame(), (platform::Rect{0, 0, 375, h}));
  EXPECT_FALSE(shown->confirmationIcon()->isHidden());
  EXPECT_EQ(shown->notificationLabel()->font(), QFontManager::SDKFont(12));
  EXPECT_THAT(driver.describe(), HasSubstr("\"Your password has been successfully reset.\""));

  std::weak_ptr<QNotificationView> weak = shown;
  // The strong reference has to go, or the weak one could not expire at the end of the test.
  shown.reset();
  advance(0.3);  // slid in; the slide out waits 2 s
  // The position already reads as the end of the slide out, -h, although that slide is still
  // waiting. The whole run is 0.3 s in, 2 s of waiting and 0.3 s out, so the banner is there at
  // 2.59 s and gone at 2.6 s.
  EXPECT_DOUBLE_EQ(weak.lock()->viewFromXib()->frame().y(), -h);
  advance(2.29);
  EXPECT_NE(banner(), nullptr);
  advance(0.01);
  EXPECT_EQ(banner(), nullptr);
  EXPECT_TRUE(weak.expired());  // nobody keeps it
}

TEST_F(QNotificationViewTest, InterruptedSlideLeavesTheBanner) {
  QNotificationView::showNotificationWithText("Done", parent);
  auto shown = banner();
  parent->removeFromSuperview();  // the screen leaves the window mid-slide
  // Three seconds is past the 2.6 s of a full run, so an uninterrupted banner would have gone by
  // now.
  advance(3);
  EXPECT_EQ(banner(), shown);
}

TEST_F(QNotificationViewTest, BannerIsAsWideAsTheCheckoutWindow) {
  struct Case {
    platform::DeviceProfile device;
    double width;
  };
  for (const Case& c :
       {Case{platform::DeviceProfile::phone(414, 736), 414}, Case{platform::DeviceProfile::pad(), 375}}) {
    SCOPED_TRACE(c.width);
    platform::Device::setProfile(c.device);
    // The host is 700 wide, unlike either expected width, so a banner sized from its parent would
    // fail here.
    auto host = std::make_shared<platform::View>(platform::Rect{0, 0, 700, 500});
    QNotificationView::showNotificationWithText("Done", host);
    auto shown = std::dynamic_pointer_cast<QNotificationView>(host->subviews().back());
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ(shown->viewFromXib()->frame().width(), c.width);
  }
}

TEST_F(QNotificationViewTest, PermanentBannerUnderlinesTheClosingWordsAndStays) {
  platform::AttributedString text("Cookies keep this checkout working. Read our cookie policy.");
  QNotificationView::showCookieNotificationWithText(text, parent);
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->confirmationIcon()->isHidden());
  const auto& shownText = shown->notificationLabel()->attributedText();
  std::size_t n = shownText.length();
  // The underline covers 14 characters, from n - 15 to n - 2: the space before "cookie policy" and
  // those two words. The closing full stop at n - 1 and the character at n - 16 stay plain.
  for (std::size_t i : {std::size_t{0}, n - 16, n - 1}) {
    EXPECT_FALSE(shownText.attributesAtIndex(i).underlineStyle.has_value()) << i;
  }
  for (std::size_t i : {n - 15, n - 2}) {
    EXPECT_EQ(shownText.attributesAtIndex(i).underlineStyle, platform::kUnderlineStyleSingle) << i;
  }
  EXPECT_EQ(shownText.attributesAtIndex(0).font, QFontManager::SDKFont(14));
  advance(10);
  EXPECT_EQ(banner(), shown);
  EXPECT_DOUBLE_EQ(shown->viewFromXib()->frame().y(), 0);
}

TEST_F(QNotificationViewTest, UnderlineRangeStaysInsideShortTexts) {
  struct Case {
    std::size_t length;
    platform::TextRange range;
  };
  // The range starts 15 from the end and leaves out the last character: 40 gives 40 - 15 = 25 and
  // covers 25 to 38. Below 15 the start stays at 0 and the length shrinks, so 14 gives 13. Lengths
  // 1 and 0 both give an empty range; an unsigned subtraction without that limit would wrap round.
  for (const Case& c : {Case{40, {25, 14}}, Case{15, {0, 14}}, Case{14, {0, 13}}, Case{1, {0, 0}}, Case{0, {0, 0}}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(QNotificationView::underlinedRange(c.length), c.range);
  }
  QNotificationView::showCookieNotificationWithText(platform::AttributedString("Short."), parent);
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->notificationLabel()->text(), "Short.");
}

}  // namespace
}  // namespace quor
