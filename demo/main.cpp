// quor-demo: the merchant host app. For now it starts the sandbox inside itself, points the
// library's sandbox environment at it and checks the connection with one request.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"
#include "sandbox/lib/Sandbox.h"

using namespace quor;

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
        done = true;
      },
      [&](const platform::URLRequest& request, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::Error& error, const platform::ResponseObject&) {
        std::printf("GET %s failed: %s (%ld)\n", request.url().c_str(), error.localizedDescription().c_str(), error.code());
        status = 1;
        done = true;
      });
  platform::RunLoop::main().runUntil([&] { return done; }, 30);
  if (!done) {
    std::printf("No answer from the sandbox.\n");
    status = 1;
  }
  std::printf("The sandbox received %zu request(s). The checkout screens come with later increments.\n",
              services.requestCount());
  services.stop();
  return status;
}
