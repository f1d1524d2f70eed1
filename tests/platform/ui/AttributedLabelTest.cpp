#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/ui/AttributedLabel.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using ::testing::HasSubstr;

class LinkTaps : public AttributedLabelDelegate {
 public:
  void attributedLabelDidSelectLinkWithURL(AttributedLabel&, const std::optional<std::string>& url) override {
    urls.push_back(url.value_or("<none>"));
  }
  std::vector<std::string> urls;
};

class AttributedLabelTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    label = std::make_shared<AttributedLabel>(Rect{20, 100, 220, 80});
    label->setLayoutName("notice");
    label->setNumberOfLines(0);
    label->setFont(Font("ArialMT", 10));  // 5.5 points a character, 12 a line
    label->setDelegate(taps);
    screen->view()->addSubview(label);
  }
  std::shared_ptr<AttributedLabel> label;
  std::shared_ptr<LinkTaps> taps = std::make_shared<LinkTaps>();
};

TEST_F(AttributedLabelTest, TappedLinksReachTheDelegateWithTheirAddress) {
  label->setText("I agree to the Terms of Service and the Privacy Policy of the service.");
  label->addLinkToURL("https://example.com/terms", {15, 16});
  label->addLinkToURL(std::nullopt, {40, 14});  // a marker link with no address
  EXPECT_THAT(driver->describe(), HasSubstr("AttributedLabel notice \"I agree to the Terms of Service and the "
                                            "Privacy Policy of the service.\" link=\"Terms of Service\" "
                                            "link=\"Privacy Policy\""));
  EXPECT_EQ(label->attributedText().attributesAtIndex(15).underlineStyle, kUnderlineStyleSingle);

  EXPECT_TRUE(driver->tapLink("Terms of Service"));
  EXPECT_TRUE(driver->tapLink("Privacy Policy"));
  EXPECT_FALSE(driver->tapLink("service"));
  EXPECT_EQ(taps->urls, (std::vector<std::string>{"https://example.com/terms", "<none>"}));

  // A tap on plain text is no link tap; a new text drops the links.
  driver->tap(label);
  EXPECT_EQ(taps->urls.size(), 2u);
  label->setText("Plain");
  EXPECT_TRUE(label->links().empty());
  EXPECT_FALSE(driver->tapLink("Plain"));
}

// Where each character lies follows the paragraph style: wrapping at spaces, alignment, line height.
TEST_F(AttributedLabelTest, TouchesFindTheCharacterUnderThem) {
  // 220 points hold 40 characters a line; the text wraps at the space before "Sign" (index 39).
  std::string text = "Already have an account with us? Please Sign In";
  AttributedString styled(text);
  ParagraphStyle style;
  style.alignment = TextAlignment::Center;
  style.minimumLineHeight = 20;
  TextAttributes paragraph;
  paragraph.paragraphStyle = style;
  styled.addAttributes(paragraph, {0, styled.length()});
  label->setAttributedText(styled);
  label->addLinkToURL("signin", {40, 7});

  // Two lines of 20 points, centred in 80: the block starts at 20. Line 1 has 39 characters; line 2
  // ("Sign In", 7 characters = 38.5 points) is centred at 110.
  auto first = label->rectForCharacterAtIndex(0);
  ASSERT_TRUE(first.has_value());
  EXPECT_DOUBLE_EQ(first->y(), 20);
  EXPECT_DOUBLE_EQ(first->x(), (220 - 39 * 5.5) / 2);
  auto sign = label->rectForCharacterAtIndex(40);
  ASSERT_TRUE(sign.has_value());
  EXPECT_DOUBLE_EQ(sign->y(), 40);
  EXPECT_DOUBLE_EQ(sign->x(), (220 - 7 * 5.5) / 2);
  EXPECT_FALSE(label->rectForCharacterAtIndex(39).has_value());  // the wrapping space is not drawn

  EXPECT_EQ(label->characterIndexAtPoint({sign->midX(), sign->midY()}), 40u);
  EXPECT_EQ(label->characterIndexAtPoint({10, 50}), std::nullopt);   // beside the centred line
  EXPECT_EQ(label->characterIndexAtPoint({110, 70}), std::nullopt);  // below the text
  ASSERT_NE(label->linkAtPoint({sign->midX() + 20, sign->midY()}), nullptr);
  EXPECT_EQ(label->linkAtPoint({first->midX(), first->midY()}), nullptr);

  EXPECT_TRUE(driver->tapLink("Sign In"));
  EXPECT_EQ(taps->urls, std::vector<std::string>{"signin"});
}

// A view over the link takes the tap instead.
TEST_F(AttributedLabelTest, ACoveredLinkCannotBeTapped) {
  label->setText("Terms");
  label->addLinkToURL("terms", {0, 5});
  auto cover = std::make_shared<View>(Rect{0, 0, 375, 667});
  screen->view()->addSubview(cover);
  EXPECT_FALSE(driver->tapLink("Terms"));
  EXPECT_TRUE(taps->urls.empty());
}

}  // namespace
}  // namespace quor::platform
