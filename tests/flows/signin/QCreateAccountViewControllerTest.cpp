/*
 * Drives the create-account screen through the test driver against the sandbox server and checks
 * both what the customer sees and what the sign-up and token requests carry. The fixture seeds the
 * entered user and the looked-up names, opens the screen over the card screen, and has small steps
 * for typing the password and leaving the fields. A test then fills the form, taps the create
 * button, answers panels or alerts, and settles until the expected request or screen is there.
 * Locale, stored flags and scripted answers have to be in place before the step that reads them.
 */
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "records/QEnteredUserInfo.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "tests/support/SandboxAccounts.h"
#include "ui/QCustomAlertView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLabel.h"

namespace quor {
namespace {

using testing::kNewCustomer;
using testing::kSignUpPath;

using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char* kPassword = "Fresh1!x";
// A CPF whose check digits are right.
constexpr const char* kValidCPF = "52998224725";

class QCreateAccountViewControllerTest : public testing::SignInScreenTest {
 protected:
  // The tests type no e-mail address, yet they expect kNewCustomer in the sign-up request, so the
  // entered user and the identity lookup are filled here, before a screen is opened.
  void SetUp() override {
    SignInScreenTest::SetUp();
    auto entered = std::make_shared<QEnteredUserInfo>();
    entered->firstName = "Ana";
    entered->lastName = "Lima";
    entered->emailAddress = kNewCustomer;
    QDataModel::sharedInstance()->setEnteredUserInfo(entered);
    auto signIn = QSignInManager::sharedInstance();
    signIn->setUserNameAfterIdentityLookup(std::string(kNewCustomer));
    signIn->setUsersFirstNameAfterIdentityLookup(std::string("Ana"));
    signIn->setUserslastNameAfterIdentityLookup(std::string("Lima"));
  }
  // As the card screen opens it: pushed over the card screen.
  std::shared_ptr<QCreateAccountViewController> openCreateAccount() {
    // The card screen must lie underneath, because the test of the back button expects to land on
    // it. The second of driver time gives the push time to finish before a test touches a field.
    show(std::make_shared<QPaymentInstrumentViewController>());
    auto screen = push(std::make_shared<QCreateAccountViewController>());
    driver->advance(1);
    return screen;
  }
  // Returns void because a failed ASSERT_TRUE returns from the function it stands in. The keys go
  // to whatever field has the focus, so the tap has to succeed before anything is typed.
  void typePassword(const std::shared_ptr<QCreateAccountViewController>& screen, const std::string& password) {
    ASSERT_TRUE(driver->tap(screen->passwordField()->textField()));
    driver->type(password);
    driver->advance(0.2);
  }
  void leave(const std::shared_ptr<QCreateAccountViewController>& screen) {
    screen->view()->endEditing(true);
    driver->advance(0.5);
  }
  std::size_t enrolments() const { return sandbox->requestsTo(kSignUpPath).size(); }
  std::shared_ptr<QCustomAlertView> panel(const std::shared_ptr<QCreateAccountViewController>& s) const {
    return s->consentPanel();
  }
};

// Opens the screen once per locale and reads the layout constants: a row that is not offered is
// folded to height 0, not just left empty. Brazil is the one entry of the table that has the CPF
// field, and it has no mobile-number row.
TEST_F(QCreateAccountViewControllerTest, MobileUserNameIsOfferedForFourLocalesOnly) {
  struct Case {
    const char* country;
    const char* locale;
    bool offered;
    bool cpf;
  };
  const Case cases[] = {{"US", "en-US", true, false}, {"CA", "en-CA", true, false},  {"CA", "fr-CA", true, false},
                        {"AU", "en-AU", true, false}, {"GB", "en-GB", false, false}, {"FR", "fr-FR", false, false},
                        {"BR", "pt-BR", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    setCheckoutLocale(c.country, c.locale);
    auto screen = openCreateAccount();
    EXPECT_EQ(screen->useMobileNumberHeightConstraint()->constant(), c.offered ? 17 : 0);
    EXPECT_EQ(screen->cpfheightConstraint()->constant(), c.cpf ? 67 : 0);
    EXPECT_EQ(screen->cpfField()->isHidden(), !c.cpf);
  }
  setCheckoutLocale("US", "en-US");
  openCreateAccount();
  expectDumpMatches("create_account_united_states.txt");
}

// Follows a number from the keys to the request. The field shows 212-555-0100, ten digits and two
// dashes, while the request carries the bare 2125550100; the e-mail address still travels beside
// it.
TEST_F(QCreateAccountViewControllerTest, MobileModeFormatsTheNumberAndSendsTheDigitsAsUserName) {
  auto screen = openCreateAccount();
  ASSERT_TRUE(driver->tapLink("Use mobile number"));
  driver->advance(0.5);
  EXPECT_TRUE(screen->useMobileNumber());
  EXPECT_FALSE(screen->learnMoreButton()->isHidden());
  EXPECT_EQ(screen->emailAddressLabel()->text(), "Email Address");
  // The link alone moves the focus into the number field; the typing below relies on that, since
  // nothing taps the field.
  ASSERT_TRUE(screen->mobileNumberField()->textField()->isFirstResponder());
  driver->type("212555010099999");
  // Ten digits make the number: the keys after them change nothing.
  const auto mobile = screen->mobileNumberField()->textField();
  EXPECT_EQ(mobile->storedText(), "212-555-0100");
  EXPECT_EQ(mobile->selectedRange().location, 12u);
  // Twenty is more than the twelve characters shown, so this also covers backspaces on a field
  // that is already empty.
  driver->deleteBackward(20);
  EXPECT_EQ(screen->mobileNumberField()->textField()->storedText(), "");
  driver->type("2125550100");
  typePassword(screen, kPassword);
  leave(screen);
  ASSERT_TRUE(screen->createAccountButton()->isEnabled());
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(settleUntil([&] { return enrolments() == 1 && overlayDown(); }));
  const json user = sandbox->lastRequestTo(kSignUpPath)->jsonBody()["quser"];
  EXPECT_EQ(user.value("phoneNumber", ""), "2125550100");
  EXPECT_EQ(user.value("emailAddress", ""), kNewCustomer);
}

// The password goes in first, so the CPF is what still keeps the button disabled. With the wrong
// last digit 4 the number is shown formatted but the button stays off; replacing it by 5 completes
// a valid number, and the focus jumps to the password field without a tap.
TEST_F(QCreateAccountViewControllerTest, BrazilAsksForAValidCPFAndMovesOnToThePassword) {
  setCheckoutLocale("BR", "pt-BR");
  auto screen = openCreateAccount();
  typePassword(screen, kPassword);
  leave(screen);
  EXPECT_FALSE(screen->createAccountButton()->isEnabled());
  ASSERT_TRUE(driver->tap(screen->cpfField()->textField()));
  driver->type("52998224724");  // wrong check digit
  EXPECT_EQ(screen->cpfField()->textField()->storedText(), "529.982.247-24");
  EXPECT_FALSE(screen->createAccountButton()->isEnabled());
  driver->deleteBackward(1);
  driver->type("5");
  EXPECT_EQ(screen->cpfField()->textField()->storedText(), "529.982.247-25");
  EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
  leave(screen);
  EXPECT_TRUE(screen->createAccountButton()->isEnabled());
}

// Edits of the CPF the screen applies itself: what the field then shows and where its caret is.
TEST_F(QCreateAccountViewControllerTest, CPFEditsAreReformattedWithTheCaretWhereTheCustomerWorks) {
  enum class Edit { Backspace, Key };
  struct Case {
    const char* what;
    const char* typed;  // the digits typed first
    std::size_t caret;  // where the customer puts the caret then
    Edit edit;
    const char* input;
    const char* text;       // the field afterwards
    std::size_t caretAfter;
  };
  // Caret positions count the separators: a full CPF shows eleven digits and three marks, 14
  // characters. Caret 12 stands just after the dash, so a backspace there removes the 7 in front
  // of it; the ten digits left regroup as 529.982.242-5, and the caret lands at 10, behind the
  // eight digits that preceded the 7. A 1 typed at caret 4 of 529.982.24 gives 529.198.224 with
  // the caret at 5, right behind the new digit.
  const Case cases[] = {
      {"typed digit by digit", "", 0, Edit::Key, kValidCPF, "529.982.247-25", 14},
      {"backspace over the dash takes the digit before it", kValidCPF, 12, Edit::Backspace, "", "529.982.242-5", 10},
      {"backspace over a dot takes the digit before it", kValidCPF, 4, Edit::Backspace, "", "529.822.472-5", 2},
      {"a digit taken from the middle", kValidCPF, 6, Edit::Backspace, "", "529.922.472-5", 5},
      {"the first digit deleted leaves the caret at the start", kValidCPF, 1, Edit::Backspace, "", "299.822.472-5",
       0},
      {"a digit put in the middle", "52998224", 4, Edit::Key, "1", "529.198.224", 5},
      {"a twelfth digit is refused", kValidCPF, 14, Edit::Key, "1", "529.982.247-25", 14},
  };
  setCheckoutLocale("BR", "pt-BR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = openCreateAccount();
    auto cpf = screen->cpfField()->textField();
    ASSERT_TRUE(driver->tap(cpf));
    driver->type(c.typed);
    // Typing a complete valid number moves the focus to the password field, so the CPF field is
    // tapped again before the caret is placed in it.
    ASSERT_TRUE(driver->tap(cpf));
    driver->moveCaret(c.caret);
    switch (c.edit) {
      case Edit::Backspace: driver->deleteBackward(); break;
      case Edit::Key: driver->type(c.input); break;
    }
    EXPECT_EQ(cpf->storedText(), c.text);
    EXPECT_EQ(cpf->selectedRange().location, c.caretAfter);
    EXPECT_EQ(cpf->selectedRange().length, 0u);
  }
}

// A pasted number longer than a CPF goes in whole; it shows no error and the form stays invalid.
TEST_F(QCreateAccountViewControllerTest, ALongerPastedNumberGoesInWholeAndLeavesTheFormInvalid) {
  setCheckoutLocale("BR", "pt-BR");
  auto screen = openCreateAccount();
  typePassword(screen, kPassword);
  ASSERT_TRUE(driver->tap(screen->cpfField()->textField()));
  driver->paste("529982247251234");  // the screen applies the edit itself
  // Fifteen digits: the first nine are grouped as usual, and after the dash they go on in threes.
  EXPECT_EQ(screen->cpfField()->textField()->storedText(), "529.982.247-251-234");
  leave(screen);
  EXPECT_EQ(screen->cpfField()->errorText(), "");
  EXPECT_FALSE(screen->createAccountButton()->isEnabled());
}

// The keyboard's height goes under the form and comes off with it; a tap beside the fields takes
// the keyboard away, a tap on a field keeps it.
TEST_F(QCreateAccountViewControllerTest, TheKeyboardInsetsTheFormAndATapBesideTheFieldsHidesIt) {
  setCheckoutLocale("BR", "pt-BR");
  auto screen = openCreateAccount();
  auto scroll = screen->scrollView();
  auto password = screen->passwordField()->textField();
  ASSERT_TRUE(driver->tap(password));
  driver->advance(0.5);
  EXPECT_TRUE(password->isFirstResponder());
  EXPECT_EQ(scroll->contentInset().bottom, 216);
  EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, 216);
  ASSERT_TRUE(driver->tap(screen->cpfField()->textField()));
  driver->advance(0.5);
  EXPECT_TRUE(screen->cpfField()->textField()->isFirstResponder());
  ASSERT_TRUE(driver->tap(screen->emailAddressLabel()));
  driver->advance(0.5);
  EXPECT_FALSE(driver->focusedField());
  EXPECT_EQ(scroll->contentInset().bottom, 0);
  EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, 0);
}

// VoiceOver: the password field reads "Create Password"; a double tap with two fingers on the
// use-mobile-number row (here any touch on it) enters mobile mode, which a touch does not without it.
TEST_F(QCreateAccountViewControllerTest, VoiceOverHearsThePasswordFieldAndEntersMobileModeFromItsRow) {
  auto screen = openCreateAccount();
  auto password = screen->passwordField()->textField();
  EXPECT_EQ(password->accessibilityLabel(), "Create Password");
  EXPECT_EQ(password->accessibilityHint(), "Create Password");
  auto row = screen->useMobileNumberLabel();
  EXPECT_TRUE(row->gestureRecognizers().empty());
  driver->tap(row);
  driver->advance(0.5);
  EXPECT_FALSE(screen->useMobileNumber());

  // VoiceOver is switched on with the screen already open, so the row has to gain its recognizer
  // at that moment and lose it again when VoiceOver stops.
  driver->setVoiceOverRunning(true);
  ASSERT_EQ(row->gestureRecognizers().size(), 1u);
  auto doubleTap = std::dynamic_pointer_cast<platform::TapGestureRecognizer>(row->gestureRecognizers().front());
  ASSERT_TRUE(doubleTap);
  EXPECT_EQ(doubleTap->numberOfTapsRequired(), 2);
  EXPECT_EQ(doubleTap->numberOfTouchesRequired(), 2);
  EXPECT_EQ(password->accessibilityLabel(), "Create Password");
  driver->tap(row);
  driver->advance(0.5);
  EXPECT_TRUE(screen->useMobileNumber());
  driver->setVoiceOverRunning(false);
  EXPECT_TRUE(row->gestureRecognizers().empty());
}

// The five characters of Fresh are not enough; the 1 makes six and brings the area up. Taking
// three off again leaves Fre, yet the area stays: it appears on reaching six and does not go away
// when the password gets shorter. With cookies refused it stays hidden and its switch is off.
TEST_F(QCreateAccountViewControllerTest, RememberMeAppearsAtSixPasswordCharactersUnlessCookiesWereRefused) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "cookies refused" : "cookies allowed");
    QDataStorageManager::storeObject(json(refused), kQSDKCookieShouldBeWiped);
    auto screen = openCreateAccount();
    typePassword(screen, "Fresh");
    EXPECT_FALSE(screen->isRememberMeVisible());
    driver->type("1");
    driver->advance(0.5);
    EXPECT_EQ(screen->isRememberMeVisible(), !refused);
    EXPECT_EQ(screen->rememberMeSwitch()->isOn(), !refused);
    driver->deleteBackward(3);
    driver->advance(0.5);
    EXPECT_EQ(screen->isRememberMeVisible(), !refused);
  }
}

// The sign-up request may go out only after the last panel was agreed to. Great Britain shows a
// single panel and Poland two in a row, and the number of enrolments is checked after refusals as
// well as after consent.
TEST_F(QCreateAccountViewControllerTest, ConsentPanelsComeBeforeTheEnrolment) {
  // Great Britain: one panel; Disagree sends nothing and asks again next time.
  setCheckoutLocale("GB", "en-GB");
  auto screen = openCreateAccount();
  typePassword(screen, kPassword);
  leave(screen);
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(panel(screen));
  EXPECT_EQ(panel(screen)->headerLabel()->text(), "Terms and Conditions");
  driver->tap(panel(screen)->disagreeButton());
  EXPECT_FALSE(panel(screen));
  driver->advance(1);
  EXPECT_EQ(enrolments(), 0u);
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(panel(screen));
  driver->tap(panel(screen)->agreeButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_EQ(enrolments(), 1u);

  // The review screen reached says this test's wallet has no usable card; its alerts have the
  // keyboard until they are answered.
  while (driver->chooseAlertButton("Cancel")) {
  }

  // Poland: two panels, in Polish; Disagree on the second starts again from the first.
  setCheckoutLocale("PL", "pl-PL");
  screen = openCreateAccount();
  typePassword(screen, kPassword);
  leave(screen);
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(panel(screen));
  EXPECT_EQ(panel(screen)->headerLabel()->text(), "Regulamin (1/2)");
  driver->tap(panel(screen)->agreeButton());
  ASSERT_TRUE(panel(screen));
  EXPECT_EQ(panel(screen)->headerLabel()->text(), "Sankcje międzynarodowe (2/2)");
  driver->tap(panel(screen)->disagreeButton());
  // Refusing the second panel withdraws the consent given on the first too; otherwise the next tap
  // would not start again at the panel marked 1/2.
  EXPECT_FALSE(screen->termsCheckedForEuroUnion());
  EXPECT_FALSE(screen->internationalSanctionsCheckedForPoland());
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(panel(screen));
  EXPECT_EQ(panel(screen)->headerLabel()->text(), "Regulamin (1/2)");
  driver->advance(1);
  EXPECT_EQ(enrolments(), 1u);
}

// Checks the chain behind one tap: enrolment by e-mail address, a token grant for the new name,
// then the review screen with its banner and the Touch ID text. Biometrics are made available
// before the screen opens.
TEST_F(QCreateAccountViewControllerTest, SuccessShowsTheReviewWithItsBannerThenTheTouchIDOffer) {
  platform::Biometrics::shared().setAvailable(true);
  auto screen = openCreateAccount();
  typePassword(screen, kPassword);
  leave(screen);
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_THAT(dump(), HasSubstr("Your Quor Riduvori account was created!"));
  const json body = sandbox->lastRequestTo(kSignUpPath)->jsonBody();
  EXPECT_EQ(body["quser"].value("emailAddress", ""), kNewCustomer);
  EXPECT_FALSE(body["quser"].contains("phoneNumber"));
  auto grant = sandbox->lastRequestTo(testing::kTokenPath);
  ASSERT_TRUE(grant);
  EXPECT_THAT(grant->body, HasSubstr("new.customer%40example.com"));
  EXPECT_THAT(dump(), HasSubstr("Touch ID"));
  EXPECT_EQ(screen->passwordField()->textField()->storedText(), "");
  // The remembered name is the new account's.
  EXPECT_EQ(QSignInManager::sharedInstance()->showEmailAddressForReturnedUser(), kNewCustomer);
}

TEST_F(QCreateAccountViewControllerTest, AfterTheAccountExistsARetrySignsInWithoutEnrollingAgain) {
  // Applies to the next token request alone: the enrolment succeeds, the sign-in after it fails,
  // and the retry gets the sandbox's ordinary answer.
  sandbox->answerNext(testing::kTokenPath, 503, "{}");
  auto screen = openCreateAccount();
  typePassword(screen, kPassword);
  leave(screen);
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(settleUntil([&] { return sandbox->requestsTo(testing::kTokenPath).size() == 1 && overlayDown(); }));
  EXPECT_TRUE(screen->accountCreated());
  driver->chooseAlertButton("OK");
  driver->advance(1);
  EXPECT_EQ(topScreen(), screen);
  // Nothing is typed again, so the retry runs on what the screen still has after the failed
  // sign-in. One enrolment and two token requests at the end show that just the sign-in was
  // repeated.
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_EQ(enrolments(), 1u);
  EXPECT_EQ(sandbox->requestsTo(testing::kTokenPath).size(), 2u);
}

// The test's own shared pointer keeps the screen alive after it has been popped, so its emptied
// field can still be read.
TEST_F(QCreateAccountViewControllerTest, BackReturnsToTheCardScreenWithTheMobileNumberEmptied) {
  auto screen = openCreateAccount();
  ASSERT_TRUE(driver->tapLink("Use mobile number"));
  driver->advance(0.5);
  driver->type("2125550100");
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_EQ(topClass(), "QPaymentInstrumentViewController");
  EXPECT_EQ(screen->mobileNumberField()->textField()->storedText(), "");
}

}  // namespace
}  // namespace quor
