// A customer opens the checkout and changes their mind: the cross, then "OK" in the question.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"

QUOR_DEMO_FLOW("90-cancel", "A customer opens the checkout and cancels it") {
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  run.settle();
  run.print("first screen: " + run.topScreenClass());
  run.expect(run.ui().tapRightBarButton(), "the cross to cancel");
  run.print("the cancel question");
  run.expect(run.ui().chooseAlertButton("OK"), "an \"OK\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "cancelled",
             "the merchant to hear the checkout was cancelled");
  return !run.failed();
}
