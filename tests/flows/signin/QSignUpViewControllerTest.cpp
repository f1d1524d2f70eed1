/*
 * Drives the sign-up screen by simulated taps, typing and clock steps against a sandbox server,
 * then checks which screen is on top, which requests were recorded and what was left in shared
 * state. A typical test opens the screen, fills the three fields, taps the button and waits until
 * the expected screen appears. Entered user info, the cookie acceptance date and the checkout
 * locale live outside the screen, so tests that loop over cases set up what they depend on before
 * opening it. Recorded requests add up as well, so exact counts rely on clearing the record in
 * between.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "records/QEnteredUserInfo.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "tests/support/SandboxAccounts.h"
#include "ui/QCountryPickerView.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLabel.h"
#include "ui/QSATextField.h"

namespace quor {
namespace {

using testing::kLookupPath;

using ::testing::HasSubstr;

class QSignUpViewControllerTest : public testing::SignInScreenTest {
 protected:
  std::shared_ptr<QSignUpViewController> openSignUp() {
    auto screen = show<QSignUpViewController>();
    driver->advance(0.5);
    return screen;
  }
  // An ASSERT in a void helper ends only the helper: after a failed tap nothing is typed, the
  // failure is recorded, and the calling test carries on. Empty text still taps the field and so
  // gives it focus.
  void typeInto(const std::shared_ptr<platform::TextField>& input, const std::string& text) {
    ASSERT_TRUE(driver->tap(input));
    driver->type(text);
  }
  // An empty argument leaves its field untouched; it does not clear text that is already there.
  void fill(const std::shared_ptr<QSignUpViewController>& screen, const std::string& email, const std::string& first,
            const std::string& last) {
    if (!email.empty()) typeInto(screen->qsaTextField()->textField(), email);
    if (!first.empty()) typeInto(screen->firstNameTextField()->textField(), first);
    if (!last.empty()) typeInto(screen->lastNameTextField()->textField(), last);
    // Ending the edit before returning lets the last field finish its end-of-editing work before a
    // caller checks or taps the button.
    screen->view()->endEditing(true);
    driver->advance(0.2);
  }
  // Opens the country wheel and turns it to `title`.
  bool chooseCountry(const std::shared_ptr<QSignUpViewController>& screen, const std::string& title) {
    // The result of this tap is not checked; callers learn of a failure through the returned bool,
    // which comes from turning the wheel.
    driver->tap(screen->countryPickerView());
    driver->advance(0.3);
    return driver->turnWheelTo("countryPicker", title);
  }
  // Counts every lookup still in the sandbox record, not just those since the last tap.
  std::size_t lookups() const { return sandbox->requestsTo(kLookupPath).size(); }
  // Reads the height constraint, which is 0 when the banner is collapsed.
  double bannerHeight(const std::shared_ptr<QSignUpViewController>& screen) const {
    return screen->cookieViewHeight()->constant();
  }
  // Steps back from the current wall time in seconds, so 30 days subtracts 30 * 86400 = 2592000.
  // The text uses the screen's own date format and a fixed locale, which keeps it independent of
  // the checkout locale a test has set. If formatting fails the result is an empty string.
  static std::string dateDaysAgo(double days) {
    const double when = platform::Clock::current().wallTime() - days * 86400;
    return platform::DateFormatter::format(when, QSignUpViewController::kCookieDateFormat, "en-US").value_or("");
  }
};

TEST_F(QSignUpViewControllerTest, ContinueNeedsValidNamesAndAValidAddress) {
  struct Case {
    const char* email;
    const char* first;
    const char* last;
    bool enabled;
    // Empty when the row expects no particular message; the message check is then skipped.
    const char* emailMessage;
  };
  const Case cases[] = {
      {"new@example.com", "Ana", "Lima", true, ""},
      // An empty or malformed address never reaches the lookup.
      {"", "Ana", "Lima", false, "Enter Email address"},
      {"ana..lima@example.com", "Ana", "Lima", false, "Invalid email address"},
      {"ana@example", "Ana", "Lima", false, "Invalid email address"},
      {"new@example.com", "Ana", "", false, ""},
      {"new@example.com", "", "Lima", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.first + " / " + c.last);
    // The entered info sits in a shared singleton that outlives the screen. Without this reset, a
    // row could start from what the successful first row saved.
    QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
    auto screen = openSignUp();
    fill(screen, c.email, c.first, c.last);
    EXPECT_EQ(screen->signupButton()->isEnabled(), c.enabled);
    if (c.emailMessage[0]) {
      // Visits the address field and leaves it again without typing, so its message is on screen
      // for the dump. In the row with no address, fill skipped the field, and this is its first
      // visit.
      typeInto(screen->qsaTextField()->textField(), "");
      screen->view()->endEditing(true);
      EXPECT_THAT(dump(), HasSubstr(c.emailMessage));
    }
    // The button is tapped even when disabled, to show that such a tap sends nothing.
    driver->tap(screen->signupButton());
    if (c.enabled) {
      EXPECT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
    } else {
      // There is no new screen to wait for here, so a fixed half second gives an unwanted request
      // time to show up before the count.
      driver->advance(0.5);
    }
    EXPECT_EQ(lookups(), c.enabled ? 1u : 0u);
    sandbox->clearRecord();
  }
}

TEST_F(QSignUpViewControllerTest, ANewCustomerGoesOnToTheCardScreenAndUnchangedValuesSkipTheLookup) {
  auto screen = openSignUp();
  expectDumpMatches("signup_new_customer.txt");
  fill(screen, "new.customer@example.com", "Ana", "Lima");
  driver->tap(screen->signupButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
  // The request body is checked as well as the navigation, so the typed address is known to have
  // reached the server.
  auto lookup = sandbox->lastRequestTo(kLookupPath);
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->jsonBody()["userName"], "new.customer@example.com");
  ASSERT_TRUE(sandbox->lastRequestTo(testing::kSetIntentPath));
  auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(topScreen());
  EXPECT_EQ(card->currentUserFlow(), 0u);
  EXPECT_TRUE(card->afterFreshIdentityLookup());
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSDKManager::kStatusActive);
  auto saved = QDataModel::sharedInstance()->enteredUserInfo();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->emailAddress, "new.customer@example.com");
  // No country was picked in this test, so this is the one the screen started with.
  EXPECT_EQ(saved->billingAddress->countryCode, "US");

  // Back and continue with the same values: no request, a fresh card screen.
  driver->tapLeftBarButton();
  driver->advance(1);
  // Both "no request" checks below look at the whole record, so the requests of the first pass
  // have to go first.
  sandbox->clearRecord();
  driver->tap(screen->signupButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
  EXPECT_EQ(lookups(), 0u);
  EXPECT_FALSE(sandbox->lastRequestTo(testing::kSetIntentPath));
  EXPECT_FALSE(std::dynamic_pointer_cast<QPaymentInstrumentViewController>(topScreen())->afterFreshIdentityLookup());

  // A country change forces the lookup again.
  driver->tapLeftBarButton();
  driver->advance(1);
  ASSERT_TRUE(chooseCountry(screen, "Canada"));
  driver->advance(0.5);
  EXPECT_TRUE(screen->isCountryPickerChanged());
  driver->tap(screen->signupButton());
  // Exactly 1 works because the record was cleared after the first lookup and the second pass
  // added none.
  ASSERT_TRUE(settleUntil([&] { return lookups() == 1; }));
}

TEST_F(QSignUpViewControllerTest, WithShippingRequiredTheAddressFormComesFirstAndIsKept) {
  // Set before the screen opens, so the requirement is in place for the whole flow.
  QDataModel::sharedInstance()->paymentInfo()->setIsShippingAddressRequired(true);
  auto screen = openSignUp();
  fill(screen, "new.customer@example.com", "Ana", "Lima");
  driver->tap(screen->signupButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignupFlowAddressViewController"; }));
  auto address = std::dynamic_pointer_cast<QSignupFlowAddressViewController>(topScreen());
  // The screens form a chain through nextController: sign-up leads to the address form, which
  // leads to the card screen.
  EXPECT_EQ(screen->nextController(), address);
  EXPECT_TRUE(std::dynamic_pointer_cast<QPaymentInstrumentViewController>(address->nextController()));
  EXPECT_EQ(address->currentUserFlow(), 0u);
  EXPECT_EQ(QDataModel::sharedInstance()->enteredUserInfo()->shippingAddress->countryCode, "US");

  driver->tapLeftBarButton();
  driver->advance(1);
  driver->tap(screen->signupButton());
  // Compares pointers rather than class names: a newly built address form would have the same
  // class name but would not be the one kept from the first pass.
  ASSERT_TRUE(settleUntil([&] { return topScreen() == address; }));
}

TEST_F(QSignUpViewControllerTest, AKnownCustomerIsSwitchedToSignInWithTheNotice) {
  auto screen = openSignUp();
  fill(screen, testing::kReturningCustomer, "Robin", "Meyer");
  driver->tap(screen->signupButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignInViewController"; }));
  // A single controller on the stack shows that sign-in took the place of sign-up instead of being
  // pushed on top of it. The sign-in screen still holds the same sign-up instance, as checked
  // below.
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  auto signIn = std::dynamic_pointer_cast<QSignInViewController>(topScreen());
  EXPECT_EQ(signIn->signUpViewController(), screen);
  EXPECT_FALSE(signIn->userPresentErrorView()->isHidden());
  // The lookup stays required after the switch, unlike the new-customer path, where unchanged
  // values skip it.
  EXPECT_TRUE(screen->isUserLookUpRequired());
  EXPECT_FALSE(sandbox->lastRequestTo(testing::kSetIntentPath));
  // The step may be anywhere among the records. Since at() throws on a missing key, every record
  // visited before the match must carry STEP.
  EXPECT_TRUE(
      std::any_of(records.begin(), records.end(), [](const auto& r) { return r.at("STEP") == "return_to_sign_in"; }));
}

TEST_F(QSignUpViewControllerTest, CookieBannerMatrix) {
  struct Case {
    const char* country;
    const char* locale;
    std::optional<double> storedDaysAgo;
    bool shown;
  };
  // For France a 30-day-old acceptance still counts and a 400-day-old one does not, so the limit
  // lies somewhere between; the rows do not pin it down. The US rows show no banner whatever is
  // stored.
  const Case cases[] = {
      {"FR", "fr-FR", std::nullopt, true}, {"FR", "fr-FR", 30, false},           {"FR", "fr-FR", 400, true},
      {"GB", "en-GB", std::nullopt, true}, {"US", "en-US", std::nullopt, false}, {"US", "en-US", 400, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + (c.storedDaysAgo ? " stored" : " nothing stored"));
    // Leaving the previous sign-up screen accepts its banner: leave it before the stored value is set.
    show(std::make_shared<QViewController>());
    if (c.storedDaysAgo) {
      QDataStorageManager::storeObject(nlohmann::json(dateDaysAgo(*c.storedDaysAgo)), kQSDKCookieBannerAcceptedDate);
    } else {
      QDataStorageManager::removeObjectForKey(kQSDKCookieBannerAcceptedDate);
    }
    // Country and stored date must both be in place before the screen opens, because the banner is
    // checked right after opening.
    setCheckoutLocale(c.country, c.locale);
    auto screen = openSignUp();
    EXPECT_EQ(bannerHeight(screen), c.shown ? QSignUpViewController::kCookieBannerHeight : 0);
    EXPECT_EQ(screen->cookieView()->isHidden(), !c.shown);
    // An old acceptance is forgotten when the banner comes back.
    if (c.shown && c.storedDaysAgo) {
      // Only the French row with 400 days gets here, being the one with both a banner and a stored
      // date.
      EXPECT_FALSE(isStored(kQSDKCookieBannerAcceptedDate));
    }
  }
}

// The banner's text shrinks to its three lines rather than being cut; the names share a row
// without a line above them, each kept clear of the middle.
TEST_F(QSignUpViewControllerTest, TheBannerTextShrinksToFitAndTheNamesShareARow) {
  setCheckoutLocale("FR", "fr-FR");
  auto screen = openSignUp();
  auto banner = screen->cookieViewLabel();
  EXPECT_EQ(banner->numberOfLines(), 3);
  EXPECT_TRUE(banner->adjustsFontSizeToFitWidth());
  EXPECT_DOUBLE_EQ(banner->minimumScaleFactor(), 1.0 / 14);
  auto first = screen->firstNameTextField();
  auto last = screen->lastNameTextField();
  typeInto(first->textField(), "Ana");
  typeInto(last->textField(), "Lima");
  screen->view()->endEditing(true);
  driver->advance(0.5);
  for (const auto& field : {first, last}) EXPECT_TRUE(field->headerBorderView()->isHidden());
  // The trailing edge of the first name and the leading edge of the last name are the two that
  // meet in the middle of the row, so both carry the same inset.
  EXPECT_EQ(first->trailingSpaceForAddClearErrorImage()->constant(), QSignUpViewController::kNameFieldInset);
  EXPECT_EQ(last->leadingSpaceForTextField()->constant(), QSignUpViewController::kNameFieldInset);
}

// The keyboard's height goes under the form (216 points when the keyboard does not say) and
// comes off with it.
TEST_F(QSignUpViewControllerTest, TheKeyboardInsetsTheForm) {
  auto screen = openSignUp();
  auto scroll = screen->scrollView();
  // Added to every expected inset while the keyboard is up: the first row expects 260 plus this
  // value, the others 216 plus this value.
  const double correction = QSDKManager::sharedInstance()->keyBoardCorrectionForiPad();
  auto& center = platform::NotificationCenter::defaultCenter();
  struct Case {
    const char* what;
    platform::UserInfo info;
    double inset;
  };
  // The last number of each Rect is the height. A reported height of 0 is handled like a missing
  // one and gives 216.
  const Case cases[] = {
      {"the keyboard's own height", {{platform::kKeyboardFrameBeginUserInfoKey, platform::Rect(0, 400, 375, 260)}}, 260},
      {"no height given", {}, 216},
      {"a height of 0", {{platform::kKeyboardFrameBeginUserInfoKey, platform::Rect(0, 667, 375, 0)}}, 216},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    center.post(platform::kKeyboardDidShowNotification, nullptr, c.info);
    EXPECT_EQ(scroll->contentInset().bottom, c.inset + correction);
    EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, c.inset + correction);
    center.post(platform::kKeyboardWillHideNotification);
    // Hiding takes the inset to exactly 0, correction included. All rows share one screen, so this
    // also means the next row starts without a leftover inset.
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, 0);
  }
}

TEST_F(QSignUpViewControllerTest, ATouchLeavingOrASecondCountryChoiceAcceptsTheCookies) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way == 0 ? "a touch" : way == 1 ? "leaving" : "a second country choice");
    // Each round ends with an acceptance stored, which would keep the banner away in the next one.
    QDataStorageManager::removeObjectForKey(kQSDKCookieBannerAcceptedDate);
    setCheckoutLocale("FR", "fr-FR");
    auto screen = openSignUp();
    // The banner has to be up first; otherwise the height of 0 checked at the end would prove
    // nothing.
    ASSERT_EQ(bannerHeight(screen), QSignUpViewController::kCookieBannerHeight);
    if (way == 0) driver->tap(screen->qsaTextField()->textField());
    // Pushing another screen over sign-up is what counts as leaving.
    if (way == 1) push(std::make_shared<QPaymentInstrumentViewController>());
    if (way == 2) {
      ASSERT_TRUE(chooseCountry(screen, "Ireland"));
    }
    driver->advance(0.5);
    EXPECT_EQ(bannerHeight(screen), 0);
    EXPECT_EQ(QDataStorageManager::retrieveObjectForKey(kQSDKCookieBannerAcceptedDate), nlohmann::json(dateDaysAgo(0)));
  }
}

TEST_F(QSignUpViewControllerTest, APickedLocaleRelocalisesTheScreen) {
  auto screen = openSignUp();
  std::vector<std::string> titles;
  for (const auto& item : screen->countryPickerView()->qLocaleList()) titles.push_back(item->titleLabel.value_or(""));
  EXPECT_THAT(titles, ::testing::Contains("Canada (français)"));
  // This wheel entry carries a language as well as a country: the checks below expect both CA and
  // fr-CA from one choice, and French text on the screen that is already open.
  ASSERT_TRUE(chooseCountry(screen, "Canada (français)"));
  driver->advance(0.5);
  auto locales = QLocaleManager::sharedInstance();
  EXPECT_EQ(locales->userEnrolledCountry(), "CA");
  EXPECT_EQ(locales->userSelectedLocale(), "fr-CA");
  EXPECT_EQ(screen->selectedCountryforUserSignUp(), "CA");
  EXPECT_THAT(dump(), HasSubstr("Continuer en tant que nouveau client"));
  EXPECT_THAT(dump(), HasSubstr("Nouveau sur Quor Riduvori ?"));
}

TEST_F(QSignUpViewControllerTest, UnderVoiceOverTheSwitchHintFollowsItsStateAndTheSignInBlockIsALink) {
  auto screen = openSignUp();
  EXPECT_EQ(screen->signInContainerView()->accessibilityTraits(), platform::kAccessibilityTraitLink);
  EXPECT_EQ(screen->signInContainerView()->accessibilityHint(), "Double tap to sign in.");
  std::shared_ptr<QGlobalCTASwitch> box;
  // Finds the switch by type, walking the view tree depth first. It is a std::function because the
  // lambda calls itself, and if there were several switches the last one visited would be kept.
  std::function<void(const std::shared_ptr<platform::View>&)> search = [&](const std::shared_ptr<platform::View>& v) {
    if (auto found = std::dynamic_pointer_cast<QGlobalCTASwitch>(v)) box = found;
    for (const auto& child : v->subviews()) search(child);
  };
  search(screen->view());
  ASSERT_TRUE(box);
  auto tapSwitch = [&] { box->sendActionsForControlEvents(platform::kControlEventTouchUpInside); };

  // Without VoiceOver a tap leaves the hint alone.
  tapSwitch();
  // One second is well beyond the 0.25 seconds allowed further down, so a delayed hint would have
  // appeared by now.
  driver->advance(1);
  EXPECT_EQ(box->accessibilityHint(), "");

  driver->setVoiceOverRunning(true);
  // Two taps, so that the hint is checked after each change of the switch.
  for (int tap = 0; tap < 2; ++tap) {
    SCOPED_TRACE(tap);
    tapSwitch();
    const std::string before = box->accessibilityHint();
    driver->advance(0.1);
    EXPECT_EQ(box->accessibilityHint(), before);  // the hint follows only after the delay
    // Together with the 0.1 above this makes 0.25 seconds, so the hint must change later than 0.1
    // and no later than 0.25 seconds after the tap.
    driver->advance(0.15);
    // The hint tells what the next double tap would do, not the present state: while the switch is
    // on, it offers not to remember the user.
    EXPECT_EQ(box->accessibilityHint(), box->isOn()
                                            ? "Double tap, if you do not want to remember this user for future logins."
                                            : "Double tap, if you want to remember this user for future logins.");
  }
}

}  // namespace
}  // namespace quor
