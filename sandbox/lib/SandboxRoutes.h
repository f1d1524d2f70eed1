#pragma once

namespace quor::sandbox {

class Sandbox;

// The route sets of the sandbox, one function per service area; the constructor installs them.
namespace routes {

// The supported-versions document (both addresses it is fetched from) and the image routes.
void installCore(Sandbox& sandbox);

// The account side: token grants, challenge answers, token and server-session renewal, logout,
// sign-up, identity lookup, terms and lost password, over the "credentials" fixture.
void installSignIn(Sandbox& sandbox);

}  // namespace routes
}  // namespace quor::sandbox
