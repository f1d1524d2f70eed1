// quor-demo: the merchant host app. It starts the sandbox inside itself, points the library's
// sandbox environment at it, fetches the supported versions, opens a checkout through the
// library entry and prints the first screen.
#include <cstdio>
#include <memory>
#include <string>

#include "core/QMCommLibrary.h"
#include "core/QSDKManager.h"
#include "core/QValidSDKVersionInfo.h"
#include "demo/DemoMerchant.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sandbox/lib/Sandbox.h"

using namespace quor;

namespace {

// The shop's own screen, then a tap on its checkout: the library presents its first screen.
int openCheckout() {
  auto window = std::make_shared<platform::Window>();
  auto shop = std::make_shared<platform::ViewController>();
  shop->setTitle("Demo Shop");
  window->setRootViewController(shop);
  window->makeKeyAndVisible();

  auto merchant = std::make_shared<demo::DemoMerchant>();
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(merchant);
  library->setQuorServer(merchant->quorServer());
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  std::printf("\nCheckout for USD 42.50 at Demo Shop\n");
  library->checkoutWithPayment(merchant->paymentInfo());

  const bool shown = platform::RunLoop::main().runUntil(
      [&] {
        auto presented = shop->presentedViewController();
        return presented && !presented->isBeingPresented();
      },
      10);
  if (!shown) {
    std::printf("No checkout screen opened.\n");
    return 1;
  }
  std::printf("\n%s\n", platform::ScreenDump::describe().c_str());
  return 0;
}

}  // namespace

int main() {
  platform::RunLoop::main().bindToCurrentThread();

  sandbox::Sandbox services;
  if (!services.start()) {
    std::fprintf(stderr, "quor-demo: the sandbox could not start\n");
    return 1;
  }
  platform::Settings::set("SANDBOX_BASE_URL", services.baseURL());
  std::printf("Sandbox started on %s (loopback only)\n", services.baseURL().c_str());
  std::printf("Setting SANDBOX_BASE_URL = %s\n", platform::Settings::get("SANDBOX_BASE_URL").c_str());

  auto client = platform::SessionManager::managerWithBaseURL(platform::Settings::get("SANDBOX_BASE_URL"));
  auto serializer = platform::JSONRequestSerializer::serializer();
  serializer->setTimeoutInterval(30);
  serializer->setHTTPShouldHandleCookies(false);
  serializer->setCachePolicy(platform::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  serializer->setValue("application/json", "Accept");
  client->setRequestSerializer(serializer);

  bool done = false;
  int status = 0;
  client->GET(
      "mobile-sdk-version", nullptr,
      [&](const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>& response,
          const platform::ResponseObject& body) {
        std::printf("GET %s -> %ld\n", request.url().c_str(), response ? response->statusCode() : 0L);
        const nlohmann::json& doc = body.json();
        nlohmann::json versions = nlohmann::json::array();
        if (doc.is_object() && doc.contains("ios") && doc["ios"].is_object() && doc["ios"].contains("mcom")) {
          versions = doc["ios"]["mcom"];
        }
        std::printf("Supported library versions: %s\n", versions.dump().c_str());
        auto info = QValidSDKVersionInfo::sharedInstance();
        info->setSdkVersionCheckStatus(QValidSDKVersionInfo::kReceived);
        info->readFromJSONDictionary(doc);
        done = true;
      },
      [&](const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::Error& error, const platform::ResponseObject&) {
        std::printf("GET %s failed: %s (%ld)\n", request.url().c_str(), error.localizedDescription().c_str(),
                    error.code());
        status = 1;
        done = true;
      });
  platform::RunLoop::main().runUntil([&] { return done; }, 30);
  if (!done) {
    std::printf("No answer from the sandbox.\n");
    status = 1;
  }
  if (status == 0) status = openCheckout();
  std::printf("The sandbox received %zu request(s).\n", services.requestCount());
  services.stop();
  return status;
}
