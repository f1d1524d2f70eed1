#pragma once

#include <memory>
#include <string>

#include "ui/QViewController.h"

namespace quor {

class QChallengeInfo;

// The security-question screen a challenge without the one-time-code scope leads to. Minimal for
// now: it keeps the challenge it is handed; the screen itself comes with the identity checks.
class QChallengeViewController : public QViewController {
 public:
  QChallengeViewController() : QViewController("QChallengeViewController") { setTitle("Verify"); }
  std::string className() const override { return "QChallengeViewController"; }

  const std::shared_ptr<QChallengeInfo>& challengeInfo() const { return challengeInfo_; }
  void setChallengeInfo(std::shared_ptr<QChallengeInfo> info) { challengeInfo_ = std::move(info); }

 private:
  std::shared_ptr<QChallengeInfo> challengeInfo_;
};

}  // namespace quor
