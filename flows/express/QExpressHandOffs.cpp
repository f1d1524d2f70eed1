/*
 * Builds view controllers for steps that belong to other areas and returns them unshown;
 * presenting them is left to the caller. Each function creates a fresh controller and passes on
 * what it was given, with no state kept between calls. Where a real class exists it is used; the
 * question and re-sign-in steps get a PendingScreen, a plain controller that carries a class name,
 * a title and its input.
 */
#include "flows/express/QExpressHandOffs.h"

#include "core/QChallengeInfo.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "ui/QViewController.h"

namespace quor::QExpressHandOffs {

namespace {

// A screen of another area that is not built yet: its class name and what it was handed.
class PendingScreen : public QViewController {
 public:
  // The base gets a copy of `name` because it is initialised before `name_`; moving it there could
  // leave `name_` empty.
  PendingScreen(std::string name, std::string title) : QViewController(name), name_(std::move(name)) {
    setTitle(std::move(title));
  }
  std::string className() const override { return name_; }

  std::shared_ptr<QChallengeInfo> challenge;

 private:
  std::string name_;
};

}  // namespace

std::shared_ptr<QViewController> stepupOptions(const std::shared_ptr<QChallengeInfo>& challenge,
                                               const std::optional<std::string>& userName) {
  auto screen = std::make_shared<QStepupOptionsViewController>();
  screen->setChallengeInfo(challenge);
  screen->setEmailUserName(userName);
  return screen;
}

std::shared_ptr<QViewController> securityQuestions(const std::shared_ptr<QChallengeInfo>& challenge) {
  auto screen = std::make_shared<PendingScreen>("QChallengeViewController", "Verify");
  screen->challenge = challenge;
  return screen;
}

std::shared_ptr<QViewController> updatedTerms(const std::optional<nlohmann::json>& guids) {
  return std::make_shared<QUpdatedTCViewController>(guids);
}

std::shared_ptr<QViewController> reauthorizeSignIn(const std::shared_ptr<QViewController>& next) {
  auto screen = std::make_shared<PendingScreen>("QReauthorizeSignInViewController", "Sign In");
  screen->setNextController(next);
  return screen;
}

std::shared_ptr<QViewController> forgotPasswordEmail(const std::optional<std::string>& userName) {
  return std::make_shared<QOTPEnterEmailViewController>(userName);
}

}  // namespace quor::QExpressHandOffs
