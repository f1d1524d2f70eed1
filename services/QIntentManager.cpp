/*
 * Creates, updates and cancels a payment intent through QDataAccessManager and turns each answer
 * into one completion call, with either a result or an error in the sign-in domain. Creating reads
 * the payment from the shared data model, passes the accepted cards and countries to their
 * managers and stores the new intent in the shared instance; updating and cancelling work on the
 * id the caller passes. A cancel sent to the service drops the shared instance once it is
 * answered. Failed requests are mapped to codes by static ladders, and success bodies are
 * inspected too, since they can still report a failure. These operations must start on the main
 * thread.
 */
#include "services/QIntentManager.h"

#include <cctype>
#include <cstdlib>

#include "platform/base/Json.h"
#include "platform/base/MainThread.h"
#include "platform/base/Singleton.h"
#include "platform/http/URLError.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QIntent.h"
#include "records/QMerchantConfig.h"
#include "records/QSessionController.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QDataAccessManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QReply.h"
#include "services/QSignInErrorMap.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"

namespace quor {

using nlohmann::json;
using platform::q_textOrNumberForKey;

namespace {

// sharedInstance fills this slot and selfDestruct empties it, so the next sharedInstance call
// builds a new manager. A shared_ptr taken earlier keeps the old object alive, but it is then no
// longer the shared one.
platform::SingletonSlot<QIntentManager>& intentManagerSlot() {
  static platform::SingletonSlot<QIntentManager> slot("QIntentManager");
  return slot;
}

platform::Error intentError(long code) { return platform::Error(kQSignInErrorDomain, code); }

// Absent, empty and whitespace-only text all count as blank. The unsigned char matters because
// isspace is undefined for negative values.
bool isBlankText(const std::optional<std::string>& text) {
  if (!text) return true;
  for (unsigned char ch : *text) {
    if (!std::isspace(ch)) return false;
  }
  return true;
}

// The leading whole number of a text (or the number itself); zero when there is none.
long integerOf(const json& value) {
  if (value.is_number()) return static_cast<long>(value.get<double>());
  if (value.is_string()) return std::strtol(value.get<std::string>().c_str(), nullptr, 10);
  return 0;
}

// An absent list stays absent, while an empty one becomes an empty array, so the two remain
// distinct in the request. Each code becomes its own object: "US" under "countryCode" gives
// {"countryCode": "US"}. Card brands take the same shape under "cardBrand".
std::optional<json> countryList(const std::optional<std::vector<std::string>>& codes, const char* key) {
  if (!codes) return std::nullopt;
  json list = json::array();
  for (const auto& code : QuorPaymentInfo::capitalizedArray(codes)) list.push_back(json{{key, code}});
  return list;
}

// Not rounded here, unlike the total: a tax of 0.015 is not brought to the cent.
std::optional<std::string> amountText(const QuorPaymentInfo::Amount& amount) {
  if (!amount) return std::nullopt;
  return amount->description();
}

// The total goes to the service as the review screen shows it to the customer: to the cent,
// rounded half to even as the screen's number formatter rounds (0.005 is shown "0.00" and sent
// "0"; 0.015 is shown "0.02" and sent "0.02").
constexpr int kShownTotalFractionDigits = 2;  // the review screen's "#,##0.00"

std::optional<std::string> totalText(const QuorPaymentInfo::Amount& amount) {
  if (!amount) return std::nullopt;
  return amount->rounded(kShownTotalFractionDigits, platform::Decimal::Rounding::Bankers).description();
}

std::optional<std::string> upperCasedCode(std::optional<std::string> text) {
  if (text) {
    for (auto& ch : *text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return text;
}

// The set-intent answer without an intent id: the analytics error and the code.
platform::Error missingIntentError(const json& body) {
  // Read in place: the answer is not copied.
  const json* recordPointer = &body;
  // The nested status is used only when it is an object with members; otherwise the same keys are
  // looked up in the body itself.
  auto nested = body.find(QIntentManagerNestedResponseStatusKey);
  if (nested != body.end() && nested->is_object() && !nested->empty()) recordPointer = &*nested;
  const json& record = *recordPointer;
  auto tracker = QGATracking::sharedInstance();
  // The tracked error code is this constant whatever the service answered; the service's own
  // response code goes into the message.
  tracker->setError_code(std::string(QIntentManagerErrorResponseStatus));
  tracker->setError_message(q_textOrNumberForKey(record, QIntentManagerResponseCodeKey));
  // An absent status compares unequal and therefore ends as the unexpected error, not as a server
  // failure.
  const bool serverError = q_textOrNumberForKey(record, QIntentManagerResponseStatusKey) ==
                           std::optional<std::string>(QIntentManagerErrorResponseStatus);
  return intentError(serverError ? kQErrorIntentServerFailure : kQErrorIntentSetUnexpected);
}

void recordCardArt(const json& body) {
  auto art = body.find(QIntentManagerCardArtKey);
  if (art == body.end() || !art->is_object()) return;
  auto brand = q_textOrNumberForKey(*art, QIntentManagerCardBrandKey);
  auto base = q_textOrNumberForKey(*art, QIntentManagerCardArtBaseFileNameKey);
  // Both parts are needed; if either is missing or empty, the stored name stays as it was. Brand
  // "visa" with base "blue" is stored as "1|visa|blue".
  if (!brand || brand->empty() || !base || base->empty()) return;
  QSessionController::sharedInstance()->setCardArtBaseFileName("1|" + *brand + "|" + *base);
}

}  // namespace

std::shared_ptr<QIntentManager> QIntentManager::sharedInstance() {
  return intentManagerSlot().get([] { return std::make_shared<QIntentManager>(); });
}

void QIntentManager::selfDestruct() { intentManagerSlot().reset(); }

// The order decides the code. Being offline wins over any status, and 500 is taken out before the
// general range: 500 is a server failure, 404 and 503 are refusals, while 0, 200 and 600 are
// unexpected.
long QIntentManager::setIntentFailureCode(long transportErrorCode, long httpStatus) {
  if (transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorIntentSetOffline;
  if (httpStatus == 500) return kQErrorIntentServerFailure;
  if (httpStatus < 400) return kQErrorIntentSetUnexpected;
  if (httpStatus <= 599) return kQErrorIntentRefused;
  return kQErrorIntentSetUnexpected;
}

// Unlike the set-intent ladder, 500 has no code of its own here and counts as a refusal like 404.
long QIntentManager::updateIntentFailureCode(long transportErrorCode, long httpStatus) {
  if (transportErrorCode == platform::kURLErrorNotConnectedToInternet) return kQErrorIntentUpdateOffline;
  if (httpStatus >= 400 && httpStatus <= 599) return kQErrorIntentUpdateRefused;
  return kQErrorIntentUpdateUnexpected;
}

long QIntentManager::updateIntentAfter3DSFailureCode(long transportErrorCode, long httpStatus, const json& body) {
  // Only a 403 is explained by the body, and it is tested before the offline case; everything else
  // takes the ordinary update ladder.
  if (httpStatus == 403) {
    long code = 0;
    auto nested = body.find(QIntentManagerNestedResponseStatusKey);
    if (nested != body.end() && nested->is_object()) {
      auto it = nested->find(QIntentManagerResponseCodeKey);
      // The response code matches whether it was sent as a number or as text. When it is missing,
      // the value stays 0 and the comparisons below run with that.
      if (it != nested->end()) code = integerOf(*it);
    }
    if (code == std::atol(QIntentManager3DSFailedResponseCode)) return kQErrorIntent3DSFailed;
    if (code == std::atol(QIntentManager3DSDenyResponseCode)) return kQErrorIntent3DSDenied;
    return kQErrorIntent3DSRefused;
  }
  return updateIntentFailureCode(transportErrorCode, httpStatus);
}

void QIntentManager::setIntentWithCompletion(SetIntentCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // Without a payment or merchant an empty record stands in, so the request is still sent, with
  // absent or default values.
  if (!payment) payment = std::make_shared<QuorPaymentInfo>();
  auto merchant = payment->merchantInfo() ? payment->merchantInfo() : std::make_shared<QuorMerchantInfo>();

  // Both managers get their lists before the request goes out, whether or not it later succeeds.
  // An absent list is passed to them as an empty one, though the request itself keeps it absent.
  QPaymentInstrumentManager::sharedInstance()->setAcceptedCardTypesByMerchant(
      payment->acceptedPaymentTypesAndBrands().value_or(std::vector<std::string>{}));
  std::vector<json> shipping;
  if (auto list = countryList(payment->acceptedShippingCountries(), "countryCode")) {
    for (const auto& entry : *list) shipping.push_back(entry);
  }
  QAddressManager::sharedInstance()->setAcceptedShippingCountriesByMerchant(shipping);

  QDataAccessManager::sharedInstance()->setIntentWithSuccess(
      [completion](const auto&, const auto&, const auto& reply) {
        const json& body = reply::json(reply);
        // Runs before the id is checked, so card art is recorded even from an answer that ends in
        // an error.
        recordCardArt(body);
        // A success status alone is not enough: without a usable id nothing is stored and the
        // completion gets an error.
        if (isBlankText(q_textOrNumberForKey(body, QIntentManagerIntentIdKey))) {
          if (completion) completion(nullptr, missingIntentError(body));
          return;
        }
        auto record = std::make_shared<QIntent>();
        record->readFromJSONDictionary(body);
        auto config = body.find("merchantConfig");
        if (config != body.end() && config->is_object())
          QMerchantConfig::sharedInstance()->updateFromDictionary(*config);
        // The manager is looked up when the answer arrives, so if it was reset meanwhile, the
        // intent goes to the new one. It is stored before the completion runs, so the completion
        // can already read it from the shared instance.
        auto shared = QIntentManager::sharedInstance();
        shared->setIntent(record);
        shared->setIntentIdForSession(record->intentId());
        if (completion) completion(record, std::nullopt);
        QuorAdTrackingManager::addCampaignEventWithIntentID(AdEvent_SET_INTENT, record->intentId());
      },
      [completion](const auto&, const auto& response, const auto& error, const auto&) {
        // An intent stored earlier is left in place when the request fails.
        if (completion) completion(nullptr, intentError(setIntentFailureCode(error.code(), reply::status(response))));
      },
      std::string(kSignaturePlaceholder), payment->isShippingAddressRequired(),
      countryList(payment->acceptedShippingCountries(), "countryCode"),
      countryList(payment->acceptedBillingCountries(), "countryCode"),
      countryList(payment->acceptedPaymentTypesAndBrands(), "cardBrand"), std::string(), std::string(),
      payment->merchantRequestId().value_or(""), upperCasedCode(payment->currency()), totalText(payment->amount()),
      amountText(payment->subtotal()), amountText(payment->tax()), amountText(payment->shippingHandlingCharges()),
      amountText(payment->discount()), amountText(payment->giftWrapCharges()), amountText(payment->miscCharges()),
      payment->orderId().value_or(""), payment->paymentDescription().value_or(""),
      payment->datalevel().value_or("SUMMARY"), merchant->canadianDebitCardSupport, merchant->externalProfileId,
      merchant->externalClientId, payment->sourceId(),
      merchant->customData ? std::optional<json>(*merchant->customData) : std::nullopt, "Pay",
      payment->referenceCallID(), payment->enableTokenization());
}

namespace {

// A success answer of either update: a "responseStatus" of 404 or 500 is a failure.
void finishUpdate(const QIntentManager::ReplyCompletion& completion, const json& body,
                  const std::optional<std::string>& intentId) {
  auto nested = body.find(QIntentManagerNestedResponseStatusKey);
  if (nested != body.end() && !nested->is_null()) {
    // The status is compared as text. Either match gives kQErrorIntentRefused, not the update code
    // that an HTTP failure gives.
    auto status = q_textOrNumberForKey(*nested, QIntentManagerResponseStatusKey);
    if (status == std::optional<std::string>(QIntentManagerNotFoundErrorResponseStatus) ||
        status == std::optional<std::string>(QIntentManagerErrorResponseStatus)) {
      if (completion) completion(std::nullopt, intentError(kQErrorIntentRefused));
      return;
    }
  }
  // Recorded only after the body has passed the check, and even when there is no completion.
  QuorAdTrackingManager::addCampaignEventWithIntentID(AdEvent_UPDATE_INTENT, intentId);
  if (completion) completion(body, std::nullopt);
}

}  // namespace

void QIntentManager::updateIntentWithCompletion(ReplyCompletion completion, const Text& paymentInstrumentId,
                                                const Text& shippingAddressId, const Text& intentId) {
  QUOR_ASSERT_MAIN_THREAD();
  // The id is captured by value because the answer may arrive after the caller's argument is gone.
  // The stored intent is neither read nor changed here.
  QDataAccessManager::sharedInstance()->updateIntentWithSuccess(
      [completion, intentId](const auto&, const auto&, const auto& reply) {
        finishUpdate(completion, reply::json(reply), intentId);
      },
      [completion](const auto&, const auto& response, const auto& error, const auto&) {
        if (completion) {
          completion(std::nullopt, intentError(updateIntentFailureCode(error.code(), reply::status(response))));
        }
      },
      intentId, paymentInstrumentId, shippingAddressId);
}

void QIntentManager::updateIntentAfter3DSAuthenticationWithCompletion(ReplyCompletion completion,
                                                                      const Text& paymentInstrumentId,
                                                                      const Text& shippingAddressId,
                                                                      const std::string& paResPayload,
                                                                      const Text& intentId) {
  QUOR_ASSERT_MAIN_THREAD();
  // Success is judged as for a plain update, so a 404 or 500 inside the body gives the general
  // refusal, not a 3DS code. Only the failure path differs, as it also needs the body.
  QDataAccessManager::sharedInstance()->updateIntentAfter3DSAuthenticationWithSuccess(
      [completion, intentId](const auto&, const auto&, const auto& reply) {
        finishUpdate(completion, reply::json(reply), intentId);
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = updateIntentAfter3DSFailureCode(error.code(), reply::status(response), reply::json(body));
        if (completion) completion(std::nullopt, intentError(code));
      },
      intentId, paymentInstrumentId, shippingAddressId, paResPayload);
}

void QIntentManager::cancelIntentWithCompletion(CancelCompletion completion, const std::string& intentId) {
  QUOR_ASSERT_MAIN_THREAD();
  // A set canceller takes over completely: no request is sent, and the shared instance is not
  // dropped here.
  if (canceller_) {
    canceller_(std::move(completion), intentId);
    return;
  }
  QDataAccessManager::sharedInstance()->cancelIntentWithSuccess(
      [completion](const auto&, const auto&, const auto& reply) {
        // Every success status answers (a 204 carries no body).
        if (completion) completion(reply::json(reply), std::nullopt);
        // Comes after the completion, which can therefore still read the intent from the shared
        // instance. Anything the completion stores there is lost with it.
        selfDestruct();
      },
      [completion](const auto&, const auto& response, const auto& error, const auto&) {
        // A refused cancel is reported as such, with the update's ladder.
        if (completion) {
          completion(std::nullopt, intentError(updateIntentFailureCode(error.code(), reply::status(response))));
        }
        // The shared instance goes after a failed cancel too, so a retry needs the id from the
        // caller.
        selfDestruct();
      },
      intentId);
}

}  // namespace quor
