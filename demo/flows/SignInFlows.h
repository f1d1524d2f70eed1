#pragma once

#include <memory>
#include <string>

#include "demo/DemoRun.h"
#include "flows/signin/QSignInViewController.h"

namespace quor::demo {

// The sandbox's returning customer (fixture "customers"/"credentials").
inline constexpr const char* kDemoCustomer = "returning.customer@example.com";
inline constexpr const char* kDemoPassword = "Sandbox1!";

// What the sign-in flows share: the shop's merchant known to the sandbox, the sign-in screen on
// top, and a password sign-in typed as the customer would.
class SignInSteps {
 public:
  explicit SignInSteps(DemoRun& run) : run_(run) {}

  // The shop's payment request names the sandbox's merchant.
  void useSandboxMerchant();
  std::shared_ptr<QSignInViewController> signInScreen() const;
  // Types the customer's password (and name, when the field takes one) and taps "Sign In".
  bool signInByPassword(const std::string& userName, const std::string& password);

 private:
  DemoRun& run_;
};

}  // namespace quor::demo
