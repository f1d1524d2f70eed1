#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor {

class QChallengeInfo;

// The step-up choice screen a challenged sign-in leads to. Minimal for now: it keeps what the
// sign-in screens hand it; the screen itself comes with the identity checks.
class QStepupOptionsViewController : public QViewController {
 public:
  QStepupOptionsViewController() : QViewController("QStepupOptionsViewController") { setTitle("Verify"); }
  std::string className() const override { return "QStepupOptionsViewController"; }

  const std::shared_ptr<QChallengeInfo>& challengeInfo() const { return challengeInfo_; }
  void setChallengeInfo(std::shared_ptr<QChallengeInfo> info) { challengeInfo_ = std::move(info); }
  const std::optional<std::string>& emailUserName() const { return emailUserName_; }
  void setEmailUserName(std::optional<std::string> userName) { emailUserName_ = std::move(userName); }
  const std::optional<std::string>& oldAccessToken() const { return oldAccessToken_; }
  void setOldAccessToken(std::optional<std::string> token) { oldAccessToken_ = std::move(token); }
  const std::function<void()>& delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(std::function<void()> activity) { delegateFunctionActivity_ = std::move(activity); }
  bool reAuthorizeFlow() const { return reAuthorizeFlow_; }
  void setReAuthorizeFlow(bool reAuthorize) { reAuthorizeFlow_ = reAuthorize; }

 private:
  std::shared_ptr<QChallengeInfo> challengeInfo_;
  std::optional<std::string> emailUserName_;
  std::optional<std::string> oldAccessToken_;
  std::function<void()> delegateFunctionActivity_;
  bool reAuthorizeFlow_ = false;
};

}  // namespace quor
