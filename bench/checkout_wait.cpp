// What the customer waits for in a returning customer's checkout over a network with a round-trip
// time (RTT): the sandbox program runs in a process of its own (over TLS with `--tls`) behind a
// relay that delays every byte by half the RTT and a new connection by a whole one
// (bench/LatencyProxy.h). The customer opens the checkout, types the password on the sign-in
// screen, touches "Sign In" and waits for the review screen (the password grant, then the intent),
// looks at it, touches "Pay" and waits for the merchant's summary (the intent update). Their wait
// is the two stretches from each finger's lift to what it waited for; typing and looking are not
// counted. Animations and the checkout's fixed delays during a wait run on a virtual clock, so
// they cost no wall time; while the customer types or looks, that clock follows the real one.
//
// Paces: "customer" types for 4 s (key by key, evenly), takes 0.6 s to reach the button, rests
// the finger on it 0.1 s, and looks at the review screen for 3 s: longer than the sandbox keeps an
// idle connection (1 s). "quick" acts after four round trips once nothing crosses the network.
//
// The baseline is paired with each checkout: right after it, bare libcurl replays the very
// requests that checkout sent, in the same order: the ones the customer waits for one after
// another on one kept-alive connection opened beforehand, the others on a thread of their own
// alongside. The library's share is (wait - baseline) / wait. The requests come from the sandbox's
// own record (`quor-sandbox --record`), over TLS as over plain HTTP; the relay tells which of its
// connections each came over, so "awaited on a new connection" counts the awaited requests that
// were the first on their connection (a connection warm-up counts as a request on it).
//
// Each case (RTT, TLS or not, pace) runs in a process of its own, so that its first checkout is
// the process's first: it is shown apart from the later ones (medians, except the longest
// main-thread stretch and the counts, which are the worst over them). The main-thread stretch is
// the longest block, timer or touch the main thread ran without a break (the run loop's observer)
// over the whole checkout, from opening it to its close.
//
//   build/bench_checkout_wait                 # the default cases, then a table in Markdown
//   QUOR_BENCH_CASES="50:tls:customer,20:http:quick" QUOR_BENCH_CHECKOUTS=8 build/bench_checkout_wait
//   QUOR_BENCH_TRACE=1 ...                    # each checkout's requests, connections and waits
#include <dlfcn.h>
#include <execinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "bench/LatencyProxy.h"
#include "bench/SandboxProcess.h"
#include "bench/StandInServices.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/Decimal.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "services/QSignInManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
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

double now() { return LatencyProxy::now(); }

// One case of the benchmark.
struct Case {
  int rtt = 50;  // milliseconds
  bool tls = false;
  bool customerPace = true;
  std::string name() const {
    return std::to_string(rtt) + ":" + (tls ? "tls" : "http") + ":" + (customerPace ? "customer" : "quick");
  }
  static std::optional<Case> parse(const std::string& text) {
    Case c;
    std::istringstream in(text);
    std::string rtt, transport, pace;
    if (!std::getline(in, rtt, ':') || !std::getline(in, transport, ':') || !std::getline(in, pace)) return std::nullopt;
    c.rtt = std::atoi(rtt.c_str());
    if (c.rtt <= 0 || (transport != "tls" && transport != "http") || (pace != "customer" && pace != "quick"))
      return std::nullopt;
    c.tls = transport == "tls";
    c.customerPace = pace == "customer";
    return c;
  }
};

// The customer's pace (seconds), see the top of the file.
constexpr double kTyping = 4;
constexpr double kReachButton = 0.6;
constexpr double kFingerRest = 0.1;
constexpr double kLooking = 3;

// A request as the sandbox got it, and where it came from.
struct Request {
  std::size_t connection = 0;
  std::size_t indexOnConnection = 0;
  double arrived = 0;  // seconds on the steady clock
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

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

// The library opening or refreshing a connection ahead of need.
bool isWarmUp(const Request& r) { return r.method == "HEAD" && r.target == "/"; }

std::string makeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) return made;
  return {};
}

struct World {
  Case setup;
  std::string folder = makeFolder();
  std::optional<sandbox::SelfSignedCertificate> certificate;
  std::unique_ptr<bench::SandboxProcess> sandbox;
  std::unique_ptr<LatencyProxy> proxy;
  std::string baseURL;  // the relay's
  std::ifstream log;    // the sandbox's record of requests
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> shop;
  std::unique_ptr<platform::UIDriver> driver;
  std::shared_ptr<testing::RecordingMerchant> merchant = std::make_shared<testing::RecordingMerchant>();
  std::shared_ptr<QuorCheckoutButton> button;
  MainThreadWatch watch;
  bool ready = false;

  explicit World(Case c) : setup(c) {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
    if (folder.empty()) return;
    const std::string logFile = folder + "/requests.jsonl";
    std::vector<std::string> arguments{"--record", logFile};
    if (setup.tls) {
      certificate = sandbox::SelfSignedCertificate::generate(folder + "/tls");
      if (!certificate) return;
      arguments.insert(arguments.end(), {"--tls", certificate->certificateFile, certificate->privateKeyFile});
    }
    sandbox = std::make_unique<bench::SandboxProcess>(arguments);
    const std::string& base = sandbox->baseURL();
    if (base.empty()) return;
    proxy = std::make_unique<LatencyProxy>(std::atoi(base.substr(base.rfind(':') + 1).c_str()));
    if (!proxy->start()) return;
    proxy->setRoundTrip(setup.rtt / 1000.0);
    // The certificate names 127.0.0.1: the relay's address is as good as the sandbox's.
    baseURL = (setup.tls ? "https" : "http") + proxy->baseURL().substr(4);
    log.open(logFile);
    platform::Settings::set("APP_HOME", folder + "/home");
    if (certificate) platform::Settings::set("HTTP_CA_FILE", certificate->certificateFile);
    bench::useStandInServices(baseURL);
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
    // This device has paid before: the checkout opens on sign-in.
    QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
    // The shop shows the checkout button, set up as the app starts (supported versions, merchant
    // status); the customer opens each checkout with it.
    button = QuorCheckoutButton::buttonWithFrame(platform::Rect(80, 560, 213, 47));
    button->setDelegate(merchant);
    shop->view()->addSubview(button);
    ready = pump([&] { return button->shouldEnableCheckoutButton() && button->isEnabled(); });
  }

  // Runs the main thread until `done`, while the customer waits: blocks as they come, and the
  // virtual clock moved on to the next timer whenever the thread would otherwise wait for it (at
  // most a second ahead, and a few seconds in all, so that no request's time-out on that clock
  // runs out meanwhile).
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
  // The customer typing or looking for `seconds`: the app runs and its clock follows the real one.
  void live(double seconds) {
    auto& loop = platform::RunLoop::main();
    const double end = now() + seconds;
    double last = now();
    for (;;) {
      const double t = now();
      loop.advance(t - last);
      last = t;
      if (t >= end) return;
      const auto due = loop.nextDueTime();
      const double untilDue = due ? std::max(0.0, *due - platform::Clock::current().monotonicTime()) : 0.05;
      watch.ran = false;
      loop.runUntil([&] { return watch.ran; }, std::min({end - t, untilDue, 0.05}));
    }
  }
  // The quick customer: a few round trips, and until no byte has crossed the network for two of
  // them (what the screen started has finished), at most a second.
  void think() {
    const double rtt = proxy->roundTrip();
    const double until = now() + 1;
    live(4 * rtt);
    while (now() < until && proxy->quietSeconds() < 2 * rtt) live(0.01);
  }

  // A finger put on the middle of the view (the touch timed as one stretch of the main thread).
  bool press(const std::shared_ptr<platform::View>& view) {
    if (!view || !view->window()) return false;
    const platform::Rect b = view->bounds();
    watch.enter();
    auto hit = view->window()->touchDown(view->convertPointToView({b.midX(), b.midY()}, nullptr));
    watch.leave();
    return hit != nullptr;
  }
  void lift(const std::shared_ptr<platform::View>& view) {
    watch.enter();
    view->window()->touchUp();
    watch.leave();
  }

  // The requests the sandbox got since the last call, with the connection each came over.
  std::vector<Request> takeRequests() {
    std::vector<Request> out;
    std::map<std::size_t, std::size_t> counts;
    std::string line;
    log.clear();
    while (std::getline(log, line)) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) continue;
      Request r;
      r.arrived = j.value("at", 0.0);
      r.method = j.value("method", "");
      r.target = j.value("target", "");
      for (const auto& h : j.value("headers", nlohmann::json::array())) r.headers.emplace_back(h[0], h[1]);
      r.body = j.value("body", "");
      r.connection = proxy->connectionOfUpstreamPort(j.value("port", 0)).value_or(static_cast<std::size_t>(-1));
      r.indexOnConnection = counts[r.connection]++;
      out.push_back(std::move(r));
    }
    log.clear();
    return out;
  }
};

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
  const char* stuck = "";  // where an unfinished checkout stopped
  double wait = 0;   // seconds: lift from "Sign In" to review, lift from "Pay" to the summary
  double floor = 0;  // the paired baseline
  long newConnectionWaits = 0;
  long mainFlushes = 0;    // over the whole checkout, from opening it to its close
  double longestMain = 0;  // the same
  std::vector<Request> requests;
};

// Touches a button as the customer does: the finger rests on it (the app runs meanwhile), then
// lifts; answers when it lifted.
double touch(World& w, const std::shared_ptr<platform::View>& button) {
  w.press(button);
  if (w.setup.customerPace) w.live(kFingerRest);
  const double lifted = now();
  w.lift(button);
  return lifted;
}

Checkout runCheckout(World& w) {
  Checkout result;
  w.merchant->summaries.clear();
  // The shop was idle since the last checkout: no connection is open any more.
  w.proxy->dropConnections();
  w.takeRequests();
  const long flushesBefore = mainThreadFlushes;
  w.watch.longest = 0;
  w.watch.measuring = true;
  w.driver->tap(w.button);
  result.stuck = "the sign-in screen never settled";
  if (!w.pump([] { return settled<QSignInViewController>() != nullptr; })) return result;
  // The customer finds the field the screen puts them in (its delayed focus), then types
  // (untimed), key by key at their pace.
  w.live(QBaseSignInViewController::kFocusDelay + 0.1);
  auto signIn = settled<QSignInViewController>();
  if (!signIn) return result;
  const bool typesName = signIn->usernameField()->editable();
  const double keyInterval = kTyping / static_cast<double>(std::string(kPassword).size() + (typesName ? std::string(kUser).size() : 0));
  const auto typeText = [&](const std::string& text) {
    for (char key : text) {
      w.driver->type(std::string(1, key));
      if (w.setup.customerPace) w.live(keyInterval);
    }
  };
  if (typesName) {
    w.driver->tap(signIn->usernameField()->textField());
    typeText(kUser);
  }
  w.driver->tap(signIn->passwordField()->textField());
  typeText(kPassword);
  signIn->view()->endEditing(true);
  w.setup.customerPace ? w.live(kReachButton) : w.think();

  const double t0 = touch(w, signIn->signInButtonForNewUser());
  result.stuck = "the review screen never settled";
  if (!w.pump([] { return settled<QReviewAndContinueViewController>() != nullptr; })) {
    if (std::getenv("QUOR_BENCH_TRACE")) {
      auto top = platform::ScreenDump::topScreen();
      std::fprintf(stderr, "top %s appearance %d spinners %d\n", top ? top->className().c_str() : "-",
                   top ? static_cast<int>(top->appearance()) : -1,
                   static_cast<int>(QLoadingViewController::sharedInstance()->spinnerLoadCount()));
      std::fprintf(stderr, "%s\n", platform::ScreenDump::describe().c_str());
    }
    return result;
  }
  const double t1 = now();
  w.setup.customerPace ? w.live(kLooking) : w.think();  // the customer looks at the review screen

  const double t2 = touch(w, w.driver->find("continueButton"));
  result.stuck = "the merchant never got the summary";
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
  result.requests = w.takeRequests();
  // QUOR_BENCH_TRACE=1 prints each checkout's requests: when they reached the sandbox (ms from
  // the lift from "Sign In"), on which connection and in which place there.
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

void perform(CURL* easy, const World& w, const Request& r) {
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, (w.baseURL + r.target).c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (w.certificate) curl_easy_setopt(easy, CURLOPT_CAINFO, w.certificate->certificateFile.c_str());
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
  w.proxy->dropConnections();
  CURL* critical = curl_easy_init();
  Request warm;
  warm.method = "HEAD";
  warm.target = "/";
  perform(critical, w, warm);  // the connection the customer's requests find open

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
      perform(easy, w, *next);
    }
    curl_easy_cleanup(easy);
  });
  double floor = 0;
  for (const auto& r : recorded) {
    if (isWarmUp(r)) continue;
    if (!isCritical(r)) {
      std::lock_guard lock(mutex);
      queue.push_back(&r);
      more.notify_one();
      continue;
    }
    const double start = now();
    perform(critical, w, r);
    floor += now() - start;
  }
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  more.notify_one();
  others.join();
  curl_easy_cleanup(critical);
  w.takeRequests();  // the replay's own
  return floor;
}

// ---------------------------------------------------------------- the benchmark

// One line of the table: a case's first checkout, or its later ones.
struct Row {
  std::string caseName;
  bool first = true;
  int checkouts = 0;
  double wait = 0, floor = 0, share = 0;
  long newConnectionWaits = 0, mainFlushes = 0;
  double longestMain = 0;
  std::size_t requests = 0, critical = 0, warmUps = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Row summarise(const std::string& caseName, bool first, const std::vector<Checkout>& checkouts) {
  Row row;
  row.caseName = caseName;
  row.first = first;
  row.checkouts = static_cast<int>(checkouts.size());
  std::vector<double> waits, floors, shares;
  for (const auto& c : checkouts) {
    waits.push_back(c.wait);
    floors.push_back(c.floor);
    shares.push_back(c.wait > 0 ? (c.wait - c.floor) / c.wait : 0);
    row.newConnectionWaits = std::max(row.newConnectionWaits, c.newConnectionWaits);
    row.mainFlushes = std::max(row.mainFlushes, c.mainFlushes);
    row.longestMain = std::max(row.longestMain, c.longestMain);
    row.warmUps = static_cast<std::size_t>(std::count_if(c.requests.begin(), c.requests.end(), isWarmUp));
    row.requests = c.requests.size() - row.warmUps;
    row.critical = static_cast<std::size_t>(std::count_if(c.requests.begin(), c.requests.end(), isCritical));
  }
  row.wait = median(waits);
  row.floor = median(floors);
  row.share = median(shares);
  return row;
}

std::vector<Row> caseRows;

void BM_ReturningCheckoutWait(benchmark::State& state, Case c) {
  World& w = *new World(c);  // lives to the end of the process, as the library's singletons do
  struct StopSandbox {
    World& w;
    ~StopSandbox() {
      w.proxy.reset();
      if (w.sandbox) w.sandbox->stop();
    }
  } stopSandbox{w};
  if (!w.ready) {
    state.SkipWithError("the sandbox program, the relay or the supported versions did not start");
    return;
  }
  std::vector<Checkout> first, later;
  for (auto _ : state) {
    Checkout checkout = runCheckout(w);
    if (!checkout.paid) {
      state.SkipWithError(std::string("the checkout did not finish: ").append(checkout.stuck).c_str());
      return;
    }
    checkout.floor = replayFloor(w, checkout.requests);
    state.SetIterationTime(checkout.wait);
    (first.empty() ? first : later).push_back(std::move(checkout));
  }
  caseRows.push_back(summarise(c.name(), true, first));
  if (!later.empty()) caseRows.push_back(summarise(c.name(), false, later));
  const Row& row = caseRows.back();
  state.counters["wait_ms"] = row.wait * 1000;
  state.counters["floor_ms"] = row.floor * 1000;
  state.counters["library_share_pct"] = row.share * 100;
  state.counters["new_conn_waits"] = static_cast<double>(row.newConnectionWaits);
  state.counters["main_fsyncs"] = static_cast<double>(row.mainFlushes);
  state.counters["longest_main_ms"] = row.longestMain * 1000;
}

// Rows travel from a case's process to the one that prints the table as lines of text.
std::string rowLine(const Row& r) {
  std::ostringstream out;
  out << r.caseName << ' ' << r.first << ' ' << r.checkouts << ' ' << r.wait << ' ' << r.floor << ' ' << r.share << ' '
      << r.newConnectionWaits << ' ' << r.mainFlushes << ' ' << r.longestMain << ' ' << r.requests << ' ' << r.critical
      << ' ' << r.warmUps;
  return out.str();
}
std::optional<Row> parseRow(const std::string& line) {
  Row r;
  std::istringstream in(line);
  if (!(in >> r.caseName >> r.first >> r.checkouts >> r.wait >> r.floor >> r.share >> r.newConnectionWaits >>
        r.mainFlushes >> r.longestMain >> r.requests >> r.critical >> r.warmUps))
    return std::nullopt;
  return r;
}

void printTable(const std::vector<Row>& rows) {
  if (rows.empty()) return;
  std::printf("\nReturning checkout, what the customer waits for (RTT:transport:pace; later checkouts: medians, "
              "worst counts and longest stretch):\n\n");
  std::printf("| case | checkout | wait ms | baseline ms | library ms | share %% | awaited on a new connection | "
              "longest main-thread stretch ms | main-thread flushes | awaited/requests | warm-ups |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    const std::string which = r.first ? "first" : "later (" + std::to_string(r.checkouts) + ")";
    std::printf("| %s | %s | %.0f | %.0f | %.0f | %.1f | %ld | %.1f | %ld | %zu/%zu | %zu |\n", r.caseName.c_str(),
                which.c_str(), r.wait * 1000, r.floor * 1000, (r.wait - r.floor) * 1000, r.share * 100,
                r.newConnectionWaits, r.longestMain * 1000, r.mainFlushes, r.critical, r.requests, r.warmUps);
  }
}

std::vector<Case> casesToRun() {
  std::vector<Case> cases;
  const char* set = std::getenv("QUOR_BENCH_CASES");
  std::istringstream in(set ? set : "50:http:customer,50:tls:customer,50:http:quick");
  std::string item;
  while (std::getline(in, item, ',')) {
    if (auto c = Case::parse(item)) cases.push_back(*c);
  }
  return cases;
}

// Runs each case in a process of its own (this program again, told the case), then prints the table.
int runEveryCase(int argc, char** argv) {
  const std::string rowsFile = makeFolder() + "/rows";
  std::vector<Row> rows;
  for (const Case& c : casesToRun()) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back("QUOR_BENCH_CASE=" + c.name());
    environment.push_back("QUOR_BENCH_ROWS=" + rowsFile);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return 1;
    int status = 0;
    waitpid(child, &status, 0);
  }
  (void)argc;
  std::ifstream in(rowsFile);
  std::string line;
  while (std::getline(in, line)) {
    if (auto r = parseRow(line)) rows.push_back(*r);
  }
  printTable(rows);
  std::filesystem::remove_all(std::filesystem::path(rowsFile).parent_path());
  return rows.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* caseName = std::getenv("QUOR_BENCH_CASE");
  if (!caseName) return runEveryCase(argc, argv);
  const auto c = Case::parse(caseName);
  if (!c) return 2;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const char* count = std::getenv("QUOR_BENCH_CHECKOUTS");
  const long checkouts = std::max(2L, count ? std::atol(count) : 8L);
  benchmark::RegisterBenchmark(("BM_ReturningCheckoutWait/" + c->name()).c_str(), BM_ReturningCheckoutWait, *c)
      ->Iterations(checkouts)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (const char* rowsFile = std::getenv("QUOR_BENCH_ROWS")) {
    std::ofstream out(rowsFile, std::ios::app);
    for (const Row& r : caseRows) out << rowLine(r) << '\n';
  } else {
    printTable(caseRows);
  }
  // The world's threads and singletons live to the end of the process.
  std::fflush(stdout);
  std::_Exit(0);
}
