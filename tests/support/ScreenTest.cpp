/*
 * Presents one screen in a navigation container over a bare host controller, settles it through
 * the UI driver and reads the window back as text for golden files. SetUp creates the driver and
 * host that present needs, and present creates the container that pushScreen and topScreen work
 * on. Presenting and pushing both end by draining the driver, so a dump reads the settled screen.
 */
#include "tests/support/ScreenTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "flows/review/QPaymentCardFormatter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/Window.h"
#include "session/QSDKManager.h"

namespace quor::testing {

void ScreenTest::SetUp() {
  SandboxFixture::SetUp();
  ZNTLogger::setRecordObserverForTests([this](const ZNTLogger::Record& r) { records.push_back(r); });
  driver = std::make_unique<platform::UIDriver>();
  host = std::make_shared<platform::ViewController>();
  host->setTitle("Merchant");
  driver->setRootViewController(host);
}

void ScreenTest::TearDown() {
  // The observer captures this, so it goes first and no record reaches the vector during the
  // teardown.
  ZNTLogger::setRecordObserverForTests(nullptr);
  // Screens and alerts go before the singletons they talk to are reset.
  if (nav) nav->dismissViewControllerAnimated(false);
  nav.reset();
  driver->drain();
  driver.reset();
  host.reset();
  SandboxFixture::TearDown();
}

void ScreenTest::present(const std::shared_ptr<QViewController>& screen) {
  if (nav) nav->dismissViewControllerAnimated(false);
  nav = QViewController::baseNavigationController();
  nav->setViewControllers({screen});
  QSDKManager::sharedInstance()->setNavVC(nav);
  host->presentViewController(nav, false, nullptr);
  driver->drain();
}

void ScreenTest::pushScreen(const std::shared_ptr<QViewController>& screen) {
  ASSERT_TRUE(nav) << "show a screen first";
  nav->pushViewController(screen, false);
  driver->drain();
}

std::string ScreenTest::dump() const {
  // Card art arrives from the network: a dump shows the tiles once it has come (or failed).
  if (QPaymentCardFormatter::sharedInstance()->fetchesUnderWay() > 0) {
    platform::RunLoop::main().runUntil([] { return QPaymentCardFormatter::sharedInstance()->fetchesUnderWay() == 0; },
                                       10);
  }
  std::string text = driver->describe();
  const std::string base = sandbox->baseURL();
  // The search resumes at the replaced spot, so repeated addresses are all handled. An empty base
  // would match at once and insert the placeholder forever, hence the test in the condition.
  for (auto at = text.find(base); !base.empty() && at != std::string::npos; at = text.find(base, at))
    text.replace(at, base.size(), "<sandbox>");
  return text;
}

std::shared_ptr<platform::ViewController> ScreenTest::topScreen() const {
  return nav ? nav->topViewController() : nullptr;
}

std::string ScreenTest::topScreenName() const {
  auto screen = topScreen();
  if (!screen) return {};
  // typeid needs a reference to the object to give its run-time class; applied to the shared_ptr
  // it would name the pointer type.
  const platform::ViewController& top = *screen;
  return platform::TypeName::of(typeid(top));
}

void ScreenTest::expectDumpMatches(const std::string& name, const char* callerFile) {
  const auto golden = std::filesystem::path(callerFile).parent_path() / "golden" / name;
  const std::string actual = dump();
  // Only the presence of the variable counts, so even "0" rewrites the file, and this path returns
  // without comparing.
  if (std::getenv("QUOR_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden) << actual;
    return;
  }
  std::ifstream in(golden);
  ASSERT_TRUE(in.good()) << "no golden file " << golden << " (QUOR_UPDATE_GOLDEN=1 writes it)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "golden file " << golden << " (QUOR_UPDATE_GOLDEN=1 rewrites it)";
}

}  // namespace quor::testing
