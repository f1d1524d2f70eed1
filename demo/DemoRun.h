#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "demo/DemoMerchant.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "sandbox/lib/Sandbox.h"

namespace quor::demo {

// One demo session: the shop's window and screen, the merchant's delegate, the sandbox the
// library talks to, and the driver that taps and types as a customer would. Flows use it to act,
// to wait for the checkout to settle and to print each screen.
class DemoRun {
 public:
  // `virtualTime`: delays and animations run on a virtual clock moved forward while waiting, so
  // an unattended run costs no idle seconds; the network stays real.
  DemoRun(sandbox::Sandbox& services, bool virtualTime);
  ~DemoRun();

  // A device as new: every library object fresh, an empty app home, the sandbox reseeded, the
  // shop's screen in a new key window and a new merchant.
  void freshDevice();
  // Keeps the app home (remembered values survive), as when the app is started again.
  void restartApp();

  // The shop taps its checkout button: the library checks versions and input and presents.
  // Answers whether a checkout screen came up.
  bool openCheckout();

  // Runs the app until `done` holds (moving virtual time on while nothing else happens); false
  // after `seconds` of app time or 20 real seconds.
  bool waitFor(const std::function<bool()>& done, double seconds = 30);
  // Waits until the checkout's top screen is of class `className`, no transition runs and the
  // busy overlay is gone.
  bool waitForScreen(const std::string& className, double seconds = 30);
  // Lets short delays and animations run (app time).
  void settle(double seconds = 1);

  // The checkout's top screen's class ("" when the checkout is not on screen).
  std::string topScreenClass() const;
  // Prints a heading and the dump of the key window.
  void print(const std::string& heading) const;
  // Records a failed expectation (printed at once); a flow that had one fails.
  bool expect(bool condition, const std::string& what);
  bool failed() const { return failed_; }

  platform::UIDriver& ui() { return *driver_; }
  sandbox::Sandbox& services() { return services_; }
  DemoMerchant& merchant() { return *merchant_; }
  // The shop's delegate as the library keeps it (weakly), for the express panel.
  std::shared_ptr<DemoMerchant> merchantDelegate() const { return merchant_; }
  std::shared_ptr<platform::ViewController> shop() const { return shop_; }

 private:
  void makeShopWindow();
  void fetchSupportedVersions();

  sandbox::Sandbox& services_;
  bool virtualTime_;
  bool failed_ = false;
  std::filesystem::path appHome_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> shop_;
  std::shared_ptr<DemoMerchant> merchant_;
  std::unique_ptr<platform::UIDriver> driver_;
};

}  // namespace quor::demo
