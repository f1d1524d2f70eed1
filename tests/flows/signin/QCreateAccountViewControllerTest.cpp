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
    show(std::make_shared<QPaymentInstrumentViewController>());
    auto screen = push(std::make_shared<QCreateAccountViewController>());
    driver->advance(1);
    return screen;
  }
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

TEST_F(QCreateAccountViewControllerTest, MobileModeTakesThirteenCharactersAndSendsTheDigitsAsUserName) {
  auto screen = openCreateAccount();
  ASSERT_TRUE(driver->tapLink("Use mobile number"));
  driver->advance(0.5);
  EXPECT_TRUE(screen->useMobileNumber());
  EXPECT_FALSE(screen->learnMoreButton()->isHidden());
  EXPECT_EQ(screen->emailAddressLabel()->text(), "Email Address");
  ASSERT_TRUE(screen->mobileNumberField()->textField()->isFirstResponder());
  driver->type("212555010099999");
  const std::string typed = screen->mobileNumberField()->textField()->storedText();
  EXPECT_LE(platform::Utf16::length(typed), 14u);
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
  ASSERT_TRUE(driver->tap(screen->cpfField()->textField()));
  EXPECT_FALSE(driver->type("1"));  // a twelfth digit
  EXPECT_EQ(screen->cpfField()->textField()->storedText(), "529.982.247-25");
  leave(screen);
  EXPECT_TRUE(screen->createAccountButton()->isEnabled());
  (void)kValidCPF;
}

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
  EXPECT_FALSE(screen->termsCheckedForEuroUnion());
  EXPECT_FALSE(screen->internationalSanctionsCheckedForPoland());
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(panel(screen));
  EXPECT_EQ(panel(screen)->headerLabel()->text(), "Regulamin (1/2)");
  driver->advance(1);
  EXPECT_EQ(enrolments(), 1u);
}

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
  driver->tap(screen->createAccountButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_EQ(enrolments(), 1u);
  EXPECT_EQ(sandbox->requestsTo(testing::kTokenPath).size(), 2u);
}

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
