#include "tests/support/JourneyTest.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "services/QSignInManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "ui/QLoadingViewController.h"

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
  merchant = std::make_shared<RecordingMerchant>();
  // The merchant the sandbox knows.
  merchant->payment->merchantInfo()->merchantAPIKey = kMerchantKey;
  platform::AtomicFile::setDiskStepObserverForTests(
      [steps = mainThreadDiskSteps_](platform::AtomicFile::DiskStep step, const std::filesystem::path& file) {
        if (!platform::isMainThread()) return;
        steps->push_back((step == platform::AtomicFile::DiskStep::Flush ? "flush of " : "rename onto ") +
                         file.filename().string());
      });
}

void JourneyTest::TearDown() {
  platform::AtomicFile::setDiskStepObserverForTests(nullptr);
  for (const auto& step : *mainThreadDiskSteps_) ADD_FAILURE() << "on the main thread during the journey: " << step;
  // Screens and alerts go before the singletons they talk to are reset.
  if (auto presented = shop->presentedViewController()) presented->dismissViewControllerAnimated(false);
  driver->drain();
  driver.reset();
  shop.reset();
  window.reset();
  SandboxFixture::TearDown();
}

void JourneyTest::deviceCheckedOutBefore() { QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout(); }

bool JourneyTest::openCheckout() {
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(merchant);
  library->setQuorServer(merchant->server);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  library->checkoutWithPayment(merchant->payment);
  return driver->waitFor([&] {
    auto presented = shop->presentedViewController();
    return presented && !presented->isBeingPresented() && !topScreenName().empty();
  });
}

std::string JourneyTest::topScreenName() const {
  if (!shop || !shop->presentedViewController()) return "";
  auto top = platform::ScreenDump::topScreen();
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
        if (topScreenName() != className) return false;
        auto top = platform::ScreenDump::topScreen();
        auto nav = top->navigationController();
        if (top->isBeingPresented() || top->isBeingDismissed()) return false;
        if (nav && (nav->isBeingPresented() || nav->isBeingDismissed())) return false;
        return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0;
      },
      seconds);
  if (!reached) {
    return ::testing::AssertionFailure() << "expected the screen " << className << "; on top: \"" << topScreenName()
                                         << "\", alert: \"" << alertTitle() << "\" \"" << alertMessage() << "\"";
  }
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
  if (driver->waitFor([&] { return !merchant->events.empty(); }, seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the merchant heard nothing; on top: " << topScreenName();
}

std::string JourneyTest::mailedCode(const std::string& kind, const std::string& userName) const {
  std::string code;
  sandbox->withState([&](nlohmann::json& state) {
    if (!state.contains("oneTimeCodes") || !state["oneTimeCodes"].contains(kind)) return;
    const auto& codes = state["oneTimeCodes"][kind];
    if (codes.contains(userName) && codes[userName].contains("code") && codes[userName]["code"].is_string())
      code = codes[userName]["code"];
  });
  return code;
}

bool JourneyTest::typeInto(const std::shared_ptr<platform::View>& field, const std::string& text) {
  if (!driver->tap(field)) return false;
  std::shared_ptr<platform::View> focused = driver->focusedField();
  if (!focused || (focused != field && !focused->isDescendantOfView(field.get()))) return false;
  return driver->type(text);
}

}  // namespace quor::testing
