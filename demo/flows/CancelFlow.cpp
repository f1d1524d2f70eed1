// A customer opens the checkout and changes their mind: the cross, then "OK" in the question.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"

// Opens the checkout and closes it from its first screen, then looks at the outcomes the shop has
// recorded. No screen at the start ends the flow early.
QUOR_DEMO_FLOW("90-cancel", "A customer opens the checkout and cancels it") {
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  run.settle();
  run.print("the first screen");
  run.say("The customer changes their mind and closes the checkout.");
  run.expect(quor::demo::tapBarButton(run, false).done, "the cross to cancel");
  run.print("the cancel question");
  run.expect(quor::demo::tapShown(run, "OK").done, "an \"OK\" button");
  // The tap can return before the shop hears, so wait first; the emptiness test below keeps back()
  // off an empty list.
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "cancelled",
             "the merchant to hear the checkout was cancelled");
  run.settle();
  run.print("the shop's screen again");
  return !run.failed();
}
