// A new customer enrols, then thinks better of the card's security code: from the create-account
// screen Back to the card (past the billing address), another code typed, "Continue" (the saved card
// is updated, no second card), the account created, "Pay", and the summary the shop receives.
#include <memory>
#include <string>

#include "demo/CardForm.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QSATextField.h"

// Drives the checkout through its screens and reads the recorded service requests to tell an
// updated card from a second one. Each screen is waited for before the top one is cast to its
// type, because the fields are reached through that pointer. A screen that doesn't come ends the
// flow at once, while a field or button that can't be used leaves the verdict to run.failed() at
// the end. The card is sent twice, so the request counts are read around the second "Continue".
QUOR_DEMO_FLOW("44-enrolment-corrected-code", "A new customer enrols, corrects the security code on the way back, pays") {
  using namespace quor;
  // Taps before typing so that the text goes to this field; a null input answers false without a
  // tap.
  auto typed = [&](const std::shared_ptr<platform::View>& input, const std::string& text) {
    return input && run.ui().tap(input) && run.ui().type(text);
  };
  // The card requests the wallet service received, by method.
  auto cardRequests = [&](const std::string& method) {
    std::size_t count = 0;
    // Each comparison adds 0 or 1. rfind from position 0 matches only at the start of the path, so
    // a POST to /wallet-services-web/pi/account/ plus an id counts for "POST" and not for "PUT".
    for (const auto& request : run.services().requests())
      count += request.method == method && request.path.rfind("/wallet-services-web/pi/account/", 0) == 0;
    return count;
  };
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  // With shipping required, sign-up would lead to the shipping address first; the wait for the
  // card screen below relies on this being off.
  payment->setIsShippingAddressRequired(false);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignUpViewController")) return false;
  auto signUp = std::dynamic_pointer_cast<QSignUpViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(signUp != nullptr, "the sign-up screen")) return false;
  run.expect(typed(signUp->qsaTextField()->textField(), "new.customer@example.com"), "the e-mail field");
  run.expect(typed(signUp->firstNameTextField()->textField(), "Ana"), "the first-name field");
  run.expect(typed(signUp->lastNameTextField()->textField(), "Lima"), "the last-name field");
  run.print("sign-up: filled in");
  run.expect(run.ui().tap(signUp->signupButton()), "\"Continue as New Customer\"");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;

  demo::fillCardForm(run, "5555555555554444", "0832", "123");
  run.expect(run.ui().tap("continueButton"), "the card screen's \"Continue\"");
  if (!run.waitForScreen("QSignupFlowAddressViewController")) return false;
  auto billing = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(billing != nullptr, "the billing-address screen")) return false;
  run.expect(typed(billing->line1(), "12 Oak Avenue"), "the first address line");
  run.expect(typed(billing->cityTextField, "Springfield"), "the city field");
  run.expect(typed(billing->stateTextField, "IL"), "the state field");
  run.expect(typed(billing->zipCodeTextField, "62704"), "the postal-code field");
  // No tap here: the full postal code typed just before moves the focus to the phone field, so
  // these digits land there only if "62704" is typed last.
  run.ui().type("2175550123");
  run.print("the billing address typed");
  run.expect(run.ui().tap("globalContinueButton"), "the address screen's \"Continue\"");
  if (!run.waitForScreen("QCreateAccountViewController")) return false;
  run.print("create account: the card is saved with code 123");

  // The create-account screen's way back leads to the card, past the billing address.
  run.expect(run.ui().tapLeftBarButton(), "Back to the card");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;
  auto code = run.ui().findAs<QGlobalFormTextField>("cvvTextField");
  run.expect(code && typed(code->textField(), "456"), "the security code typed again");
  run.settle();
  run.print("card screen: only the security code changed");
  // Read before the tap, so that earlier updates don't matter: from 0 the count must reach exactly
  // 1, from 2 exactly 3.
  const std::size_t updates = cardRequests("PUT");
  run.expect(run.ui().tap("continueButton"), "the card screen's \"Continue\"");
  // Create account comes straight after the card this time; the billing address isn't asked for
  // again.
  if (!run.waitForScreen("QCreateAccountViewController")) return false;
  run.expect(cardRequests("PUT") == updates + 1, "the corrected code to update the saved card");
  // An absolute count, unlike the one for PUT: the single POST is the first save of the card, and
  // a second would mean another card was added.
  run.expect(cardRequests("POST") == 1, "no second card");
  run.print("create account again: the card updated with the new code");

  // Looked up only now, after the second arrival, since Back left the create-account screen shown
  // earlier.
  auto create = std::dynamic_pointer_cast<QCreateAccountViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(create != nullptr, "the create-account screen")) return false;
  run.expect(typed(create->passwordField()->textField(), "Fresh1!x"), "the password field");
  run.expect(run.ui().tap(create->createAccountButton()), "\"Create Password\"");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  // The question doesn't come up on every device, so its absence is no failure.
  if (run.ui().chooseAlertButton("Not Now")) run.settle();
  run.print("review: the account was created");
  // 4444 is the end of the card number typed above, 5555555555554444.
  demo::payAndCheckSummary(run, "the new card", "4444");
  return !run.failed();
}
