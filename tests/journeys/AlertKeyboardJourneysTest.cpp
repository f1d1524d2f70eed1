// Journeys where an alert opens while the customer is typing: the alert has the keyboard, so what
// the customer types or the return key they press while it is up reaches no field behind it; once
// the alert is answered the keyboard is back with the field and typing goes on there.
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "tests/journeys/CheckoutJourney.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QSATextField.h"

namespace quor {
namespace {

using testing::CheckoutJourney;

constexpr const char* kTokenGrantPath = "/apps/qxo-mobile/oauth2/token";

class AlertKeyboardJourneysTest : public CheckoutJourney {
 protected:
  // While an alert is up: keys, backspace and return go nowhere, however long the customer waits.
  void typeUnderTheAlert(const std::string& text) {
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    EXPECT_FALSE(driver->type(text));
    EXPECT_FALSE(driver->deleteBackward());
    EXPECT_FALSE(driver->pressReturn());
    driver->advance(5);
    EXPECT_FALSE(driver->type(text));
  }
};

// A card number typed, then Back: "Save changes?" is up, and the digits typed then stay out of
// the number. "Yes" brings the form's error alert, under which keys go nowhere either; once it is
// answered the keyboard is back with the number, and "No" on Back returns to review and the
// customer pays.
TEST_F(AlertKeyboardJourneysTest, DigitsTypedUnderSaveChangesStayOutOfTheCardNumber) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  auto carousel = review()->paymentCarousel();
  ASSERT_TRUE(swipeTo(*carousel, carousel->numberOfItems() - 1));
  ASSERT_TRUE(driver->tap("Add A Card"));
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  auto number = driver->findAs<QGlobalFormTextField>("cardNumberTextField");
  ASSERT_TRUE(number);
  typeInto(number->textField(), "4111");  // the field formats what is typed itself
  ASSERT_EQ(number->textField()->storedText(), "4111");

  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertTitle() + alertMessage(), "Save changes?");
  typeUnderTheAlert("2222");
  EXPECT_EQ(number->textField()->storedText(), "4111");

  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), "One or more entries contains an error");
  typeUnderTheAlert("2222");
  EXPECT_EQ(number->textField()->storedText(), "4111");
  ASSERT_TRUE(driver->chooseAlertButton("OK"));

  EXPECT_TRUE(platform::Keyboard::shared().isVisible()) << "the keyboard is back with the number";
  EXPECT_TRUE(number->textField()->isFirstResponder());
  driver->type("1111");
  EXPECT_EQ(number->textField()->storedText(), "4111 1111");
  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(swipeTo(*review()->paymentCarousel(), 0)) << "the add tile is in front";
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// The password half typed, then the cross: under "Are you sure...?" the rest of the password and
// the return key sign nobody in. "Cancel" gives the keyboard back to the password, where the
// rest goes, and the return key signs in.
TEST_F(AlertKeyboardJourneysTest, TypeAndReturnUnderTheCancelQuestionSignNobodyIn) {
  deviceCheckedOutBefore();
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  auto signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  auto password = signIn->passwordField()->textField();
  ASSERT_TRUE(typeInto(password, "Sandbox"));

  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(waitForAlert());
  typeUnderTheAlert("1!");
  EXPECT_EQ(password->storedText(), "Sandbox");
  EXPECT_TRUE(sandbox->requestsTo(kTokenGrantPath).empty()) << "nobody signed in";
  EXPECT_EQ(topScreenName(), "QSignInViewController");

  ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
  ASSERT_TRUE(driver->type("1!"));
  EXPECT_EQ(password->storedText(), testing::kSandboxPassword);
  ASSERT_TRUE(driver->pressReturn());
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// A new customer typing a password taps the cross: the e-mail address they type while "Are you
// sure...?" is up stays out of the password; "Cancel" gives the keyboard back to the password.
TEST_F(AlertKeyboardJourneysTest, AnEmailTypedUnderTheCancelQuestionStaysOutOfThePassword) {
  ASSERT_TRUE(enrolToCardScreen());
  typeCard("5555555555554444", "0832", "123");
  ASSERT_TRUE(driver->tap("continueButton"));
  ASSERT_TRUE(waitForScreen("QSignupFlowAddressViewController"));
  typeUSAddress();
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitForScreen("QCreateAccountViewController"));
  auto create = screen<QCreateAccountViewController>();
  auto password = create->passwordField()->textField();
  ASSERT_TRUE(typeInto(password, "Fresh1"));

  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(waitForAlert());
  typeUnderTheAlert(testing::kNewCustomer);
  EXPECT_EQ(password->storedText(), "Fresh1");
  ASSERT_TRUE(driver->chooseAlertButton("Cancel"));

  EXPECT_TRUE(password->isFirstResponder());
  driver->type("!x");
  EXPECT_EQ(password->storedText(), "Fresh1!x");
  ASSERT_TRUE(driver->tap(create->createAccountButton()));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  driver->chooseAlertButton("Not Now");
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

}  // namespace
}  // namespace quor
