#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "services/analytics/ZNTLogger.h"
#include "tests/support/SandboxFixture.h"
#include "ui/QNavigationController.h"
#include "ui/QViewController.h"

namespace quor::testing {

// A checkout screen as the customer sees it: the merchant's own screen in the key window, the
// checkout's navigation container presented over it (as the session controller presents it),
// a sandbox for every service, the driver to act and the dump to read. Tests act only through
// the driver (tap, type, choose an alert button, advance) and read the dump, the event-log
// records and what the sandbox received.
class ScreenTest : public SandboxFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows `screen` as the root of a fresh checkout container presented over the host screen, and
  // lets it appear. The container becomes the session controller's stack.
  template <typename T>
  std::shared_ptr<T> show(std::shared_ptr<T> screen) {
    present(screen);
    return screen;
  }
  template <typename T, typename... Args>
  std::shared_ptr<T> show(Args&&... args) {
    return show(std::make_shared<T>(std::forward<Args>(args)...));
  }
  // Pushes `screen` on the shown container (no animation) and lets it appear.
  template <typename T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen) {
    pushScreen(screen);
    return screen;
  }

  // The checkout's container, the screen on top of it, and the dump of the whole key window
  // (the sandbox's address, which changes with its port, reads "<sandbox>").
  std::shared_ptr<QNavigationController> navigation() const { return nav; }
  std::shared_ptr<platform::ViewController> topScreen() const;
  // The class name of the screen on top (what the dump shows first).
  std::string topScreenName() const;
  std::string dump() const;

  // Compares the dump with the golden file `name` in the folder "golden" beside the calling test
  // file; QUOR_UPDATE_GOLDEN=1 writes the file instead.
  void expectDumpMatches(const std::string& name, const char* callerFile = __builtin_FILE());

  // Event-log records built by the screens since the test began.
  std::vector<ZNTLogger::Record> records;

  std::shared_ptr<platform::ViewController> host;
  std::unique_ptr<platform::UIDriver> driver;

 private:
  void present(const std::shared_ptr<QViewController>& screen);
  void pushScreen(const std::shared_ptr<QViewController>& screen);

  std::shared_ptr<QNavigationController> nav;
};

}  // namespace quor::testing
