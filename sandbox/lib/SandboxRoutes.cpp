/*
 * Registers the GET routes for the supported-versions document and for images. The document is
 * looked up in the sandbox's state on each request, so a change made there shows in the next
 * answer; images are fetched through fixtureFile() instead.
 */
#include "sandbox/lib/SandboxRoutes.h"

#include "sandbox/lib/Sandbox.h"

namespace quor::sandbox::routes {

namespace {

// `name` joins the path as it is: callers pass a constant or a capture that cannot hold a slash.
SandboxReply image(Sandbox& sandbox, const std::string& name) {
  auto bytes = sandbox.fixtureFile("images/" + name);
  if (!bytes) return SandboxReply::json({{"error", "no such image"}}, 404);
  return SandboxReply::png(std::move(*bytes));
}

}  // namespace

void installCore(Sandbox& sandbox) {
  auto versions = [](Sandbox::RouteContext& c) {
    auto it = c.state.find("supported_versions");
    if (it == c.state.end()) return SandboxReply::json({{"error", "no document"}}, 404);
    return SandboxReply::json(*it);
  };
  sandbox.route("GET", "/mobile-sdk-version", versions);
  sandbox.route("GET", "/resources/json/mobile-sdk/mobile-sdk-version.json", versions);

  // Patterns are regular expressions, so the dot is escaped.
  sandbox.route("GET", "/wallet-services-web/xo/button\\.png",
                [](Sandbox::RouteContext& c) { return image(c.sandbox, "button.png"); });
  // Merchant images and anything else named by address: plain file names only.
  sandbox.route("GET", "/images/([A-Za-z0-9_-]+\\.png)",
                [](Sandbox::RouteContext& c) { return image(c.sandbox, c.captures[1]); });
}

}  // namespace quor::sandbox::routes
