/*
 * Taps a switch through the driver, sets it by code, then taps it while disabled, comparing its
 * state and the recorded changes along the way.
 */
#include <memory>

#include <gmock/gmock.h>

#include "platform/ui/Switch.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using ::testing::HasSubstr;

class SwitchTest : public OneScreenTest {};

// The customer's tap flips the switch and tells its targets; code that sets it tells nobody.
TEST_F(SwitchTest, ATapFlipsItAndSendsValueChanged) {
  auto toggle = std::make_shared<Switch>(Rect{20, 100, 51, 31});
  toggle->setLayoutName("toggle");
  screen->view()->addSubview(toggle);
  std::vector<bool> changes;
  // Reads isOn while the event is being sent, so the recorded true, then false, shows that the
  // state flips before the targets run.
  toggle->addTarget(
      this, [&](Control& c) { changes.push_back(static_cast<Switch&>(c).isOn()); }, kControlEventValueChanged);

  EXPECT_TRUE(driver->tap("toggle"));
  EXPECT_TRUE(driver->tap("toggle"));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  toggle->setOn(true, true);
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_THAT(driver->describe(), HasSubstr("Switch toggle on"));

  toggle->setEnabled(false);
  driver->tap("toggle");
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(toggle->accessibilityValue(), "1");
}

}  // namespace
}  // namespace quor::platform
