// A merchant app with its own checkout button: it starts the checkout through the custom-flow
// entry, shows the checkout's first screen, and lets the customer cancel.
//   quor-example-subdirectory <sandbox address>
// Exit status 0 once the shop has heard that the customer cancelled.
#include <cstdio>
#include <memory>

#include <platform/ui/ScreenDump.h>
#include <platform/ui/testing/UIDriver.h>
#include <session/QuorCheckoutLibrary.h>

using namespace quor;

namespace {

class Shop : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override {
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(std::make_shared<QuorMerchantInfo>(
        QuorMerchantInfo{.displayName = "Example Shop", .merchantAPIKey = "sandbox-demo-merchant-key"}));
    payment->setAmount(platform::Decimal::fromString("9.99"));
    payment->setCurrency("EUR");
    return payment;
  }
  std::int32_t quorServer() override { return 2; }
  void checkoutCancelled() override { cancelled = true; }
  bool cancelled = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <sandbox address>\n", argv[0]);
    return 2;
  }
  platform::Settings::set("SANDBOX_BASE_URL", argv[1]);
  platform::Settings::set("AD_HOST", argv[1]);
  auto& loop = platform::RunLoop::main();
  loop.bindToCurrentThread();
  auto window = std::make_shared<platform::Window>();
  auto screen = std::make_shared<platform::ViewController>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();

  auto shop = std::make_shared<Shop>();
  QuorCheckout::sharedInstance()->invokeQuorCheckout(
      [](std::optional<platform::Error> error) {
        if (error) std::printf("the merchant status check answered %ld\n", error->code());
      },
      {}, shop);
  platform::UIDriver customer;
  const bool opened = loop.runUntil([&] { return customer.find("Cancel") != nullptr; }, 30);
  std::printf("%s", platform::ScreenDump::describe().c_str());
  if (!opened) return 1;
  customer.tapLeftBarButton();
  loop.runUntil([&] { return customer.chooseAlertButton("OK"); }, 10);
  loop.runUntil([&] { return shop->cancelled; }, 10);
  return shop->cancelled ? 0 : 1;
}
