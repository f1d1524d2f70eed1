// The token-grant and session-token operations of the catalogue.
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"
#include "services/QSecurityManager.h"

namespace quor {

using nlohmann::json;

namespace {
// The id is read from the shared security manager on every call, so each request carries the value
// held when it is built, not one fixed at start-up. It can be absent. The password, refresh and
// one-time-code grants below pass that absence on to loginContextText, while the code verification
// replaces it with empty text.
std::optional<std::string> profilingSessionId() { return QSecurityManager::sharedInstance()->threatMetrixSessionId(); }
}  // namespace

// The first of two grants sent under kCreateOAuthAccessToken. The refresh grant below uses the
// same key with the same context and device info, so "grant_type" and the credential members are
// all that tell the two bodies apart. A change to the shared members has to be made in both.
void QDataAccessManager::createAccessTokenWithUsername(const std::string& username, const std::string& password,
                                                       SuccessBlock success, FailureBlock failure) const {
  json form = {{"grant_type", "password"},
               {"username", username},
               {"password", password},
               {"context", loginContextText("LOGIN", "Touch", profilingSessionId(), kGrantContextBlanks)},
               {"deviceInfo", deviceInfo()}};
  sendRequestForEndpointKey(kCreateOAuthAccessToken, std::nullopt, form, std::move(success), std::move(failure));
}

// An absent refresh token does not stop the call. The member goes out as empty text, and the
// outcome reaches the caller through the two blocks like that of any other grant.
void QDataAccessManager::createAccessTokenForGrantTypeRefreshTokenWithSuccess(SuccessBlock success,
                                                                              FailureBlock failure,
                                                                              const Text& refreshToken) const {
  json form = {{"grant_type", "refresh_token"},
               {"refresh_token", refreshToken.value_or("")},
               {"context", loginContextText("LOGIN", "Touch", profilingSessionId(), kGrantContextBlanks)},
               {"deviceInfo", deviceInfo()}};
  sendRequestForEndpointKey(kCreateOAuthAccessToken, std::nullopt, form, std::move(success), std::move(failure));
}

// First half of the e-mail code exchange. The address is sent as "2faContextKey", and
// verifyOTPWithVerificationCodeForChallenge sends its own address under the same member. Nothing
// is remembered here between the two calls, so the caller has to supply the address again.
void QDataAccessManager::generateOTPChallengeForEmailAddress(const Text& emailAddress, SuccessBlock success,
                                                             FailureBlock failure) const {
  json form = {{"grant_type", "two_factor_auth_challenge"},
               {"2faType", "OTP_SHORT"},
               {"2faContextKey", emailAddress.value_or("")},
               {"deliveryType", "EMAIL"},
               {"context", loginContextText("LOGIN", "OTPAttempt", profilingSessionId(), kOTPChallengeContextBlanks)}};
  sendRequestForEndpointKey(kChallengeOTPWithAccessToken, std::nullopt, form, std::move(success), std::move(failure));
}

// Second half of the exchange begun by generateOTPChallengeForEmailAddress. The context comes from
// loginContextObject, not from loginContextText as in the challenge, and names the step
// "OTPValidate". An absent address or code is sent as empty text.
void QDataAccessManager::verifyOTPWithVerificationCodeForChallenge(const Text& code, const Text& emailAddress,
                                                                   SuccessBlock success, FailureBlock failure) const {
  // Without a profiling session id yet the context carries the empty text.
  json body = {
      {"grant_type", "two_factor_auth"},
      {"2faType", "OTP_SHORT"},
      {"2faContextKey", emailAddress.value_or("")},
      {"2faValue", code.value_or("")},
      {"context", loginContextObject("LOGIN", "OTPValidate", profilingSessionId().value_or(""), std::nullopt)}};
  sendRequestForEndpointKey(kChallengeOTPVerificationWithAccessToken, std::nullopt, body, std::move(success),
                            std::move(failure));
}

// Answers a step-up challenge through the same endpoint key and "grant_type" as the e-mail code
// check. The bodies differ in the "CHALLENGE_ADVICE" context and in carrying the challenge members
// in place of the "2fa" ones.
void QDataAccessManager::verifyOTPChallengeWithSuccess(SuccessBlock success, FailureBlock failure,
                                                       const Text& /*dfpSessionId: not part of this body*/,
                                                       const Text& smChallengeToken, const Text& tmSessionId,
                                                       const Text& locale, const Text& targetURI,
                                                       const Text& correlationId, const Text& eventId,
                                                       const Text& questionCode, const Text& questionText,
                                                       const std::optional<json>& answerList) const {
  // Every member is written whether or not the caller had a value: absent texts become "" and an
  // absent answer list becomes []. The set of members is therefore the same for every challenge.
  // The profiling id goes in as "tmSessionId" here, and the context gets none.
  json body = {{"grant_type", "two_factor_auth"},
               {"context", loginContextObject("CHALLENGE_ADVICE", "StepUp", std::nullopt, std::nullopt)},
               {"smChallengeToken", smChallengeToken.value_or("")},
               {"tmSessionId", tmSessionId.value_or("")},
               {"locale", locale.value_or("")},
               {"targetURI", targetURI.value_or("")},
               {"correlationId", correlationId.value_or("")},
               {"eventId", eventId.value_or("")},
               {"questionCode", questionCode.value_or("")},
               {"questionText", questionText.value_or("")},
               {"answerList", answerList.value_or(json::array())}};
  sendRequestForEndpointKey(kChallengeOTPVerificationWithAccessToken, std::nullopt, body, std::move(success),
                            std::move(failure));
}

// Reduces the caller's terms to bare guid objects before sending them. For example
// [{"guid":"a","version":2},{"guid":null},"b"] becomes [{"guid":"a"}]: the extra member is
// dropped, and the null guid and the plain text are skipped.
void QDataAccessManager::createAccessTokenForGrantTypeUpdatedTermsWithSuccess(SuccessBlock success,
                                                                              FailureBlock failure,
                                                                              const json& termGUIDs) const {
  // Starting from an explicit array keeps "termsGUIDs" an array even when nothing is added. A
  // default json value would go out as null instead.
  json list = json::array();
  // Iterating a JSON object would walk its member values, so anything but an array is passed over.
  // The request is still sent then, with an empty list.
  if (termGUIDs.is_array()) {
    for (const auto& element : termGUIDs) {
      // An element without a guid cannot name a term; it is left out rather than sent empty.
      if (element.is_object() && element.contains("guid") && !element["guid"].is_null()) {
        // The const element may only be indexed with a key it holds, because operator[] on a const
        // json does not insert a missing one. The contains test therefore has to stay ahead of
        // this read. The guid keeps whatever JSON type it came with.
        list.push_back(json{{"guid", element["guid"]}});
      }
    }
  }
  json body = {
      {"grant_type", "terms_and_conditions"}, {"serviceName", "zol"}, {"spServiceId", "1"}, {"termsGUIDs", list}};
  sendRequestForEndpointKey(kCreateOAuthAccessTokenWithTermsAndConditions, std::nullopt, body, std::move(success),
                            std::move(failure));
}

void QDataAccessManager::createAccessTokenForGrantTypeTokenRenewalWithSuccess(SuccessBlock success,
                                                                              FailureBlock failure,
                                                                              const Text& /*refreshToken*/) const {
  // The access token travels in the "Authorization" header; the refresh token is not sent.
  json body = {{"grant_type", "access_token_renewal"}, {"deviceInfo", deviceInfo()}};
  sendRequestForEndpointKey(kRenewOAuthAccessToken, std::nullopt, body, std::move(success), std::move(failure));
}

// This and the next two operations differ only in the endpoint key. They hand over no body, so
// nothing from the caller except the two blocks enters the request here.
void QDataAccessManager::renewV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kRenewV2Token, std::nullopt, std::nullopt, std::move(success), std::move(failure));
}

void QDataAccessManager::logoutV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kLogoutV2Token, std::nullopt, std::nullopt, std::move(success), std::move(failure));
}

void QDataAccessManager::refreshTokenWithSuccess(SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kRefreshV1Token, std::nullopt, std::nullopt, std::move(success), std::move(failure));
}

}  // namespace quor
