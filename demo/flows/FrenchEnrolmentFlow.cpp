// A new customer in France enrols and pays, the checkout in French: the device speaks French in
// France and the shop prefers fr_FR. Sign-up, the card, a Paris billing address, the password and
// the review screen, each screen checked for lookup keys and untranslated English.
#include <memory>

#include "demo/CardForm.h"
#include "demo/DemoFlows.h"
#include "demo/DemoLocale.h"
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

// Enrols through the French screens, with printAndCheckTexts run at each stop so that a text is
// checked while its screen is showing. The helper taps a field and types into it, answering false
// for a null field, and the flow hands that answer to run.expect. The locale and the shop's
// payment settings are set before the checkout opens. The navigation controller is fetched once
// after that and asked for its top screen whenever a new one has arrived.
bool typeInField(quor::demo::DemoRun& run, const std::shared_ptr<quor::platform::View>& input,
                 const std::string& text) {
  return input && run.ui().tap(input) && run.ui().type(text);
}

}  // namespace

QUOR_DEMO_FLOW("42-enrolment-french", "A new customer in France enrols and pays, in French") {
  using namespace quor;
  // Set before the checkout opens, so that sign-up, the first screen checked, is already in
  // French.
  demo::applyDemoLocale(run, {"fr-FR", "FR", "fr_FR"});
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  // Without shipping, the card screen follows sign-up and the address asked for later is the
  // billing one.
  payment->setIsShippingAddressRequired(false);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignUpViewController")) return false;
  demo::printAndCheckTexts(run, "sign-up, in French");

  auto nav = QSDKManager::sharedInstance()->navVC();
  auto signUp = std::dynamic_pointer_cast<QSignUpViewController>(nav->topViewController());
  if (!run.expect(signUp != nullptr, "the sign-up screen")) return false;
  run.expect(typeInField(run, signUp->qsaTextField()->textField(), "camille.martin@example.com"), "the e-mail field");
  run.expect(typeInField(run, signUp->firstNameTextField()->textField(), "Camille"), "the first-name field");
  run.expect(typeInField(run, signUp->lastNameTextField()->textField(), "Martin"), "the last-name field");
  signUp->view()->endEditing(true);
  run.settle();
  demo::printAndCheckTexts(run, "sign-up: filled in");
  run.expect(run.ui().tap(signUp->signupButton()), "\"Continuer en tant que nouveau client\"");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;
  demo::printAndCheckTexts(run, "the card screen");

  demo::fillCardForm(run, "5555555555554444", "0832", "123");
  run.expect(run.ui().tap("continueButton"), "the card screen's \"Continuer\"");
  if (!run.waitForScreen("QSignupFlowAddressViewController")) return false;
  demo::printAndCheckTexts(run, "the billing-address screen, for France");

  auto billing = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(platform::ScreenDump::topScreen());
  // The same class also serves as the shipping-address screen, so its name alone doesn't prove
  // which address is being asked for.
  if (!run.expect(billing != nullptr && billing->isBillingAddress(), "the billing-address screen on top")) return false;
  run.expect(typeInField(run, billing->line1(), "8 Rue de Rivoli"), "the first address line");
  // In France the postal code comes before the city: the first field of the row takes it.
  run.expect(typeInField(run, billing->cityTextField, "75004"), "the postal-code field");
  // The second field of the row takes the city here; zipCodeTextField, which the flows with a US
  // address fill in, is left alone.
  run.expect(typeInField(run, billing->cityPaddingTextField, "Paris"), "the city field");
  // Tapped like the other fields, so this step doesn't depend on the focus moving on by itself
  // after the postal code.
  run.expect(typeInField(run, billing->phoneNumberTextField, "0142765432"), "the phone field");
  billing->view()->endEditing(true);
  run.settle();
  demo::printAndCheckTexts(run, "the Paris billing address typed");
  // Checked before the tap, so that an address the form finds incomplete shows up here and not
  // only as a screen that never comes.
  run.expect(billing->globalContinueButton->isEnabled(), "\"Continuer\" enabled for the complete address");
  run.expect(run.ui().tap("globalContinueButton"), "the address screen's \"Continuer\"");
  if (!run.waitForScreen("QCreateAccountViewController")) return false;
  demo::printAndCheckTexts(run, "create account: the card is saved");

  auto create = std::dynamic_pointer_cast<QCreateAccountViewController>(nav->topViewController());
  // A failed cast leaves create null; the tests here and below turn that into a failed expectation
  // instead of a null dereference.
  run.expect(create && typeInField(run, create->passwordField()->textField(), "Fresh1!x"), "the password field");
  if (create) create->view()->endEditing(true);
  run.settle();
  demo::printAndCheckTexts(run, "create account: password typed");
  run.expect(create && run.ui().tap(create->createAccountButton()), "\"Créer un mot de passe\"");
  // France is in Europe: the terms panel comes first and is agreed to.
  for (int panel = 0; panel < 3 && run.topScreenClass() == "QCreateAccountViewController"; ++panel) {
    // Lets the next panel appear before its button is looked for. With one panel, the first pass
    // agrees to it and the second either isn't entered, because the screen has changed, or breaks
    // off for want of a button. Three passes are the limit.
    run.settle();
    if (!run.ui().tap("agreeButton")) break;
    demo::printAndCheckTexts(run, "create account: a consent agreed to");
  }
  // Leaving the loop proves nothing by itself, since it also ends when no button is found;
  // reaching review is what counts.
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.settle(2);
  demo::printAndCheckTexts(run, "review: the account was created");
  // Buttons are found by their shown title, so the "Not Now" of the English flows is "Plus tard"
  // here. No question, no failure.
  if (run.ui().chooseAlertButton("Plus tard")) run.settle();

  auto review = std::dynamic_pointer_cast<QReviewAndContinueViewController>(nav->topViewController());
  // Tests the screen and then its button for null before asking whether it is enabled.
  run.expect(review && review->continueButton() && review->continueButton()->isEnabled(), "\"Payer\" enabled");
  // 4444 is the end of the card number typed on the card screen.
  demo::payAndCheckSummary(run, "the new card", "4444");
  return !run.failed();
}
