#include <memory>
#include <string>

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class AutoresizingTest : public testing::QuorTest {};

std::string framed(const Rect& r) {
  return std::to_string(static_cast<int>(r.x())) + "," + std::to_string(static_cast<int>(r.y())) + " " +
         std::to_string(static_cast<int>(r.width())) + "x" + std::to_string(static_cast<int>(r.height()));
}

// A field's content laid out at 375 points and put into a half row of 167: each part follows the
// change of width by its mask, the flexible parts sharing it in proportion to their lengths.
TEST_F(AutoresizingTest, PartsFollowTheirSuperviewsWidthByTheirMasks) {
  struct Case {
    const char* part;
    AutoresizingMask mask;
    Rect frame;  // in the 375-point content
    const char* after;
  } cases[] = {
      {"fixed", kAutoresizingNone, {330, 24, 30, 30}, "330,24 30x30"},
      {"text", kAutoresizingFlexibleWidth, {15, 24, 305, 30}, "15,24 97x30"},
      {"clear button", kAutoresizingFlexibleLeftMargin, {330, 24, 30, 30}, "122,24 30x30"},
      {"centred", kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin, {150, 0, 75, 10}, "46,0 75x10"},
      {"both margins and width", kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleWidth |
       kAutoresizingFlexibleRightMargin, {75, 0, 225, 10}, "33,0 100x10"},
      {"bottom border", kAutoresizingFlexibleWidth | kAutoresizingFlexibleTopMargin, {15, 59, 345, 1}, "15,59 137x1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    auto content = std::make_shared<View>(Rect(0, 0, 375, 60));
    auto part = std::make_shared<View>(c.frame);
    part->setAutoresizingMask(c.mask);
    content->addSubview(part);
    content->setFrame({0, 0, 167, 60});
    EXPECT_EQ(framed(part->frame()), c.after);
    // Back to the full row: every part where the layout put it.
    content->setBounds({0, 0, 375, 60});
    EXPECT_EQ(framed(part->frame()), framed(c.frame));
  }
}

// Layouts give the mask by name; an unknown name is a warning, and the rest still applies.
TEST_F(AutoresizingTest, ALayoutNamesTheFlexibleParts) {
  auto loaded = LayoutLoader::loadLayoutFromString(R"({"view": {"class": "View", "frame": [0, 0, 375, 60],
      "subviews": [{"class": "View", "id": "clear", "frame": [330, 24, 30, 30],
                    "autoresizingMask": ["flexibleLeftMargin", "flexibleHeight", "flexibleWidht"]}]}})",
                                                   nullptr);
  ASSERT_TRUE(loaded);
  auto clear = loaded->views.at("clear");
  EXPECT_EQ(clear->autoresizingMask(), kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleHeight);
  ASSERT_EQ(loaded->warnings.size(), 1u);
  EXPECT_EQ(loaded->warnings[0], "unknown autoresizing part \"flexibleWidht\"");
}

}  // namespace
}  // namespace quor::platform
