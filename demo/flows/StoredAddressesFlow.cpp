// A returning customer opens a stored Indian and a stored Brazilian address from the review
// screen, changes nothing and goes back each time: both open in their own country's form, as
// stored, and the wallet receives nothing.
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QLocale.h"
#include "sandbox/lib/Sandbox.h"
#include "ui/QCountryPickerView.h"

namespace {

std::size_t storedAddressRequests(quor::sandbox::Sandbox& services) {
  std::size_t count = 0;
  for (const auto& request : services.requests())
    if (request.path.rfind("/wallet-services-web/account/ARMGUID/address", 0) == 0) ++count;
  return count;
}

// Brings the stored address to the front of the address carousel, taps it, chooses "Edit this
// address", prints the form and goes back; answers whether the review screen came back unasked.
bool openAndLeave(quor::demo::DemoRun& run, quor::QReviewAndContinueViewController& review, const std::string& id,
                  const std::string& country) {
  using namespace quor;
  const auto& list = review.addressListArray();
  long index = 0;
  while (index < static_cast<long>(list.size()) && list[static_cast<std::size_t>(index)]->addressID != id) ++index;
  auto carousel = review.addressCarousel();
  carousel->scrollToIndex(index, false);
  run.settle();
  run.expect(run.ui().tap(carousel->viewForIndex(index)), "the stored address's tile");
  run.expect(run.ui().chooseAlertButton("Edit this address"), "\"Edit this address\"");
  if (!run.waitForScreen("QSigninFlowAddressViewController")) return false;
  auto form = std::dynamic_pointer_cast<QSigninFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(form != nullptr, "the address screen on top")) return false;
  run.print("the stored address, as stored (" + country + ")");
  auto picked = form->countryContainerView->selectedLocale();
  run.expect(picked && picked->shortCountryName == country, "the form laid out for " + country);
  run.expect(run.ui().tapLeftBarButton(), "the Back button");
  return run.expect(run.waitForScreen("QReviewAndContinueViewController", 5), "review again, with no question asked");
}

}  // namespace

QUOR_DEMO_FLOW("45-stored-addresses-unchanged",
               "A returning customer opens a stored Indian and a stored Brazilian address and changes nothing") {
  using namespace quor;
  auto review = demo::openReturningCheckoutAtReview(run, {}, "abroad.customer@example.com");
  if (!review) return false;
  run.print("review: the stored addresses");
  const std::size_t before = storedAddressRequests(run.services());
  if (!openAndLeave(run, *review, "addr-ab-2", "IN")) return false;
  if (!openAndLeave(run, *review, "addr-ab-3", "BR")) return false;
  run.expect(storedAddressRequests(run.services()) == before, "the wallet to receive nothing");
  demo::payAndCheckSummary(run, "the travel card", "4444");
  return !run.failed();
}
