#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "demo/CustomerView.h"
#include "demo/DemoLocale.h"
#include "demo/DemoMerchant.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "sandbox/lib/Sandbox.h"

namespace quor {
class QuorCheckoutButton;
}

namespace quor::demo {

class IssuerServer;

// One demo session: the shop's app as a merchant builds it (its window and screen, a
// `QuorCheckoutButton` with the merchant's delegate), the sandbox the library talks to, and the
// driver that taps and types as a customer would. Flows use it to act, to wait for the checkout
// to settle and to print each screen.
//
// A session is one run of the host app on a new device: its app home is a new empty folder and
// the sandbox starts from its fixtures. It never resets the library; a fresh device for the next
// flow is a new process (`quor-demo --auto` starts one per flow).
class DemoRun {
 public:
  // `virtualTime`: delays and animations run on a virtual clock moved forward while waiting, so
  // an unattended run costs no idle seconds; the network stays real.
  DemoRun(sandbox::Sandbox& services, bool virtualTime);
  ~DemoRun();
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  // The app starts again on this device, as after the customer closed it: everything the library
  // holds in memory starts afresh, the app home (remembered values) and the shop's settings stay.
  void restartApp();
  // The device as new within this process: an empty app home, the sandbox back at its fixtures,
  // the default language, then the app starts again.
  void freshDevice();

  // The customer taps the shop's checkout button (once the button has been enabled). Answers
  // whether a checkout screen came up.
  bool openCheckout();
  // Whether the checkout's screens are on top of the shop.
  bool checkoutIsOpen() const;
  // The shop's basket line shows the merchant's total (after `merchant amount`).
  void showBasket();

  // Runs the app until `done` holds (moving virtual time on while nothing else happens); false
  // after `seconds` of app time (on the virtual clock, also after 20 real seconds).
  bool waitFor(const std::function<bool()>& done, double seconds = 30);
  // Waits until the checkout's top screen is of class `className`, no transition runs and the
  // busy overlay is gone.
  bool waitForScreen(const std::string& className, double seconds = 30);
  // Waits until no transition runs and the busy overlay is gone.
  bool waitUntilSettled(double seconds = 30);
  // Lets the app run for `seconds` of app time, however long (on the real clock, that long).
  void settle(double seconds = 1);

  // The checkout's top screen's class ("" when the checkout is not on screen).
  std::string topScreenClass() const;
  // Prints the messages the sandbox sent since the last print, then a heading and the screen:
  // as the customer sees it, or its view tree when the run prints dumps.
  void print(const std::string& heading);
  // The screen as printed (the customer's view or the view tree).
  std::string screen() const;
  // What the customer has typed into the web page on screen.
  WebFormDraft& webDraft() { return webDraft_; }
  void setPrintsViewTree(bool tree) { printsViewTree_ = tree; }
  bool printsViewTree() const { return printsViewTree_; }
  // Prints the sandbox's messages (codes, e-mails) not printed yet.
  void printOutbox();
  // The code in the last message the sandbox (or the card issuer) sent to `to` ("" when none).
  std::string lastCodeSentTo(const std::string& to) const;
  // A line of the story: why the customer does what comes next.
  void say(const std::string& line);
  // Why the flow stops before the merchant hears anything (printed when the flow ends).
  void endsHere(const std::string& reason) { endsHere_ = reason; }
  const std::string& endReason() const { return endsHere_; }

  // Records a failed expectation (printed at once); a flow that had one fails.
  bool expect(bool condition, const std::string& what);
  bool failed() const { return failed_; }

  // The library reads the device's language and region, and the shop's preferred locale, once
  // per run of the app: a change asks for the app to start again with `locale` (the settings
  // commands to keep the shop's other choices go with it). Empty parts keep what is in force.
  void requestRestart(const DemoLocale& locale) {
    restartRequested_ = true;
    if (!locale.deviceLanguage.empty()) restartLocale_.deviceLanguage = locale.deviceLanguage;
    if (!locale.deviceRegion.empty()) restartLocale_.deviceRegion = locale.deviceRegion;
    if (!locale.merchantLocale.empty()) restartLocale_.merchantLocale = locale.merchantLocale;
  }
  bool restartRequested() const { return restartRequested_; }
  const DemoLocale& restartLocale() const { return restartLocale_; }

  // 3-D Secure: the merchant asks for it (or not); the card issuer's server (an https sandbox of
  // its own) starts the first time.
  bool setThreeDSecure(bool on);
  sandbox::Sandbox* issuer() const;

  platform::UIDriver& ui() { return *driver_; }
  sandbox::Sandbox& services() { return services_; }
  DemoMerchant& merchant() { return *merchant_; }
  // The shop's delegate as the library keeps it (weakly), for the express panel.
  std::shared_ptr<DemoMerchant> merchantDelegate() const { return merchant_; }
  std::shared_ptr<platform::ViewController> shop() const { return shop_; }
  std::shared_ptr<QuorCheckoutButton> checkoutButton() const { return button_; }

 private:
  void startApp();
  void makeShopWindow();
  void showOrderOutcome();

  sandbox::Sandbox& services_;
  bool virtualTime_;
  bool failed_ = false;
  bool printsViewTree_ = false;
  std::size_t outboxPrinted_ = 0;
  std::size_t issuerOutboxPrinted_ = 0;
  std::size_t outcomesShown_ = 0;
  std::string endsHere_;
  WebFormDraft webDraft_;
  bool restartRequested_ = false;
  DemoLocale restartLocale_;
  std::filesystem::path appHome_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> shop_;
  std::shared_ptr<platform::Label> basketLabel_;
  std::shared_ptr<platform::Label> orderLabel_;
  std::shared_ptr<QuorCheckoutButton> button_;
  std::shared_ptr<DemoMerchant> merchant_;
  std::unique_ptr<platform::UIDriver> driver_;
  std::unique_ptr<IssuerServer> issuer_;
};

}  // namespace quor::demo
