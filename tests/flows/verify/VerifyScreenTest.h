#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/verify/QOTPEnterCodeViewController.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor::testing {

inline constexpr const char* kCodeCustomer = "code.customer@example.com";
inline constexpr const char* kStepUpCodeRequestPath = "/apps/qxo-mobile/oauth2/token/2fa/challenge";
inline constexpr const char* kStepUpGrantPath = "/apps/qxo-mobile/oauth2/token/2fa";

// The identity screens over the sandbox: a customer signs in on the sign-in screen, the service
// challenges, and the screens under test are pushed on that checkout (so the session, its tokens
// and the stack below are real).
class VerifyScreenTest : public SignInScreenTest {
 protected:
  // Signs `user` in with the sandbox password up to the step-up options.
  void signInChallenged(const std::string& user) {
    auto screen = open();
    signInWith(screen, user, kSandboxPassword);
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  }

  // The step-up code the sandbox holds for `user` ("" when none).
  std::string stepUpCode(const std::string& user) const {
    const auto state = sandbox->state();
    const auto* entry = state.contains("oneTimeCodes") && state["oneTimeCodes"].contains("stepUp") &&
                                state["oneTimeCodes"]["stepUp"].contains(user)
                            ? &state["oneTimeCodes"]["stepUp"][user]
                            : nullptr;
    return entry ? entry->value("code", "") : "";
  }
  void setCredentialSetting(const std::string& key, const nlohmann::json& value) {
    sandbox->withState([&](nlohmann::json& state) { state["credentials"]["settings"][key] = value; });
  }

  // Types a code on a code screen and submits it with the button.
  void submitCode(const std::shared_ptr<QOTPEnterCodeViewController>& screen, const std::string& code) {
    if (!code.empty()) {
      driver->tap(screen->enterCodeField()->textField());
      driver->type(code);
    }
    driver->tap(screen->sendCodeButton());
    driver->advance(0.1);
  }

  template <typename T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }
  // The classes of the checkout's stack, bottom first, joined by " > ".
  std::string stackShape() const {
    std::string shape;
    for (const auto& screen : navigation()->viewControllers())
      shape += (shape.empty() ? "" : " > ") + screen->className();
    return shape;
  }
  std::string alertMessage() const {
    auto alert = platform::AlertStack::shared().top();
    return alert ? alert->alertMessage() : std::string();
  }
  std::string alertTitle() const {
    auto alert = platform::AlertStack::shared().top();
    return alert ? alert->alertTitle() : std::string();
  }
  // Whether an event record with this name and step was posted.
  bool recorded(const std::string& event, const std::string& step) const {
    for (const auto& r : records) {
      auto e = r.find("E");
      auto s = r.find("STEP");
      if (e != r.end() && s != r.end() && e->second == event && s->second == step) return true;
    }
    return false;
  }
  int countRecords(const std::string& event, const std::string& step) const {
    int n = 0;
    for (const auto& r : records) {
      auto e = r.find("E");
      auto s = r.find("STEP");
      if (e != r.end() && s != r.end() && e->second == event && s->second == step) ++n;
    }
    return n;
  }
  std::optional<std::string> campaign() const { return QuorAdTrackingManager::sharedInstance()->lastCampaignEvent(); }
  // Whether a campaign event of this name went to the service (later events, such as the
  // intent's, follow it).
  bool campaignEventSent(const std::string& name) const {
    for (const auto& request : sandbox->requests()) {
      if (request.path.find("ampaign") != std::string::npos &&
          request.body.find("\"" + name + "\"") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace quor::testing
