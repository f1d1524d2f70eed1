/*
 * Checks a consent panel with a title, a body that may hold links, and two buttons. The fixture
 * shows the panel over the whole screen and records button blocks in `events` and tapped links in
 * `links`, so each test can see which path a tap took. The body is fitted only after a delay, so
 * tests advance the driver's clock by `kFitDelay` before they look at the layout.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Utf16.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QCustomAlertView.h"

namespace quor {
namespace {

class LinkTaps : public platform::AttributedLabelDelegate {
 public:
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&, const std::optional<std::string>& url) override {
    // A link without a URL is recorded as an empty string, so the tap still counts.
    urls.push_back(url.value_or(""));
  }
  std::vector<std::string> urls;
};

class QCustomAlertViewTest : public testing::FormFieldTest {
 protected:
  // The panel over the whole screen, as the create-account screen shows its consent steps.
  std::shared_ptr<QCustomAlertView> showPanel(const std::string& body) {
    auto panel = QCustomAlertView::create(screen->view()->bounds());
    panel->initializeWithTitle(
        "Terms and Conditions (1/2)", body, [this] { events.push_back("agree"); },
        [this] { events.push_back("disagree"); }, links);
    // The driver acts on what is on screen, so the panel must be in the view tree before a test
    // taps it.
    screen->view()->addSubview(panel);
    return panel;
  }
  std::shared_ptr<LinkTaps> links = std::make_shared<LinkTaps>();
  std::vector<std::string> events;
};

TEST_F(QCustomAlertViewTest, EachButtonRunsOnlyItsOwnBlockAndLinksGoToTheDelegate) {
  const std::string body = "By tapping Agree you accept the Terms of Service and the Privacy Policy.";
  auto panel = showPanel(body);
  // Ranges are start and length in the body: "Terms of Service" starts at 32 and has 16
  // characters, "Privacy Policy" starts at 57 and has 14. Rewording the body means counting again.
  panel->contentLabel()->addLinkToURL("https://example.com/terms", {32, 16});
  panel->contentLabel()->addLinkToURL("https://example.com/privacy", {57, 14});
  driver->advance(QCustomAlertView::kFitDelay);
  expectDumpMatches("consent_panel.txt");

  ASSERT_TRUE(driver->tapLink("Privacy Policy"));
  EXPECT_EQ(links->urls, std::vector<std::string>{"https://example.com/privacy"});
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(driver->tap("Agree"));
  EXPECT_EQ(events, std::vector<std::string>{"agree"});
  // The panel stays until its owner removes it.
  EXPECT_TRUE(panel->superview());
  ASSERT_TRUE(driver->tap("Disagree"));
  EXPECT_EQ(events, (std::vector<std::string>{"agree", "disagree"}));
  EXPECT_EQ(panel->backgroundView()->alpha(), 0.2);
}

TEST_F(QCustomAlertViewTest, BodyIsFittedToTheScrollView) {
  struct Case {
    const char* name;
    std::string body;
    bool scrolls;
  };
  const std::vector<Case> cases = {
      {"short", "Short consent text.", false},
      {"long", std::string(4000, 'x'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = showPanel(c.body);
    auto scroll = panel->scrollView();
    EXPECT_FALSE(scroll->bounces());
    // Checked before the clock moves: the indicator starts hidden even for the long body and
    // appears only once the fit finds an overflow.
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    driver->advance(QCustomAlertView::kFitDelay);
    double visible = scroll->frame().height();
    double bodyHeight = panel->contentLabel()->frame().height();
    EXPECT_EQ(scroll->contentSize().height, bodyHeight);
    EXPECT_EQ(scroll->showsVerticalScrollIndicator(), c.scrolls);
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    if (c.scrolls)
      EXPECT_GT(bodyHeight, visible);
    else
      EXPECT_EQ(bodyHeight, visible);
    // The screen is shared by both cases, so the panel is removed before the next one is shown.
    panel->removeFromSuperview();
  }
}

}  // namespace
}  // namespace quor
