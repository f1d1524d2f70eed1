#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScreenDump.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor::testing {

// A customer's whole journey through a checkout, walked as the customer walks it.
//
// The merchant's shop screen is in the key window with its delegate (`merchant`, which records
// what the library tells it); a sandbox answers for every service. The checkout opens only
// through the merchant's entry call (`openCheckout`) or the merchant's checkout button, and from
// there the test acts only through `driver`, which runs at customer pace (see UIDriver): after
// each tap, typed text, return, back or alert answer the app runs half a second on the virtual
// clock; a tap reaches only what is visible and not covered, scrolling first where a customer
// would; typed text goes to the focused field only. Nothing is opened by hand and nobody is
// signed in behind the screens: what the journey reaches, it reaches through the screens, and it
// ends with what the merchant's delegate receives.
//
// The helpers below only wait and read (the screen on top, the alert shown, the code the
// sandbox mailed); none of them acts for the customer.
class JourneyTest : public SandboxFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device completed a checkout before, so the checkout opens on sign-in (a device fact,
  // kept in the app's storage; nobody is signed in).
  void deviceCheckedOutBefore();
  // The merchant's entry call; answers whether a checkout screen came up.
  bool openCheckout();

  // Waits (app time) until the checkout's top screen is of class `className`, no transition runs
  // and the busy overlay is gone; then the customer looks at it for a pause. The failure message
  // names the screen on top and the alert shown.
  ::testing::AssertionResult waitForScreen(const std::string& className, double seconds = 30);
  // Waits until an alert with that title (or any alert, for "") is shown.
  ::testing::AssertionResult waitForAlert(const std::string& title = "", double seconds = 30);
  // Waits until the merchant's delegate has heard the checkout's outcome.
  ::testing::AssertionResult waitForOutcome(double seconds = 30);

  // The checkout's top screen ("" when the checkout is not on screen), and as its class.
  std::string topScreenName() const;
  template <typename T>
  std::shared_ptr<T> screen() const {
    return std::dynamic_pointer_cast<T>(platform::ScreenDump::topScreen());
  }
  // The newest alert's title and message ("" when none).
  std::string alertTitle() const;
  std::string alertMessage() const;
  // The code the sandbox last mailed to `userName` for `kind` ("reset" or "stepUp"; "" when none).
  std::string mailedCode(const std::string& kind, const std::string& userName = kReturningCustomer) const;

  // Pauses from 0 to `seconds` a quarter of a second apart, then a long one (30 s): a journey that
  // pauses each in turn at one step meets whatever comes due during that step (an animation that
  // ends while a screen is leaving), whenever it comes.
  static std::vector<double> pausesAcross(double seconds);

  // What a customer does in a form: taps the field, then types into it.
  bool typeInto(const std::shared_ptr<platform::View>& field, const std::string& text);

  // Run after every step of the journey: whatever the bar over the checkout shows, enabled or
  // not, is what the screen on top asks for, and its taps reach that screen. The first breach
  // of a test fails it, naming the step's screen and the bar as shown.
  void checkBarBelongsToTopScreen();

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> shop;
  std::shared_ptr<RecordingMerchant> merchant;
  std::unique_ptr<platform::UIDriver> driver;

 private:
  bool barBreachReported_ = false;
  // Disk flushes and renames made on the main thread during the journey: each fails it (the
  // customer would wait for the disk).
  std::shared_ptr<std::vector<std::string>> mainThreadDiskSteps_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace quor::testing
