// Checkout-intent operations of the catalogue.
#include <cctype>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "records/QDataModel.h"
#include "records/QSessionController.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"
#include "text/QStringAddition.h"

namespace quor {

using nlohmann::json;

namespace {

// Creates, updates and cancels checkout intents. Setting an intent gathers its many arguments into
// one field record, turns that into JSON through setIntentBody and sends it; the two updates first
// check the intent ID and report a local failure without sending when it is not valid. The
// merchant key goes as a URL literal in every request, after the intent ID where there is one. The
// body also depends on the shared payment info, which supplies the promo code, merchant display
// data, 3-D Secure settings and the shipping address rule, so that must be set before these calls.
std::shared_ptr<QuorPaymentInfo> paymentInfo() { return QDataModel::sharedInstance()->paymentInfo(); }

// Without payment info the answer is false, and the update bodies then carry no shippingAddressId.
bool shippingAddressRequired() {
  auto payment = paymentInfo();
  return payment && payment->isShippingAddressRequired();
}

// Wraps a list in the two levels used for both shipping and billing: ["US","CA"] becomes
// {"acceptedRegions":{"region":["US","CA"]}}.
json regionList(const json& list) { return json{{"acceptedRegions", json{{"region", list}}}}; }

// The merchant's 3-D Secure settings as the service reads them; unknown values send nothing.
json threeDSSetup() {
  json setup = json::object();
  auto payment = paymentInfo();
  auto settings = payment ? payment->threeDSSetUp() : nullptr;
  // Returns an empty object when there are no settings; setIntentBody tests for that and leaves
  // the threeDSSetup key out.
  if (!settings) return setup;
  // An absent setting equals neither constant, so its key is not written. The values are the texts
  // "true" and "false", not JSON booleans.
  if (settings->threeDSActive == std::optional<std::string>(QuorActivate3DS)) setup["threeDSActive"] = "true";
  if (settings->threeDSActive == std::optional<std::string>(QuorDeactivate3DS)) setup["threeDSActive"] = "false";
  // The sense is reversed here because the key speaks of suppressing: allowing the challenge gives
  // "false".
  if (settings->threeDSSuppressChallenge == std::optional<std::string>(QuorAllow3DSChallenge)) {
    setup["threeDSSuppressChallenge"] = "false";
  }
  if (settings->threeDSSuppressChallenge == std::optional<std::string>(QuorSuppress3DSChallenge)) {
    setup["threeDSSuppressChallenge"] = "true";
  }
  return setup;
}

// Reports an invalid intent ID with an empty request and a null response. It runs the block at
// once, inside the caller's own call, and does nothing when there is no block.
void fail(const QDataAccessManager::FailureBlock& failure) {
  if (!failure) return;
  platform::Error error(QDataAccessManager::kUpdateIntentErrorDomain, 0);
  error.setUserInfoValue(platform::kLocalizedDescriptionKey, std::string("Invalid Intent Id"));
  failure(platform::URLRequest(), nullptr, error, platform::ResponseObject());
}

}  // namespace

// Reads the number at the start of a text and ignores what follows: " 12.50 USD" gives 12.5, "-3"
// gives -3, and "1,234" gives 1 because the comma ends the scan. Exponents are not read, so "1e5"
// also gives 1. The result serves setIntentBody only for comparison with zero.
float QDataAccessManager::leadingAmountValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  // Set by a digit on either side of the point, so "5." and ".5" both count as numbers.
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  // A text with no digit, such as "", "-" or ".", counts as zero.
  if (!digits) return 0;
  return std::strtof(number.c_str(), nullptr);
}

json QDataAccessManager::setIntentBody(const IntentBodyFields& f) {
  json pairs = json::array();
  // Custom data that is absent or not an object leaves the pair list empty, but customData is
  // still sent. {"size":"L"} becomes [{"name":"size","value":"L"}], and each value keeps its JSON
  // type.
  if (f.customData && f.customData->is_object()) {
    for (const auto& [name, value] : f.customData->items()) pairs.push_back(json{{"name", name}, {"value", value}});
  }
  json body = {{"customData", json{{"nvPair", pairs}}},
               {"description", f.description.value_or("")},
               {"eventSource", kLoginEventSource},
               {"channel", kLoginChannel},
               // Always sent; an absent currency goes as "" rather than dropping the key.
               {"currencyCode", f.currencyCode.value_or("")}};

  // Zero is allowed for the total, so "0.00" is sent while "-1" is dropped. The caller's own text
  // goes into the body, not the parsed float, so no rounding reaches the service.
  if (nonEmpty(f.totalAmount) && leadingAmountValue(*f.totalAmount) >= 0) body["total"] = *f.totalAmount;
  // These amounts must be above zero, so "0.00" is left out here though it is kept for the total.
  // The table holds pointers into f to avoid copying; a new amount of this kind needs only another
  // entry.
  const std::pair<const char*, const Text*> positive[] = {
      {"subtotal", &f.subTotalAmount}, {"shippingHandling", &f.shippingHandlingAmount},
      {"tax", &f.taxAmount},           {"discount", &f.discountAmount},
      {"giftWrap", &f.giftWrapAmount}, {"misc", &f.miscAmount}};
  for (const auto& [key, amount] : positive) {
    if (nonEmpty(*amount) && leadingAmountValue(**amount) > 0) body[key] = **amount;
  }

  auto payment = paymentInfo();
  if (payment && nonEmpty(payment->promoCode())) body["promoCode"] = *payment->promoCode();
  if (nonEmpty(f.merchantRequestId)) body["merchantRequestId"] = *f.merchantRequestId;
  if (nonEmpty(f.orderId)) body["orderId"] = *f.orderId;
  if (nonEmpty(f.externalClientId)) body["externalClientId"] = *f.externalClientId;
  if (nonEmpty(f.sourceId)) body["sourceId"] = *f.sourceId;
  body["buttonAction"] = f.buttonAction;
  if (nonEmpty(f.referenceCallId)) body["referenceCallID"] = *f.referenceCallId;

  json config = json::object();
  // The profile ID and the data level below are tested for presence only, so an empty text is
  // still sent, unlike the nonEmpty fields above.
  if (f.externalProfileId) config["externalProfileId"] = *f.externalProfileId;
  json shipping = {{"collectShipping", f.collectShipping}};
  // The update merges the regions beside collectShipping, giving one object with both members.
  // Without a country list only the flag is sent.
  if (f.acceptedShippingCountries) shipping.update(regionList(*f.acceptedShippingCountries));
  config["shippingConstraints"] = shipping;
  if (f.acceptedPaymentTypesAndBrands) {
    // The Canadian debit flag lives inside the payment constraints, so it is sent only when
    // payment types are given too. It is a JSON boolean, true only for QAcceptCanadianDebitCard.
    json constraints = {{"paymentTypes", json{{"paymentType", *f.acceptedPaymentTypesAndBrands}}}};
    if (nonEmpty(f.canadianDebitCardStatus)) {
      constraints["acceptCanadianQUORDebit"] = *f.canadianDebitCardStatus == QAcceptCanadianDebitCard;
    }
    config["paymentConstraints"] = constraints;
  }
  if (f.acceptedBillingCountries) config["billingConstraints"] = regionList(*f.acceptedBillingCountries);
  if (f.dataLevel) config["datalevel"] = *f.dataLevel;
  // Merchant info is optional even when payment info exists, so both levels are checked before the
  // logo and display name are read.
  auto merchant = payment ? payment->merchantInfo() : nullptr;
  if (merchant && nonEmpty(merchant->merchantLogoAssetName))
    config["logoResourceId"] = *merchant->merchantLogoAssetName;
  if (merchant && nonEmpty(merchant->displayName)) config["displayName"] = *merchant->displayName;
  json setup = threeDSSetup();
  if (!setup.empty()) config["threeDSSetup"] = setup;
  // Only the ignore value leaves tokenization out. An absent setting differs from it, enters this
  // branch and is sent as "false", the same as any value other than QEnableTokenization.
  if (f.enableTokenization != std::optional<std::string>(QIgnoreTokenization)) {
    const bool enable = f.enableTokenization == std::optional<std::string>(QEnableTokenization);
    config["tokenizationSetup"] = json{{"enableTokenization", enable ? "true" : "false"}};
  }
  // The assignment copies config, so members added to it after this line would not reach the body.
  body["merchantConfig"] = config;
  return body;
}

// The signature, partner ID and audit user ID are accepted but not used; changing them has no
// effect on the request.
void QDataAccessManager::setIntentWithSuccess(
    SuccessBlock success, FailureBlock failure, const Text& /*signature*/, bool collectShipping,
    const std::optional<json>& acceptedShippingCountries, const std::optional<json>& acceptedBillingCountries,
    const std::optional<json>& acceptedPaymentTypesAndBrands, const Text& /*partnerId*/, const Text& /*auditUserId*/,
    const Text& merchantRequestId, const Text& currencyCode, const Text& totalAmount, const Text& subTotalAmount,
    const Text& taxAmount, const Text& shippingHandlingAmount, const Text& discountAmount, const Text& giftWrapAmount,
    const Text& miscAmount, const Text& orderId, const Text& description, const Text& dataLevel,
    const Text& canadianDebitCardStatus, const Text& externalProfileId, const Text& externalClientId,
    const Text& sourceId, const std::optional<json>& customData, const std::string& buttonAction,
    const Text& referenceCallId, const Text& enableTokenization) const {
  // Designated initializers must follow the order in which IntentBodyFields declares its members,
  // so a new field has to be placed accordingly. Naming each one also guards against swapping the
  // many arguments of the same type.
  json body = setIntentBody({.collectShipping = collectShipping,
                             .acceptedShippingCountries = acceptedShippingCountries,
                             .acceptedBillingCountries = acceptedBillingCountries,
                             .acceptedPaymentTypesAndBrands = acceptedPaymentTypesAndBrands,
                             .merchantRequestId = merchantRequestId,
                             .currencyCode = currencyCode,
                             .totalAmount = totalAmount,
                             .subTotalAmount = subTotalAmount,
                             .taxAmount = taxAmount,
                             .shippingHandlingAmount = shippingHandlingAmount,
                             .discountAmount = discountAmount,
                             .giftWrapAmount = giftWrapAmount,
                             .miscAmount = miscAmount,
                             .orderId = orderId,
                             .description = description,
                             .dataLevel = dataLevel,
                             .canadianDebitCardStatus = canadianDebitCardStatus,
                             .externalProfileId = externalProfileId,
                             .externalClientId = externalClientId,
                             .sourceId = sourceId,
                             .customData = customData,
                             .buttonAction = buttonAction,
                             .referenceCallId = referenceCallId,
                             .enableTokenization = enableTokenization});
  sendRequestForEndpointKey(kSetIntent, std::vector<std::string>{merchantKey()}, body, std::move(success),
                            std::move(failure));
}

void QDataAccessManager::updateIntentWithSuccess(SuccessBlock success, FailureBlock failure, const Text& intentId,
                                                 const Text& paymentInstrumentId, const Text& shippingAddressId) const {
  // The check comes before *intentId is read below, and a rejected ID ends the call after the
  // failure block with nothing sent.
  if (!isValidIntentId(intentId)) {
    fail(failure);
    return;
  }
  json body = {{"paymentInstrumentId", paymentInstrumentId.value_or("")}};
  // The address key is added only when the payment info requires shipping; a required but absent
  // address goes as "".
  if (shippingAddressRequired()) body["shippingAddressId"] = shippingAddressId.value_or("");
  sendRequestForEndpointKey(kUpdateIntent, std::vector<std::string>{*intentId, merchantKey()}, body, std::move(success),
                            std::move(failure));
}

void QDataAccessManager::updateIntentAfter3DSAuthenticationWithSuccess(SuccessBlock success, FailureBlock failure,
                                                                       const Text& intentId,
                                                                       const Text& paymentInstrumentId,
                                                                       const Text& shippingAddressId,
                                                                       const std::string& paResPayload) const {
  // Applies the same check as the plain update, again before the ID is dereferenced.
  if (!isValidIntentId(intentId)) {
    fail(failure);
    return;
  }
  // Beyond the plain update, the body carries the authentication payload unchanged and a marker
  // that is the text "true", not a boolean.
  json body = {{"paymentInstrumentId", paymentInstrumentId.value_or("")},
               {"isThreeDSVerificationResponse", "true"},
               {"paResPayload", paResPayload}};
  if (shippingAddressRequired()) body["shippingAddressId"] = shippingAddressId.value_or("");
  sendRequestForEndpointKey(kUpdateIntentAfter3DS, std::vector<std::string>{*intentId, merchantKey()}, body,
                            std::move(success), std::move(failure));
}

void QDataAccessManager::cancelIntentWithSuccess(SuccessBlock success, FailureBlock failure,
                                                 const std::string& intentId) const {
  // No body is sent; the intent ID and merchant key in the URL literals identify what to cancel,
  // in the same order as for the updates.
  sendRequestForEndpointKey(kCancelIntent, std::vector<std::string>{intentId, merchantKey()}, std::nullopt,
                            std::move(success), std::move(failure));
}

}  // namespace quor
