// The smallest merchant app that checks out. It puts the checkout button on its screen,
// implements the library's delegate, points the library at the sandbox, and then acts as the
// customer on the real clock: taps the button, signs in with a sandbox account, and pays. It
// includes only the installed public headers.
//   quor-example-checkout <sandbox address>      e.g. quor-example-checkout http://127.0.0.1:8080
// Exit status 0 once the shop has received the payment summary.
#include <cstdio>
#include <memory>
#include <string>

#include <platform/ui/ScreenDump.h>
#include <platform/ui/testing/UIDriver.h>
#include <session/QuorCheckoutLibrary.h>

using namespace quor;

namespace {

// The shop: what it sells, and what it hears at the end of the checkout.
class Shop : public QuorLibraryDelegate {
 public:
  Shop() : payment_(std::make_shared<QuorPaymentInfo>()) {
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = "sandbox-demo-merchant-key";  // the sandbox's merchant
    merchant->displayName = "Example Shop";
    merchant->userReviewAction = 2;  // the review's button pays (shows the total)
    payment_->setMerchantInfo(merchant);
    payment_->setAmount(platform::Decimal::fromString("42.50"));
    payment_->setCurrency("USD");
  }

  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment_; }
  std::int32_t quorServer() override { return 2; }  // 1 production, 2 sandbox

  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override {
    std::printf("paid: call %s, %s card ending %s\n", summary->callId.value_or("?").c_str(),
                summary->cardBrand.value_or("?").c_str(), summary->lastFourDigits.value_or("?").c_str());
    outcome = "paid";
  }
  void checkoutCancelled() override { outcome = "cancelled"; }
  void checkoutFailedWithError(const platform::Error& error) override {
    std::printf("checkout failed: %ld %s\n", error.code(),
                error.stringValue(platform::kLocalizedFailureReasonErrorKey).c_str());
    outcome = "failed";
  }

  std::string outcome;

 private:
  std::shared_ptr<QuorPaymentInfo> payment_;
};

// Says what stopped the customer, and what the screen showed then.
int stopped(const std::string& why) {
  std::printf("the customer stopped: %s; the screen:\n%s", why.c_str(), platform::ScreenDump::describe().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <sandbox address>\n", argv[0]);
    return 2;
  }
  // The sandbox environment's base address (the environment variable QUOR_SANDBOX_BASE_URL does
  // the same). This thread runs the main run loop: every call into the library is made on it.
  platform::Settings::set("SANDBOX_BASE_URL", argv[1]);
  // The sandbox answers the ad pings as well: nothing leaves the machine.
  platform::Settings::set("AD_HOST", argv[1]);
  platform::RunLoop::main().bindToCurrentThread();

  // The shop's screen in the key window, and the checkout button on it. The delegate and the
  // colour are set in the same turn of the run loop as the button is made.
  auto window = std::make_shared<platform::Window>();
  auto screen = std::make_shared<platform::ViewController>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  auto shop = std::make_shared<Shop>();
  auto button = QuorCheckoutButton::buttonWithFrame(platform::Rect(80, 560, 213, 47));
  button->setDelegate(shop);
  button->setColor(QuorCheckoutButtonColorStandard);
  screen->view()->addSubview(button);

  // The customer. On this headless platform the driver is their finger and keyboard (it finds
  // what to touch by the text shown), and the screen dump is what they see. On the real clock it
  // acts as a customer does: before each action it waits, up to 30 seconds, for the app to come
  // to rest and for what it acts on to show, in reach and enabled; after it, it lets the app run
  // for a moment. An action that cannot happen answers false, and lastFailure() says why.
  platform::UIDriver customer;

  // The button enables itself once the service has said the merchant is active.
  if (!customer.waitFor([&] { return button->shouldEnableCheckoutButton() && button->isEnabled(); }))
    return stopped("the checkout button stayed disabled");
  if (!customer.tap(button)) return stopped(customer.lastFailure());
  // A device that has not checked out before opens on sign-up; this customer has an account.
  if (!customer.tap("Sign In")) return stopped(customer.lastFailure());
  if (!customer.typeInto("Email or Mobile number", "returning.customer@example.com"))
    return stopped(customer.lastFailure());
  if (!customer.typeInto("Password", "Sandbox1!")) return stopped(customer.lastFailure());
  // The return key signs in, once "Sign In" has enabled itself for what was typed.
  if (!customer.pressReturn()) return stopped(customer.lastFailure());

  // Signing in takes the service's answers; then the review screen shows the card and address.
  if (!customer.waitFor([&] { return customer.find("Pay") != nullptr; })) return stopped("no review screen came");
  std::printf("%s", platform::ScreenDump::describe().c_str());
  if (!customer.tap("Pay")) return stopped(customer.lastFailure());
  if (!customer.waitFor([&] { return !shop->outcome.empty(); })) return stopped("the shop heard nothing");
  return shop->outcome == "paid" ? 0 : 1;
}
