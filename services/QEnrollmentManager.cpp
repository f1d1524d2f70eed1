/*
 * Runs the two steps of enrolling a customer: looking up a user name and creating the account. The
 * lookup stores the names in the shared sign-in manager when no account is reported. The creation
 * is a chain in which the terms are fetched first and their identifiers are passed to the sign-up
 * request, so a failed fetch ends it before any account is requested. Request failures are
 * recorded for tracking and turned into enrolment codes by the two mapping functions. The outcome
 * also changes shared session and token state, which is set before the caller's completion runs.
 */
#include "services/QEnrollmentManager.h"

#include "platform/base/Json.h"
#include "platform/http/URLError.h"
#include "records/QErrorCodes.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QDataAccessManager.h"
#include "services/QReply.h"
#include "services/QSecurityManager.h"
#include "services/QSignInErrorMap.h"
#include "services/QSignInManager.h"
#include "services/QTermsAndConditionsManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"

namespace quor {

namespace {

using nlohmann::json;
using platform::q_stringForKey;

platform::Error enrollmentError(long code) { return platform::Error(kQSignInErrorDomain, code); }

// The result is empty when the reply carries no code. An empty optional equals no text, so the
// comparisons in the mapping functions then all fail and fall through to their defaults.
std::optional<std::string> statusCode(const json& body) {
  return q_stringForKey(QSignInErrorMap::statusSource(body), "code");
}

// The status source's "status" as text, whatever JSON type it came as.
std::optional<std::string> statusText(const json& body) {
  // The source is held in a local so that the iterator stays valid while it is read. A number such
  // as 409 comes back as the text "409".
  const json source = QSignInErrorMap::statusSource(body);
  auto it = source.find("status");
  if (it == source.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

// The order matters: being offline decides the result before the body is looked at. With a
// connection, "QMG-00306" gives identity in use, while an unknown or absent code gives not
// possible.
long QEnrollmentManager::signUpFailureCode(long transportErrorCode, const json& body) {
  if (transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorEnrollmentOffline;
  const auto code = statusCode(body);
  if (code == "QMG-00300") return kQErrorEnrollmentWeakPassword;
  if (code == "QMG-00302" || code == "QMG-00306") return kQErrorEnrollmentIdentityInUse;
  return kQErrorEnrollmentNotPossible;
}

// Codes in the body outrank the HTTP status. A 409 with "QMG-00302" is identity in use, and a 409
// without a known code is already enrolled. A 404 is refused, and a status outside 400 to 599,
// such as 0, is unexpected.
long QEnrollmentManager::identityLookupFailureCode(long transportErrorCode, long httpStatus, const json& body) {
  if (transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorEnrollmentOffline;
  const auto code = statusCode(body);
  if (code == "QMG-00300") return kQErrorEnrollmentWeakPassword;
  if (code == "QMG-00302" || code == "QMG-00306") return kQErrorEnrollmentIdentityInUse;
  if (code == "QMG-00303" || code == "QMG-00297" || code == "QMG-00299") return kQErrorEnrollmentNotPossible;
  if (httpStatus == 409) return kQErrorEnrollmentAlreadyEnrolled;
  if (httpStatus >= 400 && httpStatus <= 499) return kQErrorEnrollmentRefused;
  // Status 500 stands apart from the other server errors because "QMG-00215" counts as a lockout
  // only here. With a 503 the same code is merely refused.
  if (httpStatus == 500) return code == "QMG-00215" ? kQErrorEnrollmentLockedOut : kQErrorEnrollmentRefused;
  if (httpStatus >= 501 && httpStatus <= 599) return kQErrorEnrollmentRefused;
  return kQErrorEnrollmentUnexpected;
}

void QEnrollmentManager::signUpUserWithFirstName(const Text& firstName, const Text& lastName, const Text& username,
                                                 const Text& password, const Text& notificationEmail,
                                                 const std::string& countryCode, const Text& languageCode,
                                                 const Text& CPFforBrazil, ErrorCompletion completion) {
  // Only the language for the terms fetch comes from this read. Without a locale it is empty text
  // and the fetch still goes ahead.
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  const std::string termsLanguage = locale ? locale->languageCode.value_or("") : "";
  // The callback runs after this function may have returned, so it captures copies of the
  // arguments. Capturing the reference parameters by reference would leave them dangling.
  QTermsAndConditionsManager::getUpdatedTermsAndConditionsWithCompletion(
      [=](const std::optional<platform::Error>& error, const std::optional<json>& terms, const std::optional<json>&) {
        if (error) {
          if (completion) completion(error);
          return;
        }
        // The account carries the checkout locale's short country name, not the numeric code.
        auto current = QLocaleManager::sharedInstance()->sdkLocale();
        // The locale is read again once the terms have arrived, so a change made during the fetch
        // shows up in the country sent. Without a locale the country is absent.
        const Text country = current ? current->shortCountryName : std::nullopt;
        std::optional<json> guids;
        // If the reply has no "termsGUIDs", the account is still requested, with the identifiers
        // absent.
        if (terms && terms->contains("termsGUIDs")) guids = (*terms)["termsGUIDs"];
        QDataAccessManager::sharedInstance()->signUpUserWithSuccess(
            [completion](const auto&, const auto&, const auto&) {
              // Session status and token are settled before the completion, so the caller's code
              // already sees the new state. The campaign event follows the completion and does not
              // hold it up.
              QGATracking::sharedInstance()->setLogintype(1);
              QSessionController::sharedInstance()->setCurrentSDKStatus(1);
              QTokenManager::sharedInstance()->deleteRefreshToken();
              if (completion) completion(std::nullopt);
              QuorAdTrackingManager::addCampaignEvent("ENROLLMENT");
            },
            [completion](const auto&, const auto&, const auto& transportError, const auto& body) {
              const json reply = reply::json(body);
              // An offline failure leaves the tracking fields as they were. The completion below
              // still runs and reports it.
              if (transportError.code() != platform::kURLErrorNotConnectedToInternet) {
                auto tracking = QGATracking::sharedInstance();
                tracking->setError_code(std::to_string(transportError.code()));
                tracking->setError_message(statusCode(reply));
              }
              if (completion) completion(enrollmentError(signUpFailureCode(transportError.code(), reply)));
            },
            firstName, lastName, username, password, notificationEmail, country, languageCode, CPFforBrazil, guids);
      },
      QTermsAndConditionsManager::kServiceName, countryCode, termsLanguage);
}

void QEnrollmentManager::identityLookup(const std::string& username, const Text& firstname, const Text& lastName,
                                        LookupCompletion completion) {
  QDataAccessManager::sharedInstance()->identityLookupWithSuccess(
      [=](const auto&, const auto&, const auto& body) {
        const json reply = reply::json(body);
        const auto lookupStatus = q_stringForKey(reply, "lookupStatus");
        const bool present = lookupStatus == "PRESENT";
        // Every answer but "PRESENT" stores the names, including a missing "lookupStatus". This
        // happens before the completion, so a sign-up started from there finds them in place.
        if (!present) {
          auto signIn = QSignInManager::sharedInstance();
          signIn->setUserNameAfterIdentityLookup(username);
          signIn->setUsersFirstNameAfterIdentityLookup(firstname);
          signIn->setUserslastNameAfterIdentityLookup(lastName);
        }
        QSessionController::sharedInstance()->setCurrentSDKStatus(2);
        if (!completion) return;
        // This answer arrives as a successful reply but is reported as an error. The false beside
        // it does not mean that the name is free, so callers must look at the error first.
        if (lookupStatus == "USERNOTALLOWED") {
          completion(enrollmentError(kQErrorIdentityNotAllowed), false);
        } else {
          completion(std::nullopt, present);
        }
      },
      [completion](const auto&, const auto& response, const auto& transportError, const auto& body) {
        const json reply = reply::json(body);
        const long httpStatus = reply::status(response);
        // Unlike the sign-up, the lookup records the HTTP status and not the transport code, and
        // does so even when offline. Only the message is held back then.
        auto tracking = QGATracking::sharedInstance();
        tracking->setError_code(std::to_string(httpStatus));
        if (transportError.code() != platform::kURLErrorNotConnectedToInternet)
          tracking->setError_message(statusText(reply));
        if (completion) {
          completion(enrollmentError(identityLookupFailureCode(transportError.code(), httpStatus, reply)), false);
        }
      },
      QSecurityManager::sharedInstance()->threatMetrixSessionId(), username);
}

}  // namespace quor
