// Configuration, image, logging and marketing operations of the catalogue.
#include <cctype>
#include <cstdint>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/base/AppFolders.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/kits/AdvertisingIdentifier.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QSessionController.h"
#include "records/QValidSDKVersionInfo.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QARMSessionManager.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"
#include "services/QGoogleSessionManager.h"
#include "services/QUrls.h"
#include "services/analytics/AdTrackingParameters.h"
#include "text/QStringAddition.h"

namespace quor {

using nlohmann::json;

namespace {

// Gathers the inputs for configuration, image, logging, campaign and ad conversion calls and hands
// each to a sender. Most methods build a list of URL literals, a JSON body or both, and pass them
// with an endpoint key and the two callbacks to sendRequestForEndpointKey; images go through
// QImageFetcher and the conversion ping through QGoogleSessionManager. Values that are not
// arguments, such as the merchant key, correlation ID and payment info, are read from shared
// objects at call time. Absent texts mostly become "", which keeps literal positions and JSON keys
// fixed. Campaign calls do nothing while cookies are suppressed.
std::string textOr(const std::optional<std::string>& value) { return value.value_or(""); }

// A text entry of the caller's dictionary, "" when absent or not a text.
std::string entryOrEmpty(const std::optional<json>& params, const char* key) {
  // The value's type is checked before it is read, because get<std::string>() throws on another
  // JSON type; a numeric timeStamp such as 17 therefore gives "" instead of an exception.
  if (!params || !params->is_object()) return "";
  auto it = params->find(key);
  return it != params->end() && it->is_string() ? it->get<std::string>() : "";
}

// The sixteen members both logging records share, with the record's own level, event name,
// time stamp and merchant key.
json loggingRecord(const char* level, const char* event, const std::string& timeStamp, const std::string& apiKey) {
  const auto& device = platform::Device::current();
  // A braced list whose items are all pairs starting with a text becomes a JSON object, so each
  // pair here is one member. An item of another shape would turn the whole record into an array.
  return {{"O", "MOBILESDK"},
          {"T", "E"},
          {"LL", level},
          {"TY", "REQUEST"},
          {"RTY", "OUT"},
          {"E", event},
          {"TS", timeStamp},
          {"S", "200"},
          {"ENV", QUrls::apiEndpoint()},
          {"MOBILE_OS", "iOS"},
          {"MOBILE_DEVICE", device.model},
          {"MOBILE_OS_VERSION", device.systemVersion},
          {"MOBILE_SDK_VERSION", QMcomSDKVersion},
          {"MOBILE_SDK_VERSION_RELEASE", "GOLD"},
          {"x-merchant-api-key", apiKey},
          {"CHANNEL", "checkout"}};
}

}  // namespace

void QDataAccessManager::getSupportedSDKVersionsWithSuccess(SuccessBlock success, FailureBlock failure) const {
  // The status is set before the request is handed over, so a completion that updates it cannot be
  // overwritten by this line.
  QValidSDKVersionInfo::sharedInstance()->setSdkVersionCheckStatus(QValidSDKVersionInfo::kRequestSent);
  const auto server = QDataModel::sharedInstance()->quorServer();
  // Server values 1 and 2 share one endpoint key; any other value, for example 0 or 3, takes the
  // second.
  const char* key =
      server == 1 || server == 2 ? kGetSupportedSDKForSandboxOrProd : kGetSupportedSDKForOtherEnvironments;
  sendRequestForEndpointKey(key, std::nullopt, std::nullopt, std::move(success), std::move(failure));
}

// The profile owner is accepted but ignored; only the profile name and the merchant key shape the
// request.
void QDataAccessManager::getMerchantConfigurationWithSuccess(SuccessBlock success, FailureBlock failure,
                                                             const std::optional<std::string>& /*profileOwner*/,
                                                             const std::optional<std::string>& profileName) const {
  // The list is positional: profile name first, merchant key second. A missing value still fills
  // its slot with "", so the other one does not shift.
  std::vector<std::string> literals{textOr(profileName), textOr(QDataModel::sharedInstance()->merchantapikey())};
  sendRequestForEndpointKey(kFetchMerchantConfig, literals, std::nullopt, std::move(success), std::move(failure));
}

// The image address is resolved against the session manager's effective base URL, and absent
// params are passed to the fetcher as a JSON null.
void QDataAccessManager::fetchCheckoutButtonImageSuccess(QImageFetcher::Completion completion,
                                                         const std::optional<json>& params) const {
  auto client = QARMSessionManager::sharedInstance();
  auto endpoint = client->endpointForString(kFetchCheckoutButton);
  // The endpoint table may have no entry for the button; the constant path then takes its place,
  // so a fetch is still made.
  const std::string path = endpoint ? endpoint->endpoint : kCheckoutButtonURL;
  QImageFetcher::fetch(QARMSessionManager::resolveURL(client->effectiveBaseURL(), path), params.value_or(json()),
                       std::move(completion));
}

void QDataAccessManager::fetchMerchantHeaderImageSuccess(QImageFetcher::Completion completion) const {
  // Asks for an existing session only. With no session the path is absent, and fetchImageWithPath
  // ends without a fetch.
  auto manager = QSessionController::existingInstance();
  fetchImageWithPath(manager ? manager->merchantHeaderURL() : std::nullopt, std::move(completion));
}

void QDataAccessManager::fetchImageWithPath(const std::optional<std::string>& path,
                                            QImageFetcher::Completion completion) const {
  // An absent or empty path ends the call here, and completion is not run. Otherwise the path goes
  // to the fetcher as it stands, with no base URL added.
  if (!nonEmpty(path)) return;
  QImageFetcher::fetch(*path, json(), std::move(completion));
}

json QDataAccessManager::crashReportBody(const std::optional<json>& params) {
  // Time stamp and merchant key come from the caller's dictionary, not from the clock or the
  // session, so the record keeps the values the caller supplied for the crash. Missing entries
  // become "" and their keys stay in the record.
  json body = loggingRecord("SEVERE", "CRASH_INFO", entryOrEmpty(params, "timeStamp"), entryOrEmpty(params, "apiKey"));
  body["ACTION_DURING_CRASH"] = entryOrEmpty(params, "actionDuringCrash");
  body["X"] = entryOrEmpty(params, "exceptionDetails");
  return body;
}

json QDataAccessManager::deviceInfoBody() {
  // Unlike the crash record, this one is stamped with the current time and the session's merchant
  // key when it is built.
  return loggingRecord("INFO", "DEVICE_INFO", getCurrentTimeStamp(), textOr(QSessionController::getMerchantAPIKey()));
}

void QDataAccessManager::crashReportWithSuccess(SuccessBlock success, FailureBlock failure,
                                                const std::optional<json>& params) const {
  sendRequestForEndpointKey(kCrashReporting, std::nullopt, crashReportBody(params), std::move(success),
                            std::move(failure));
}

void QDataAccessManager::createDeviceInfoWithSuccess(SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kCreateDeviceInfo, std::nullopt, deviceInfoBody(), std::move(success), std::move(failure));
}

void QDataAccessManager::createCampaignWithSuccess(SuccessBlock success, FailureBlock failure,
                                                   const std::optional<std::string>& campaignName) const {
  // With cookies suppressed neither callback runs, so a caller must not wait for one.
  if (QDataStorageManager::cookiesSuppressed()) return;
  // The default replaces only an absent name; a present but empty name is sent as "".
  json body = {{"campaignName", campaignName.value_or("ORGANIC")}};
  sendRequestForEndpointKey(kCreateCampaign, std::nullopt, body, std::move(success), std::move(failure));
}

void QDataAccessManager::addCampaignEventWithSuccess(SuccessBlock success, FailureBlock failure,
                                                     const std::shared_ptr<AdTrackingParameters>& adTrackingParameters,
                                                     const std::optional<std::string>& eventName,
                                                     const std::optional<std::string>& flow,
                                                     const std::optional<std::string>& campaignGUID,
                                                     const std::optional<std::string>& intentID,
                                                     const std::optional<std::string>& paymentID) const {
  if (QDataStorageManager::cookiesSuppressed()) return;
  auto caller = QSessionController::getMerchantAPIKey();
  if (!caller) {
    // The caller is a required member: without a merchant key the event cannot be attributed.
    if (failure) {
      // The failure is queued on the main queue, so it does not run inside this call. The block is
      // captured by copy because the parameter is gone by the time the queue runs it.
      platform::DispatchQueue::main().async([failure] {
        failure(platform::URLRequest(), nullptr,
                platform::Error("QErrorDomain", 0,
                                {{platform::kLocalizedDescriptionKey, std::string("No merchant API key")}}),
                {});
      });
    }
    return;
  }

  // The attributes form a list of key and value pairs. The correlation ID is always in it, as ""
  // when unknown.
  json attributes = json::array();
  attributes.push_back(
      {{"attributeKey", "correlationId"}, {"attributeValue", textOr(QDataModel::sharedInstance()->xCorrelationID())}});
  // At most one of the two identifiers is added, and the intent ID wins: with intent "A" and
  // payment "B" only intentId "A" is sent.
  if (nonEmpty(intentID)) {
    attributes.push_back({{"attributeKey", "intentId"}, {"attributeValue", *intentID}});
  } else if (nonEmpty(paymentID)) {
    attributes.push_back({{"attributeKey", "paymentInstrumentGuid"}, {"attributeValue", *paymentID}});
  }

  // A blank record stands in for missing tracking parameters, so the fields below need no null
  // checks. It is a named local because p may refer to it until the body is built.
  const AdTrackingParameters none = AdTrackingParameters::blank();
  const AdTrackingParameters& p = adTrackingParameters ? *adTrackingParameters : none;
  json body = {{"eventsRelationshipId", textOr(p.relationshipID)},
               {"eventName", textOr(eventName)},
               {"channel", "MERCHANT"},
               {"flow", textOr(flow)},
               {"caller", *caller},
               {"callerType", "API_KEY"},
               {"languageCode", textOr(p.locale)},
               {"country", textOr(p.country)},
               {"niflow", textOr(p.niflow)},
               {"nicaller", textOr(p.nicaller)},
               {"niptf", textOr(p.niptf)},
               {"nicmp", textOr(p.nicmp)},
               {"nichn", textOr(p.nichn)},
               {"nicmpg", textOr(p.nicmpg)},
               {"niseg", textOr(p.niseg)},
               {"nisite", textOr(p.nisite)},
               {"niplc", textOr(p.niplc)},
               {"url", textOr(p.url)},
               {"redirectURL", textOr(p.redirect)},
               {"campaignEventAttributes", attributes}};
  // The campaign GUID travels as the URL literal and is not part of the body.
  sendRequestForEndpointKey(kAddCampaignEvent, std::vector<std::string>{textOr(campaignGUID)}, body, std::move(success),
                            std::move(failure));
}

namespace {

std::string upperCased(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A 32-bit random value read as signed, times 10^13 with 64-bit wrap-around: the ad service's
// cache-busting number (it may be negative).
std::string adPingOrdinal() {
  // One source per thread, so concurrent callers do not share the device and no lock is needed.
  static thread_local std::random_device source;
  const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(source()));
  // The multiplication is done unsigned because signed overflow is undefined, while unsigned
  // arithmetic wraps. A drawn value of -1 prints as -10000000000000; values beyond 922337 in
  // magnitude no longer fit and wrap.
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) * static_cast<std::uint64_t>(10000000000000ULL);
  return std::to_string(static_cast<std::int64_t>(product));
}

}  // namespace

void QDataAccessManager::submitGoogleAdTrackingConversionReportWithSuccess(SuccessBlock success, FailureBlock failure,
                                                                           const std::string& src,
                                                                           const std::string& cat,
                                                                           const std::string& type) const {
  const auto payment = QDataModel::sharedInstance()->paymentInfo();
  const auto merchant = payment ? payment->merchantInfo() : nullptr;
  // Missing payment info or merchant info counts as not child-directed, so the literal below is
  // "0".
  const bool childDirected = merchant && merchant->applyChildDirectedTreatment;
  // A host app without a display name is named by its bundle name, else left empty.
  auto displayName = platform::AppFolders::displayName();
  if (!displayName) displayName = platform::AppFolders::bundleName();
  // The order of these eight literals is their meaning to the endpoint, so additions or swaps must
  // match it. The identifier is upper-cased before hashing because MD5 differs between "ab" and
  // "AB". The tracking literal is inverted: "0" when tracking is enabled, "1" when it is not.
  std::vector<std::string> literals{
      src,
      cat,
      type,
      QStringAddition::MD5(upperCased(platform::AdvertisingIdentifier::advertisingIdentifier())),
      childDirected ? "1" : "0",
      platform::AdvertisingIdentifier::isAdvertisingTrackingEnabled() ? "0" : "1",
      displayName.value_or(""),
      adPingOrdinal()};
  auto client = QGoogleSessionManager::sharedInstance();
  // The endpoint is looked up on the same client that sends the request, instead of through
  // sendRequestForEndpointKey as elsewhere.
  client->makeRequestForEndPoint(client->endpointForString(kGoogleAnalytics), literals, std::nullopt,
                                 std::move(success), std::move(failure));
}

}  // namespace quor
