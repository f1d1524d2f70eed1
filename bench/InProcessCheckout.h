#pragma once

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/SandboxProcess.h"
#include "bench/StandInServices.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/base/Clock.h"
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
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "tests/session/RecordingMerchant.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QLoadingViewController.h"

namespace quor::bench {

// The main thread's unbroken stretches: every block and timer the run loop runs, and every touch
// and key the customer gives, timed on the real clock and in the thread's own CPU time (which a
// busy machine, taking the core away, does not lengthen).
struct MainThreadStretches {
  double longest = 0;  // seconds
  double longestCpu = 0;
  double total = 0;
  int overMilliseconds8 = 0;
  int depth = 0;
  std::chrono::steady_clock::time_point startedAt;
  double cpuAt = 0;

  static double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  void enter() {
    if (depth++ != 0) return;
    startedAt = std::chrono::steady_clock::now();
    cpuAt = threadCpuSeconds();
  }
  void leave() {
    if (--depth != 0) return;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    longest = std::max(longest, took);
    longestCpu = std::max(longestCpu, threadCpuSeconds() - cpuAt);
    total += took;
    if (took > 0.008) ++overMilliseconds8;
  }
  void clear() { longest = longestCpu = total = 0, overMilliseconds8 = 0; }
};

// A returning customer's checkout made through the screens, as the customer makes it, against the
// sandbox inside this process. The shop shows the checkout button (set up as the app starts); the
// customer taps it, finds the sign-in screen (the device has paid before), types the password,
// taps "Sign In", finds the review screen, taps "Pay", and the merchant has its summary once the
// checkout has closed. Animations and the checkout's fixed delays run on a virtual clock. At a
// customer's pace, the customer looks at the shop and at each screen for a moment (real time)
// before acting on it.
class InProcessCheckout {
 public:
  static constexpr const char* kMerchantKey = "sandbox-demo-merchant-key";
  static constexpr const char* kUser = "returning.customer@example.com";
  static constexpr const char* kPassword = "Sandbox1!";

  // Where the sandbox answers from: this process, or a process of its own (the sandbox program),
  // whose memory is then not this process's.
  enum class Sandbox { InThisProcess, Apart };

  explicit InProcessCheckout(Sandbox place = Sandbox::InThisProcess) {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
    std::string base;
    if (place == Sandbox::Apart) {
      apart_ = std::make_unique<SandboxProcess>();
      base = apart_->baseURL();
    } else if (services_.start()) {
      base = services_.baseURL();
    }
    if (base.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) appHome_ = made;
    platform::Settings::set("APP_HOME", appHome_);
    useStandInServices(base);
    window_ = std::make_shared<platform::Window>();
    shop_ = std::make_shared<platform::ViewController>();
    window_->setRootViewController(shop_);
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<platform::UIDriver>();
    platform::RunLoop::main().setObserver([this](bool running) {
      if (running) {
        stretches.enter();
      } else {
        ran_ = true;
        stretches.leave();
      }
    });
    merchant_->payment->merchantInfo()->merchantAPIKey = kMerchantKey;
    merchant_->payment->merchantInfo()->userReviewAction = 2;
    merchant_->payment->setIsShippingAddressRequired(true);
    // This device has paid before: the checkout opens on sign-in.
    QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
    button_ = QuorCheckoutButton::buttonWithFrame(platform::Rect(80, 560, 213, 47));
    button_->setDelegate(merchant_);
    shop_->view()->addSubview(button_);
    ready_ = pump([&] { return button_->shouldEnableCheckoutButton() && button_->isEnabled(); });
  }
  ~InProcessCheckout() {
    platform::RunLoop::main().setObserver(nullptr);
    driver_.reset();
    services_.stop();
    apart_.reset();
    std::error_code ec;
    std::filesystem::remove_all(appHome_, ec);
  }
  InProcessCheckout(const InProcessCheckout&) = delete;
  InProcessCheckout& operator=(const InProcessCheckout&) = delete;

  bool ready() const { return ready_; }

  // One checkout from the tap on the checkout button to the close; true when the merchant was paid.
  // `lookSeconds`: how long the customer looks at the shop and at each screen before acting.
  bool checkout(double lookSeconds = 0) {
    // The merchant's log of delegate calls would otherwise grow with every checkout and show up
    // as the library's memory.
    merchant_->summaries.clear();
    merchant_->events.clear();
    merchant_->errors.clear();
    look(lookSeconds);
    touch([&] { driver_->tap(button_); });
    if (!pump([] { return settled<QSignInViewController>() != nullptr; })) return false;
    look(lookSeconds);
    auto signIn = settled<QSignInViewController>();
    if (signIn->usernameField()->editable()) {
      touch([&] { driver_->tap(signIn->usernameField()->textField()); });
      type(kUser);
    }
    touch([&] { driver_->tap(signIn->passwordField()->textField()); });
    type(kPassword);
    touch([&] {
      signIn->view()->endEditing(true);
      driver_->tap(signIn->signInButtonForNewUser());
    });
    signIn.reset();
    if (!pump([] { return settled<QReviewAndContinueViewController>() != nullptr; })) return false;
    look(lookSeconds);
    touch([&] { driver_->tap(driver_->find("continueButton")); });
    if (!pump([&] { return !merchant_->summaries.empty(); })) return false;
    // The close's own requests and writes end while the customer is back in the shop.
    if (!pump([&] { return !shop_->presentedViewController(); })) return false;
    // What the sandbox keeps of the checkout (its intents and orders, the requests it records) is
    // not the library's memory.
    if (!apart_) services_.reset();
    return true;
  }

  MainThreadStretches stretches;

 private:
  template <typename Screen>
  static std::shared_ptr<Screen> settled() {
    auto top = std::dynamic_pointer_cast<Screen>(platform::ScreenDump::topScreen());
    if (!top || top->appearance() != platform::ViewController::Appearance::Appeared) return nullptr;
    if (QLoadingViewController::sharedInstance()->spinnerLoadCount() != 0) return nullptr;
    return top;
  }

  // The app runs while the customer looks (real time; the virtual clock follows its timers).
  void look(double seconds) {
    if (seconds <= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pump([&] { return std::chrono::steady_clock::now() >= until; });
  }

  // A touch, timed as one stretch of the main thread.
  void touch(const std::function<void()>& act) {
    stretches.enter();
    act();
    stretches.leave();
  }
  // Typed key by key, each key a stretch.
  void type(const std::string& text) {
    for (char c : text) touch([&] { driver_->type(std::string(1, c)); });
  }

  // Runs the main thread until `done`: blocks as they come, and the virtual clock moved on to the
  // next timer whenever the thread would otherwise wait (at most a second ahead, and a few seconds
  // in all, so that a repeating timer cannot run the clock on to the session's time-outs).
  bool pump(const std::function<bool()>& done) {
    auto& loop = platform::RunLoop::main();
    double skipped = 0;
    for (int idle = 0; idle < 2000;) {
      loop.drain();
      if (done()) return true;
      const double at = platform::Clock::current().monotonicTime();
      const auto due = loop.nextDueTime();
      if (due && *due - at <= 1 && skipped < 5) {
        skipped += std::max(0.0, *due - at);
        loop.advance(std::max(0.0, *due - at));
        continue;
      }
      ran_ = false;
      if (!loop.runUntil([&] { return ran_ || done(); }, 0.01)) ++idle;
    }
    return false;
  }

  sandbox::Sandbox services_;
  std::unique_ptr<SandboxProcess> apart_;
  std::string appHome_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> shop_;
  std::unique_ptr<platform::UIDriver> driver_;
  std::shared_ptr<QuorCheckoutButton> button_;
  std::shared_ptr<testing::RecordingMerchant> merchant_ = std::make_shared<testing::RecordingMerchant>();
  bool ran_ = false;  // the run loop ran something since the flag was cleared
  bool ready_ = false;
};

}  // namespace quor::bench
