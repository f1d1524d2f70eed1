// Journeys through the card screen: a new customer's card during enrolment, cards added, edited
// and deleted from the review screen, and the combination card's credit or debit choice.
#include <gmock/gmock.h>

#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "records/QuorPaymentSummary.h"
#include "tests/journeys/CheckoutJourney.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::CheckoutJourney;

constexpr const char* kCardsPath = "/wallet-services-web/pi/account/ARMGUID/paymentinstrument";

class CardJourneysTest : public CheckoutJourney {
 protected:
  // A new customer enrols with `email`, types a card, its billing address (a United States one
  // on `line1`) and reaches the create-account screen.
  ::testing::AssertionResult enrolCardAndBillingAddress(const std::string& email, const std::string& number,
                                                        const std::string& line1 = "12 Oak Avenue") {
    if (auto shown = enrolToCardScreen(email); !shown) return shown;
    typeCard(number, "1130", "123");
    if (!driver->tap("continueButton")) return ::testing::AssertionFailure() << "the card's \"Continue\"";
    if (auto shown = waitForScreen("QSignupFlowAddressViewController"); !shown) return shown;
    typeUSAddress(line1);
    if (!driver->tap("globalContinueButton")) return ::testing::AssertionFailure() << "the address's \"Continue\"";
    return waitForScreen("QCreateAccountViewController");
  }
  // From the create-account screen back to the card (the way back passes the billing address form
  // below it): another security code typed, and on to the create-account screen again.
  ::testing::AssertionResult correctSecurityCode(const std::string& code) {
    if (!driver->tapLeftBarButton()) return ::testing::AssertionFailure() << "no Back";
    if (auto shown = waitForScreen("QPaymentInstrumentViewController"); !shown) return shown;
    auto field = driver->findAs<QGlobalFormTextField>("cvvTextField");
    if (!field || !typeInto(field->textField(), code)) return ::testing::AssertionFailure() << "the security code";
    if (!driver->tap("continueButton")) return ::testing::AssertionFailure() << "the card's \"Continue\"";
    return waitForScreen("QCreateAccountViewController");
  }
  std::vector<sandbox::RecordedRequest> cardRequests(const std::string& method) const {
    std::vector<sandbox::RecordedRequest> found;
    for (const auto& request : sandbox->requests()) {
      if (request.method == method && request.path.rfind("/wallet-services-web/pi/account/", 0) == 0) found.push_back(request);
    }
    return found;
  }
};

// A new customer saves a card, goes back past the billing address to the card, types another security
// code and goes on: the saved card is updated with the new code (no second card), then paid with.
TEST_F(CardJourneysTest, ANewCustomerCorrectsTheSecurityCodeOnTheWayBackAndPays) {
  merchant->payment->merchantInfo()->userReviewAction = 2;
  ASSERT_TRUE(enrolCardAndBillingAddress(testing::kNewCustomer, "5555555555554444"));
  ASSERT_EQ(cardRequests("POST").size(), 1u);

  ASSERT_TRUE(correctSecurityCode("456"));
  const auto updates = cardRequests("PUT");
  ASSERT_EQ(updates.size(), 1u) << "the corrected code goes to the service";
  EXPECT_EQ(updates[0].jsonBody()["paymentInstrument"].value("cvv", ""), "456");
  EXPECT_EQ(cardRequests("POST").size(), 1u) << "no second card";

  ASSERT_TRUE(createAccountToReview());
  ASSERT_TRUE(pay());
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_EQ(merchant->summaries[0]->lastFourDigits, "4444");
}

// A new customer's card and billing address are the new customer's: after an enrolment cancelled
// on the create-account screen, the returning customer's review lists their own cards and
// addresses only.
TEST_F(CardJourneysTest, ACancelledEnrolmentLeavesOtherWalletsAlone) {
  std::size_t cards = 0, addresses = 0;
  sandbox->withState([&](nlohmann::json& state) {
    cards = state["customers"]["returning"]["cards"].size();
    addresses = state["customers"]["returning"]["addresses"].size();
  });
  ASSERT_TRUE(enrolCardAndBillingAddress("new.person1@example.com", "4111111111111111", "9 Elm Court"));
  ASSERT_EQ(cardRequests("POST").size(), 1u);
  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  ASSERT_TRUE(waitForOutcome());

  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  EXPECT_EQ(review()->paymentListArray().size(), cards);
  EXPECT_EQ(review()->addressListArray().size(), addresses);
  for (const auto& address : review()->addressListArray()) EXPECT_NE(address->line1, "9 Elm Court");
}

// A card saved without a nickname reads by its brand, never as " (x-1111)": on review after the
// enrolment's card update (which sends the blank nickname) and in the customer's later checkout.
TEST_F(CardJourneysTest, ACardWithoutANicknameReadsByItsBrand) {
  merchant->payment->merchantInfo()->userReviewAction = 2;
  const std::string customer = "new.person2@example.com";
  ASSERT_TRUE(enrolCardAndBillingAddress(customer, "4111111111111111"));
  ASSERT_TRUE(correctSecurityCode("456"));
  ASSERT_EQ(cardRequests("PUT").size(), 1u);
  EXPECT_EQ(cardRequests("PUT")[0].jsonBody()["paymentInstrument"].value("nickName", "absent"), "")
      << "the update sends the blank nickname";

  auto title = [&] {
    auto tile = std::dynamic_pointer_cast<QCarouselPIView>(frontTile(*review()->paymentCarousel()));
    return tile ? tile->cardTitleLabel()->text() : std::string("no card tile");
  };
  ASSERT_TRUE(createAccountToReview());
  EXPECT_EQ(title(), "Quor (x-1111)");
  ASSERT_TRUE(pay());

  ASSERT_TRUE(signInToReview(customer, "Fresh1!x"));
  ASSERT_EQ(review()->paymentListArray().size(), 1u) << "the new customer's own card";
  EXPECT_EQ(title(), "Quor (x-1111)");
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events.back(), "success");
}

// Back from the enrolment's billing address, then one digit into the security code, after a short
// and after a long wait: the bar still answers the card screen, whose cross asks to cancel.
TEST_F(CardJourneysTest, TheCardScreensBarWorksAfterBackFromTheBillingAddress) {
  for (const double wait : {0.0, 30.0}) {
    SCOPED_TRACE(wait);
    ASSERT_TRUE(enrolToCardScreen());
    typeCard("5555555555554444", "0832", "123");
    ASSERT_TRUE(driver->tap("continueButton"));
    ASSERT_TRUE(waitForScreen("QSignupFlowAddressViewController"));
    driver->advance(wait);
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
    auto code = driver->findAs<QGlobalFormTextField>("cvvTextField");
    ASSERT_TRUE(code);
    ASSERT_TRUE(typeInto(code->textField(), "4"));
    driver->advance(wait);
    ASSERT_TRUE(driver->tapRightBarButton());
    ASSERT_TRUE(waitForAlert()) << "the cancel question";
    EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
    ASSERT_TRUE(driver->chooseAlertButton("OK"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(merchant->events, std::vector<std::string>{"cancelled"});
    TearDown();
    SetUp();
  }
}

// On the password screen the customer opens a legal page, by the disclaimer's link or the footer,
// and comes back after a short or a long read: nothing typed yet, so the password field asks for
// the password and does not complain about its length.
TEST_F(CardJourneysTest, BackFromALegalPageThePasswordFieldDoesNotComplain) {
  ASSERT_TRUE(enrolToCardScreen());
  typeCard("5555555555554444", "0832", "123");
  ASSERT_TRUE(driver->tap("continueButton"));
  ASSERT_TRUE(waitForScreen("QSignupFlowAddressViewController"));
  typeUSAddress();
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitForScreen("QCreateAccountViewController"));
  for (const bool byLink : {true, false}) {
    for (const double read : {1.0, 30.0}) {
      SCOPED_TRACE(std::string(byLink ? "link" : "footer") + " " + std::to_string(read));
      ASSERT_TRUE(byLink ? driver->tapLink("Terms of Service") : driver->tap("Terms"));
      ASSERT_TRUE(waitForScreen("QWebViewController"));
      driver->advance(read);
      ASSERT_TRUE(driver->tapLeftBarButton());
      ASSERT_TRUE(waitForScreen("QCreateAccountViewController"));
      EXPECT_THAT(driver->describe(), Not(HasSubstr("Password must contain at least 6 characters.")));
    }
  }
  ASSERT_TRUE(createAccountToReview());
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// The combination card's credit or debit choice: the same choice again sends nothing; a choice
// the service refuses leaves the card as the service keeps it, so choosing it again tries again.
TEST_F(CardJourneysTest, TheCombinationCardsChoiceFollowsTheService) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  const auto& cards = review()->paymentListArray();
  long combo = 0;
  while (combo < static_cast<long>(cards.size()) && cards[combo]->paymentInstrumentId != "card-3") ++combo;
  ASSERT_TRUE(swipeTo(*carousel, combo));
  auto choose = [&](const std::string& option) {
    EXPECT_TRUE(driver->tap("Funding option")) << "the drop-down of the tile in front";
    EXPECT_TRUE(driver->chooseAlertButton(option)) << option;
    EXPECT_TRUE(waitForScreen("QReviewAndContinueViewController")) << "the busy overlay goes";
  };
  const std::string cardPath = std::string(kCardsPath) + "/card-3";
  choose("Credit");
  ASSERT_EQ(cardRequests("PUT").size(), 1u);
  EXPECT_TRUE(review()->continueButton()->isEnabled()) << "the card is usable once its choice is made";
  choose("Credit");
  EXPECT_EQ(cardRequests("PUT").size(), 1u) << "the same choice again sends nothing";

  sandbox->answerNext(cardPath, 500, R"({"responseStatus":{"code":"QMG-00500","status":"500"}})");
  choose("Orbelin (Debit)");
  ASSERT_EQ(cardRequests("PUT").size(), 2u);
  ASSERT_TRUE(waitForAlert());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(review()->paymentListArray()[combo]->cardType, "CREDIT") << "the service kept credit";

  choose("Orbelin (Debit)");
  EXPECT_EQ(cardRequests("PUT").size(), 3u) << "the refused choice can be made again";
  EXPECT_EQ(cardRequests("PUT").back().jsonBody()["paymentInstrument"]["paymentType"].value("cardType", ""), "DEBIT");
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->summaries[0]->cardType, "DEBIT");
}

// A new customer's card screen without a billing-address carousel shows no billing header.
TEST_F(CardJourneysTest, NoBillingHeaderWithoutTheAddressCarousel) {
  ASSERT_TRUE(enrolToCardScreen());
  EXPECT_FALSE(driver->findByOutlet("addressHolderView")) << "no carousel for a new customer here";
  EXPECT_FALSE(driver->findByOutlet("billingAddressHeaderLabel")) << "so no header over it";
  EXPECT_FALSE(driver->tapLink("(?)"));
}

// The card form's own error texts, each under its field once the customer has left it.
TEST_F(CardJourneysTest, TheCardFormSaysWhatIsWrongWithEachField) {
  payOnReviewAndShip();
  merchant->payment->setAcceptedPaymentTypesAndBrands(std::vector<std::string>{"QUOR", "AMEX"});
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  ASSERT_TRUE(swipeTo(*carousel, carousel->numberOfItems() - 1));
  ASSERT_TRUE(driver->tap("Add A Card"));
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  auto field = [&](const char* outlet) { return driver->findAs<QGlobalFormTextField>(outlet); };
  auto number = field("cardNumberTextField"), expiry = field("expirationTextField"), code = field("cvvTextField"),
       nickname = field("cardNickNameTextField");
  ASSERT_TRUE(number && expiry && code && nickname);
  struct Step {
    std::shared_ptr<QGlobalFormTextField> into;
    const char* typed;  // after deleting what the field held
    std::shared_ptr<QGlobalFormTextField> next;
    const char* error;  // under `into` once the customer is in `next`
  } steps[] = {
      {number, "", expiry, "Enter card number"},
      {expiry, "", code, "Enter date"},
      {code, "", nickname, "Enter security code"},
      {number, "4111111111111112", expiry, "Invalid card number"},
      {number, "5555555555554444", expiry, "MasterCard is not accepted by this merchant."},
      {expiry, "1330", nickname, "Invalid date"},
      {code, "12", nickname, "Invalid security code"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.error);
    ASSERT_TRUE(driver->tap(step.into->textField()));
    driver->deleteBackward(static_cast<int>(step.into->textField()->storedText().size()));
    driver->type(step.typed);
    ASSERT_TRUE(driver->tap(step.next->textField()));
    EXPECT_EQ(step.into->errorOrTitleLabel()->text(), step.error);
  }
  EXPECT_FALSE(driver->findAs<platform::Button>("continueButton")->isEnabled());
}

// The billing header's "(?)" says what a billing address is.
TEST_F(CardJourneysTest, TheBillingHeaderExplainsTheBillingAddress) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  ASSERT_TRUE(swipeTo(*carousel, carousel->numberOfItems() - 1));
  ASSERT_TRUE(driver->tap("Add A Card"));
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  ASSERT_TRUE(driver->tapLink(" (?)"));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), "This is the address connected to this card on your bank statement.");
  ASSERT_TRUE(driver->chooseAlertButton("Ok"));
  EXPECT_EQ(alertTitle() + alertMessage(), "");
}

// A returning customer without cards forgets the password and resets it with a mailed code: the
// card screen that follows says the password was reset, and the first card added pays.
TEST_F(CardJourneysTest, AfterAPasswordResetTheCardScreenSaysSo) {
  payOnReviewAndShip();
  sandbox->withState([](nlohmann::json& state) { state["customers"]["returning"]["cards"] = nlohmann::json::array(); });
  deviceCheckedOutBefore();
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(driver->tap("Forgot Password?"));
  ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
  auto email = screen<QOTPEnterEmailViewController>();
  if (email->enterEmailField()->textField()->storedText().empty()) {
    ASSERT_TRUE(typeInto(email->enterEmailField()->textField(), testing::kReturningCustomer));
  }
  ASSERT_TRUE(driver->tap(email->sendCodeButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
  auto code = screen<QOTPEnterCodeViewController>();
  ASSERT_TRUE(typeInto(code->enterCodeField()->textField(), mailedCode("reset")));
  ASSERT_TRUE(driver->tap(code->sendCodeButton()));
  ASSERT_TRUE(waitForScreen("QOTPCreatePasswordViewController"));
  auto fresh = screen<QOTPCreatePasswordViewController>();
  ASSERT_TRUE(typeInto(fresh->passwordField()->textField(), "Renewed7!"));
  ASSERT_TRUE(driver->tap(fresh->createPasswordButton()));

  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  EXPECT_TRUE(driver->findByText("Your password has been successfully reset."));
  typeCard("5555555555554444", "0832", "123");
  ASSERT_TRUE(driver->tap("continueButton"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(pay());
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_EQ(merchant->summaries[0]->lastFourDigits, "4444");
}

// A card edited from review and left by Back: "Save changes?" then "Yes" saves a valid form and
// returns to review; a form with an error stays, with the alert that says so.
TEST_F(CardJourneysTest, YesInSaveChangesSavesOnlyAValidCard) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  struct Edit {
    const char* outlet;
    const char* typed;  // replaces what the field held
  };
  struct Case {
    std::vector<Edit> edits;
    bool saved;
  } cases[] = {
      {{{"expirationTextField", "1330"}}, false},
      {{{"cardNickNameTextField", "Groceries"}, {"cvvTextField", "123"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edits[0].outlet);
    ASSERT_TRUE(driver->tap(frontTile(*review()->paymentCarousel())));
    ASSERT_TRUE(driver->chooseAlertButton("Edit this card"));
    ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
    for (const auto& edit : c.edits) {
      auto field = driver->findAs<QGlobalFormTextField>(edit.outlet);
      ASSERT_TRUE(field);
      ASSERT_TRUE(driver->tap(field->textField()));
      driver->deleteBackward(static_cast<int>(field->textField()->storedText().size()));
      driver->type(edit.typed);
    }
    const std::size_t updates = cardRequests("PUT").size();
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle() + alertMessage(), "Save changes?");
    ASSERT_TRUE(driver->chooseAlertButton("Yes"));
    if (!c.saved) {
      ASSERT_TRUE(waitForAlert());
      EXPECT_EQ(alertMessage(), "One or more entries contains an error");
      ASSERT_TRUE(driver->chooseAlertButton("OK"));
      EXPECT_EQ(cardRequests("PUT").size(), updates);
      EXPECT_EQ(topScreenName(), "QPaymentInstrumentViewController");
      ASSERT_TRUE(driver->tapLeftBarButton());
      ASSERT_TRUE(driver->chooseAlertButton("No"));
      ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
      continue;
    }
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    ASSERT_EQ(cardRequests("PUT").size(), updates + 1);
    EXPECT_EQ(cardRequests("PUT").back().jsonBody()["paymentInstrument"].value("nickName", ""), "Groceries");
  }
  ASSERT_TRUE(pay());
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
}

}  // namespace
}  // namespace quor
