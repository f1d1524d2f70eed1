/*
 * Serves a few fixed HTML pages, read from the fixtures folder at each request, so an edited page
 * shows without a restart.
 */
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"

namespace quor::sandbox::routes {

namespace {

SandboxReply page(Sandbox& sandbox, const std::string& name) {
  auto html = sandbox.fixtureFile("pages/" + name + ".html");
  // A page file that is missing or can't be opened gives this 404, so a fixtures folder without
  // pages still leaves the routes working.
  if (!html) return SandboxReply::text(404, "<html><head><title>Not Found</title></head></html>", "text/html");
  return SandboxReply::text(200, std::move(*html), "text/html; charset=utf-8");
}

}  // namespace

void installLegal(Sandbox& sandbox) {
  // The page names are fixed: a request path never picks a file.
  sandbox.route("GET", "/[^/]+/pages/(terms|privacy|orbelinic_communication)",
                [](Sandbox::RouteContext& c) { return page(c.sandbox, c.captures[1]); });
  sandbox.route("GET", "/pages/cookie_policy",
                [](Sandbox::RouteContext& c) { return page(c.sandbox, "cookie_policy"); });
}

}  // namespace quor::sandbox::routes
