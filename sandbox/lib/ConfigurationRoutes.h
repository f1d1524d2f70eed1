#pragma once

namespace quor::sandbox {

class Sandbox;

namespace routes {

// Merchant configuration (by API key and profile, every merchant status of the fixtures), the
// logging endpoint (records kept in the state under "eventLog") and the marketing campaigns
// (kept under "campaigns").
void installConfiguration(Sandbox& sandbox);

}  // namespace routes
}  // namespace quor::sandbox
