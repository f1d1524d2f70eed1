/*
 * Puts a shop screen in a window, opens the checkout over it and lets a test follow the screens
 * through polled waits. The waits run their conditions through the driver, while the readers look
 * up the top screen and the newest alert afresh on each call, so no result is cached between
 * steps. Two checks run beside the test's own assertions: the bar is compared with the top screen
 * after each driver action, and disk steps made on the main thread are collected and reported in
 * teardown. SetUp must have run before any helper, since it creates the window, shop, driver and
 * merchant they share.
 */
#include "tests/support/JourneyTest.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/MainThread.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "services/QSignInManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "ui/QCustomNavBar.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"
#include "ui/QViewController.h"

namespace quor::testing {

void JourneyTest::SetUp() {
  SandboxFixture::SetUp();
  window = std::make_shared<platform::Window>();
  shop = std::make_shared<platform::ViewController>();
  shop->setTitle("Shop");
  window->setRootViewController(shop);
  window->makeKeyAndVisible();
  driver = std::make_unique<platform::UIDriver>();
  driver->actAsCustomer();
  // The callback holds a bare `this`, so the driver must not outlive the fixture's screens;
  // TearDown therefore drops the driver before the shop.
  driver->setAfterEachAction([this] { checkBarBelongsToTopScreen(); });
  merchant = std::make_shared<RecordingMerchant>();
  // The merchant the sandbox knows.
  merchant->payment->merchantInfo()->merchantAPIKey = kMerchantKey;
  // Installed last, so disk work done earlier in SetUp is not counted. The lambda shares ownership
  // of the list and does not touch the fixture, so the list stays valid for as long as the
  // observer does.
  platform::AtomicFile::setDiskStepObserverForTests(
      [steps = mainThreadDiskSteps_](platform::AtomicFile::DiskStep step, const std::filesystem::path& file) {
        // Steps on other threads are dropped before the list is touched, so only the main thread
        // appends and the vector needs no lock.
        if (!platform::isMainThread()) return;
        steps->push_back((step == platform::AtomicFile::DiskStep::Flush ? "flush of " : "rename onto ") +
                         file.filename().string());
      });
}

void JourneyTest::TearDown() {
  // The observer goes first, so disk work done by the teardown itself cannot fail the test. Each
  // recorded step then becomes its own failure.
  platform::AtomicFile::setDiskStepObserverForTests(nullptr);
  for (const auto& step : *mainThreadDiskSteps_) ADD_FAILURE() << "on the main thread during the journey: " << step;
  // Screens and alerts go before the singletons they talk to are reset.
  if (auto presented = shop->presentedViewController()) presented->dismissViewControllerAnimated(false);
  // Work queued by the dismissal runs here, while the window, the shop and the driver still exist.
  driver->drain();
  driver.reset();
  shop.reset();
  window.reset();
  SandboxFixture::TearDown();
}

void JourneyTest::deviceCheckedOutBefore() { QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout(); }

bool JourneyTest::openCheckout() {
  auto library = QMCommLibrary::sharedInstance();
  // The merchant is registered with both the library and the SDK manager, and the server is set,
  // before the checkout call that may need them.
  library->setDelegate(merchant);
  library->setQuorServer(merchant->server);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  library->checkoutWithPayment(merchant->payment);
  // A presented controller alone is not enough: its transition must have ended and a screen other
  // than the shop must be on top. The result is false when the driver gives up waiting.
  return driver->waitFor([&] {
    auto presented = shop->presentedViewController();
    return presented && !presented->isBeingPresented() && !topScreenName().empty();
  });
}

std::string JourneyTest::topScreenName() const {
  if (!shop || !shop->presentedViewController()) return "";
  auto top = platform::ScreenDump::topScreen();
  // The shop itself never counts as a checkout screen, even while something is presented over it.
  return top && top != shop ? top->className() : "";
}

std::string JourneyTest::alertTitle() const {
  auto alert = platform::AlertStack::shared().top();
  return alert ? alert->alertTitle() : "";
}

std::string JourneyTest::alertMessage() const {
  auto alert = platform::AlertStack::shared().top();
  return alert ? alert->alertMessage() : "";
}

::testing::AssertionResult JourneyTest::waitForScreen(const std::string& className, double seconds) {
  const bool reached = driver->waitFor(
      [&] {
        // A matching name also proves that a top screen exists, which is why `top` is used below
        // without a null check.
        if (topScreenName() != className) return false;
        auto top = platform::ScreenDump::topScreen();
        auto nav = top->navigationController();
        if (top->isBeingPresented() || top->isBeingDismissed()) return false;
        // A transition may belong to the navigation container and not to the screen inside it, so
        // both are asked.
        if (nav && (nav->isBeingPresented() || nav->isBeingDismissed())) return false;
        return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0;
      },
      seconds);
  if (!reached) {
    return ::testing::AssertionFailure() << "expected the screen " << className << "; on top: \"" << topScreenName()
                                         << "\", alert: \"" << alertTitle() << "\" \"" << alertMessage() << "\"";
  }
  // This pause runs after the condition held, so whatever falls due in that half second has
  // already happened when the caller goes on.
  driver->advance(0.5);  // the customer looks at the screen
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::waitForAlert(const std::string& title, double seconds) {
  const bool shown = driver->waitFor(
      [&] {
        auto alert = platform::AlertStack::shared().top();
        return alert && (title.empty() || alert->alertTitle() == title);
      },
      seconds);
  if (!shown) {
    return ::testing::AssertionFailure() << "expected an alert \"" << title << "\"; shown: \"" << alertTitle()
                                         << "\", on top: " << topScreenName();
  }
  driver->advance(0.5);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::waitForOutcome(double seconds) {
  // Any recorded event ends the wait, so an event from before the call satisfies it at once.
  if (driver->waitFor([&] { return !merchant->events.empty(); }, seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the merchant heard nothing; on top: " << topScreenName();
}

std::string JourneyTest::mailedCode(const std::string& kind, const std::string& userName) const {
  std::string code;
  sandbox->withState([&](nlohmann::json& state) {
    // Each level is tested before it is indexed: `[]` on the mutable state would insert a missing
    // key, and on the const `codes` a missing key is not allowed. The code stays "" if any level
    // is absent or not a string.
    if (!state.contains("oneTimeCodes") || !state["oneTimeCodes"].contains(kind)) return;
    const auto& codes = state["oneTimeCodes"][kind];
    if (codes.contains(userName) && codes[userName].contains("code") && codes[userName]["code"].is_string())
      code = codes[userName]["code"];
  });
  return code;
}

std::vector<double> JourneyTest::pausesAcross(double seconds) {
  std::vector<double> pauses;
  // Counting whole quarters keeps the values exact. For 0.6 the list is 0, 0.25, 0.5, 30; for a
  // negative length it is just 30.
  for (int quarter = 0; quarter * 0.25 <= seconds; ++quarter) pauses.push_back(quarter * 0.25);
  pauses.push_back(30);
  return pauses;
}

bool JourneyTest::typeInto(const std::shared_ptr<platform::View>& field, const std::string& text) {
  if (!driver->tap(field)) return false;
  std::shared_ptr<platform::View> focused = driver->focusedField();
  // Focus may land on a text field nested inside the tapped view, so a descendant is accepted. Any
  // other focus stops here, because the text would go into the wrong field.
  if (!focused || (focused != field && !focused->isDescendantOfView(field.get()))) return false;
  return driver->type(text);
}

namespace {

// What is wrong with one side of the bar, "" when nothing: the item is placed exactly when the
// screen asks for it, and a placed item shows its button, enabled as the screen says.
std::string barSideBreach(const char* side, const std::shared_ptr<platform::BarButtonItem>& item,
                          const std::shared_ptr<platform::View>& ownView,
                          const std::shared_ptr<platform::Button>& button, bool show, bool enable) {
  const std::string name(side);
  // On a hidden side the only demand is that no item is placed; `enable` and the button are not
  // looked at.
  if (!show) return item ? name + " button shown, the screen hides it" : "";
  if (!item) return name + " button missing, the screen shows it";
  if (item->customView() != ownView || !button) return name + " item is not the bar's button";
  if (ownView->isHidden() || button->isHidden()) return name + " button hidden";
  // The button and its bar item each carry an enabled flag, and both must agree with the screen.
  if (button->isEnabled() != enable || item->isEnabled() != enable)
    return name + " button " + (button->isEnabled() ? "enabled" : "disabled") + ", the screen has it " +
           (enable ? "enabled" : "disabled");
  return "";
}

}  // namespace

void JourneyTest::checkBarBelongsToTopScreen() {
  // One breach often persists over later steps, so after the first report the check stays silent
  // for the rest of the test.
  if (barBreachReported_ || !shop) return;
  auto nav = std::dynamic_pointer_cast<QNavigationController>(shop->presentedViewController());
  // Nothing is compared while the container has no view yet or is on its way out.
  if (!nav || !nav->isViewLoaded() || nav->isBeingDismissed()) return;
  auto top = std::dynamic_pointer_cast<QViewController>(nav->topViewController());
  auto bar = nav->customNavBar();
  if (!top || !bar) return;
  auto item = top->navigationItem();
  std::string breach;
  // The cast to the protocol type matters: with several base classes the protocol part can sit at
  // another address than the object, so both sides are compared as the same type.
  if (bar->customDelegate().get() != static_cast<QViewControllerCustomNavBarProtocol*>(top.get()))
    breach = "the bar reports its taps to another screen";
  else if (nav->navigationControllerDelegate().get() != static_cast<QNavigationViewControllerProtocol*>(top.get()))
    breach = "the container tells another screen of its pops";
  // The delegates come first, then the left side, then the right; a later check runs only while no
  // breach is found, so the message names the first one.
  if (breach.empty())
    breach = barSideBreach("left", item->leftBarButtonItem(), bar->leftNavView(), bar->leftNavButton(),
                           top->showLeftNavBarButton(), top->enableLeftNavBarButton());
  if (breach.empty())
    breach = barSideBreach("right", item->rightBarButtonItem(), bar->rightNavView(), bar->rightNavButton(),
                           top->showRightNavBarButton(), top->enableRightNavBarButton());
  if (breach.empty()) return;
  barBreachReported_ = true;
  ADD_FAILURE() << "after this step the bar does not belong to the screen on top (" << top->className()
                << "): " << breach << "\n"
                << driver->describe();
}

}  // namespace quor::testing
