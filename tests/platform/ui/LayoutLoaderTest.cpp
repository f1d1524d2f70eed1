/*
 * Builds screens from JSON layout files and checks that views, outlets, actions, constraints and
 * gestures end up connected to their owner. The fixture writes one layout into a temporary bundle,
 * and a view controller whose class name matches the file picks it up when its view is first asked
 * for. That layout and its screen contain deliberate mismatches, which must turn into warnings and
 * empty outlets while the rest still loads. Further tests cover the reuse of a document once read,
 * and handlers whose owner is gone.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

// A custom view class that reads a property of its own and wakes after binding.
class BadgeView : public View {
 public:
  // The base call handles the properties that views have in common. The index is replaced only if
  // the node gives a number, so a layout without one keeps the 0.
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override {
    View::applyLayoutProperties(node, context);
    if (auto v = LayoutContext::number(node, "pageIndex")) pageIndex = static_cast<int>(*v);
  }
  void awakeFromLayout() override { awake = true; }
  int pageIndex = 0;
  bool awake = false;
};

// The layout names "owner" as delegate of both the text field and the tap recogniser, so the
// screen has to implement both interfaces.
class LoginScreen : public ViewController, public TextFieldDelegate, public GestureRecognizerDelegate {
 public:
  // Connects the names used in the layout with the members and handlers of this screen. The loader
  // does the matching, so a name without a counterpart shows up only as a warning there.
  void bindLayout(LayoutBinder& b) override {
    b.outlet("titleLabel", titleLabel);
    b.outlet("emailField", emailField);
    b.outlet("signInButton", signInButton);
    b.outlet("badge", badge);
    b.outlet("buttonHeight", buttonHeight);
    b.outlet("dismissKeyboardTapGestureRecognizer", tap);
    // No view in the layout has this name, so the member must stay null.
    b.outlet("notThere", missing);
    // Binds an existing name a second time, now to a Button although the view is a Label. The
    // outlet must stay null and leave the first binding intact.
    b.outlet("titleLabel", wrongClass);
    // Handlers come in two forms: this one receives the control that sent the event, the next
    // takes no argument. Both capture the bare screen, so neither may run after the screen is
    // destroyed.
    b.action("signInButtonClicked", [this](Control&) { ++clicks; });
    b.action("dismissKeyboard", [this] { ++dismissals; });
  }
  void viewDidLoad() override { ++loads; }
  std::shared_ptr<Label> titleLabel;
  // A weak outlet: it does not keep the field alive, so the test has to lock it before use.
  std::weak_ptr<TextField> emailField;
  std::shared_ptr<Button> signInButton;
  std::shared_ptr<BadgeView> badge;
  std::shared_ptr<LayoutConstraint> buttonHeight;
  std::shared_ptr<TapGestureRecognizer> tap;
  std::shared_ptr<View> missing;
  std::shared_ptr<Button> wrongClass;
  int clicks = 0, dismissals = 0, loads = 0;
};

// Two entries are wrong on purpose: the touchDown action names a handler that the screen does not
// register, and the last subview has an unknown class.
const char* kLayout = R"({"views": [{
  "class": "View", "frame": [0, 0, 375, 667], "backgroundColor": "#FFFFFF",
  "subviews": [
    {"class": "Label", "outlet": "titleLabel", "frame": [20, 20, 335, 30], "text": "Sign In", "numberOfLines": 0},
    {"class": "TextField", "outlet": "emailField", "frame": [20, 60, 335, 40], "placeholder": "Email",
     "keyboardType": "email", "delegate": "owner"},
    {"class": "Button", "outlet": "signInButton", "frame": [20, 120, 335, 44], "title": "Sign In",
     "states": {"disabled": {"title": "Wait"}},
     "actions": {"touchUpInside": "signInButtonClicked", "touchDown": "noSuchHandler"},
     "constraints": [{"outlet": "buttonHeight", "attribute": "height", "constant": 44, "priority": 750}]},
    {"class": "BadgeView", "outlet": "badge", "pageIndex": 3},
    {"class": "NoSuchClass", "id": "mystery"}
  ],
  "gestures": [{"class": "TapGestureRecognizer", "outlet": "dismissKeyboardTapGestureRecognizer",
                "action": "dismissKeyboard", "cancelsTouchesInView": false, "delegate": "owner"}]
}]})";

class LayoutLoaderTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    // Must come before any load. A class name missing from the registry gives a plain View, and
    // the badge outlet would then not match its type.
    ViewClassRegistry::registerClass<BadgeView>("BadgeView");
    bundle = appHome / "QuorCheckoutLibrary.bundle";
    std::filesystem::create_directories(bundle / "layouts");
    std::ofstream(bundle / "layouts" / "LoginScreen.json") << kLayout;
    Settings::set("BUNDLE_PATH", bundle.string());
  }
  std::filesystem::path bundle;
};

TEST_F(LayoutLoaderTest, ScreenLoadsItsLayoutBindsOutletsAndActions) {
  UIDriver driver;
  auto screen = std::make_shared<LoginScreen>();
  // Showing the screen asks for its view, which loads the layout, binds it and calls viewDidLoad
  // once.
  driver.setRootViewController(screen);
  EXPECT_EQ(screen->loads, 1);
  ASSERT_TRUE(screen->titleLabel);
  EXPECT_EQ(screen->titleLabel->text(), "Sign In");
  auto email = screen->emailField.lock();
  ASSERT_TRUE(email);
  EXPECT_EQ(email->keyboardType(), KeyboardType::EmailAddress);
  // With several base classes the delegate part can have a different address from the screen
  // itself, so the pointer is cast to that base before comparing.
  EXPECT_EQ(email->delegate().get(), static_cast<TextFieldDelegate*>(screen.get()));
  ASSERT_TRUE(screen->badge);
  EXPECT_EQ(screen->badge->pageIndex, 3);
  EXPECT_TRUE(screen->badge->awake);
  ASSERT_TRUE(screen->buttonHeight);
  EXPECT_EQ(screen->buttonHeight->constant(), 44);
  EXPECT_EQ(screen->buttonHeight->priority(), 750);
  EXPECT_EQ(screen->buttonHeight->firstItem(), screen->signInButton);
  ASSERT_TRUE(screen->tap);
  EXPECT_FALSE(screen->tap->cancelsTouchesInView());
  EXPECT_FALSE(screen->missing);
  EXPECT_FALSE(screen->wrongClass);
  // The layout sets "Wait" for the disabled state only. The button is enabled again afterwards, as
  // a disabled one would send nothing on the tap below.
  screen->signInButton->setEnabled(false);
  EXPECT_EQ(screen->signInButton->currentTitle(), "Wait");
  screen->signInButton->setEnabled(true);

  // The second tap is tried only if finding the text did not work, so a successful first tap is
  // not repeated and the count stays at one.
  EXPECT_TRUE(driver.tap("Sign In") || driver.tap(screen->signInButton));
  EXPECT_EQ(screen->clicks, 1);
  driver.tap(screen->titleLabel);  // a label lets the tap through to the view's recogniser
  EXPECT_EQ(screen->dismissals, 1);
  // The action carries the owner as its target.
  ASSERT_FALSE(screen->signInButton->actions().empty());
  // The cast to void gives the address of the whole object, whichever base class the pointer was
  // obtained through.
  EXPECT_EQ(screen->signInButton->actions().front().target, dynamic_cast<const void*>(screen.get()));
}

TEST_F(LayoutLoaderTest, ProblemsAreWarningsNotCrashes) {
  auto owner = std::make_shared<LoginScreen>();
  auto loaded = LayoutLoader::loadLayout("LoginScreen", owner);
  ASSERT_TRUE(loaded);
  // Looks for a piece of text in the warnings, so the tests depend neither on their order nor on
  // their full wording.
  auto has = [&](const std::string& text) {
    for (auto& w : loaded->warnings)
      if (w.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("unknown class NoSuchClass"));
  EXPECT_TRUE(has("noSuchHandler"));
  EXPECT_TRUE(has("notThere"));
  EXPECT_TRUE(has("another class"));
  // The element of unknown class is still built as a plain View and can be found under its id.
  EXPECT_EQ(loaded->views.at("mystery")->className(), "View");

  // Empty text, text that is no JSON, an array at the top, and views that are a number or have a
  // number as class. Each may give no result or at most one view, but must not throw.
  for (const char* bad : {"", "not json", "[1,2]", R"({"views": [3, {"class": 7}]})"}) {
    SCOPED_TRACE(bad);
    auto result = LayoutLoader::loadLayoutFromString(bad, owner);
    if (result) {
      EXPECT_LE(result->topLevelViews.size(), 1u);
    }
  }
}

// A screen opened again builds from the document read the first time: its own views, bound to
// its own owner, with no second read of the file.
TEST_F(LayoutLoaderTest, AFileIsReadOnceAndEveryLoadBuildsItsOwnViews) {
  auto first = std::make_shared<LoginScreen>();
  auto second = std::make_shared<LoginScreen>();
  first->view();
  // The file is gone before the second screen loads, so that screen can only be built from the
  // document already in memory.
  std::filesystem::remove(bundle / "layouts" / "LoginScreen.json");
  second->view();
  EXPECT_EQ(LayoutLoader::layoutFileReads(), 1u);
  ASSERT_TRUE(first->signInButton && second->signInButton);
  // The document is shared, the views are not; otherwise a tap on one screen would reach the
  // other's handlers.
  EXPECT_NE(first->signInButton, second->signInButton);
  second->signInButton->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(first->clicks, 0);
  EXPECT_EQ(second->clicks, 1);
  // Another bundle folder has layouts of its own.
  const auto other = appHome / "Other.bundle";
  std::filesystem::create_directories(other / "layouts");
  std::ofstream(other / "layouts" / "LoginScreen.json") << R"({"views": [{"class": "View"}]})";
  Settings::set("BUNDLE_PATH", other.string());
  auto loaded = LayoutLoader::loadLayout("LoginScreen", std::make_shared<LoginScreen>());
  ASSERT_TRUE(loaded);
  // The map holds views that have an outlet or id. The only view here has neither, so an empty map
  // also shows that the new bundle's file was used and not the one read earlier.
  EXPECT_TRUE(loaded->views.empty());
  EXPECT_EQ(LayoutLoader::layoutFileReads(), 2u);
}

TEST_F(LayoutLoaderTest, MissingLayoutGivesAPlainViewAndHandlersStopWithTheirOwner) {
  // Takes over the base constructors so that a layout name can be passed in.
  struct Plain : ViewController {
    using ViewController::ViewController;
    void viewDidLoad() override { loaded = true; }
    bool loaded = false;
  };
  auto plain = std::make_shared<Plain>("NoSuchLayout");
  ASSERT_TRUE(plain->view());
  // Even without a layout file, the screen gets an empty view and its viewDidLoad call.
  EXPECT_TRUE(plain->loaded);
  EXPECT_TRUE(plain->view()->subviews().empty());
  EXPECT_FALSE(LayoutLoader::loadLayout("../LoginScreen", plain));

  auto owner = std::make_shared<LoginScreen>();
  auto loaded = LayoutLoader::loadLayout("LoginScreen", owner);
  // Holding the button separately keeps it alive after its owner is gone.
  auto button = std::dynamic_pointer_cast<Button>(loaded->views.at("signInButton"));
  owner.reset();
  // The handler captured the bare screen, so running it now would write to freed memory. The owner
  // must be checked before the call.
  button->sendActionsForControlEvents(kControlEventTouchUpInside);  // runs nothing, crashes nothing
  SUCCEED();
}

}  // namespace
}  // namespace quor::platform
