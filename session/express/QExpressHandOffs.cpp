/*
 * Creates the screens an express sign-in can continue with and returns them as plain
 * QViewController pointers, so callers need not know the concrete types. A new screen is made on
 * each call and is not presented here; that is left to the caller.
 */
#include "session/express/QExpressHandOffs.h"

#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QChallengeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "records/QChallengeInfo.h"
#include "ui/QViewController.h"

namespace quor::QExpressHandOffs {

std::shared_ptr<QViewController> stepupOptions(const std::shared_ptr<QChallengeInfo>& challenge,
                                               const std::optional<std::string>& userName) {
  auto screen = std::make_shared<QStepupOptionsViewController>();
  screen->setChallengeInfo(challenge);
  // Passed on even when empty, so the screen has to cope with a missing name.
  screen->setEmailUserName(userName);
  return screen;
}

std::shared_ptr<QViewController> securityQuestions(const std::shared_ptr<QChallengeInfo>& challenge) {
  auto screen = std::make_shared<QChallengeViewController>();
  screen->setChallengeInfo(challenge);
  return screen;
}

std::shared_ptr<QViewController> updatedTerms(const std::optional<nlohmann::json>& guids) {
  return std::make_shared<QUpdatedTCViewController>(guids);
}

std::shared_ptr<QViewController> reauthorizeSignIn(const std::shared_ptr<QViewController>& next) {
  auto screen = std::make_shared<QReauthorizeSignInViewController>();
  // The screen receives `next` to continue with; nothing is shown or started on it here.
  screen->setNextController(next);
  return screen;
}

std::shared_ptr<QViewController> forgotPasswordEmail(const std::optional<std::string>& userName) {
  return std::make_shared<QOTPEnterEmailViewController>(userName);
}

}  // namespace quor::QExpressHandOffs
