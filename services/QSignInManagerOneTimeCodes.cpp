// The one-time-code operations of the sign-in manager: the password reset by code, the step-up
// by code and the older reset by e-mail link.
#include "platform/base/Json.h"
#include "platform/base/MainThread.h"
#include "records/QChallengeInfo.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QDataAccessManager.h"
#include "services/QReply.h"
#include "services/QSecurityManager.h"
#include "services/QSignInErrorMap.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"

namespace quor {

namespace {

using platform::q_nilOrObjectForKey;
using platform::q_stringForKey;

// An empty code means the reply held no refusal and becomes "no error", so a mapped reply can go
// straight to a completion. It serves the operations whose success handler still has to look for a
// failure in the reply body.
std::optional<platform::Error> errorOrNone(const std::optional<long>& code) {
  if (!code) return std::nullopt;
  return QSignInManager::errorWithCode(*code);
}

}  // namespace

// Reports only whether the request went through: the success handler ignores the reply body. Both
// handlers hold the manager strongly, so it lives until the answer arrives. A missing merchant key
// is sent as an empty string.
void QSignInManager::sendOTPForgotPasswordEmail(const std::string& userName, ErrorCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->sendOTPForgotPasswordEmailWithSuccess(
      [self, completion](const auto&, const auto&, const auto&) {
        if (completion) completion(std::nullopt);
      },
      [self, completion](const auto&, const auto& response, const auto& error, const auto& body) {
        // Each operation has its own mapping function, so a failure here is classified as a failed
        // code request and not as a failed code check or a refused new password.
        const long code = QSignInErrorMap::resetCodeRequestFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code));
      },
      userName, QSecurityManager::sharedInstance()->threatMetrixSessionId(),
      QSessionController::getMerchantAPIKey().value_or(""));
}

// A reply that reaches the success handler is not yet a passed check; its "status" decides.
// Session state is changed first and the completion runs last, so the caller already finds the
// session opened and the locale set.
void QSignInManager::verifyOTPCodeWithUsername(const std::string& userName, const std::string& otpCode,
                                               VerifyTokenCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->verifyOTPCodeWithSuccess(
      [self, completion](const auto&, const auto&, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        // Only a passed check opens the session; any other status leaves the state as it was.
        const auto status = q_stringForKey(reply, "status");
        // A pending challenge opens the session as well as a full success does, since the customer
        // goes on from there to answer the security questions. A reply without a status matches
        // neither word and changes nothing.
        if (status == "SUCCESS" || status == "CHALLENGE") {
          // The session runs on the server session token the client took from this reply; no
          // token bag is read. Nobody has signed in yet: the status stays as it was (a reset in
          // progress, or the signed-in session of a re-authentication) until a sign-in succeeds.
          QSessionController::updateVisitIDIfNeeded();
          auto sdk = QSessionController::sharedInstance();
          sdk->setRestrictedAccess(false);
          sdk->setOAuthFlowEnabled(false);
          QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(q_stringForKey(reply, "locale"));
        }
        // Called for every status, not just the two above: this call is also what turns any other
        // status into an error for the caller.
        self->determineFlowForVerifyTokenBlock(completion, reply);
      },
      [self, completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::resetCodeCheckFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code), nullptr);
      },
      userName, QSecurityManager::sharedInstance()->threatMetrixSessionId(), otpCode,
      QSessionController::getMerchantAPIKey().value_or(""));
}

// Gives exactly one of three results: no error and no challenge for "SUCCESS", a challenge record
// for "CHALLENGE", and the re-authenticate error for anything else. A missing status compares
// unequal to both words, so it ends in the error too. Session state is not touched here;
// verifyOTPCodeWithUsername has done that beforehand.
void QSignInManager::determineFlowForVerifyTokenBlock(const VerifyTokenCompletion& completion,
                                                      const nlohmann::json& reply) {
  if (!completion) return;
  const auto status = q_stringForKey(reply, "status");
  if (status == "SUCCESS") {
    completion(std::nullopt, nullptr);
  } else if (status == "CHALLENGE") {
    completion(std::nullopt, getChallengeInfoFromDictionary(reply));
  } else {
    completion(errorWithCode(kQErrorReauthenticate), nullptr);
  }
}

// Passes on the new password alone, with neither user name nor code, unlike the two reset steps
// before it. The success handler does not read the reply body.
void QSignInManager::resetPasswordWithNewPassword(const std::string& password, ErrorCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->resetPasswordWithSuccess(
      [self, completion](const auto&, const auto&, const auto&) {
        if (completion) completion(std::nullopt);
      },
      [self, completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::newPasswordFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code));
      },
      password);
}

void QSignInManager::generateStepupOTPWithUserName(const std::string& userName, ErrorCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  // Held weakly: a manager dropped meanwhile reads no token bag, but the screen still hears back.
  std::weak_ptr<QSignInManager> weak = shared_from_this();
  QDataAccessManager::sharedInstance()->generateOTPChallengeForEmailAddress(
      userName,
      [weak, completion](const auto&, const auto& response, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        // Tokens are read before the completion runs, so the caller can already use them when it
        // hears back.
        if (auto self = weak.lock()) self->parseTokenAttributesForOauthFlowFromDictionary(reply);
        // The mapping needs both the body and the HTTP status, because a reply that arrives on the
        // success path can still mean that no code was sent.
        const auto code = QSignInErrorMap::stepUpCodeRequestReply(reply, reply::status(response));
        if (completion) completion(errorOrNone(code));
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::stepUpCodeRequestFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code));
      });
}

// A passed request replaces the tokens and the locale before the reply is judged, and only then is
// the completion told of an error, new terms or plain success. A request that fails outright goes
// to the other handler, which leaves the stored refresh token alone.
void QSignInManager::verifyStepupOTPWithToken(const std::string& code, const std::string& emailAddress,
                                              StepUpCheckCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->verifyOTPWithVerificationCodeForChallenge(
      code, emailAddress,
      [self, completion](const auto&, const auto&, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        // The stored refresh token is replaced by the reply's, or gone.
        QTokenManager::sharedInstance()->deleteRefreshToken();
        // Has to follow the deletion: in the opposite order, a refresh token just taken from this
        // reply would be erased again.
        self->parseTokenAttributesForOauthFlowFromDictionary(reply);
        QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(q_stringForKey(reply, "locale"));
        // Placed after the state changes, so a call without a completion still updates the tokens
        // and the locale.
        if (!completion) return;
        // Tested before the terms, so a reply that maps to a failure is reported as an error even
        // if it also asks for new terms.
        if (auto failed = QSignInErrorMap::stepUpCodeCheckReply(reply)) {
          completion(errorWithCode(*failed), false, std::nullopt);
        } else if (q_stringForKey(reply, "challengeStatus") == "ACCEPT_NEW_TERMS") {
          // New terms are not an error: the flag is true, and the entry information is empty if
          // the reply has none.
          completion(std::nullopt, true, q_nilOrObjectForKey(reply, "tncEntryInfo"));
        } else {
          completion(std::nullopt, false, std::nullopt);
        }
      },
      [self, completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long failed = QSignInErrorMap::stepUpCodeCheckFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(failed), false, std::nullopt);
      });
}

// Unlike sendOTPForgotPasswordEmail, this reads the body of a successful reply, since a refusal
// can be reported there.
void QSignInManager::sendForgotPasswordEmail(const std::string& userName, ErrorCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->sendForgotPasswordEmailWithSuccess(
      [self, completion](const auto&, const auto&, const auto& body) {
        const auto code = QSignInErrorMap::resetLinkReply(reply::json(body));
        if (completion) completion(errorOrNone(code));
      },
      [self, completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::resetLinkFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code));
      },
      std::optional<std::string>(userName));
}

}  // namespace quor
