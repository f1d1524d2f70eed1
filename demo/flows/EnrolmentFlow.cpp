// A new customer enrols and pays: sign-up (e-mail, names, country), the identity lookup and the
// checkout intent, the card typed on the card screen, its billing address typed on the address
// screen, the create-account screen with a password, the review screen with its "account was
// created" banner and the new card, then "Pay" and the summary the shop receives.
#include <cstdio>
#include <memory>

#include "demo/CardForm.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "session/QSDKManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QNavigationController.h"
#include "ui/QSATextField.h"

namespace {

constexpr const char* kNewCustomer = "new.customer@example.com";
constexpr const char* kNewPassword = "Fresh1!x";
constexpr const char* kCardNumber = "5555555555554444";

bool typeInto(quor::demo::DemoRun& run, const std::shared_ptr<quor::platform::View>& input, const std::string& text) {
  return input && run.ui().tap(input) && run.ui().type(text);
}

}  // namespace

QUOR_DEMO_FLOW("41-enrolment", "A new customer enrols and pays") {
  using namespace quor;
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(false);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignUpViewController")) return false;
  run.print("sign-up: a device that never checked out opens on the new customer's screen");

  auto nav = QSDKManager::sharedInstance()->navVC();
  auto signUp = std::dynamic_pointer_cast<QSignUpViewController>(nav->topViewController());
  if (!run.expect(signUp != nullptr, "the sign-up screen")) return false;
  run.expect(typeInto(run, signUp->qsaTextField()->textField(), kNewCustomer), "the e-mail field");
  run.expect(typeInto(run, signUp->firstNameTextField()->textField(), "Ana"), "the first-name field");
  run.expect(typeInto(run, signUp->lastNameTextField()->textField(), "Lima"), "the last-name field");
  signUp->view()->endEditing(true);
  run.settle();
  run.print("sign-up: filled in");
  run.expect(run.ui().tap(signUp->signupButton()), "\"Continue as New Customer\"");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;
  run.print("a new customer: the intent is set, the card screen is next");

  demo::fillCardForm(run, kCardNumber, "0832", "123");
  // No address yet: Continue opens the billing-address screen.
  run.expect(run.ui().tap("continueButton"), "the card screen's \"Continue\"");
  if (!run.waitForScreen("QSignupFlowAddressViewController")) return false;
  run.print("the billing-address screen");

  auto billing = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(billing != nullptr && billing->isBillingAddress(), "the billing-address screen on top")) return false;
  // The names come from the sign-up screen.
  run.expect(
      billing->firstNameTextField->textFieldText() == "Ana" && billing->lastNameTextField->textFieldText() == "Lima",
      "the names typed at sign-up");
  run.expect(typeInto(run, billing->line1(), "12 Oak Avenue"), "the first address line");
  run.expect(typeInto(run, billing->cityTextField, "Springfield"), "the city field");
  run.expect(typeInto(run, billing->stateTextField, "IL"), "the state field");
  run.expect(typeInto(run, billing->zipCodeTextField, "62704"), "the postal-code field");
  // A full postal code hands the focus on to the phone field.
  run.expect(billing->phoneNumberTextField->textField()->isFirstResponder(), "the focus on the phone field");
  run.ui().type("2175550123");
  run.settle();
  run.print("the billing address typed");
  run.expect(billing->globalContinueButton->isEnabled(), "\"Continue\" enabled for the complete address");
  // The address is saved, then the card with it; create account is next.
  run.expect(run.ui().tap("globalContinueButton"), "the address screen's \"Continue\"");
  if (!run.waitForScreen("QCreateAccountViewController")) return false;
  run.print("create account: the card is saved, the e-mail is the user name");

  auto create = std::dynamic_pointer_cast<QCreateAccountViewController>(nav->topViewController());
  run.expect(typeInto(run, create->passwordField()->textField(), kNewPassword), "the password field");
  create->view()->endEditing(true);
  run.settle();
  run.print("create account: password typed, remember me offered");
  run.expect(run.ui().tap(create->createAccountButton()), "\"Create Password\"");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.settle(2);
  run.print("review: the account was created");
  // On a device with Touch ID the offer follows the review's arrival; this customer declines it.
  if (run.ui().chooseAlertButton("Not Now")) run.settle();

  auto review = std::dynamic_pointer_cast<QReviewAndContinueViewController>(nav->topViewController());
  run.expect(review && review->paymentListArray().size() == 1, "the new card on the review screen");
  run.expect(review && review->continueButton() && review->continueButton()->isEnabled(), "\"Pay\" enabled");
  demo::payAndCheckSummary(run, "the new card", "4444");
  return !run.failed();
}
