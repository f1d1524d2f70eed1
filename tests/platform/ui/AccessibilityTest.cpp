#include <string>

#include "platform/ui/Accessibility.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class AccessibilityTest : public testing::QuorTest {};

// Every checkout posts announcements; an app that checks out all day keeps only the latest.
TEST_F(AccessibilityTest, TheLogKeepsTheLatestPosts) {
  const std::size_t posted = Accessibility::kKeptPosts + 10;
  for (std::size_t i = 0; i < posted; ++i) Accessibility::postAnnouncement("post " + std::to_string(i));
  const auto log = Accessibility::log();
  ASSERT_EQ(log.size(), Accessibility::kKeptPosts);
  EXPECT_EQ(log.front().announcement, "post 10");
  EXPECT_EQ(log.back().announcement, "post " + std::to_string(posted - 1));
}

}  // namespace
}  // namespace quor::platform
