#include "flows/reset/QResetHandOff.h"

#include <utility>

#include "ui/QViewController.h"

namespace quor {

namespace {

constexpr const char* kResetFlowName = "Forgot your Password";

// Until the code-flow screens exist: an empty screen that carries the class name, the user name
// and the flow name of the screen it stands for.
class CodeFlowStandIn : public QViewController {
 public:
  CodeFlowStandIn(std::string className, std::string userName, std::string title)
      : className_(std::move(className)), userName_(std::move(userName)) {
    setTitle(std::move(title));
    setFlowName_GA(kResetFlowName);
  }
  std::string className() const override { return className_; }
  const std::string& userName() const { return userName_; }

 private:
  std::string className_;
  std::string userName_;
};

}  // namespace

namespace QResetHandOff {

std::shared_ptr<QViewController> codeEntryScreen(const std::string& userName) {
  return std::make_shared<CodeFlowStandIn>("QOTPEnterCodeViewController", userName, "Enter Password Reset Code");
}

std::shared_ptr<QViewController> newCodeScreen(const std::string& userName) {
  return std::make_shared<CodeFlowStandIn>("QOTPGetNewCodeViewController", userName, "Get a New Code");
}

std::shared_ptr<QViewController> lockoutScreen() {
  return std::make_shared<CodeFlowStandIn>("QOTPAccountLockoutViewController", "", "Could Not Confirm Reset Code");
}

std::optional<PendingReauthorization> pendingReauthorization(const platform::ViewController& screen) {
  // Until the re-authentication screen exists, it is known by its class name and only its next
  // screen (the base screen's) can be read.
  auto* reauthorization = dynamic_cast<const QViewController*>(&screen);
  if (!reauthorization || reauthorization->className() != "QReauthorizeSignInViewController") return std::nullopt;
  return PendingReauthorization{.pendingAction = nullptr, .nextController = reauthorization->nextController()};
}

}  // namespace QResetHandOff

}  // namespace quor
