// A returning customer adds a shipping address from the review screen and lets the map service
// fill it: typing the street in the first address line lists the places found, a tap on one fills
// the street, city, state and postal code, and the list closes half a second later. The customer
// adds the name and phone, saves, and the review screen shows the new address.
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "services/QAddressManager.h"
#include "ui/QGlobalFormSuggestionView.h"

namespace {

constexpr const char* kPlace = "12 Main Street, Portland, OR, USA";

}  // namespace

QUOR_DEMO_FLOW("43-address-place-suggestion", "A returning customer fills a new address from a place suggestion") {
  using namespace quor;
  auto review = demo::openReturningCheckoutAtReview(run);
  if (!review) return false;

  auto screen = demo::openNewAddressScreen(run, *review);
  if (!screen) return false;
  auto& ui = run.ui();
  // A field that fills up hands the focus on by itself: only the tap is checked.
  auto typeInto = [&](const std::shared_ptr<platform::View>& field, const char* text) {
    const bool reached = ui.tap(field);
    ui.type(text);
    return reached;
  };
  run.expect(typeInto(screen->line1(), "Main Street"), "the first address line");
  // One request once the typing pauses; the rows fill as the place details arrive.
  auto list = screen->addressLine1TextField->suggestionView();
  run.expect(run.waitFor([&] { return !list->rowAtIndex(1)->isHidden(); }), "two places listed");
  run.print("the places found for \"Main Street\"");

  run.expect(ui.tap(kPlace), "the place \"12 Main Street\"");
  run.settle();
  run.expect(list->rowAtIndex(0)->isHidden() && list->rowAtIndex(1)->isHidden(), "the list closed");
  run.expect(screen->cityTextField->textFieldText() == "Portland", "the city filled from the place");
  run.expect(typeInto(screen->firstNameTextField, "Robin"), "the first-name field");
  run.expect(typeInto(screen->lastNameTextField, "Meyer"), "the last-name field");
  run.expect(typeInto(screen->phoneNumberTextField, "5035550123"), "the phone field");
  run.settle();
  run.print("the address filled from the place");

  // The revealed second line pushed the button down: the customer closes the keyboard and scrolls.
  screen->view()->endEditing(true);
  run.expect(ui.drag(screen->scrollView(), 0, -300), "the form scrolled up");
  run.settle();
  run.expect(ui.tap("globalContinueButton"), "the \"Continue\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("review: the new address");
  auto selected = QAddressManager::sharedInstance()->selectedShippingAddress();
  run.expect(selected && selected->line1 == "12 Main Street" && selected->postalCode == "97201",
             "the place's address selected for shipping");
  demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
