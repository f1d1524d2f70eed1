// The session helpers flow files use: signing in on the screens, the app started again on the
// same device (what it remembers stays) and a device as new (nothing stays).
#include <string>

#include <gtest/gtest.h>

#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "sandbox/lib/Sandbox.h"
#include "tests/support/QuorTest.h"

namespace quor::demo {
namespace {

class DemoRunTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    ASSERT_TRUE(sandbox.start());
  }
  void TearDown() override {
    QuorTest::TearDown();
    sandbox.releaseDelayed();
    sandbox.stop();
  }

  // Opens the checkout, answers its first screen's class, and cancels it.
  static std::string firstScreen(DemoRun& run) {
    if (!run.openCheckout()) return "(not open)";
    run.waitUntilSettled();
    const std::string first = run.topScreenClass();
    run.ui().tapRightBarButton();
    run.settle();
    run.ui().chooseAlertButton("OK");
    run.waitFor([&] { return !run.checkoutIsOpen(); });
    return first;
  }

  sandbox::Sandbox sandbox;
};

TEST_F(DemoRunTest, ARestartKeepsTheRememberedCustomerAndAFreshDeviceForgetsThem) {
  ::testing::internal::CaptureStdout();
  {
    DemoRun run(sandbox, /*virtualTime=*/true);
    ASSERT_TRUE(signInAndShowReview(run, "returning.customer@example.com", "Sandbox1!"));
    payAndCheckSummary(run, "the default card", "1111");

    run.restartApp();
    EXPECT_EQ(firstScreen(run), "QSignInViewController") << "remembered on this device";
    run.freshDevice();
    EXPECT_EQ(firstScreen(run), "QSignUpViewController") << "a device that never checked out";
    EXPECT_FALSE(run.failed());
  }
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace quor::demo
