#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/verify/QChallengeViewController.h"

namespace quor {

// The security questions of a re-authentication (a refresh-token session
// changing a card or an address): shown and checked as QChallengeViewController
// does, sent always by the challenge token grant. A pass runs the pending
// action, pushes the screen that was to follow and leaves the stack; it never
// creates an intent. The access token from before the re-authentication is the
// token manager's snapshot (QTokenManager::saveAccessTokenSnapshot, taken by
// the re-authentication): every way out without a pass (the Cancel button and
// cancel() alike) restores it; a pass discards it.
class QReauthorizeChallengeViewController : public QChallengeViewController {
 public:
  QReauthorizeChallengeViewController() = default;
  std::string className() const override { return "QReauthorizeChallengeViewController"; }

  void viewDidLayoutSubviews() override;
  void restoreOldAccessToken();
  void leftBarButtonAction() override;
  void verifyChallengeAnswer() override;

  const std::function<void()> &delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(std::function<void()> activity) { delegateFunctionActivity_ = std::move(activity); }

 private:
  void reauthorizationAnswered(const std::optional<platform::Error> &error,
                               const std::shared_ptr<QChallengeInfo> &challenge, bool acceptNewTerms,
                               const std::optional<nlohmann::json> &tncEntryInfo);

  std::function<void()> delegateFunctionActivity_;
};

}  // namespace quor
