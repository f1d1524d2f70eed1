// The account, password-recovery and security-question operations of the catalogue.
#include "records/QSessionController.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"

namespace quor {

using nlohmann::json;

// Gathers the user's fields with absent ones as empty strings, drops the empty ones in a single
// pass, and only then wraps the result with the terms and the context.
void QDataAccessManager::signUpUserWithSuccess(SuccessBlock success, FailureBlock failure, const Text& firstName,
                                               const Text& lastName, const Text& username, const Text& password,
                                               const Text& notificationEmail, const Text& countryCode,
                                               const Text& languageCode, const Text& CPFforBrazil,
                                               const std::optional<json>& termsGUIDs) const {
  json user = {{"firstName", firstName.value_or("")},       {"lastName", lastName.value_or("")},
               {"password", password.value_or("")},         {"countryCode", countryCode.value_or("")},
               {"languageCode", languageCode.value_or("")}, {"taxId", CPFforBrazil.value_or("")}};
  // The context stays outside the user object, so the clean-up below does not touch it. The
  // merchant key is passed as an optional, which leaves the member out when the session record has
  // none.
  const json context =
      loginContextObject("ENROLLMENT", std::nullopt, std::nullopt, QSessionController::getMerchantAPIKey());
  // The presence of a notification address decides what the user name means: with one, the user
  // name is a phone number; without one, it is the e-mail address itself. Presence counts, not
  // content, so an empty notification address still takes the first branch, and its emailAddress
  // is then dropped below.
  if (notificationEmail) {
    user["phoneNumber"] = username.value_or("");
    user["emailAddress"] = *notificationEmail;
  } else {
    user["emailAddress"] = username.value_or("");
  }
  // The iterator advances either through erase, which returns the next element, or through ++;
  // incrementing an erased iterator would be undefined. The type is tested first because get_ref
  // throws on a value that is not a string.
  for (auto it = user.begin(); it != user.end();) {
    if (it->is_string() && it->get_ref<const std::string&>().empty()) {
      it = user.erase(it);
    } else {
      ++it;
    }
  }
  // Absent terms are sent as an empty string and not left out, since the clean-up covers only the
  // user object.
  json body = {{"quser", user}, {"termsGUIDs", termsGUIDs.value_or(json(""))}, {"rdsContext", context}};
  sendRequestForEndpointKey(kSignUp, std::nullopt, body, std::move(success), std::move(failure));
}

// The merchant key travels as a path literal and is therefore not repeated in the context. The
// session id is always a member, empty when the caller has none.
void QDataAccessManager::identityLookupWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                                   const std::string& username) const {
  json body = {{"context", loginContextObject("PAY_ENROLL", std::nullopt, dfpSessionId.value_or(""), std::nullopt)},
               {"userName", username}};
  sendRequestForEndpointKey(kIdentityLookup,
                            std::vector<std::string>{QSessionController::getMerchantAPIKey().value_or("")}, body,
                            std::move(success), std::move(failure));
}

void QDataAccessManager::getUpdatedTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure,
                                                                 const std::string& service, const std::string& country,
                                                                 const std::string& language) const {
  // The literals are positional, so service, country and language must keep this order. Nothing
  // else is sent, as the request has no parameters.
  sendRequestForEndpointKey(kGetUpdatedTermsAndConditions, std::vector<std::string>{service, country, language},
                            std::nullopt, std::move(success), std::move(failure));
}

// The caller's params become the request parameters unchanged, so their shape is the caller's
// responsibility; the service is the sole path literal.
void QDataAccessManager::acceptTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure,
                                                             const std::string& service, const json& params) const {
  sendRequestForEndpointKey(kAcceptUpdatedTermsAndConditions, std::vector<std::string>{service}, params,
                            std::move(success), std::move(failure));
}

// Unlike the one-time-code variant below, this context has neither a session id nor a merchant
// key, and both members are left out.
void QDataAccessManager::sendForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const Text& username) const {
  json body = {{"userName", username.value_or("")},
               {"context", loginContextObject("FORGOT_PASSWORD", "Password", std::nullopt, std::nullopt)}};
  sendRequestForEndpointKey(kForgotPassword, std::nullopt, body, std::move(success), std::move(failure));
}

// Pairs with verifyOTPCodeWithSuccess, which sends the same kind of context with "Verify" in place
// of "Password". The merchant key comes from the caller and not from the session record; as a
// plain string it is always written, even when empty.
void QDataAccessManager::sendOTPForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure,
                                                               const std::string& userName, const Text& sessionId,
                                                               const std::string& merchantApiKey) const {
  json body = {{"userName", userName},
               {"context", loginContextObject("FORGOT_PASSWORD", "Password", sessionId.value_or(""), merchantApiKey)}};
  sendRequestForEndpointKey(kSendOTP, std::nullopt, body, std::move(success), std::move(failure));
}

// Takes the code the user received as activationToken. The user name is sent again because this
// class keeps nothing between the two requests.
void QDataAccessManager::verifyOTPCodeWithSuccess(SuccessBlock success, FailureBlock failure,
                                                  const std::string& userName, const Text& sessionId,
                                                  const std::string& activationToken,
                                                  const std::string& merchantApiKey) const {
  json body = {{"userName", userName},
               {"activationToken", activationToken},
               {"context", loginContextObject("FORGOT_PASSWORD", "Verify", sessionId.value_or(""), merchantApiKey)}};
  sendRequestForEndpointKey(kVerifyOTP, std::nullopt, body, std::move(success), std::move(failure));
}

void QDataAccessManager::resetPasswordWithSuccess(SuccessBlock success, FailureBlock failure,
                                                  const std::string& password) const {
  // The new password is the only value taken from the caller; userId is a fixed empty text.
  json body = {{"userId", ""}, {"newPassword", password}};
  sendRequestForEndpointKey(kResetPassword, std::nullopt, body, std::move(success), std::move(failure));
}

// Nothing is pruned here, in contrast to sign-up: an absent text is sent as "", so the body has
// the same members on every call.
void QDataAccessManager::verifyChallengeAnswerWithSuccess(SuccessBlock success, FailureBlock failure,
                                                          const Text& dfpSessionId, const Text& smChallengeToken,
                                                          const Text& tmSessionId, const Text& userId,
                                                          const Text& locale, const Text& targetURI,
                                                          const Text& correlationId, const Text& eventId,
                                                          const Text& questionCode, const Text& questionText,
                                                          const std::optional<json>& answerList) const {
  // An absent answer list becomes an empty array, which keeps the member an array where the other
  // defaults are strings.
  json body = {{"context", loginContextObject("CHALLENGE_ADVICE", "StepUp", dfpSessionId.value_or(""), std::nullopt)},
               {"smChallengeToken", smChallengeToken.value_or("")},
               {"tmSessionId", tmSessionId.value_or("")},
               {"userId", userId.value_or("")},
               {"locale", locale.value_or("")},
               {"targetURI", targetURI.value_or("")},
               {"correlationId", correlationId.value_or("")},
               {"eventId", eventId.value_or("")},
               {"questionCode", questionCode.value_or("")},
               {"questionText", questionText.value_or("")},
               {"answerList", answerList.value_or(json::array())}};
  sendRequestForEndpointKey(kVerifyChallengeAnswer,
                            std::vector<std::string>{QSessionController::getMerchantAPIKey().value_or("")}, body,
                            std::move(success), std::move(failure));
}

// The credentials and the context sit one level down, under "login", while the other bodies here
// start with their members at the top. No path literal is passed, and the context omits the
// merchant key, so this request does not name the merchant.
void QDataAccessManager::loginAndAuthenticateWithSuccess(SuccessBlock success, FailureBlock failure,
                                                         const std::string& username, const std::string& password,
                                                         const Text& dfpSessionId) const {
  json login = {
      {"userName", username},
      {"password", password},
      {"context", loginContextObject("LOGIN_CHANGE_PASSWORD", "Email", dfpSessionId.value_or(""), std::nullopt)}};
  sendRequestForEndpointKey(kLoginAndAuthenticate, std::nullopt, json{{"login", login}}, std::move(success),
                            std::move(failure));
}

}  // namespace quor
