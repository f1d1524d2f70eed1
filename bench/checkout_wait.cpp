// What the customer waits for in a returning customer's checkout, over a network with a round-trip
// time (RTT) of 20, 50 and 100 ms: the sandbox program runs in a process of its own behind a
// relay that delays every byte by half the RTT and a new connection by a whole one
// (bench/LatencyProxy.h). The customer opens the checkout, types the password on the sign-in
// screen, taps "Sign In" and waits for the review screen (the password grant, then the intent),
// looks at it, taps "Pay" and waits for the merchant's summary (the intent update). Their waiting
// is the two stretches from each tap to its end; the time they spend typing and looking is not.
// Animations and the checkout's fixed delays run on a virtual clock, so they cost no wall time.
//
// The baseline is bare libcurl replaying the very requests that checkout sent, in the same order:
// the ones the customer waits for one after another on one kept-alive connection (opened before
// the customer taps, as the library opens its own while the sign-in screen shows), the others on
// a thread of their own alongside. The library's share is (checkout - baseline) / checkout.
//
// Counters: "wait_ms" the customer's wait, "floor_ms" the baseline's, "library_ms" and
// "library_share_pct" the difference; "new_conn_waits" the requests the customer waited for that
// went out first on a new connection; "main_fsyncs" disk flushes on the main thread during the
// waits; "longest_main_ms" the longest block, timer or touch the main thread ran without a break
// during the waits (medians over the iterations, except the counts, which are totals per
// checkout at their worst). A table of the same figures is printed at the end.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/LatencyProxy.h"
#include "bench/SandboxProcess.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/Decimal.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QValidSDKVersionInfo.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "services/QSignInManager.h"
#include "services/QUrls.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "tests/session/RecordingMerchant.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QLoadingViewController.h"

using namespace quor;

// ---------------------------------------------------------------- disk flushes by thread

namespace {
std::atomic<long> mainThreadFlushes{0};
std::atomic<long> allFlushes{0};

template <typename F>
F realFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void countFlush() {
  ++allFlushes;
  if (!platform::isMainThread()) return;
  ++mainThreadFlushes;
  if (std::getenv("QUOR_BENCH_TRACE_FLUSH")) {
    void* frames[24];
    backtrace_symbols_fd(frames, backtrace(frames, 24), 2);
    std::fprintf(stderr, "----\n");
  }
}
}  // namespace

// Every flush the library makes goes through these (the program's own definitions come before
// the C library's).
extern "C" int fsync(int fd) {
  static auto real = realFunction<int (*)(int)>("fsync");
  countFlush();
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  static auto real = realFunction<int (*)(int)>("fdatasync");
  countFlush();
  return real(fd);
}

namespace {

constexpr const char* kMerchantKey = "sandbox-demo-merchant-key";
constexpr const char* kUser = "returning.customer@example.com";
constexpr const char* kPassword = "Sandbox1!";

using bench::LatencyProxy;
using Request = LatencyProxy::Request;

double now() { return LatencyProxy::now(); }

// The main thread's unbroken stretches: every block and timer of the run loop, and every touch.
struct MainThreadWatch {
  bool measuring = false;
  bool ran = false;  // an item ran since the flag was cleared
  double longest = 0;
  double startedAt = 0;
  int depth = 0;
  void enter() {
    if (depth++ == 0) startedAt = now();
  }
  void leave() {
    if (--depth != 0) return;
    ran = true;
    if (measuring) longest = std::max(longest, now() - startedAt);
  }
};

// The requests the customer waits for: the password grant, the intent and its update.
bool isCritical(const Request& r) {
  const auto has = [&](const char* part) { return r.target.find(part) != std::string::npos; };
  return has("/oauth2/token") || (has("/xo/account/") && has("/intent")) || (has("/xo/intent/") && r.method == "PUT");
}

struct World {
  bench::SandboxProcess sandbox;
  std::unique_ptr<LatencyProxy> proxy;
  std::string appHome;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> shop;
  std::unique_ptr<platform::UIDriver> driver;
  std::shared_ptr<testing::RecordingMerchant> merchant = std::make_shared<testing::RecordingMerchant>();
  MainThreadWatch watch;
  bool ready = false;

  World() {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
    const std::string& base = sandbox.baseURL();
    if (base.empty()) return;
    proxy = std::make_unique<LatencyProxy>(std::atoi(base.substr(base.rfind(':') + 1).c_str()));
    if (!proxy->start()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) appHome = made;
    platform::Settings::set("APP_HOME", appHome);
    platform::Settings::set("SANDBOX_BASE_URL", proxy->baseURL());
    // The ad ping goes to the stand-in too (the default host is no real one).
    platform::Settings::set(kSettingAdHost, proxy->baseURL());
    platform::resetAllForTests();
    window = std::make_shared<platform::Window>();
    shop = std::make_shared<platform::ViewController>();
    window->setRootViewController(shop);
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::UIDriver>();
    platform::RunLoop::main().setObserver([this](bool running) { running ? watch.enter() : watch.leave(); });

    auto info = std::make_shared<QuorMerchantInfo>();
    info->merchantAPIKey = kMerchantKey;
    info->displayName = "Demo Outfitters";
    info->userReviewAction = 2;
    merchant->payment = std::make_shared<QuorPaymentInfo>();
    merchant->payment->setMerchantInfo(info);
    merchant->payment->setCurrency("USD");
    merchant->payment->setAmount(platform::Decimal::fromString("42.00"));
    merchant->payment->setIsShippingAddressRequired(true);
    ready = fetchSupportedVersions();
    // This device has paid before: the checkout opens on sign-in.
    QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  }

  // Runs the main thread until `done`: blocks as they come, and the virtual clock moved on to the
  // next timer whenever the thread would otherwise wait for it (at most a second ahead, and a few
  // seconds in all, so that no request's time-out on that clock runs out meanwhile).
  bool pump(const std::function<bool()>& done, double realLimit = 10) {
    auto& loop = platform::RunLoop::main();
    const double deadline = now() + realLimit;
    double skipped = 0;
    for (;;) {
      loop.drain();
      if (done()) return true;
      if (now() > deadline) return false;
      const double at = platform::Clock::current().monotonicTime();
      const auto due = loop.nextDueTime();
      if (due && *due - at <= 1 && skipped < 5) {
        skipped += std::max(0.0, *due - at);
        loop.advance(std::max(0.0, *due - at));
        continue;
      }
      watch.ran = false;
      loop.runUntil([&] { return watch.ran || done(); }, 0.05);
    }
  }
  // The customer reading or typing: a few round trips, and until no byte has crossed the network
  // for two of them (what the screen started has finished).
  bool think() {
    const double rtt = proxy->roundTrip();
    const double until = now() + 4 * rtt;
    return pump([&] { return now() >= until && proxy->quietSeconds() >= 2 * rtt; });
  }

  bool fetchSupportedVersions() {
    auto client = platform::SessionManager::managerWithBaseURL(proxy->baseURL());
    auto serializer = platform::JSONRequestSerializer::serializer();
    serializer->setValue("application/json", "Accept");
    client->setRequestSerializer(serializer);
    bool done = false, fetched = false;
    client->GET(
        "mobile-sdk-version", nullptr,
        [&](const auto&, const auto&, const platform::ResponseObject& body) {
          auto versions = QValidSDKVersionInfo::sharedInstance();
          versions->setSdkVersionCheckStatus(QValidSDKVersionInfo::kReceived);
          versions->readFromJSONDictionary(body.json());
          done = fetched = true;
        },
        [&](const auto&, const auto&, const auto&, const auto&) { done = true; });
    return pump([&] { return done; }) && fetched;
  }

  // A touch in the middle of the view, timed as one stretch of the main thread.
  bool touch(const std::shared_ptr<platform::View>& view) {
    if (!view || !view->window()) return false;
    const platform::Rect b = view->bounds();
    watch.enter();
    auto hit = view->window()->sendTouch(view->convertPointToView({b.midX(), b.midY()}, nullptr));
    watch.leave();
    return hit != nullptr;
  }
};

World* made = nullptr;  // lives to the end of the process
World& world() {
  if (!made) made = new World();
  return *made;
}

// The screen on top once it has appeared and nothing is busy, else null.
template <typename Screen>
std::shared_ptr<Screen> settled() {
  auto top = std::dynamic_pointer_cast<Screen>(platform::ScreenDump::topScreen());
  if (!top || top->appearance() != platform::ViewController::Appearance::Appeared) return nullptr;
  if (QLoadingViewController::sharedInstance()->spinnerLoadCount() != 0) return nullptr;
  return top;
}

struct Checkout {
  bool paid = false;
  double wait = 0;  // seconds: tap "Sign In" to review, tap "Pay" to the summary
  long newConnectionWaits = 0;
  long mainFlushes = 0;    // over the whole checkout, from opening it to its close
  double longestMain = 0;  // the same
  std::vector<Request> requests;
};

Checkout runCheckout(World& w) {
  Checkout result;
  w.merchant->summaries.clear();
  // The shop was idle since the last checkout: no connection is open any more.
  w.proxy->dropConnections();
  w.proxy->clearRequests();
  const long flushesBefore = mainThreadFlushes;
  w.watch.longest = 0;
  w.watch.measuring = true;
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(w.merchant);
  library->setQuorServer(2);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(w.merchant);
  library->checkoutWithPayment(w.merchant->payment);
  if (!w.pump([] { return settled<QSignInViewController>() != nullptr; })) return result;
  auto signIn = settled<QSignInViewController>();
  // The customer types (untimed).
  if (signIn->usernameField()->editable()) {
    w.driver->tap(signIn->usernameField()->textField());
    w.driver->type(kUser);
  }
  w.driver->tap(signIn->passwordField()->textField());
  w.driver->type(kPassword);
  signIn->view()->endEditing(true);
  w.think();

  const double t0 = now();
  w.touch(signIn->signInButtonForNewUser());
  if (!w.pump([] { return settled<QReviewAndContinueViewController>() != nullptr; })) return result;
  const double t1 = now();
  w.think();  // the customer looks at the review screen

  const double t2 = now();
  w.touch(w.driver->find("continueButton"));
  if (!w.pump([&] { return !w.merchant->summaries.empty(); })) return result;
  const double t3 = now();
  // The close's own requests and writes finish while the customer is back in the shop.
  w.think();
  w.pump([] { return platform::ScreenDump::topScreen() == nullptr || !settled<QReviewAndContinueViewController>(); });
  w.watch.measuring = false;

  result.paid = true;
  result.wait = (t1 - t0) + (t3 - t2);
  result.mainFlushes = mainThreadFlushes - flushesBefore;
  result.longestMain = w.watch.longest;
  result.requests = w.proxy->requests();
  // QUOR_BENCH_TRACE=1 prints each checkout's requests: when they reached the network (ms from
  // the "Sign In" tap), on which connection and in which place there.
  const bool trace = std::getenv("QUOR_BENCH_TRACE") != nullptr;
  for (const auto& r : result.requests) {
    if (isCritical(r) && r.indexOnConnection == 0) ++result.newConnectionWaits;
    if (trace) {
      std::fprintf(stderr, "%8.1f ms  connection %zu #%zu  %s %s\n", (r.arrived - t0) * 1000, r.connection,
                   r.indexOnConnection, r.method.c_str(), r.target.substr(0, 64).c_str());
    }
  }
  if (trace)
    std::fprintf(stderr, "review at %.1f ms; Pay at %.1f ms, summary at %.1f ms\n\n", (t1 - t0) * 1000,
                 (t2 - t0) * 1000, (t3 - t0) * 1000);
  return result;
}

// ---------------------------------------------------------------- the baseline: bare libcurl

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

void perform(CURL* easy, const std::string& base, const Request& r) {
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, (base + r.target).c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : r.headers) {
    if (strcasecmp(name.c_str(), "Host") == 0 || strcasecmp(name.c_str(), "Content-Length") == 0) continue;
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (r.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (r.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
  }
  curl_easy_perform(easy);
  curl_slist_free_all(headers);
}

// The customer's share of the replay: the awaited requests one after another on a kept-alive
// connection; the others go out alongside, in order, on a connection of their own.
double replayFloor(World& w, const std::vector<Request>& recorded) {
  const std::string base = w.proxy->baseURL();
  CURL* critical = curl_easy_init();
  Request warm;
  warm.method = "HEAD";
  warm.target = "/";
  perform(critical, base, warm);  // the connection the customer's requests find open

  std::mutex mutex;
  std::condition_variable more;
  std::deque<const Request*> queue;
  bool finished = false;
  std::thread others([&] {
    CURL* easy = curl_easy_init();
    for (;;) {
      std::unique_lock lock(mutex);
      more.wait(lock, [&] { return finished || !queue.empty(); });
      if (queue.empty()) break;
      const Request* next = queue.front();
      queue.pop_front();
      lock.unlock();
      perform(easy, base, *next);
    }
    curl_easy_cleanup(easy);
  });
  double floor = 0;
  for (const auto& r : recorded) {
    if (!isCritical(r)) {
      std::lock_guard lock(mutex);
      queue.push_back(&r);
      more.notify_one();
      continue;
    }
    const double start = now();
    perform(critical, base, r);
    floor += now() - start;
  }
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  more.notify_one();
  others.join();
  curl_easy_cleanup(critical);
  return floor;
}

// ---------------------------------------------------------------- the benchmark

struct Row {
  int rtt = 0;
  double wait = 0, floor = 0;
  long newConnectionWaits = 0, mainFlushes = 0;
  double longestMain = 0;
  std::size_t requests = 0, critical = 0;
};
std::vector<Row>& rows() {
  static std::vector<Row> all;
  return all;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ReturningCheckoutWait(benchmark::State& state) {
  World& w = world();
  if (!w.ready) {
    state.SkipWithError("the sandbox program, the relay or the supported versions did not start");
    return;
  }
  Row row;
  row.rtt = static_cast<int>(state.range(0));
  w.proxy->setRoundTrip(row.rtt / 1000.0);
  if (!runCheckout(w).paid) {  // warms caches, pools and the sandbox
    state.SkipWithError("the checkout did not finish");
    return;
  }
  std::vector<double> waits, longest;
  std::vector<Request> recorded;
  for (auto _ : state) {
    Checkout c = runCheckout(w);
    if (!c.paid) {
      state.SkipWithError("the checkout did not finish");
      return;
    }
    state.SetIterationTime(c.wait);
    waits.push_back(c.wait);
    longest.push_back(c.longestMain);
    row.newConnectionWaits = std::max(row.newConnectionWaits, c.newConnectionWaits);
    row.mainFlushes = std::max(row.mainFlushes, c.mainFlushes);
    recorded = std::move(c.requests);
  }
  std::vector<double> floors;
  for (int i = 0; i < 5; ++i) floors.push_back(replayFloor(w, recorded));
  row.wait = median(waits);
  row.floor = median(floors);
  row.longestMain = median(longest);
  row.requests = recorded.size();
  row.critical = static_cast<std::size_t>(std::count_if(recorded.begin(), recorded.end(), isCritical));
  rows().push_back(row);
  state.counters["wait_ms"] = row.wait * 1000;
  state.counters["floor_ms"] = row.floor * 1000;
  state.counters["library_ms"] = (row.wait - row.floor) * 1000;
  state.counters["library_share_pct"] = row.wait > 0 ? 100 * (row.wait - row.floor) / row.wait : 0;
  state.counters["new_conn_waits"] = static_cast<double>(row.newConnectionWaits);
  state.counters["main_fsyncs"] = static_cast<double>(row.mainFlushes);
  state.counters["longest_main_ms"] = row.longestMain * 1000;
  state.counters["requests"] = static_cast<double>(row.requests);
}
BENCHMARK(BM_ReturningCheckoutWait)
    ->ArgName("rtt_ms")
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printTable() {
  if (rows().empty()) return;
  std::printf("\nReturning checkout, what the customer waits for (medians):\n");
  std::printf("%8s %10s %10s %10s %8s %15s %12s %16s %9s\n", "RTT ms", "wait ms", "floor ms", "library ms", "share %",
              "new-conn waits", "main fsyncs", "longest main ms", "requests");
  for (const Row& r : rows()) {
    std::printf("%8d %10.1f %10.1f %10.1f %8.1f %15ld %12ld %16.2f %6zu/%zu\n", r.rtt, r.wait * 1000, r.floor * 1000,
                (r.wait - r.floor) * 1000, r.wait > 0 ? 100 * (r.wait - r.floor) / r.wait : 0.0, r.newConnectionWaits,
                r.mainFlushes, r.longestMain * 1000, r.critical, r.requests);
  }
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printTable();
  if (made) {
    made->proxy.reset();
    made->sandbox.stop();
  }
  benchmark::Shutdown();
  return 0;
}
