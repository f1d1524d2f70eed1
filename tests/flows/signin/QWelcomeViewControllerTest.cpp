/*
 * Checks how the welcome page adapts to the screen that is to follow it and to the merchant's
 * configured texts. Each test hands a next controller to openWith, which shows the page and lets
 * 0.3 s pass; the class of that controller decides the button's title and which of the two areas
 * is visible. The configuration and the remembered customer are shared state, so they have to be
 * set before the page is opened.
 */
#include <memory>
#include <optional>
#include <string>

#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/signin/QWelcomeViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "records/QMerchantConfig.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {
namespace {

class QWelcomeViewControllerTest : public testing::SignInScreenTest {
 protected:
  void SetUp() override {
    SignInScreenTest::SetUp();
    auto config = QMerchantConfig::sharedInstance();
    config->setNaiveUserWelcomeMessage(std::string("Welcome to the Demo Shop"));
    config->setReturningUserWelcomeMessage(std::string("Good to see you again"));
    config->setNaiveUserWelcomeMessageDescription(std::string("Pay with your wallet in two taps."));
  }
  std::shared_ptr<QWelcomeViewController> openWith(std::shared_ptr<QViewController> next) {
    auto welcome = show(std::make_shared<QWelcomeViewController>(std::move(next)));
    driver->advance(0.3);
    return welcome;
  }
  // A button without a title reads as an empty string, so a comparison fails instead of throwing.
  std::string buttonTitle(const std::shared_ptr<QWelcomeViewController>& w) {
    return w->globalButton()->titleForState(platform::kControlStateNormal).value_or("");
  }
};

// The buttons follow the class of the screen behind the main one.
TEST_F(QWelcomeViewControllerTest, ButtonTitlesFollowTheNextScreensClass) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<QViewController>()> next;
    const char* title;
    bool signInArea;
    bool signUpArea;
  };
  // The visible area offers the way in that the main button does not: with sign-up next, the
  // sign-in area shows, and the reverse. Any other class, here the step-up options, gets the plain
  // title and neither area.
  const Case cases[] = {
      {"sign-up", [] { return std::make_shared<QSignUpViewController>(); }, "Continue as New Customer", true, false},
      {"sign-in", [] { return std::make_shared<QSignInViewController>(); }, "Continue To Sign In", false, true},
      {"another", [] { return std::make_shared<QStepupOptionsViewController>(); }, "Continue", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto welcome = openWith(c.next());
    EXPECT_EQ(buttonTitle(welcome), c.title);
    EXPECT_TRUE(welcome->globalButton()->isEnabled());
    EXPECT_EQ(welcome->signInContainerView()->isHidden(), !c.signInArea);
    EXPECT_EQ(welcome->signUpContainerView()->isHidden(), !c.signUpArea);
    // The footer follows the lowest visible element, which is the main button when both areas are
    // hidden. The cast gives the branches of the conditional a common type.
    EXPECT_EQ(welcome->lastViewAboveFooter(), c.signUpArea ? welcome->signUpContainerView()
                                              : c.signInArea
                                                  ? welcome->signInContainerView()
                                                  : std::static_pointer_cast<platform::View>(welcome->globalButton()));
  }
  // The dump shows the loop's last case, the page with neither area.
  expectDumpMatches("welcome_before_other_screen.txt");
}

TEST_F(QWelcomeViewControllerTest, TheAreasOpenTheOtherWayInAndTheButtonTheNextScreen) {
  auto next = std::make_shared<QSignUpViewController>();
  auto welcome = openWith(next);
  expectDumpMatches("welcome_before_sign_up.txt");
  ASSERT_TRUE(driver->tap("Sign In"));
  driver->advance(1);
  auto signIn = std::dynamic_pointer_cast<QSignInViewController>(topScreen());
  ASSERT_TRUE(signIn);
  driver->tapLeftBarButton();  // back to the welcome page
  driver->advance(1);
  // The same page instance must come back, with its main button still leading to the original next
  // screen.
  ASSERT_EQ(topScreen(), welcome);
  ASSERT_TRUE(driver->tap(welcome->globalButton()));
  driver->advance(1);
  EXPECT_EQ(topScreen(), next);
}

TEST_F(QWelcomeViewControllerTest, TitlesComeFromTheMerchantConfiguration) {
  auto welcome = openWith(std::make_shared<QSignInViewController>());
  EXPECT_EQ(welcome->titleLabel()->text(), "Welcome to the Demo Shop");
  EXPECT_EQ(welcome->descriptionLabel()->text(), "Pay with your wallet in two taps.");
  EXPECT_NE(welcome->interspaceBetween2Labels()->constant(), 0);

  // Remembering an address makes the next page greet a returning customer. The description is
  // emptied as well, so the gap between the labels must shrink to 0. Both changes precede the
  // second openWith, which builds a new page from them.
  QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(testing::kReturningCustomer));
  QMerchantConfig::sharedInstance()->setNaiveUserWelcomeMessageDescription(std::string());
  auto returning = openWith(std::make_shared<QSignInViewController>());
  EXPECT_EQ(returning->titleLabel()->text(), "Good to see you again");
  EXPECT_EQ(returning->interspaceBetween2Labels()->constant(), 0);
}

}  // namespace
}  // namespace quor
