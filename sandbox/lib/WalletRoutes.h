#pragma once

namespace quor::sandbox {

class Sandbox;

namespace routes {

// The wallet backend's endpoints: one route per path the library's endpoint table names, each
// answering with the members its caller reads, and the server session token on every answer.
void installWallet(Sandbox& sandbox);

}  // namespace routes
}  // namespace quor::sandbox
