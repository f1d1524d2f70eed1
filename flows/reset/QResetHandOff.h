#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor::platform {
class ViewController;
}

namespace quor {

class QViewController;

// The password reset's hand-offs to the screens of the code flow (code entry, new code, lock-out),
// each made for the reset flow ("Forgot your Password"). The reset screens reach those screens only
// through here.
namespace QResetHandOff {

// The code-entry screen for `userName`.
std::shared_ptr<QViewController> codeEntryScreen(const std::string& userName);
// The new-code screen for `userName`, after too many attempts.
std::shared_ptr<QViewController> newCodeScreen(const std::string& userName);
// The lock-out screen.
std::shared_ptr<QViewController> lockoutScreen();

// A password re-authentication that was under way when the reset began: what it was to do and
// the screen it was to lead to (either may be empty).
struct PendingReauthorization {
  std::function<void()> pendingAction;
  std::shared_ptr<QViewController> nextController;
};
// The re-authentication `screen` stands for, or none when it is no re-authentication screen.
std::optional<PendingReauthorization> pendingReauthorization(const platform::ViewController& screen);

}  // namespace QResetHandOff

}  // namespace quor
