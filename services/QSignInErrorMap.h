#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/QErrorCodes.h"

namespace quor {

// The domain of every error a checkout operation hands its screen.
inline constexpr const char* kQSignInErrorDomain = kQErrorDomain;

// What a failed request of the sign-in family returned: the transport error's code (0 when the
// request reached the service), the HTTP status (0 without a response) and the parsed body.
struct QSignInFailure {
  long transportErrorCode = 0;
  long httpStatus = 0;
  nlohmann::json body = nlohmann::json::object();
};

// The fixed ladders that turn a failed (or refused) sign-in-family request into a six-digit
// "QErrorDomain" code. Each operation has its own ladder; the first matching rung wins. The
// ladders whose failures are reported to analytics leave their status and message in QGATracking.
class QSignInErrorMap {
 public:
  // Service code to code of the sign-in table; absent for an unknown code.
  static std::optional<long> determineSignInErrorForCode(const std::optional<std::string>& code);
  // Service code to code of the challenge table; kQErrorChallengeFailed for an unknown or absent code.
  static long determineChallengeErrorForCode(const std::optional<std::string>& code);

  // Password and refresh-token grants.
  static long tokenGrantFailure(const QSignInFailure& failure);
  // Security answers sent as a token grant.
  static long challengeGrantFailure(const QSignInFailure& failure);
  // The answer check outside the token flow.
  static long answerCheckFailure(const QSignInFailure& failure);
  // Reset code request by e-mail.
  static long resetCodeRequestFailure(const QSignInFailure& failure);
  // Reset code check.
  static long resetCodeCheckFailure(const QSignInFailure& failure);
  // Step-up code request: a reply on the success path (absent: no error) and a failure.
  static std::optional<long> stepUpCodeRequestReply(const nlohmann::json& body, long httpStatus);
  static long stepUpCodeRequestFailure(const QSignInFailure& failure);
  // Step-up code check.
  static std::optional<long> stepUpCodeCheckReply(const nlohmann::json& body);
  static long stepUpCodeCheckFailure(const QSignInFailure& failure);
  // New password after a reset.
  static long newPasswordFailure(const QSignInFailure& failure);
  // Reset-link e-mail.
  static std::optional<long> resetLinkReply(const nlohmann::json& body);
  static long resetLinkFailure(const QSignInFailure& failure);
  // The older combined sign-in (the caller drops the server session token first).
  static long combinedLoginFailure(const QSignInFailure& failure);

  // "challengeFailureReason" without any "QMG-", read as a leading integer (0 when absent).
  static long failureReasonNumber(const nlohmann::json& body);
  // The body's "responseStatus" when it has at least one key, else the body itself.
  static nlohmann::json statusSource(const nlohmann::json& body);
};

}  // namespace quor
