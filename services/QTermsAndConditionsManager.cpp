/*
 * Sends the terms requests through the data access manager and reduces each answer to what its
 * completion takes. A fetch reply becomes a list of guids, and failures of the fetch and the
 * acceptance are sorted by transport error and HTTP status, while the token grant has one fixed
 * error. Only the grant changes state beyond the call, by handing its reply to the token manager.
 * Nothing here enforces that acceptance comes before the grant; the caller must keep that order.
 */
#include "services/QTermsAndConditionsManager.h"

#include "platform/http/URLError.h"
#include "records/QErrorCodes.h"
#include "services/QDataAccessManager.h"
#include "services/QReply.h"
#include "services/QSignInErrorMap.h"
#include "services/QTokenManager.h"

namespace quor {

namespace {

// Gives all errors of these operations the same domain, so callers should compare the code
// together with kQSignInErrorDomain.
platform::Error termsError(long code) { return platform::Error(kQSignInErrorDomain, code); }

}  // namespace

// Keeps the guid of each usable entry and drops its other fields: {"TC": [{"guid": "a", "title":
// "x"}, {"guid": null}, 7]} gives {"termsGUIDs": [{"guid": "a"}]}. A reply that is no object, or
// has no "TC" array, gives an empty list and no error.
nlohmann::json QTermsAndConditionsManager::termsResultFromReply(const nlohmann::json& reply) {
  nlohmann::json list = nlohmann::json::array();
  auto tc = reply.find("TC");
  if (tc != reply.end() && tc->is_array()) {
    for (const auto& element : *tc) {
      // An entry without a guid names no term; it is left out rather than handed on empty.
      if (!element.is_object()) continue;
      auto guid = element.find("guid");
      if (guid == element.end() || guid->is_null()) continue;
      // The guid is copied with whatever JSON type it came in; only absence and null are filtered
      // out.
      list.push_back(nlohmann::json{{"guid", *guid}});
    }
  }
  return nlohmann::json{{"termsGUIDs", list}};
}

// The transport error wins over the status. Offline gives kQErrorTermsOffline whatever the status
// is, a 503 without that error gives kQErrorTermsRefused, and a 302 or a status of 0 gives
// kQErrorTermsUnexpected.
long QTermsAndConditionsManager::termsFailureCode(long transportErrorCode, long httpStatus) {
  if (transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorTermsOffline;
  if (httpStatus >= 400 && httpStatus <= 599) return kQErrorTermsRefused;
  return kQErrorTermsUnexpected;
}

void QTermsAndConditionsManager::getUpdatedTermsAndConditionsWithCompletion(FetchCompletion completion,
                                                                            const std::string& service,
                                                                            const std::string& country,
                                                                            const std::string& language) {
  QDataAccessManager::sharedInstance()->getUpdatedTermsAndConditionsWithSuccess(
      [completion](const auto&, const auto&, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        // The full reply goes along with the reduced list, for callers that need more than the
        // guids. An empty list still counts as success, so the caller has to check for it.
        if (completion) completion(std::nullopt, termsResultFromReply(reply), reply);
      },
      [completion](const auto&, const auto& response, const auto& error, const auto&) {
        // Only the transport error and the HTTP status are used; the body of a failed reply is
        // ignored.
        if (completion)
          completion(termsError(termsFailureCode(error.code(), reply::status(response))), std::nullopt, std::nullopt);
      },
      service, country, language);
}

void QTermsAndConditionsManager::acceptTermsAndConditionsWithCompletion(ErrorCompletion completion,
                                                                        const std::string& service,
                                                                        const nlohmann::json& params) {
  QDataAccessManager::sharedInstance()->acceptTermsAndConditionsWithSuccess(
      [completion](const auto&, const auto&, const auto&) {
        if (completion) completion(std::nullopt);
      },
      [completion](const auto&, const auto& response, const auto& error, const auto&) {
        if (completion) completion(termsError(termsFailureCode(error.code(), reply::status(response))));
      },
      service, params);
}

void QTermsAndConditionsManager::createAccessTokenForGrantTypeUpdatedTermsWithWithCompletion(
    ErrorCompletion completion, const nlohmann::json& termGUIDs) {
  QDataAccessManager::sharedInstance()->createAccessTokenForGrantTypeUpdatedTermsWithSuccess(
      [completion](const auto&, const auto&, const auto& body) {
        // The token bag is read first, even without a completion, so the new access token is in
        // place when the caller continues.
        QTokenManager::sharedInstance()->readFromJSONDictionary(reply::json(body));
        if (completion) completion(std::nullopt);
      },
      // Any failure, offline included, is the one terms-grant error.
      [completion](const auto&, const auto&, const auto&, const auto&) {
        if (completion) completion(termsError(kQErrorTermsRefused));
      },
      termGUIDs);
}

}  // namespace quor
