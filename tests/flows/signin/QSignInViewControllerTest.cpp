/*
 * Drives the sign-in screen against the sandbox server, from its form rules and the remember-me
 * choice to the grant, the routing afterwards and Touch ID. A typical test seeds stored choices or
 * scripted server and biometric answers, opens the screen, fills the form, taps Sign In and
 * settles until an alert or the next screen is on top. Stored choices, managers and records are
 * shared by successive screens within a test: some tests use this to check that a choice lasts,
 * others reset them in a loop pass. Delays are checked by advancing the driver's clock to just
 * before and just after the moment.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QRememberUserNameAndPreferenceView.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/Window.h"
#include "records/QDataStorageManager.h"
#include "records/QEnteredUserInfo.h"
#include "services/QARMSessionManager.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "tests/flows/signin/SignInScreenTest.h"

namespace quor {
namespace {

using ::testing::HasSubstr;
using testing::kReturningCustomer;
using testing::kSandboxPassword;
using testing::kSetIntentPath;
using testing::kTokenPath;
using ::testing::Not;

class QSignInViewControllerTest : public testing::SignInScreenTest {
 protected:
  std::string usernameError(const std::shared_ptr<QSignInViewController>& s) { return s->usernameField()->errorText(); }
  std::optional<std::string> campaign() const { return QuorAdTrackingManager::sharedInstance()->lastCampaignEvent(); }
};

// ---------------------------------------------------------------- the form's rules

TEST_F(QSignInViewControllerTest, FieldMessagesFollowTheLocaleAndTheButtonAgreesWithThem) {
  struct Case {
    const char* country;
    const char* locale;
    const char* userName;
    const char* password;
    const char* userMessage;
    const char* passwordMessage;
    bool enabled;
  };
  // In each row the button is enabled exactly when both messages are empty. The first row types a
  // single blank, which the field refuses, so it is judged as an empty name. The prompt for an
  // empty name depends on the locale: the United States and Canada ask for an e-mail address or a
  // mobile number, Great Britain and France for an e-mail address alone.
  const Case cases[] = {
      {"US", "en-US", " ", "", "Enter Email or Mobile number", "Enter password", false},
      {"CA", "en-CA", "", "Sandbox1!", "Enter Email or Mobile number", "", false},
      {"GB", "en-GB", "", "Sandbox1!", "Enter Email address", "", false},
      {"FR", "fr-FR", "", "Sandbox1!", "Saisissez l'adresse e-mail", "", false},
      {"US", "en-US", "jo@example.com", "abc", "", "Invalid password", false},
      {"US", "en-US", "jo@example", "Sandbox1!", "Invalid username", "", false},
      // A ten-digit North-American number is a user name.
      {"US", "en-US", "2125550100", "Sandbox1!", "", "", true},
      // A shorter number the Australian rule accepts: valid, and no longer "Invalid username".
      {"US", "en-US", "412345678", "Sandbox1!", "", "", true},
      // With the plus sign and country code the phone rule still accepts it: a user name too.
      {"US", "en-US", "+12125550100", "Sandbox1!", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.userName + " / " + c.password);
    setCheckoutLocale(c.country, c.locale);
    auto screen = open();
    typeIn(screen->usernameField(), c.userName);
    typeIn(screen->passwordField(), c.password);
    leaveFields(screen);
    EXPECT_EQ(screen->usernameField()->errorText(), c.userMessage);
    // For an empty password c.password[0] is the terminating zero, and then the English prompt is
    // expected directly; the first row is the one that takes this branch.
    EXPECT_EQ(screen->passwordField()->errorText(), c.password[0] ? std::string(c.passwordMessage) : "Enter password");
    EXPECT_EQ(screen->signInButtonForNewUser()->isEnabled(), c.enabled);
  }
}

// A blank typed as the first key is dropped before it reaches the field. The paste that follows
// goes into the still focused, empty field and is kept with its inner blank; it is reported as
// invalid once the field has been left.
TEST_F(QSignInViewControllerTest, ASingleBlankIsRefusedInTheUserNameButAPastedTextIsJudged) {
  auto screen = open();
  typeIn(screen->usernameField(), " ");
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), "");
  driver->paste("jo @example.com");
  leaveFields(screen);
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), "jo @example.com");
  EXPECT_EQ(screen->usernameField()->errorText(), "Invalid username");
}

TEST_F(QSignInViewControllerTest, TheFirstScreenOfANewCustomer) {
  auto screen = open();
  EXPECT_TRUE(screen->usernameField()->textField()->isFirstResponder());
  EXPECT_FALSE(screen->signInButtonForNewUser()->isEnabled());
  expectDumpMatches("signin_new_customer.txt");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().at("E"), "screen_load");
  EXPECT_EQ(records.front().at("STEP"), "sign_in");
}

TEST_F(QSignInViewControllerTest, SuppressedEnrolmentHidesTheSignUpAreaAndTheFooterTakesItsRoom) {
  auto plain = open();
  EXPECT_FALSE(plain->signUpContainerView()->isHidden());

  // Built by hand and not with open(), because the suppression has to be set before the screen is
  // shown. The screen opened first shows that the area is there by default, so the zero height is
  // due to the flag.
  auto screen = std::make_shared<QSignInViewController>();
  screen->setSuppressEnrollment(true);
  show(screen);
  driver->advance(1);
  EXPECT_TRUE(screen->signUpContainerView()->isHidden());
  EXPECT_EQ(screen->signUpContainerView()->frame().height(), 0);
  EXPECT_EQ(dump().find("Don't have a Quor Riduvori account?"), std::string::npos);
}

// The address reaches the screen through the entered user and not by typing: it fills the user
// name and leaves the focus on the password. The notice is gone on the way back from the reset
// screen, so it belongs to the first appearance alone.
TEST_F(QSignInViewControllerTest, ACustomerSentFromSignUpSeesTheNoticeOnce) {
  auto entered = std::make_shared<QEnteredUserInfo>();
  entered->emailAddress = "jo@example.com";
  QDataModel::sharedInstance()->setEnteredUserInfo(entered);
  auto screen = std::make_shared<QSignInViewController>();
  screen->setIsExistingAccount(true);
  show(screen);
  driver->advance(1);
  EXPECT_FALSE(screen->userPresentErrorView()->isHidden());
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), "jo@example.com");
  EXPECT_TRUE(screen->storageSwitch()->isOn());
  EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
  EXPECT_EQ(screen->returningSigninHeader()->text(), "Sign In to Quor Riduvori");
  expectDumpMatches("signin_existing_account.txt");

  // Its forgot-password link opens the reset with the typed e-mail.
  ASSERT_TRUE(driver->tapLink("forgot password"));
  driver->advance(1);
  auto reset = std::dynamic_pointer_cast<QOTPEnterEmailViewController>(topScreen());
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->userName(), "jo@example.com");
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_TRUE(screen->userPresentErrorView()->isHidden());
}

// ---------------------------------------------------------------- remember-me tick box

TEST_F(QSignInViewControllerTest, RememberMeDefaultMatrix) {
  struct Case {
    const char* country;
    const char* locale;
    std::optional<bool> stored;
    bool cookiesRefused;
    bool on;
    bool areaShown;
  };
  // A refusal of cookies wins over the rest: the stored true in the eighth row still gives a
  // switch that is off and a hidden area. Next comes the stored choice, which turns Great Britain
  // on and the United States off. With nothing stored the country decides: on for the United
  // States, off for Great Britain, France, Ireland and Spain.
  const Case cases[] = {
      {"US", "en-US", std::nullopt, false, true, true},  {"GB", "en-GB", std::nullopt, false, false, true},
      {"FR", "fr-FR", std::nullopt, false, false, true}, {"IE", "en-IE", std::nullopt, false, false, true},
      {"ES", "es-ES", std::nullopt, false, false, true}, {"GB", "en-GB", true, false, true, true},
      {"US", "en-US", false, false, false, true},        {"US", "en-US", true, true, false, false},
      {"US", "en-US", std::nullopt, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + (c.stored ? (*c.stored ? " stored on" : " stored off") : " nothing") +
                 (c.cookiesRefused ? " cookies refused" : ""));
    // The stored keys outlive a pass of the loop, so the refusal of an earlier row is taken back
    // first.
    QDataStorageManager::storeObject(nlohmann::json(false), kQSDKCookieShouldBeWiped);
    if (c.stored) {
      QDataStorageManager::storeObject(nlohmann::json(*c.stored), kQSDKRememberMeInteractionState);
    } else {
      // Nothing stored is a state of its own: writing false here would test a declined choice and
      // not the country's default.
      QDataStorageManager::removeObjectForKey(kQSDKRememberMeInteractionState);
    }
    if (c.cookiesRefused) QDataStorageManager::storeObject(nlohmann::json(true), kQSDKCookieShouldBeWiped);
    setCheckoutLocale(c.country, c.locale);
    auto screen = open();
    EXPECT_EQ(screen->storageSwitch()->isOn(), c.on);
    EXPECT_EQ(screen->rememberMeContainerViewHeightConstraint()->constant(), c.areaShown ? 76 : 0);
    EXPECT_EQ(screen->rememberMeContainerView()->isHidden(), !c.areaShown);
  }
}

// Great Britain is off by default, so the second screen being on can come only from the stored
// choice.
TEST_F(QSignInViewControllerTest, ATappedBoxIsStoredAndWinsNextTime) {
  setCheckoutLocale("GB", "en-GB");
  auto screen = open();
  ASSERT_FALSE(screen->storageSwitch()->isOn());
  ASSERT_TRUE(driver->tap(screen->storageSwitch()));
  EXPECT_TRUE(screen->storageSwitch()->isOn());
  EXPECT_EQ(QDataStorageManager::retrieveObjectForKey(kQSDKRememberMeInteractionState), nlohmann::json(true));
  auto again = open();
  EXPECT_TRUE(again->storageSwitch()->isOn());
}

// The screen's tap closes the keyboard, but not when the tap lands on a field: that tap opens it.
TEST_F(QSignInViewControllerTest, ATapOnAFieldKeepsItsKeyboardAndATapElsewhereClosesIt) {
  auto screen = open();
  ASSERT_TRUE(driver->tap(screen->passwordField()->textField()));
  driver->advance(0.2);
  EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
  ASSERT_TRUE(driver->tap(screen->usernameField()->textField()));
  driver->advance(0.2);
  EXPECT_TRUE(screen->usernameField()->textField()->isFirstResponder());
  driver->tap("Sign In to Quor Riduvori");
  driver->advance(0.2);
  EXPECT_FALSE(screen->usernameField()->textField()->isFirstResponder());
}

// ---------------------------------------------------------------- the remember-me panel

TEST_F(QSignInViewControllerTest, RememberMePanelIsCentredAndClosesOnlyFromTheBackdrop) {
  // The second pass widens the window to 768 by 1024, where the panel must sit centred on 384, 512
  // at its unchanged size of 280 by 280, so the size does not follow the window.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "pad-sized window" : "phone");
    if (pad) platform::Application::sharedApplication().keyWindow()->setFrame({0, 0, 768, 1024});
    auto screen = open();
    ASSERT_TRUE(driver->tapLink("on this device"));
    auto panel = screen->userNameAndPreferenceView();
    ASSERT_TRUE(panel);
    auto window = platform::Application::sharedApplication().keyWindow();
    EXPECT_EQ(panel->frame().width(), 280);
    EXPECT_EQ(panel->frame().height(), 280);
    EXPECT_EQ(panel->center().x, window->frame().width() / 2);
    EXPECT_EQ(panel->center().y, window->frame().height() / 2);
    EXPECT_EQ(panel->superview(), window);
    EXPECT_EQ(panel->backGroundOverlay()->layer().opacity, 0.6);
    EXPECT_EQ(panel->layer().cornerRadius, 7);
    if (!pad) expectDumpMatches("signin_remember_me_panel.txt");

    // Inside the panel nothing happens; the dimmed area closes it.
    driver->tapAt({window->frame().width() / 2, window->frame().height() / 2});
    EXPECT_TRUE(panel->superview());
    // Five points in from the lower left corner lies far outside the centred panel. The pointer
    // held by the test keeps the panel object alive, so a null superview is how its removal shows.
    driver->tapAt({5, window->frame().height() - 5});
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(panel->backGroundOverlay()->superview());

    // Its close button closes it too.
    ASSERT_TRUE(driver->tapLink("on this device"));
    auto second = screen->userNameAndPreferenceView();
    ASSERT_TRUE(second);
    EXPECT_NE(second, panel);
    ASSERT_TRUE(driver->tap(second->closeButton()));
    EXPECT_FALSE(second->superview());
  }
}

// With VoiceOver on, the tap leaves the panel unset and puts its title and two paragraphs, joined
// without separators, into the label's hint. The texts are taken from the panel's own functions,
// so a rewording need not be repeated here.
TEST_F(QSignInViewControllerTest, VoiceOverGetsTheTextsAsAHintInsteadOfThePanel) {
  auto screen = open();
  driver->setVoiceOverRunning(true);
  driver->tapLink("on this device");
  EXPECT_FALSE(screen->userNameAndPreferenceView());
  EXPECT_EQ(screen->signinRememberUserNameLabel()->accessibilityHint(),
            QRememberUserNameAndPreferenceView::titleText() + QRememberUserNameAndPreferenceView::firstParagraphText() +
                QRememberUserNameAndPreferenceView::secondParagraphText());
}

// ---------------------------------------------------------------- password sign-in and routing

TEST_F(QSignInViewControllerTest, SuccessRoutesByWalletAndShippingNeeds) {
  struct Case {
    const char* name;
    bool cards;
    bool shippingRequired;
    bool addresses;
    const char* expected;
  };
  // A customer with a card goes straight to the review, even where shipping is required and the
  // addresses are emptied. Without a card the card screen comes next, unless shipping is required
  // and no address is stored: then the address screen goes first, with the card screen as its next
  // controller.
  const Case cases[] = {
      {"cards", true, true, false, "QReviewAndContinueViewController"},
      {"no card", false, false, false, "QPaymentInstrumentViewController"},
      {"no card, address needed, none", false, true, false, "QSignupFlowAddressViewController"},
      {"no card, address needed, one stored", false, true, true, "QPaymentInstrumentViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a checkout of its own: the managers start empty.
    sandbox->reset();
    // Wipes what an earlier row's sign-in left behind; a wallet or a remembered name kept by a
    // manager could steer the routing of this row.
    QSignInManager::sharedInstance()->resetKeyChainList();
    QPaymentInstrumentManager::selfDestruct();
    QAddressManager::selfDestruct();
    QIntentManager::selfDestruct();
    // The sandbox's returning customer starts with cards and addresses, so a row takes away what
    // it must not have. This has to follow the reset of the sandbox, which would otherwise undo
    // it.
    sandbox->withState([&](nlohmann::json& s) {
      if (!c.cards) s["customers"]["returning"]["cards"] = nlohmann::json::array();
      if (!c.addresses) s["customers"]["returning"]["addresses"] = nlohmann::json::array();
    });
    QDataModel::sharedInstance()->paymentInfo()->setIsShippingAddressRequired(c.shippingRequired);
    auto screen = open();
    signInWith(screen, kReturningCustomer, kSandboxPassword);
    ASSERT_TRUE(settleUntil([&] { return topClass() == c.expected; })) << topClass();
    EXPECT_TRUE(overlayDown());
    // The text shown by the control and the text held by the form field are checked separately,
    // since clearing one need not clear the other.
    EXPECT_TRUE(screen->passwordField()->textField()->storedText().empty());
    EXPECT_TRUE(screen->passwordField()->textFieldText().empty());
    auto top = topScreen();
    if (auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(top)) {
      EXPECT_EQ(card->currentUserFlow(), 2u);
      EXPECT_TRUE(std::dynamic_pointer_cast<QReviewAndContinueViewController>(card->nextController()));
    }
    if (auto address = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(top)) {
      EXPECT_FALSE(address->isBillingAddress());
      EXPECT_EQ(address->currentUserFlow(), 2u);
      EXPECT_TRUE(std::dynamic_pointer_cast<QPaymentInstrumentViewController>(address->nextController()));
    }
  }
  // Uses the last row's screen, so the order of the table matters: that row must end on the card
  // screen.
  expectDumpMatches("signin_routed_to_card_screen.txt");
}

TEST_F(QSignInViewControllerTest, TheScreenOpensTheBackendConnectionWhileTheCustomerTypes) {
  open();
  // At least one: a warm-up still on its way from the test before may reach the sandbox after its reset.
  EXPECT_TRUE(settleUntil([&] { return !sandbox->connectionWarmUpPorts().empty(); }));
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath)) << "nothing of the sign-in is sent yet";
}

// Long after the screen appeared, the customer's acts keep the grant's connection warm: the first
// key of the password and the finger put on "Sign In" each refresh it (once it may have idled out).
TEST_F(QSignInViewControllerTest, TypingThePasswordAndTouchingSignInRefreshTheConnection) {
  auto screen = open();
  const auto warmUps = [&] { return sandbox->connectionWarmUpPorts().size(); };
  ASSERT_TRUE(settleUntil([&] { return warmUps() >= 1; }));
  // Nobody acts for a while: the connection is no longer kept warm.
  const auto leftAlone = [&] {
    // One second past the keep-warm time, so the connection counts as idle when the next act
    // comes. The wait that follows has a condition that is never true; it simply lasts its 0.3
    // seconds, letting traffic already on its way arrive before the count is taken as the
    // baseline.
    driver->advance(QARMSessionManager::kKeepWarmSeconds + 1);
    waitFor([] { return false; }, 0.3);  // a refresh on its way comes back
    driver->advance(1);
    return warmUps();
  };
  ASSERT_TRUE(typeIn(screen->usernameField(), std::string(kReturningCustomer)));
  std::size_t before = leftAlone();
  // A single key, because the refresh belongs to the first character; the remaining ones are typed
  // afterwards, and the idle time is then let pass again before the button is touched.
  ASSERT_TRUE(typeIn(screen->passwordField(), "S"));
  EXPECT_TRUE(waitFor([&] { return warmUps() == before + 1; }));
  driver->type("andbox1!");
  leaveFields(screen);
  ASSERT_TRUE(screen->signInButtonForNewUser()->isEnabled());

  before = leftAlone();
  // The finger stays down while the warm-up is awaited, which ties the refresh to the touch and
  // not to the tap that liftTouch completes. The grant is awaited after the lift, and its client
  // port equals that of the latest warm-up, so it used that very connection.
  ASSERT_TRUE(driver->touchDownOn(screen->signInButtonForNewUser(), {10, 10}));
  EXPECT_TRUE(waitFor([&] { return warmUps() == before + 1; }));
  driver->liftTouch();
  EXPECT_TRUE(settleUntil([&] { return sandbox->lastRequestTo(kTokenPath).has_value(); }));
  EXPECT_EQ(sandbox->lastRequestTo(kTokenPath)->clientPort, sandbox->connectionWarmUpPorts().back());
}

// A refused password costs the customer the password alone: it is emptied from the control and
// from the field, and the button is disabled again, while the user name stays. No campaign event
// is noted, since no sign-in took place.
TEST_F(QSignInViewControllerTest, AFailedGrantEmptiesThePasswordAndDisablesTheButton) {
  auto screen = open();
  signInWith(screen, kReturningCustomer, "Wrong1pass!");
  ASSERT_TRUE(settleUntil([&] { return platform::AlertStack::shared().top() != nullptr; }));
  EXPECT_EQ(topClass(), "QSignInViewController");
  EXPECT_TRUE(screen->passwordField()->textField()->storedText().empty());
  EXPECT_TRUE(screen->passwordField()->textFieldText().empty());
  EXPECT_FALSE(screen->signInButtonForNewUser()->isEnabled());
  EXPECT_EQ(screen->signInButtonForNewUser()->accessibilityHint(), "");
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), kReturningCustomer);
  EXPECT_TRUE(overlayDown());
  EXPECT_EQ(campaign(), std::nullopt);
  expectDumpMatches("signin_wrong_password.txt");
}

TEST_F(QSignInViewControllerTest, AnIntentFailureGoesToThePresenterAndClosesTheCheckout) {
  auto screen = open();
  sandbox->answerNext(kSetIntentPath, 500, "{}");
  signInWith(screen, kReturningCustomer, kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return !navigation()->presentingViewController(); }));
  // The presenter's alert goes with the checkout it belonged to; nothing was pushed.
  EXPECT_EQ(sandbox->requestsTo(kSetIntentPath).size(), 1u);
  EXPECT_EQ(topClass(), "QSignInViewController");
  EXPECT_TRUE(overlayDown());
}

// A challenge is not yet a completed sign-in, so the campaign event stays unset, whereas new
// terms, tested next, come with the LOGIN event. The password is emptied here too, although the
// grant was not refused.
TEST_F(QSignInViewControllerTest, AChallengeOpensTheStepUpWithTheTypedNameAndNoCampaignEvent) {
  auto screen = open();
  signInWith(screen, "questions.customer@example.com", kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  auto stepUp = std::dynamic_pointer_cast<QStepupOptionsViewController>(topScreen());
  EXPECT_EQ(stepUp->emailUserName(), "questions.customer@example.com");
  EXPECT_TRUE(stepUp->challengeInfo());
  EXPECT_EQ(campaign(), std::nullopt);
  EXPECT_TRUE(screen->passwordField()->textField()->storedText().empty());
}

TEST_F(QSignInViewControllerTest, NewTermsOpenTheTermsScreenAfterTheCampaignEvent) {
  auto screen = open();
  signInWith(screen, "terms.customer@example.com", kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QUpdatedTCViewController"; }));
  auto terms = std::dynamic_pointer_cast<QUpdatedTCViewController>(topScreen());
  ASSERT_TRUE(terms->guidsArray());
  EXPECT_EQ(terms->guidsArray()->size(), 2u);
  EXPECT_EQ(campaign(), "LOGIN");
}

// The remember-me record names the choice, never the customer.
TEST_F(QSignInViewControllerTest, TheSignInRecordCarriesOnlyTheRememberMeChoice) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    records.clear();
    auto screen = open();
    // Tapped just when the box differs: its state may come from the default or from the choice
    // stored by the earlier pass, and a blind tap would turn it the wrong way.
    if (screen->storageSwitch()->isOn() != on) driver->tap(screen->storageSwitch());
    signInWith(screen, kReturningCustomer, kSandboxPassword);
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
    bool found = false;
    for (const auto& r : records) {
      if (r.count("E") && r.at("E") == "button_click" && r.at("STEP") == "sign_in") {
        found = true;
        EXPECT_EQ(r.at("USER_STATUS"), on ? "remember_me_on" : "remember_me_off");
      }
      // Goes through the values of all the records, not just those of the click, looking for the
      // customer's name.
      for (const auto& [key, value] : r) EXPECT_THAT(value, Not(HasSubstr("returning.customer")));
    }
    // Without this the test would pass when no matching record was written at all.
    EXPECT_TRUE(found);
    EXPECT_EQ(QSignInManager::sharedInstance()->hasUserRememberedEmailAddress(), on);
  }
}

TEST_F(QSignInViewControllerTest, ThePasswordIsClearedWhenTheScreenGoesAway) {
  auto screen = open();
  typeIn(screen->passwordField(), "Secret-123");
  // Makes sure there is something to clear; otherwise the empty field at the end would prove
  // nothing.
  ASSERT_FALSE(screen->passwordField()->textField()->storedText().empty());
  ASSERT_TRUE(driver->tap(screen->signinForgotPasswordButton()));
  driver->advance(1);
  EXPECT_EQ(topClass(), "QOTPEnterEmailViewController");
  EXPECT_TRUE(screen->passwordField()->textField()->storedText().empty());
  EXPECT_TRUE(screen->passwordField()->textFieldText().empty());
}

TEST_F(QSignInViewControllerTest, ForgotPasswordTakesTheNameOnlyWhenItIsAnEmail) {
  // Both names are accepted for signing in, as the table of form messages shows, but only the
  // first is an e-mail address. The reset screen gets nullopt for the number, not an empty string.
  for (const char* name : {"jo@example.com", "2125550100"}) {
    SCOPED_TRACE(name);
    auto screen = open();
    typeIn(screen->usernameField(), name);
    ASSERT_TRUE(driver->tap(screen->signinForgotPasswordButton()));
    driver->advance(1);
    auto next = std::dynamic_pointer_cast<QOTPEnterEmailViewController>(topScreen());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->userName(),
              std::string(name) == "jo@example.com" ? std::optional<std::string>(name) : std::nullopt);
  }
}

// ---------------------------------------------------------------- Touch ID opt-in and tokens

TEST_F(QSignInViewControllerTest, TheOptInAlertComesOnceAndNotNowKeepsNoToken) {
  platform::Biometrics::shared().setAvailable(true);
  auto screen = open();
  ASSERT_TRUE(screen->storageSwitch()->isOn());
  signInWith(screen, kReturningCustomer, kSandboxPassword);
  ASSERT_TRUE(settleUntil([] { return platform::AlertStack::shared().top() != nullptr; }));
  EXPECT_EQ(platform::AlertStack::shared().top()->alertTitle(), "Touch ID");
  EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), 0u);  // the question comes first
  ASSERT_TRUE(driver->chooseAlertButton("Not Now"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
  // The refusal leaves two flags: decided yes, allowed no. The second sign-in is not asked
  // although nothing was allowed, so having decided is enough to stop the question.
  EXPECT_TRUE(QSignInManager::sharedInstance()->getTouchIDFeatureDecisionMadeFlag());
  EXPECT_FALSE(QSignInManager::sharedInstance()->getTouchIDFeatureAllowedFlag());

  // The next sign-in on this device asks nothing.
  auto again = open();
  // The name is not typed again, because the first sign-in remembered it; just the password is
  // entered. The total of two token requests below is one for each sign-in.
  typeIn(again->passwordField(), kSandboxPassword);
  leaveFields(again);
  driver->tap(again->signInButtonForNewUser());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), 2u);
}

TEST_F(QSignInViewControllerTest, AllowKeepsTheTokenOnlyForARememberedCustomer) {
  platform::Biometrics::shared().setAvailable(true);
  auto screen = open();
  signInWith(screen, kReturningCustomer, kSandboxPassword);
  ASSERT_TRUE(settleUntil([] { return platform::AlertStack::shared().top() != nullptr; }));
  ASSERT_TRUE(driver->chooseAlertButton("Allow"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());

  // Signing in again with the box off forgets the customer, and the token with them.
  QSDKManager::sharedInstance()->setSuppressTouchIDLogin(true);
  // Touch ID is held back above because the stored token and consent would otherwise bring up the
  // fingerprint prompt after the screen opens.
  auto again = open();
  driver->tap(again->storageSwitch());
  ASSERT_FALSE(again->storageSwitch()->isOn());
  typeIn(again->passwordField(), kSandboxPassword);
  leaveFields(again);
  driver->tap(again->signInButtonForNewUser());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_FALSE(QSignInManager::sharedInstance()->hasUserRememberedEmailAddress());
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
  EXPECT_EQ(QSignInManager::sharedInstance()->isUserRememberedByDefault(), false);  // touched by hand
}

// ---------------------------------------------------------------- a remembered customer

TEST_F(QSignInViewControllerTest, ARememberedCustomerSeesTheNameFixedWithTheClearButton) {
  QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(kReturningCustomer));
  auto screen = open();
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), kReturningCustomer);
  EXPECT_FALSE(screen->usernameField()->editable());
  EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
  EXPECT_EQ(screen->returningSigninHeader()->text(), "Welcome Back!");
  // The field's title is drawn from its placeholder like every form field's: "Username" is kept
  // as the field's last title but never drawn over it.
  EXPECT_EQ(screen->usernameField()->labelTitle(), "Username");
  EXPECT_EQ(screen->usernameField()->errorOrTitleLabel()->text(), "Email or Mobile number");
  expectDumpMatches("signin_remembered_customer.txt");
}

TEST_F(QSignInViewControllerTest, ClearForgetsTheCustomerAndRefocusesAfterTheDelay) {
  rememberBiometricCustomer();
  QSDKManager::sharedInstance()->setSuppressTouchIDLogin(true);
  auto screen = open();
  ASSERT_TRUE(driver->tap(screen->usernameField()->clearButton()));
  EXPECT_FALSE(QSignInManager::sharedInstance()->hasUserRememberedEmailAddress());
  EXPECT_FALSE(isStored(kQSDKTouchIDFeatureAllowedItem));
  EXPECT_FALSE(isStored(kQSDKTouchIDFeatureDecisionMadeItem));
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
  EXPECT_TRUE(screen->usernameField()->editable());
  EXPECT_EQ(screen->usernameField()->textField()->storedText(), "");
  EXPECT_FALSE(screen->usernameField()->textField()->isFirstResponder());
  driver->advance(0.56);
  EXPECT_FALSE(screen->usernameField()->textField()->isFirstResponder());
  driver->advance(0.01);
  EXPECT_TRUE(screen->usernameField()->textField()->isFirstResponder());
}

TEST_F(QSignInViewControllerTest, ThePromptComesAfterLoadOnlyWhenAllowedAndNotHeldBack) {
  struct Case {
    const char* name;
    bool allowed;
    bool suppressed;
    bool prompt;
  };
  // The prompt needs consent and no suppression. The third row stores a token without consent to
  // show that a token alone does not bring it up.
  const Case cases[] = {
      {"allowed", true, false, true},
      {"sent back to sign-in", true, true, false},
      {"token kept against the choice", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Biometrics::shared().reset();
    rememberBiometricCustomer();
    if (!c.allowed) {
      // A token left from before the customer withdrew the choice.
      QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(false);
      // Stored after the flag is withdrawn, so the row has a token whatever that step did to the
      // seeded one.
      QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-seed"));
    }
    QSDKManager::sharedInstance()->setSuppressTouchIDLogin(c.suppressed);
    // Shown without open(), because time has to be advanced by hand: at 0.29 seconds there is no
    // prompt, at 0.31 there is one if the row expects it.
    auto screen = show<QSignInViewController>();
    driver->advance(0.29);
    EXPECT_TRUE(platform::Biometrics::shared().evaluations().empty());
    driver->advance(0.02);
    EXPECT_EQ(platform::Biometrics::shared().evaluations().size(), c.prompt ? 1u : 0u);
    if (c.prompt) {
      EXPECT_EQ(platform::Biometrics::shared().evaluations()[0].reason, "Sign In to Quor Riduvori");
      EXPECT_EQ(platform::Biometrics::shared().evaluations()[0].fallbackTitle, "More Options");
    }
    // Unscripted, the customer cancels: the password form of the remembered customer.
    settleUntil([&] { return screen->passwordField()->textField()->isFirstResponder(); });
    EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
    EXPECT_EQ(screen->usernameField()->textField()->storedText(), kReturningCustomer);
    EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), 0u);
  }
}

TEST_F(QSignInViewControllerTest, TouchIDSignsInWithTheProtectedToken) {
  rememberBiometricCustomer();
  // An answer without an error is a successful fingerprint. It is scripted before the screen is
  // shown, because the prompt comes up on its own and an unscripted one is cancelled.
  platform::Biometrics::shared().scriptAnswer(std::nullopt);
  auto screen = show<QSignInViewController>();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  ASSERT_EQ(sandbox->requestsTo(kTokenPath).size(), 1u);
  EXPECT_EQ(sandbox->lastRequestTo(kTokenPath)->formBody()["grant_type"], "refresh_token");
  EXPECT_EQ(sandbox->lastRequestTo(kTokenPath)->formBody()["refresh_token"], "rt-seed");
  EXPECT_TRUE(QSDKManager::sharedInstance()->restrictedAccess());
  EXPECT_TRUE(QSignInManager::sharedInstance()->hasUserRememberedEmailAddress());
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
}

TEST_F(QSignInViewControllerTest, AFailedFingerprintFallsBackToThePasswordForm) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(platform::kAuthenticationErrorAuthenticationFailed);
  auto screen = show<QSignInViewController>();
  ASSERT_TRUE(settleUntil([&] { return screen->passwordField()->textField()->isFirstResponder(); }));
  // Zero token requests show that the stored token is not sent unless the fingerprint matched.
  EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), 0u);
  EXPECT_EQ(topClass(), "QSignInViewController");
}

TEST_F(QSignInViewControllerTest, TouchIDThenAChallengeHandsTheStepUpTheRememberedName) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(std::nullopt);
  // The answer is a 200 whose status says CHALLENGE, so the routing has to look into the body and
  // cannot rely on the HTTP code.
  sandbox->answerNext(kTokenPath, 200,
                      R"({"status": "CHALLENGE", "access_token": "at-c", "token_type": "Bearer",
                          "scope": "/apps/qxo-mobile/oauth2/token/2fa/challenge /apps/qxo-mobile/oauth2/token/2fa",
                          "challengeInfo": {"questionCode": "SQ-2", "questionText": "Code"}})");
  show<QSignInViewController>();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  auto stepUp = std::dynamic_pointer_cast<QStepupOptionsViewController>(topScreen());
  // Nobody typed a name here; the one handed on is the name remembered on the device.
  EXPECT_EQ(stepUp->emailUserName(), kReturningCustomer);
}

}  // namespace
}  // namespace quor
