// A whole returning customer's checkout against the loopback sandbox (in this process): the
// password grant, the intent with the wallet, the review screen with the second card centred,
// continue, and the merchant's summary after the close; side by side with the very requests that
// checkout sent, replayed one after another by the bare HTTP client. "Time" is wall time and
// "CPU" the process's CPU time (the sandbox's share included in both). The memory case runs 200
// checkouts in one process and reports the resident size before and after, with the sandbox in a
// process of its own: its workers gzip every reply (a 256 KB compressor state each time) and each
// warms an allocator arena of its own for hundreds of checkouts, which is no cost of the library.
// "heap_*_kb" is the allocator's bytes in use, the live objects alone.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ProcessMemory.h"
#include "bench/SandboxProcess.h"
#include "bench/StandInServices.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/Decimal.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QDataModel.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/Sandbox.h"
#include "services/QIntentManager.h"
#include "services/QSignInManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"

using namespace quor;
using bench::heapKilobytes;
using bench::residentKilobytes;

namespace {

constexpr const char* kMerchantKey = "sandbox-demo-merchant-key";
constexpr const char* kUser = "returning.customer@example.com";
constexpr const char* kPassword = "Sandbox1!";

class Merchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment; }
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& s) override { summary = s; }
  std::shared_ptr<QuorPaymentInfo> payment;
  std::shared_ptr<QuorPaymentSummary> summary;
};

// The process's world: a virtual clock (animations and delays cost no idle time; the network is
// real), the sandbox, the app home, the merchant's window.
struct World {
  World() {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
    if (!services.start()) std::abort();
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) appHome = made;
    platform::Settings::set("APP_HOME", appHome);
    bench::useStandInServices(services.baseURL());
    driver = std::make_unique<platform::UIDriver>();
    host = std::make_shared<platform::ViewController>();
    driver->setRootViewController(host);
  }
  sandbox::Sandbox services;
  std::string appHome;
  std::unique_ptr<platform::UIDriver> driver;
  std::shared_ptr<platform::ViewController> host;
};

World& world() {
  static World* instance = new World();
  return *instance;
}

bool waitFor(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, 10); }

// One checkout; true when the merchant got its summary.
bool checkout() {
  World& w = world();
  auto merchant = std::make_shared<Merchant>();
  auto info = std::make_shared<QuorMerchantInfo>();
  info->merchantAPIKey = kMerchantKey;
  info->displayName = "Demo Outfitters";
  info->userReviewAction = 2;
  merchant->payment = std::make_shared<QuorPaymentInfo>();
  merchant->payment->setMerchantInfo(info);
  merchant->payment->setCurrency("USD");
  merchant->payment->setAmount(platform::Decimal::fromString("42.00"));
  merchant->payment->setIsShippingAddressRequired(true);
  auto model = QDataModel::sharedInstance();
  model->setQuorServer(2);
  model->setPaymentInfo(merchant->payment);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);

  bool signedIn = false;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      kUser, kPassword, [&](const auto& error, const auto&, bool, const auto&) { signedIn = !error; });
  bool intent = false;
  if (!waitFor([&] { return signedIn; })) return false;
  QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto&, const auto& error) { intent = !error; });
  if (!waitFor([&] { return intent; })) return false;

  auto review = std::make_shared<QReviewAndContinueViewController>();
  auto nav = QViewController::baseNavigationController();
  nav->setViewControllers({review}, false);
  QSDKManager::sharedInstance()->setNavVC(nav);
  w.host->presentViewController(nav, false, nullptr);
  w.driver->advance(0.5);
  review->paymentCarousel()->scrollToIndex(static_cast<long>(review->paymentListArray().size()) - 2, false);
  w.driver->drain();
  if (!w.driver->tap("continueButton")) return false;
  if (!waitFor([&] { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; })) return false;
  w.driver->advance(1);
  return merchant->summary != nullptr;
}

// What one checkout sends, as the sandbox received it.
std::vector<sandbox::RecordedRequest> recordOneCheckout() {
  World& w = world();
  w.services.reset();
  if (!checkout()) return {};
  // Fire-and-forget requests (event log, session end) arrive after the summary: wait until
  // nothing new has come for a tenth of a second.
  for (std::size_t seen = 0; seen != w.services.requestCount();) {
    seen = w.services.requestCount();
    platform::DispatchQueue::global().waitUntilIdle();
    platform::RunLoop::main().runUntil([] { return false; }, 0.1);
  }
  return w.services.requests();
}

void BM_ReturningCustomerCheckout(benchmark::State& state) {
  World& w = world();
  const std::size_t requests = recordOneCheckout().size();
  for (auto _ : state) {
    state.PauseTiming();
    w.services.reset();
    state.ResumeTiming();
    if (!checkout()) state.SkipWithError("the checkout did not finish");
    waitFor([&] { return w.services.requestCount() >= requests; });
  }
  state.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(BM_ReturningCustomerCheckout)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SameRequestsByTheBareClient(benchmark::State& state) {
  World& w = world();
  const auto recorded = recordOneCheckout();
  if (recorded.empty()) {
    state.SkipWithError("the checkout did not finish");
    return;
  }
  auto client = platform::SessionManager::managerWithBaseURL(w.services.baseURL());
  auto raw = platform::HTTPResponseSerializer::serializer();
  for (auto _ : state) {
    state.PauseTiming();
    w.services.reset();
    state.ResumeTiming();
    for (const auto& sent : recorded) {
      platform::URLRequest request(w.services.baseURL() + sent.target);
      request.setHTTPMethod(sent.method);
      request.setHTTPBody(sent.body);
      for (const auto& [name, value] : sent.headers) {
        if (name == "Host" || name == "Content-Length" || name == "REMOTE_ADDR" || name == "REMOTE_PORT" ||
            name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
          continue;
        }
        request.setValue(value, name);
      }
      bool done = false;
      client
          ->dataTaskWithRequest(
              request, [&](const auto&, const auto&, const auto&) { done = true; }, raw)
          ->resume();
      if (!waitFor([&] { return done; })) state.SkipWithError("a request did not finish");
    }
  }
  state.counters["requests"] = static_cast<double>(recorded.size());
}
BENCHMARK(BM_SameRequestsByTheBareClient)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);


void BM_ResidentMemoryOver200Checkouts(benchmark::State& state) {
  World& w = world();
  bench::SandboxProcess services;
  if (services.baseURL().empty()) {
    state.SkipWithError("the sandbox program did not start");
    return;
  }
  bench::useStandInServices(services.baseURL());
  for (int i = 0; i < 100; ++i) checkout();  // warm pools, caches and allocator arenas
  for (auto _ : state) {
    const long before = residentKilobytes();
    const long heapBefore = heapKilobytes();
    long half = 0;
    for (int i = 0; i < 200; ++i) {
      if (!checkout()) state.SkipWithError("a checkout did not finish");
      if (i == 99) half = residentKilobytes();
    }
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_after_100_kb"] = static_cast<double>(half);
    state.counters["rss_after_200_kb"] = static_cast<double>(residentKilobytes());
    state.counters["heap_before_kb"] = static_cast<double>(heapBefore);
    state.counters["heap_after_200_kb"] = static_cast<double>(heapKilobytes());
  }
  bench::useStandInServices(w.services.baseURL());
}
BENCHMARK(BM_ResidentMemoryOver200Checkouts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
