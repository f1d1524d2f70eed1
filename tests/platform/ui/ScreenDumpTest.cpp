/*
 * Builds a sign-in screen with controls in many states, dumps the user interface as text and
 * compares the whole text with a golden file. Before the dump the test pushes the screen onto a
 * navigation controller, types a password, shows an alert and posts accessibility messages.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class SignInScreen : public ViewController {
 public:
  void viewDidLoad() override {
    auto v = view();
    auto title = std::make_shared<Label>(Rect(20, 20, 335, 30));
    title->setLayoutName("titleLabel");
    title->setText("Welcome back");
    v->addSubview(title);
    auto email = std::make_shared<TextField>(Rect(20, 60, 335, 40));
    email->setLayoutName("emailField");
    email->setPlaceholder("Email");
    email->setKeyboardType(KeyboardType::EmailAddress);
    v->addSubview(email);
    password = std::make_shared<TextField>(Rect(20, 110, 335, 40));
    password->setLayoutName("passwordField");
    password->setSecureTextEntry(true);
    v->addSubview(password);
    auto error = std::make_shared<Label>(Rect(20, 150, 335, 20));
    error->setLayoutName("errorLabel");
    error->setText("Please enter a valid email address.");
    v->addSubview(error);
    auto hiddenHint = std::make_shared<Label>(Rect(20, 170, 335, 20));
    // The text makes it plain in the dump or the golden file if the treatment of hidden views
    // changes.
    hiddenHint->setText("never shown");
    hiddenHint->setHidden(true);
    v->addSubview(hiddenHint);
    auto signIn = std::make_shared<Button>(Rect(20, 200, 335, 44));
    signIn->setLayoutName("signInButton");
    signIn->setTitle("Sign In");
    signIn->setEnabled(false);
    v->addSubview(signIn);
    auto remember = std::make_shared<Button>(Rect(20, 250, 44, 44));
    remember->setLayoutName("rememberMe");
    // This button has no title, so the accessibility label is its only text.
    remember->setSelected(true);
    remember->setAccessibilityLabel("Remember me");
    v->addSubview(remember);

    auto right = std::make_shared<Button>(Rect(0, 0, 50, 44));
    right->setAccessibilityLabel("Cancel");
    right->setAccessibilityHint("Double tap to cancel checkout.");
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(right));
  }
  // Null until viewDidLoad has run; a member because the test taps this field and posts a
  // notification about it.
  std::shared_ptr<TextField> password;
};

class ScreenDumpTest : public testing::QuorTest {};

// The golden file is rewritten when QUOR_UPDATE_GOLDEN is set.
TEST_F(ScreenDumpTest, SmallScreenMatchesGoldenAndMasksSecureText) {
  {
    UIDriver driver;
    auto first = std::make_shared<ViewController>();
    auto screen = std::make_shared<SignInScreen>();
    auto nav = NavigationController::withRootViewController(first);
    driver.setRootViewController(nav);
    // The push has to come before the tap, since loading the screen's view is what fills in
    // screen->password.
    nav->pushViewController(screen, false);
    driver.tap(screen->password);
    driver.type("s3cret!");
    auto alert = std::make_shared<AlertView>("Account Locked", "Please reset your password.",
                                             std::weak_ptr<AlertViewDelegate>{}, "Close");
    alert->setTag(7);
    alert->show();
    Accessibility::postAnnouncement("Sign in");
    Accessibility::postNotification(AccessibilityNotification::ScreenChanged, screen->password);

    std::string dump = describe();
    // Checked apart from the golden file: after a rewrite the comparison would pass with any text,
    // but a dump that shows the typed password still fails here.
    EXPECT_EQ(dump.find("s3cret"), std::string::npos);
    auto golden = std::filesystem::path(QUOR_SOURCE_DIR) / "tests/platform/ui/golden/small_screen.txt";
    // The temporary stream closes at the end of this statement, so the read below finds the
    // complete new text. If the golden file is absent, expected stays empty and the comparison
    // fails.
    if (std::getenv("QUOR_UPDATE_GOLDEN")) std::ofstream(golden) << dump;
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
  }
}

}  // namespace
}  // namespace quor::platform
