// A new customer enrols at a shop that ships: sign-up (e-mail, names, country), the identity
// lookup and the checkout intent, then the sign-up flow's shipping-address screen. The service
// answers the typed address with a recommendation, the customer uses it, and the enrolment goes on
// to the card screen with the recommended address saved.
#include <cstdio>
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "session/QSDKManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QNavigationController.h"
#include "ui/QSATextField.h"

namespace {

constexpr const char* kNewShipper = "new.shipper@example.com";
constexpr const char* kAddressPath = "/wallet-services-web/account/ARMGUID/address";

}  // namespace

QUOR_DEMO_FLOW("46-enrolment-address-suggestion",
               "A new customer enrols with a shipping address and uses the service's suggestion") {
  using namespace quor;
  auto payment = run.merchant().paymentInfo();
  payment->setIsShippingAddressRequired(true);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignUpViewController")) return false;
  run.print("sign-up: a device that never checked out opens on the new customer's screen");

  auto& ui = run.ui();
  auto typeInto = [&](const std::shared_ptr<platform::View>& field, const std::string& text) {
    return field && ui.tap(field) && ui.type(text);
  };
  auto signUp =
      std::dynamic_pointer_cast<QSignUpViewController>(QSDKManager::sharedInstance()->navVC()->topViewController());
  if (!run.expect(signUp != nullptr, "the sign-up screen")) return false;
  run.expect(typeInto(signUp->qsaTextField()->textField(), kNewShipper), "the e-mail field");
  run.expect(typeInto(signUp->firstNameTextField()->textField(), "Robin"), "the first-name field");
  run.expect(typeInto(signUp->lastNameTextField()->textField(), "Meyer"), "the last-name field");
  signUp->view()->endEditing(true);
  run.settle();
  run.print("sign-up: filled in");
  run.expect(ui.tap(signUp->signupButton()), "\"Continue as New Customer\"");
  // The merchant ships: the enrolment asks for the shipping address before the card.
  if (!run.waitForScreen("QSignupFlowAddressViewController")) return false;
  run.print("a new customer: the intent is set, the shipping address is next");

  auto screen = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(screen != nullptr, "the sign-up flow's address screen on top")) return false;
  // The names come from the sign-up screen; the customer types the rest.
  run.expect(screen->firstNameTextField->textFieldText() == "Robin", "the first name carried over from sign-up");
  typeInto(screen->line1(), "12 Elm Road");
  typeInto(screen->cityTextField, "Springfield");
  typeInto(screen->stateTextField, "IL");
  typeInto(screen->zipCodeTextField, "62704");
  typeInto(screen->phoneNumberTextField, "2175550123");
  screen->view()->endEditing(true);
  run.settle();
  run.print("the shipping address typed");
  run.expect(ui.tap("globalContinueButton"), "the \"Continue\" button");
  if (!run.waitForScreen("QAddAddressSuggestionsViewController")) return false;
  run.print("the service's recommendation above the address as typed");

  run.expect(ui.tapInRow(0, 0, "Use this Address"), "\"Use this Address\" on the recommendation");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;
  run.print("the card screen: the enrolment goes on with the recommended address saved");

  // The pick went out again as a save of the recommendation, marked verified.
  std::string lastSave;
  for (const auto& request : run.services().requests()) {
    if (request.path.rfind(kAddressPath, 0) == 0 && (request.method == "POST" || request.method == "PUT"))
      lastSave = request.body;
  }
  run.expect(lastSave.find("12 Elm Rd") != std::string::npos && lastSave.find("\"VERIFIED\"") != std::string::npos,
             "the recommendation saved as verified");

  auto entered = QDataModel::sharedInstance()->enteredUserInfo();
  const auto& shipping = entered ? entered->shippingAddress : nullptr;
  run.expect(
      shipping && shipping->line1 == "12 Elm Rd" && shipping->city == "Shelbyville" && shipping->postalCode == "62565",
      "the recommended address kept as the customer's shipping address");
  run.endsHere(
      "this flow shows the recommended shipping address (12 Elm Rd, Shelbyville, IL 62565) saved; the enrolment "
      "goes on from the card screen as in 41-enrolment");
  return !run.failed();
}
