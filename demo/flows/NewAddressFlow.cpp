// A returning customer adds a shipping address from the review screen: the address tile's add
// tile opens the address screen, the service answers the save with recommendations, the customer
// uses the first one, and the review screen shows the new address in front.
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/address/QAddAddressSuggestionsViewController.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "services/QAddressManager.h"

QUOR_DEMO_FLOW("40-new-address", "A returning customer adds a shipping address and uses the suggested one") {
  using namespace quor;
  auto review = demo::openReturningCheckoutAtReview(run);
  if (!review) return false;

  auto screen = demo::openNewAddressScreen(run, *review);
  if (!screen) return false;
  run.print("the address screen");
  auto& ui = run.ui();
  auto typeInto = [&](const std::shared_ptr<platform::View>& field, const char* text) {
    ui.tap(field);
    ui.type(text);
  };
  typeInto(screen->firstNameTextField, "Robin");
  typeInto(screen->lastNameTextField, "Meyer");
  typeInto(screen->line1(), "500 Oak Street");
  typeInto(screen->cityTextField, "Springfield");
  typeInto(screen->stateTextField, "IL");
  typeInto(screen->zipCodeTextField, "62704");
  typeInto(screen->phoneNumberTextField, "2175550123");
  run.settle();
  run.print("the address typed");
  run.expect(ui.tap("globalContinueButton"), "the \"Continue\" button");
  if (!run.waitForScreen("QAddAddressSuggestionsViewController")) return false;
  run.print("the service's recommendations");

  run.expect(ui.tapInRow(0, 0, "Use this Address"), "\"Use this Address\" on the first recommendation");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("review: the new address");
  auto selected = QAddressManager::sharedInstance()->selectedShippingAddress();
  run.expect(selected && selected->line1 == "500 Oak St", "the recommended address selected for shipping");
  demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
