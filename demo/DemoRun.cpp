#include "demo/DemoRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "demo/DemoLocale.h"
#include "platform/base/Clock.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QValidSDKVersionInfo.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "ui/QLoadingViewController.h"

namespace quor::demo {

namespace {

std::filesystem::path makeAppHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-demo-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) return made;
  return {};
}

}  // namespace

DemoRun::DemoRun(sandbox::Sandbox& services, bool virtualTime) : services_(services), virtualTime_(virtualTime) {
  freshDevice();
}

DemoRun::~DemoRun() {
  driver_.reset();
  window_.reset();
  shop_.reset();
  platform::DispatchQueue::global().waitUntilIdle();
  platform::RunLoop::main().drain();
  platform::resetAllForTests();
  std::error_code ignored;
  if (!appHome_.empty()) std::filesystem::remove_all(appHome_, ignored);
}

void DemoRun::freshDevice() {
  std::error_code ignored;
  if (!appHome_.empty()) std::filesystem::remove_all(appHome_, ignored);
  appHome_ = makeAppHome();
  services_.reset();
  // A new device speaks the default language again, whatever the last flow set.
  platform::Device::resetProfile();
  restartApp();
}

void DemoRun::restartApp() {
  driver_.reset();
  window_.reset();
  shop_.reset();
  // Everything of the library's starts again as in a new process; the app home stays.
  platform::DispatchQueue::global().waitUntilIdle();
  platform::RunLoop::main().reset();
  if (virtualTime_) {
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
  } else {
    platform::Clock::install(std::make_shared<platform::RealClock>());
  }
  platform::NotificationCenter::defaultCenter().reset();
  platform::Settings::set("APP_HOME", appHome_.string());
  platform::Settings::set("SANDBOX_BASE_URL", services_.baseURL());
  // The map service (place suggestions, Indian postal codes) is the sandbox too; its keys stay
  // whatever the environment gives (the sandbox asks only that one is sent).
  platform::Settings::set("MAPS_BASE_URL", services_.baseURL());
  if (platform::Settings::get("MAPS_API_KEY_OTHER").empty()) platform::Settings::set("MAPS_API_KEY_OTHER", "demo");
  if (platform::Settings::get("MAPS_API_KEY_SANDBOX").empty()) platform::Settings::set("MAPS_API_KEY_SANDBOX", "demo");
  platform::resetAllForTests();
  makeShopWindow();
  fetchSupportedVersions();
}

void DemoRun::makeShopWindow() {
  window_ = std::make_shared<platform::Window>();
  shop_ = std::make_shared<platform::ViewController>();
  shop_->setTitle("Demo Shop");
  window_->setRootViewController(shop_);
  window_->makeKeyAndVisible();
  driver_ = std::make_unique<platform::UIDriver>();
  merchant_ = std::make_shared<DemoMerchant>();
  applyDemoLocale(*this, demoLocaleFromSettings());
}

// The library's button set-up fetches the supported versions before the first checkout; the
// shop here opens the checkout without a button, so it asks once itself.
void DemoRun::fetchSupportedVersions() {
  auto client = platform::SessionManager::managerWithBaseURL(services_.baseURL());
  auto serializer = platform::JSONRequestSerializer::serializer();
  serializer->setTimeoutInterval(30);
  serializer->setHTTPShouldHandleCookies(false);
  serializer->setValue("application/json", "Accept");
  client->setRequestSerializer(serializer);
  bool done = false;
  client->GET(
      "mobile-sdk-version", nullptr,
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::ResponseObject& body) {
        auto info = QValidSDKVersionInfo::sharedInstance();
        info->setSdkVersionCheckStatus(QValidSDKVersionInfo::kReceived);
        info->readFromJSONDictionary(body.json());
        done = true;
      },
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::Error& error, const platform::ResponseObject&) {
        std::printf("Supported versions could not be fetched: %s (%ld)\n", error.localizedDescription().c_str(),
                    error.code());
        done = true;
      });
  waitFor([&] { return done; });
}

bool DemoRun::openCheckout() {
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(merchant_);
  library->setQuorServer(merchant_->quorServer());
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant_);
  library->checkoutWithPayment(merchant_->paymentInfo());
  return waitFor([&] {
    auto presented = shop_->presentedViewController();
    return presented && !presented->isBeingPresented() && !topScreenClass().empty();
  });
}

bool DemoRun::waitFor(const std::function<bool()>& done, double seconds) {
  auto& loop = platform::RunLoop::main();
  const double start = platform::Clock::current().monotonicTime();
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (loop.runUntil(done, virtualTime_ ? 0.005 : 0.05)) return true;
    if (platform::Clock::current().monotonicTime() - start >= seconds) return false;
    if (std::chrono::steady_clock::now() >= realDeadline) return false;
    if (virtualTime_) loop.advance(0.05);
  }
}

bool DemoRun::waitForScreen(const std::string& className, double seconds) {
  bool reached = waitFor(
      [&] {
        if (topScreenClass() != className) return false;
        auto top = platform::ScreenDump::topScreen();
        auto nav = top ? top->navigationController() : nullptr;
        if (top->isBeingPresented() || top->isBeingDismissed()) return false;
        if (nav && (nav->isBeingPresented() || nav->isBeingDismissed())) return false;
        return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0;
      },
      seconds);
  if (reached) settle(0.5);
  return expect(reached, "the screen " + className + " (on top: " + topScreenClass() + ")");
}

void DemoRun::settle(double seconds) {
  const double until = platform::Clock::current().monotonicTime() + seconds;
  waitFor([&] { return platform::Clock::current().monotonicTime() >= until; }, seconds + 1);
}

std::string DemoRun::topScreenClass() const {
  if (!shop_ || !shop_->presentedViewController()) return "";
  auto top = platform::ScreenDump::topScreen();
  return top && top != shop_ ? top->className() : "";
}

void DemoRun::print(const std::string& heading) const {
  std::printf("\n--- %s\n%s", heading.c_str(), platform::ScreenDump::describe().c_str());
  std::fflush(stdout);
}

bool DemoRun::expect(bool condition, const std::string& what) {
  if (!condition) {
    failed_ = true;
    std::printf("!!! expected %s\n", what.c_str());
  }
  return condition;
}

}  // namespace quor::demo
