/*
 * Stacks three rows of heights 10, 11 and 12 and hides the middle one to show that it gives up its
 * room. Observers of the hidden flag and of the bounds write to one list, which also proves that a
 * removed observer hears nothing more.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/StackView.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class StackViewTest : public testing::QuorTest {};

TEST_F(StackViewTest, HiddenRowsCollapseAndObserversHearHiddenAndBounds) {
  auto stack = std::make_shared<platform::StackView>(platform::Rect{0, 0, 100, 0});
  std::vector<std::shared_ptr<platform::View>> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(std::make_shared<platform::View>(platform::Rect{0, 0, 10, 10.0 + i}));
    stack->addArrangedSubview(rows.back());
  }
  std::vector<std::string> heard;
  rows[1]->addHiddenObserver(&heard, [&](bool was, bool is) {
    heard.push_back(std::string("hidden ") + (was ? "1" : "0") + (is ? "1" : "0"));
  });
  stack->addBoundsObserver(&heard, [&](platform::Rect, platform::Rect now) {
    heard.push_back("height " + std::to_string(static_cast<int>(now.height())));
  });
  stack->layoutIfNeeded();
  // Row 2 begins at 10 + 11 = 21 and the stack needs 21 + 12 = 33; without row 1 these become 10
  // and 22.
  EXPECT_EQ(rows[2]->frame().y(), 21);
  EXPECT_EQ(stack->intrinsicContentSize().height, 33);
  rows[1]->setHidden(true);
  rows[1]->setHidden(true);  // every assignment is told
  stack->layoutIfNeeded();
  EXPECT_EQ(rows[2]->frame().y(), 10);
  EXPECT_EQ(rows[2]->frame().width(), 100);
  EXPECT_EQ(stack->intrinsicContentSize().height, 22);
  stack->setFrame({0, 0, 100, 22});
  rows[1]->removeHiddenObserver(&heard);
  rows[1]->setHidden(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"hidden 01", "hidden 11", "height 22"}));
}

}  // namespace
}  // namespace quor
