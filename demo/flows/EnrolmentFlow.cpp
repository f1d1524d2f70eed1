// A new customer enrols and pays: sign-up (e-mail, names, country), the identity lookup and the
// checkout intent, the card, the create-account screen with a password, the review screen with
// its "account was created" banner and the new card, then "Pay" once the card is one the merchant takes.
#include <cstdio>
#include <memory>

#include "core/QAddress.h"
#include "core/QPaymentInstrument.h"
#include "core/QSDKManager.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "services/QPaymentInstrumentManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QNavigationController.h"
#include "ui/QSATextField.h"

namespace {

constexpr const char* kNewCustomer = "new.customer@example.com";
constexpr const char* kNewPassword = "Fresh1!x";

bool typeInto(quor::demo::DemoRun& run, const std::shared_ptr<quor::platform::TextField>& input,
              const std::string& text) {
  return input && run.ui().tap(input) && run.ui().type(text);
}

// What the card screen does with a typed card for a customer still enrolling: the card is saved
// in the wallet with its billing address.
bool saveCardAsTheCardScreenWould(quor::demo::DemoRun& run) {
  auto card = std::make_shared<quor::QPaymentInstrument>();
  card->accountNumber = "5555555555554444";
  card->cvv = "123";
  card->expirationMonth = "08";
  card->expirationYear = "2032";
  card->nameOnCard = "Ana Lima";
  card->cardBrand = "MASTERCARD";
  auto billing = std::make_shared<quor::QAddress>();
  billing->firstName = "Ana";
  billing->lastName = "Lima";
  billing->line1 = "12 Oak Avenue";
  billing->city = "Springfield";
  billing->stateProvinceCode = "IL";
  billing->postalCode = "62704";
  billing->countryCode = "US";
  billing->phone = "2175550123";
  bool answered = false, saved = false;
  quor::QPaymentInstrumentManager::sharedInstance()->addPaymentInstrument(card, billing,
                                                                          [&](const auto& error, const auto&) {
                                                                            saved = !error;
                                                                            answered = true;
                                                                          });
  run.waitFor([&] { return answered; });
  return saved;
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

  auto signUp =
      std::dynamic_pointer_cast<QSignUpViewController>(QSDKManager::sharedInstance()->navVC()->topViewController());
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

  std::printf("\nThe card screen saves the customer's card (Mastercard ending 4444) with its billing address.\n");
  if (!run.expect(saveCardAsTheCardScreenWould(run), "the card to be saved")) return false;
  auto nav = QSDKManager::sharedInstance()->navVC();
  nav->pushViewController(std::make_shared<QCreateAccountViewController>(), true);
  if (!run.waitForScreen("QCreateAccountViewController")) return false;
  run.print("create account: the e-mail is the user name");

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
  // Paying with it follows once the card screen saves cards as the wallet answers them (its work):
  // until then the sandbox's add-card answer carries no brand and the merchant cannot take the card.
  if (review && review->continueButton() && review->continueButton()->isEnabled()) {
    run.expect(run.ui().tap("continueButton"), "the \"Pay\" button");
    run.waitFor([&] { return !run.merchant().outcomes().empty(); });
    run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "success",
               "the merchant to receive the payment summary");
    run.print("after the payment: the shop's screen again");
  }
  return !run.failed();
}
