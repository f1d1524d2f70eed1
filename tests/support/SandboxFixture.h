#pragma once

#include <httplib.h>

#include <memory>

#include "platform/base/Settings.h"
#include "sandbox/lib/Sandbox.h"
#include "tests/support/QuorTest.h"

namespace quor::testing {

// A fresh sandbox per test case on a free loopback port, with the library's sandbox
// environment setting ("SANDBOX_BASE_URL") and the ad host ("AD_HOST") pointing at it.
class SandboxFixture : public QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    sandbox = std::make_unique<sandbox::Sandbox>();
    ASSERT_TRUE(sandbox->start());
    platform::Settings::set("SANDBOX_BASE_URL", sandbox->baseURL());
    // The ad pings too: a name looked up outside would make a test wait on the machine's resolver.
    platform::Settings::set("AD_HOST", sandbox->baseURL());
  }
  void TearDown() override {
    // The reset drops the client's transfers and connections first, so the sandbox stops at once.
    QuorTest::TearDown();
    // A test that ended early (a failed assertion) may leave a reply held on the virtual clock;
    // let it go so that stopping never waits for time that no longer moves.
    sandbox->releaseDelayed();
    sandbox->stop();
  }

  std::unique_ptr<sandbox::Sandbox> sandbox;
};

// The same with a plain HTTP client on the sandbox, for tests that speak to its routes directly.
class SandboxClientFixture : public SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    client = std::make_unique<httplib::Client>("127.0.0.1", sandbox->port());
  }
  void TearDown() override {
    client.reset();
    SandboxFixture::TearDown();
  }

  std::unique_ptr<httplib::Client> client;
};

}  // namespace quor::testing
