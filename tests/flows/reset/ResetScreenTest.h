#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/PresentedAlert.h"
#include "services/QOTPManager.h"
#include "services/QSignInManager.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor::testing {

inline constexpr const char* kLostPasswordPath = "/consumer-api/v1/lostPassword";
inline constexpr const char* kResetPasswordPath = "/consumer-api/v1/account/ARMGUID/resetPassword";
inline constexpr const char* kUnknownCustomer = "nobody.here@example.com";

// The password-reset screens over the sandbox: the sign-in fixture's merchant and checkout, and
// helpers to type into the self-validating fields and to open a reset session as a passed code
// check does.
class ResetScreenTest : public SignInScreenTest {
 protected:
  // The sign-in screen the reset screens are pushed over, once its own delayed focus has run.
  void showSignIn() {
    show<QSignInViewController>();
    driver->advance(1);
  }
  // The dump without the log of announcements, which grows over a test.
  std::string screenDump() const {
    std::string text = dump();
    return text.substr(0, text.find("accessibility:"));
  }
  bool typeInto(const std::shared_ptr<QGlobalFormTextField2>& field, const std::string& text) {
    if (!field || !driver->tap(field->textField())) return false;
    return driver->type(text);
  }
  bool alertShown() const { return platform::AlertStack::shared().top() != nullptr; }
  std::string alertMessage() const {
    auto alert = platform::AlertStack::shared().top();
    return alert ? alert->alertMessage() : std::string();
  }
  std::string stackClasses() const {
    std::string out;
    for (const auto& screen : navigation()->viewControllers()) out += (out.empty() ? "" : " ") + screen->className();
    return out;
  }

  // A code asked for and checked for `userName`: the server session may now set a new password.
  void openResetSession(const std::string& userName) {
    auto signIn = QSignInManager::sharedInstance();
    bool sent = false;
    signIn->sendOTPForgotPasswordEmail(userName, [&](const auto&) { sent = true; });
    ASSERT_TRUE(settleUntil([&] { return sent; }));
    std::string code;
    sandbox->withState([&](nlohmann::json& s) { code = s["oneTimeCodes"]["reset"][userName]["code"]; });
    bool checked = false;
    signIn->verifyOTPCodeWithUsername(userName, code, [&](const auto& error, const auto&) {
      EXPECT_FALSE(error.has_value());
      checked = true;
    });
    ASSERT_TRUE(settleUntil([&] { return checked; }));
    QOTPManager::sharedInstance()->setupUserName(userName);
  }
};

}  // namespace quor::testing
