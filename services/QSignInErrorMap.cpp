/*
 * Turns failed or refused replies of sign-in, password recovery and step-up calls into the error
 * numbers of QErrorCodes. The failure methods first test for a missing connection, then read a
 * code, status or reason from the body and end in a general error when nothing matches. The reply
 * methods take an answer that arrived normally and return nothing when it means success. The token
 * endpoint reports under "errorResponse", the other services under "responseStatus" or at the top
 * level, hence the separate readers. The methods keep no state of their own, but the two grant
 * failures and the answer check also record code and message in the shared analytics tracker.
 */
#include "services/QSignInErrorMap.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/base/Json.h"
#include "platform/http/URLError.h"
#include "records/QErrorCodes.h"
#include "services/QHttpResponseStatus.h"
#include "services/analytics/QGATracking.h"

namespace quor {

namespace {

using platform::q_nilOrObjectForKey;
using platform::q_stringForKey;
using platform::q_textOrNumberForKey;

// A text's leading integer, as the platform's intValue read it (0 when there is none).
long leadingInteger(const std::string& text) {
  // Leading white space and one sign are accepted and reading stops at the first other character:
  // " 42abc" gives 42, "-7" gives -7 and "QMG-00201" gives 0. The cast to unsigned char is needed
  // because std::isspace and std::isdigit are undefined for negative char values.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The test comes before the multiplication, so the value stays near 1e12 at most, however many
    // digits follow.
    if (value > 100000000000L) break;  // far beyond any status or reason
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A member read as an integer: a number, or a text's leading integer.
std::optional<long> integerForKey(const nlohmann::json& object, const char* key) {
  // Callers replace an absent result with the HTTP status, so absent and 0 differ: a missing
  // member lets the HTTP status through, while a text without digits counts as 0 and hides it.
  auto value = q_nilOrObjectForKey(object, key);
  if (!value) return std::nullopt;
  if (value->is_number()) {
    double d = value->get<double>();
    // Checked before the cast, because converting a double that long cannot hold is undefined.
    // Within the range the fraction is cut off, so 403.9 gives 403.
    if (!std::isfinite(d) || std::fabs(d) > 1e12) return 0;
    return static_cast<long>(d);
  }
  if (value->is_string()) return leadingInteger(value->get<std::string>());
  return std::nullopt;
}

std::optional<nlohmann::json> tokenError(const nlohmann::json& body) {
  auto error = q_nilOrObjectForKey(body, "errorResponse");
  if (error && error->is_object()) return error;
  return std::nullopt;
}

// The location of the first element of "details" that has one.
std::optional<std::string> firstLocation(const nlohmann::json& tokenError) {
  auto details = q_nilOrObjectForKey(tokenError, "details");
  if (!details || !details->is_array()) return std::nullopt;
  // Elements without a location are passed over, and the first that has one ends the search
  // whatever its value. A text is returned unchanged, even when empty; other kinds go through the
  // text-or-number reader.
  for (const auto& element : *details) {
    if (auto location = q_nilOrObjectForKey(element, "location")) {
      if (location->is_string()) return location->get<std::string>();
      return q_textOrNumberForKey(element, "location");
    }
  }
  return std::nullopt;
}

QHttpResponseStatus statusRecord(const nlohmann::json& body) {
  return QHttpResponseStatus::initFromJSON(q_nilOrObjectForKey(body, "responseStatus"));
}

// A record without a code matches nothing.
bool codeIs(const QHttpResponseStatus& record, const char* code) { return record.code() && *record.code() == code; }

std::shared_ptr<QGATracking> tracker() { return QGATracking::sharedInstance(); }

}  // namespace

// An unknown code gives an absent result, not a general error, so that tokenGrantFailure can go on
// to the reason. The table is keyed by the reported location, which is why "refresh_token" stands
// among the codes.
std::optional<long> QSignInErrorMap::determineSignInErrorForCode(const std::optional<std::string>& code) {
  static const std::map<std::string, long> table = {
      {"QMG-00215", kQErrorAccountNotFound},    {"QMG-00216", kQErrorAccountNotMatched},
      {"QMG-00201", kQErrorAccountLocked},      {"QMG-00202", kQErrorAccountBlocked},
      {"QMG-00203", kQErrorIdentityNotAllowed}, {"QMG-00204", kQErrorSignInRefused00204},
      {"QMG-00205", kQErrorSignInRefused00205}, {"QMG-00209", kQErrorAnswerMismatchLocked},
      {"QMG-00299", kQErrorSignInRefused00299}, {"refresh_token", kQErrorRefreshTokenRefused},
  };
  if (!code) return std::nullopt;
  auto it = table.find(*code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Unlike the sign-in table this one always yields an error, with kQErrorChallengeFailed for an
// absent or unknown code. The two must stay separate, since shared codes can differ in meaning:
// "QMG-00209" is kQErrorAnswerMismatchLocked there and kQErrorChallengeLocked here.
long QSignInErrorMap::determineChallengeErrorForCode(const std::optional<std::string>& code) {
  static const std::map<std::string, long> table = {
      {"QMG-00201", kQErrorAccountLocked},         {"QMG-00208", kQErrorIdentityNotConfirmed},
      {"QMG-00202", kQErrorAccountBlocked},        {"QMG-00203", kQErrorIdentityNotAllowed},
      {"QMG-00204", kQErrorSignInRefused00204},    {"QMG-00205", kQErrorSignInRefused00205},
      {"QMG-00207", kQErrorChallengeWrongAnswer},  {"QMG-00209", kQErrorChallengeLocked},
      {"QMG-00210", kQErrorChallengeRefused00210}, {"QMG-00211", kQErrorSessionEndedForInactivity},
      {"QMG-00297", kQErrorChallengeRefused00297}, {"QMG-00299", kQErrorChallengeRefused00299},
  };
  if (!code) return kQErrorChallengeFailed;
  auto it = table.find(*code);
  return it == table.end() ? kQErrorChallengeFailed : it->second;
}

// Lets callers read "code" and "status" the same way whether the service nests them or puts them
// at the top level. An empty "responseStatus" counts as missing.
nlohmann::json QSignInErrorMap::statusSource(const nlohmann::json& body) {
  auto status = q_nilOrObjectForKey(body, "responseStatus");
  if (status && status->is_object() && !status->empty()) return *status;
  return body;
}

// Brings the prefixed and the bare form to one number for the switches below: "QMG-00208" loses
// its prefix, "00208" is read as decimal, and the result is 208, as it is for a plain "208".
// Without a reason the result is 0, which falls to the default cases.
long QSignInErrorMap::failureReasonNumber(const nlohmann::json& body) {
  auto reason = q_textOrNumberForKey(body, "challengeFailureReason");
  if (!reason) return 0;
  std::string text = *reason;
  for (std::size_t pos = text.find("QMG-"); pos != std::string::npos; pos = text.find("QMG-", pos)) {
    text.erase(pos, 4);
  }
  return leadingInteger(text);
}

// A known location wins over the reason; an unknown one is still recorded, but leaves the decision
// to the reason. Location "QMG-00201" gives kQErrorAccountLocked, while an unlisted location with
// reason "invalid_grant" gives kQErrorAccountNotFound.
long QSignInErrorMap::tokenGrantFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  auto error = tokenError(failure.body);
  if (!error) return kQErrorSignInUnexpected;
  tracker()->setError_code(q_textOrNumberForKey(*error, "status"));
  if (auto location = firstLocation(*error)) {
    tracker()->setError_message(location);
    if (auto code = determineSignInErrorForCode(location)) return *code;
  }
  auto reason = q_stringForKey(*error, "reason");
  if (reason == "invalid_grant") return kQErrorAccountNotFound;
  if (reason == "invalid_grant_loginlockout") return kQErrorAccountLocked;
  return kQErrorSignInUnexpected;
}

// Here a location decides alone, and the reason is read only when there is none: an unlisted
// location with "invalid_grant" gives kQErrorChallengeFailed, not kQErrorChallengeWrongAnswer. The
// same reason means a wrong answer here but an unknown account in tokenGrantFailure.
long QSignInErrorMap::challengeGrantFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  auto error = tokenError(failure.body);
  if (!error) return kQErrorChallengeFailed;
  auto location = firstLocation(*error);
  tracker()->setError_code(std::to_string(integerForKey(*error, "status").value_or(failure.httpStatus)));
  tracker()->setError_message(location.value_or(""));
  if (location) return determineChallengeErrorForCode(location);
  auto reason = q_stringForKey(*error, "reason");
  if (reason == "invalid_grant") return kQErrorChallengeWrongAnswer;
  if (reason == "invalid_grant_loginlockout") return kQErrorChallengeAttemptsExceeded;
  return kQErrorChallengeFailed;
}

long QSignInErrorMap::answerCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  // Both the number for analytics and the code come from this one source, so they describe the
  // same part of the reply.
  const nlohmann::json source = statusSource(failure.body);
  auto code = q_textOrNumberForKey(source, "code");
  tracker()->setError_code(std::to_string(integerForKey(source, "status").value_or(failure.httpStatus)));
  tracker()->setError_message(code);
  return determineChallengeErrorForCode(code);
}

long QSignInErrorMap::resetCodeRequestFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  const QHttpResponseStatus record = statusRecord(failure.body);
  // This is the status stated in the body, not the HTTP status. Status and code must match as a
  // pair: 412 with "QMG-00299" means locked, but 412 with "QMG-00201" falls through to the general
  // error.
  const long status = record.status();
  if (status == 404 && codeIs(record, "QMG-00297")) return kQErrorRecoveryAccountNotFound;
  if (status == 412 && codeIs(record, "QMG-00299")) return kQErrorRecoveryAccountLocked;
  if (status == 403 && codeIs(record, "QMG-00201")) return kQErrorRecoveryAccountLocked;
  if (status == 401 && codeIs(record, "9101")) return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

long QSignInErrorMap::resetCodeCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  // The two specific codes have to be tested before the plain 403 below, which takes in the rest.
  if (status == 403 && codeIs(record, "QMG-00214")) return kQErrorRecoveryWrongCode;
  if (status == 403 && codeIs(record, "QMG-00218")) return kQErrorRecoveryTooManyAttempts;
  if (status == 403) return kQErrorRecoveryFailed;
  if (status == 401 && codeIs(record, "9101")) return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

std::optional<long> QSignInErrorMap::stepUpCodeRequestReply(const nlohmann::json& body, long httpStatus) {
  auto status = q_stringForKey(body, "challengeStatus");
  // A 201 counts as success only when the body is silent; a stated "FAILURE" still goes through
  // the switch. For example, "FAILURE" with "QMG-00289" becomes 289 and gives
  // kQErrorStepUpAccountLocked.
  if (!status && httpStatus == 201) status = "SUCCESS";
  if (status == "SUCCESS") return std::nullopt;
  if (status == "FAILURE") {
    switch (failureReasonNumber(body)) {
      case 208:
      case 209:
        return kQErrorStepUpAccountTemporarilyLocked;
      case 289:
        return kQErrorStepUpAccountLocked;
      case 297:
        return kQErrorStepUpEmailNotFound;
      default:
        return kQErrorReauthenticate;
    }
  }
  return kQErrorReauthenticate;
}

// Codes are compared here as whole texts with their prefix, not as the numbers used in
// stepUpCodeRequestReply. The session test uses the HTTP status, as statusSource supplies only the
// code.
long QSignInErrorMap::stepUpCodeRequestFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  auto code = q_textOrNumberForKey(statusSource(failure.body), "code");
  if (code == "QMG-00297") return kQErrorRecoveryAccountNotFound;
  if (code == "QMG-00289") return kQErrorRecoveryAccountLocked;
  if (code == "QMG-00203" || code == "QMG-00204" || code == "QMG-00205") return kQErrorRecoveryAccountDisabled;
  if (failure.httpStatus == 401 && code == "9101") return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

std::optional<long> QSignInErrorMap::stepUpCodeCheckReply(const nlohmann::json& body) {
  auto status = q_stringForKey(body, "challengeStatus");
  // Terms still to be accepted do not make the code wrong, so that status passes as well.
  if (status == "SUCCESS" || status == "ACCEPT_NEW_TERMS") return std::nullopt;
  if (status == "FAILURE") {
    switch (failureReasonNumber(body)) {
      case 208:
      case 209:
        return kQErrorRecoveryAccountLocked;
      case 214:
        return kQErrorRecoveryWrongCode;
      case 218:
        return kQErrorRecoveryTooManyAttempts;
      default:
        return kQErrorRecoveryFailed;
    }
  }
  // Reached when the status is missing or unknown. No HTTP status is passed in, so a silent body
  // cannot count as success here.
  return kQErrorReauthenticate;
}

long QSignInErrorMap::stepUpCodeCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  const QHttpResponseStatus record = statusRecord(failure.body);
  // Either status is enough, whatever the code says; only the 401 below needs its code as well.
  if (record.status() == 403 || record.status() == 423) return kQErrorRecoveryAccountLocked;
  if (record.status() == 401 && codeIs(record, "9101")) return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

long QSignInErrorMap::newPasswordFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 403) return kQErrorNewPasswordRefused;
  // Must precede the plain 406: with "QMG-00218" the customer has run out of attempts, while any
  // other 406 means the new password equals the old one.
  if (status == 406 && codeIs(record, "QMG-00218")) return kQErrorRecoveryTooManyAttempts;
  if (status == 406) return kQErrorNewPasswordSameAsOld;
  if (status == 401 && codeIs(record, "9101")) return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

// Looks for an unknown account in a reply that otherwise counts as success; any other code, or
// none, lets it pass.
std::optional<long> QSignInErrorMap::resetLinkReply(const nlohmann::json& body) {
  if (statusRecord(body).code() == std::optional<std::string>("QMG-00297")) return kQErrorRecoveryAccountNotFound;
  return std::nullopt;
}

long QSignInErrorMap::resetLinkFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  auto code = q_textOrNumberForKey(statusSource(failure.body), "code");
  if (code == "QMG-00297") return kQErrorRecoveryAccountNotFound;
  // The lock is reported as "QMG-00202" in this call, whereas stepUpCodeRequestFailure looks for
  // "QMG-00289", so the two chains are not interchangeable.
  if (code == "QMG-00202") return kQErrorRecoveryAccountLocked;
  if (code == "QMG-00203" || code == "QMG-00204" || code == "QMG-00205") return kQErrorRecoveryAccountDisabled;
  if (failure.httpStatus == 401 && code == "9101") return kQErrorRecoverySessionOver;
  return kQErrorRecoveryFailed;
}

long QSignInErrorMap::combinedLoginFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorSignInOffline;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 401 && codeIs(record, "9101")) return kQErrorReauthenticate;
  // Stands before the table and so overrides it: 403 with "QMG-00201" gives kQErrorAccountBlocked,
  // not kQErrorAccountLocked.
  if (status == 403) return kQErrorAccountBlocked;
  // Not the table of determineSignInErrorForCode: "QMG-00209" and "refresh_token" are left out and
  // fall to the status test below.
  static const std::map<std::string, long> codes = {
      {"QMG-00215", kQErrorAccountNotFound},    {"QMG-00216", kQErrorAccountNotMatched},
      {"QMG-00201", kQErrorAccountLocked},      {"QMG-00202", kQErrorAccountBlocked},
      {"QMG-00203", kQErrorIdentityNotAllowed}, {"QMG-00204", kQErrorSignInRefused00204},
      {"QMG-00205", kQErrorSignInRefused00205}, {"QMG-00299", kQErrorSignInRefused00299},
  };
  if (record.code()) {
    if (auto it = codes.find(*record.code()); it != codes.end()) return it->second;
  }
  // Applies when the code settled nothing. 401 and 500 are left out of the ranges on purpose of
  // the result: 404 or 503 gives kQErrorSignInFailed, while 401, 500 or a status outside 400 to
  // 599 gives kQErrorSignInUnexpected.
  if (status == 400 || (status >= 402 && status <= 499) || (status >= 501 && status <= 599)) return kQErrorSignInFailed;
  return kQErrorSignInUnexpected;
}

}  // namespace quor
