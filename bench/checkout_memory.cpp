// Resident memory over many checkouts in one process, each made as a customer makes it: the
// merchant's entry call, the sign-in screen (the device has paid before), the password typed,
// "Sign In", the review screen, "Pay", and the merchant's summary once the checkout has closed.
// The sandbox answers from inside this process; animations and the checkout's fixed delays run
// on a virtual clock. After a warm-up (pools, caches, allocator arenas, the sandbox's own
// compressor memory), the resident size is read every thousand checkouts.
//
// Counters: "rss_growth_kb" the resident growth from the end of the warm-up to the last checkout,
// "rss_growth_per_checkout_b" that per checkout, "heap_growth_kb" the allocator's bytes in use over
// the same span (the live objects alone), "rss_<n>_kb" the resident size after n checkouts.
// `--benchmark_filter=/1000/` runs a short case.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/Decimal.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "sandbox/lib/Sandbox.h"
#include "services/QSignInManager.h"
#include "services/QUrls.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "tests/session/RecordingMerchant.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QLoadingViewController.h"

using namespace quor;

namespace {

constexpr const char* kMerchantKey = "sandbox-demo-merchant-key";
constexpr const char* kUser = "returning.customer@example.com";
constexpr const char* kPassword = "Sandbox1!";
constexpr int kWarmUpCheckouts = 300;

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapKilobytes() { return static_cast<long>(mallinfo2().uordblks / 1024); }

struct World {
  sandbox::Sandbox services;
  std::string appHome;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> shop;
  std::unique_ptr<platform::UIDriver> driver;
  std::shared_ptr<testing::RecordingMerchant> merchant = std::make_shared<testing::RecordingMerchant>();
  bool ran = false;  // the run loop ran something since the flag was cleared
  bool ready = false;

  World() {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
    if (!services.start()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) appHome = made;
    platform::Settings::set("APP_HOME", appHome);
    platform::Settings::set("SANDBOX_BASE_URL", services.baseURL());
    platform::Settings::set(kSettingAdHost, services.baseURL());
    platform::resetAllForTests();
    window = std::make_shared<platform::Window>();
    shop = std::make_shared<platform::ViewController>();
    window->setRootViewController(shop);
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::UIDriver>();
    platform::RunLoop::main().setObserver([this](bool running) {
      if (!running) ran = true;
    });
    merchant->payment->merchantInfo()->merchantAPIKey = kMerchantKey;
    merchant->payment->merchantInfo()->userReviewAction = 2;
    merchant->payment->setIsShippingAddressRequired(true);
    // This device has paid before: the checkout opens on sign-in.
    QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
    ready = true;
  }
  ~World() {
    platform::RunLoop::main().setObserver(nullptr);
    services.stop();
    std::error_code ec;
    std::filesystem::remove_all(appHome, ec);
  }

  // Runs the main thread until `done`: blocks as they come, and the virtual clock moved on to the
  // next timer whenever the thread would otherwise wait (at most a second at a time).
  bool pump(const std::function<bool()>& done, double appLimit = 60) {
    auto& loop = platform::RunLoop::main();
    const double start = platform::Clock::current().monotonicTime();
    for (int idle = 0; idle < 2000;) {
      loop.drain();
      if (done()) return true;
      const double at = platform::Clock::current().monotonicTime();
      if (at - start > appLimit) return false;
      const auto due = loop.nextDueTime();
      if (due && *due - at <= 1) {
        loop.advance(std::max(0.0, *due - at));
        continue;
      }
      ran = false;
      if (!loop.runUntil([&] { return ran || done(); }, 0.01)) ++idle;
    }
    return false;
  }
};

template <typename Screen>
std::shared_ptr<Screen> settled() {
  auto top = std::dynamic_pointer_cast<Screen>(platform::ScreenDump::topScreen());
  if (!top || top->appearance() != platform::ViewController::Appearance::Appeared) return nullptr;
  if (QLoadingViewController::sharedInstance()->spinnerLoadCount() != 0) return nullptr;
  return top;
}

// One checkout from the merchant's entry call to the close; true when the merchant was paid.
bool checkout(World& w) {
  w.merchant->summaries.clear();
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(w.merchant);
  library->setQuorServer(2);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(w.merchant);
  library->checkoutWithPayment(w.merchant->payment);
  if (!w.pump([] { return settled<QSignInViewController>() != nullptr; })) return false;
  auto signIn = settled<QSignInViewController>();
  if (signIn->usernameField()->editable()) {
    w.driver->tap(signIn->usernameField()->textField());
    w.driver->type(kUser);
  }
  w.driver->tap(signIn->passwordField()->textField());
  w.driver->type(kPassword);
  signIn->view()->endEditing(true);
  w.driver->tap(signIn->signInButtonForNewUser());
  signIn.reset();
  if (!w.pump([] { return settled<QReviewAndContinueViewController>() != nullptr; })) return false;
  w.driver->tap(w.driver->find("continueButton"));
  if (!w.pump([&] { return !w.merchant->summaries.empty(); })) return false;
  // The close's own requests and writes end while the customer is back in the shop.
  if (!w.pump([&] { return !w.shop->presentedViewController(); })) return false;
  // What the sandbox keeps of the checkout (its intents and orders, the requests it records) is
  // not the library's memory.
  w.services.reset();
  return true;
}

World* made = nullptr;  // lives to the end of the process

void BM_ResidentMemoryOverCheckouts(benchmark::State& state) {
  if (!made) made = new World();
  World& w = *made;
  if (!w.ready) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const long checkouts = state.range(0);
  for (int i = 0; i < kWarmUpCheckouts; ++i) {
    if (!checkout(w)) {
      state.SkipWithError("a warm-up checkout did not finish");
      return;
    }
  }
  for (auto _ : state) {
    const long before = residentKilobytes();
    const long heapBefore = heapKilobytes();
    for (long i = 1; i <= checkouts; ++i) {
      if (!checkout(w)) {
        state.SkipWithError(("checkout " + std::to_string(i) + " did not finish").c_str());
        return;
      }
      if (i % 1000 == 0) state.counters["rss_" + std::to_string(i) + "_kb"] = static_cast<double>(residentKilobytes());
    }
    const long growth = residentKilobytes() - before;
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
    state.counters["rss_growth_per_checkout_b"] = 1024.0 * static_cast<double>(growth) / static_cast<double>(checkouts);
    state.counters["heap_growth_kb"] = static_cast<double>(heapKilobytes() - heapBefore);
  }
}
BENCHMARK(BM_ResidentMemoryOverCheckouts)->Arg(10000)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete made;
  benchmark::Shutdown();
  return 0;
}
