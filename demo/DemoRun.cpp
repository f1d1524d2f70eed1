#include "demo/DemoRun.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "demo/CustomerView.h"
#include "demo/DemoLocale.h"
#include "demo/IssuerServer.h"
#include "platform/base/Clock.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "session/QuorCheckoutButton.h"
#include "ui/QLoadingViewController.h"

namespace quor::demo {

namespace {

std::filesystem::path makeAppHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-demo-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) return made;
  return {};
}

// Where the shop draws its basket, its checkout button and what became of the last order.
const platform::Rect kBasketFrame(20, 90, 335, 44);
const platform::Rect kButtonFrame(81, 150, 213, 47);
const platform::Rect kOrderFrame(20, 215, 335, 60);

// The first run of six digits in a message ("" when it has none).
std::string sixDigits(const std::string& text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    run = std::isdigit(static_cast<unsigned char>(text[i])) ? run + 1 : 0;
    if (run == 6 && (i + 1 == text.size() || !std::isdigit(static_cast<unsigned char>(text[i + 1]))))
      return text.substr(i - 5, 6);
  }
  return "";
}

}  // namespace

DemoRun::DemoRun(sandbox::Sandbox& services, bool virtualTime) : services_(services), virtualTime_(virtualTime) {
  // The device: a new, empty app home; then the host app starts on it.
  appHome_ = makeAppHome();
  startApp();
}

void DemoRun::startApp() {
  // The device's clock, and the host app's settings.
  if (virtualTime_) {
    platform::Clock::install(std::make_shared<platform::VirtualClock>());
  } else {
    platform::Clock::install(std::make_shared<platform::RealClock>());
  }
  platform::Settings::set("APP_HOME", appHome_.string());
  platform::Settings::set("SANDBOX_BASE_URL", services_.baseURL());
  // The map service (place suggestions, Indian postal codes) is the sandbox too; its keys stay
  // whatever the environment gives (the sandbox asks only that one is sent).
  platform::Settings::set("MAPS_BASE_URL", services_.baseURL());
  // And the ad-conversion pings: the demo talks to nothing outside the machine.
  platform::Settings::set("AD_HOST", services_.baseURL());
  if (platform::Settings::get("MAPS_API_KEY_OTHER").empty()) platform::Settings::set("MAPS_API_KEY_OTHER", "demo");
  if (platform::Settings::get("MAPS_API_KEY_SANDBOX").empty()) platform::Settings::set("MAPS_API_KEY_SANDBOX", "demo");
  makeShopWindow();
}

void DemoRun::restartApp() {
  driver_.reset();
  button_.reset();
  basketLabel_.reset();
  orderLabel_.reset();
  shop_.reset();
  window_.reset();
  // What a new process of the app would not have: the library's objects, queued work, observers.
  platform::DispatchQueue::global().waitUntilIdle();
  platform::RunLoop::main().reset();
  platform::NotificationCenter::defaultCenter().reset();
  platform::resetAllForTests();
  startApp();
}

void DemoRun::freshDevice() {
  std::error_code ignored;
  if (!appHome_.empty()) std::filesystem::remove_all(appHome_, ignored);
  appHome_ = makeAppHome();
  services_.reset();
  platform::Device::resetProfile();
  restartApp();
}

DemoRun::~DemoRun() {
  issuer_.reset();
  driver_.reset();
  platform::DispatchQueue::global().waitUntilIdle();
  platform::RunLoop::main().drain();
  std::error_code ignored;
  if (!appHome_.empty()) std::filesystem::remove_all(appHome_, ignored);
}

// The shop's app as a merchant writes it: a screen with the basket and a checkout button whose
// delegate is the merchant, set in the same turn of the run loop as the button is made.
void DemoRun::makeShopWindow() {
  window_ = std::make_shared<platform::Window>();
  shop_ = std::make_shared<platform::ViewController>();
  shop_->setTitle("Demo Shop");
  window_->setRootViewController(shop_);
  window_->makeKeyAndVisible();
  driver_ = std::make_unique<platform::UIDriver>();
  // The demo gives the app its time itself (it settles after each command), on either clock.
  driver_->actAsCustomer({.pause = 0, .keyInterval = 0, .patience = 0});
  // The shop's settings and what it heard outlive a start of the app.
  if (!merchant_) merchant_ = std::make_shared<DemoMerchant>();
  restartLocale_ = demoLocaleFromSettings();
  applyDemoLocale(*this, restartLocale_);

  auto view = shop_->view();
  basketLabel_ = std::make_shared<platform::Label>(kBasketFrame);
  basketLabel_->setNumberOfLines(2);
  showBasket();
  view->addSubview(basketLabel_);
  button_ = QuorCheckoutButton::buttonWithFrame(kButtonFrame);
  button_->setDelegate(merchant_);
  button_->setColor(QuorCheckoutButton::kColorStandard);
  view->addSubview(button_);
  orderLabel_ = std::make_shared<platform::Label>(kOrderFrame);
  orderLabel_->setNumberOfLines(3);
  orderLabel_->setHidden(true);
  view->addSubview(orderLabel_);
  merchant_->setOnOutcome([this] { showOrderOutcome(); });
  // The button enables itself once the service has confirmed the merchant.
  if (!waitFor([&] { return button_->isEnabled(); }, 30)) {
    std::printf("The checkout button stays disabled: the service did not confirm the merchant.\n");
  }
}

void DemoRun::showBasket() {
  const auto& total = merchant_->paymentInfo()->amount();
  basketLabel_->setText("Your basket: a lamp and a bulb, USD " + (total ? total->toString() : std::string("?")) +
                        " (tax included)");
}

void DemoRun::showOrderOutcome() {
  orderLabel_->setText(merchant_->lastOutcomeText());
  orderLabel_->setHidden(false);
}

bool DemoRun::openCheckout() {
  if (checkoutIsOpen()) return true;
  if (!expect(waitFor([&] { return button_->isEnabled(); }), "the shop's checkout button to be enabled")) return false;
  const auto heard = merchant_->outcomes().size();
  ui().tap(button_);
  waitFor([&] {
    if (merchant_->outcomes().size() > heard) return true;  // refused: the merchant heard why
    auto presented = shop_->presentedViewController();
    return presented && !presented->isBeingPresented() && !topScreenClass().empty();
  });
  return checkoutIsOpen();
}

bool DemoRun::checkoutIsOpen() const { return !topScreenClass().empty(); }

bool DemoRun::waitFor(const std::function<bool()>& done, double seconds) {
  auto& loop = platform::RunLoop::main();
  const double start = platform::Clock::current().monotonicTime();
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (loop.runUntil(done, virtualTime_ ? 0.005 : 0.05)) return true;
    if (platform::Clock::current().monotonicTime() - start >= seconds) return false;
    if (virtualTime_ && std::chrono::steady_clock::now() >= realDeadline) return false;
    if (virtualTime_) loop.advance(0.05);
  }
}

namespace {

// No screen moves and nothing keeps the busy overlay up.
bool screensAtRest() {
  auto top = platform::ScreenDump::topScreen();
  if (!top) return true;
  if (top->isBeingPresented() || top->isBeingDismissed()) return false;
  auto nav = top->navigationController();
  if (nav && (nav->isBeingPresented() || nav->isBeingDismissed())) return false;
  return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0;
}

}  // namespace

bool DemoRun::waitForScreen(const std::string& className, double seconds) {
  bool reached = waitFor([&] { return topScreenClass() == className && screensAtRest(); }, seconds);
  if (reached) settle(0.5);
  return expect(reached, "the screen " + className + " (on top: " + topScreenClass() + ")");
}

bool DemoRun::waitUntilSettled(double seconds) { return waitFor(screensAtRest, seconds); }

void DemoRun::settle(double seconds) {
  auto& loop = platform::RunLoop::main();
  const double until = platform::Clock::current().monotonicTime() + seconds;
  auto over = [&] { return platform::Clock::current().monotonicTime() >= until; };
  if (!virtualTime_) {
    loop.runUntil(over, seconds + 1);
    return;
  }
  // Virtual time moves on in small steps, each with a moment of real time for the network's
  // replies, however many steps it takes.
  while (!over()) {
    loop.runUntil([] { return false; }, 0.005);
    loop.advance(std::min(0.05, until - platform::Clock::current().monotonicTime()));
  }
}

std::string DemoRun::topScreenClass() const {
  if (!shop_ || !shop_->presentedViewController()) return "";
  auto top = platform::ScreenDump::topScreen();
  return top && top != shop_ ? top->className() : "";
}

std::string DemoRun::screen() const { return printsViewTree_ ? platform::ScreenDump::describe() : customerView(&webDraft_); }

void DemoRun::print(const std::string& heading) {
  printOutbox();
  std::printf("\n--- %s\n%s", heading.c_str(), screen().c_str());
  std::fflush(stdout);
}

void DemoRun::printOutbox() {
  auto printFrom = [](const sandbox::Sandbox& server, std::size_t& printed) {
    const auto messages = server.outbox();
    for (; printed < messages.size(); ++printed) {
      const auto& m = messages[printed];
      std::printf("sandbox %s to %s: %s\n", m.channel.c_str(), m.to.c_str(), m.text.c_str());
    }
  };
  printFrom(services_, outboxPrinted_);
  if (issuer()) printFrom(*issuer(), issuerOutboxPrinted_);
  std::fflush(stdout);
}

std::string DemoRun::lastCodeSentTo(const std::string& to) const {
  std::string code;
  for (const auto* server : {&services_, issuer()}) {
    if (!server) continue;
    for (const auto& m : server->outbox()) {
      if (m.to == to && !sixDigits(m.text).empty()) code = sixDigits(m.text);
    }
  }
  return code;
}

void DemoRun::say(const std::string& line) {
  std::printf("\n%s\n", line.c_str());
  std::fflush(stdout);
}

bool DemoRun::expect(bool condition, const std::string& what) {
  if (!condition) {
    failed_ = true;
    std::printf("!!! expected %s\n", what.c_str());
  }
  return condition;
}

bool DemoRun::setThreeDSecure(bool on) {
  auto payment = merchant_->paymentInfo();
  auto setUp = std::make_shared<QuorThreeDSSetUp>();
  setUp->threeDSActive = on ? QuorActivate3DS : QuorDeactivate3DS;
  payment->setThreeDSSetUp(setUp);
  if (!on) return true;
  if (!issuer_) issuer_ = std::make_unique<IssuerServer>();
  if (!issuer()) return expect(false, "the card issuer's https server to start");
  const std::string base = issuer()->baseURL();
  services_.withState([&](nlohmann::json& state) { state[sandbox::routes::kThreeDSStateKey]["acsBase"] = base; });
  return true;
}

sandbox::Sandbox* DemoRun::issuer() const { return issuer_ ? issuer_->server() : nullptr; }

}  // namespace quor::demo
