#pragma once

#include <memory>
#include <string>

#include "demo/DemoRun.h"
#include "flows/signin/QSignInViewController.h"

namespace quor::demo {

// The sandbox's returning customer (fixture "customers"/"credentials").
inline constexpr const char* kDemoCustomer = "returning.customer@example.com";
inline constexpr const char* kDemoPassword = "Sandbox1!";

// What the sign-in flows share, done as the customer does it on the screens: the checkout opened
// at the sign-in screen, and a password sign-in typed into it.
class SignInSteps {
 public:
  explicit SignInSteps(DemoRun& run) : run_(run) {}

  // The shop's payment request names the sandbox's merchant.
  void useSandboxMerchant();
  std::shared_ptr<QSignInViewController> signInScreen() const;
  // Opens the checkout and goes to the sign-in screen: a device that never checked out opens on
  // sign-up, whose "Sign In" link leads there; a remembered customer lands there at once. The
  // first screen is printed.
  bool openSignIn();
  // Types the customer's password (and name, when the field takes one) and taps "Sign In".
  bool signInByPassword(const std::string& userName, const std::string& password);
  // On the reset-code screen: types the code the sandbox e-mailed to `email`, then `newPassword`
  // on the new-password screen, and waits for the review screen the reset signs in to.
  bool resetWithEmailedCode(const std::string& email, const std::string& newPassword);

 private:
  DemoRun& run_;
};

}  // namespace quor::demo
