// Checkout-intent operations of the catalogue.
#include <cctype>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "core/QDataModel.h"
#include "core/QSDKManager.h"
#include "core/QuorMerchantInfo.h"
#include "core/QuorPaymentInfo.h"
#include "core/QuorThreeDSSetUp.h"
#include "platform/base/Error.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"

namespace quor {

using nlohmann::json;

namespace {

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

std::shared_ptr<QuorPaymentInfo> paymentInfo() { return QDataModel::sharedInstance()->paymentInfo(); }

bool shippingAddressRequired() {
  auto payment = paymentInfo();
  return payment && payment->isShippingAddressRequired();
}

std::string merchantKey() { return QSDKManager::getMerchantAPIKey().value_or(""); }

json regionList(const json& list) { return json{{"acceptedRegions", json{{"region", list}}}}; }

// The merchant's 3-D Secure settings as the service reads them; unknown values send nothing.
json threeDSSetup() {
  json setup = json::object();
  auto payment = paymentInfo();
  auto settings = payment ? payment->threeDSSetUp() : nullptr;
  if (!settings) return setup;
  if (settings->threeDSActive == std::optional<std::string>(QuorActivate3DS)) setup["threeDSActive"] = "true";
  if (settings->threeDSActive == std::optional<std::string>(QuorDeactivate3DS)) setup["threeDSActive"] = "false";
  if (settings->threeDSSuppressChallenge == std::optional<std::string>(QuorAllow3DSChallenge)) {
    setup["threeDSSuppressChallenge"] = "false";
  }
  if (settings->threeDSSuppressChallenge == std::optional<std::string>(QuorSuppress3DSChallenge)) {
    setup["threeDSSuppressChallenge"] = "true";
  }
  return setup;
}

void fail(const QDataAccessManager::FailureBlock& failure) {
  if (!failure) return;
  platform::Error error(QDataAccessManager::kUpdateIntentErrorDomain, 0);
  error.setUserInfoValue(platform::kLocalizedDescriptionKey, std::string("Invalid Intent Id"));
  failure(platform::URLRequest(), nullptr, error, platform::ResponseObject());
}

}  // namespace

float QDataAccessManager::leadingAmountValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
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
  if (!digits) return 0;
  return std::strtof(number.c_str(), nullptr);
}

json QDataAccessManager::setIntentBody(
    bool collectShipping, const std::optional<json>& acceptedShippingCountries,
    const std::optional<json>& acceptedBillingCountries, const std::optional<json>& acceptedPaymentTypesAndBrands,
    const Text& merchantRequestId, const Text& currencyCode, const Text& totalAmount, const Text& subTotalAmount,
    const Text& taxAmount, const Text& shippingHandlingAmount, const Text& discountAmount, const Text& giftWrapAmount,
    const Text& miscAmount, const Text& orderId, const Text& description, const Text& dataLevel,
    const Text& canadianDebitCardStatus, const Text& externalProfileId, const Text& externalClientId,
    const Text& sourceId, const std::optional<json>& customData, const std::string& buttonAction,
    const Text& referenceCallId, const Text& enableTokenization) {
  json pairs = json::array();
  if (customData && customData->is_object()) {
    for (const auto& [name, value] : customData->items()) pairs.push_back(json{{"name", name}, {"value", value}});
  }
  json body = {{"customData", json{{"nvPair", pairs}}},
               {"description", description.value_or("")},
               {"eventSource", kLoginEventSource},
               {"channel", kLoginChannel},
               // Always sent; an absent currency goes as "" rather than dropping the key.
               {"currencyCode", currencyCode.value_or("")}};

  if (nonEmpty(totalAmount) && leadingAmountValue(*totalAmount) >= 0) body["total"] = *totalAmount;
  const std::pair<const char*, const Text*> positive[] = {
      {"subtotal", &subTotalAmount}, {"shippingHandling", &shippingHandlingAmount},
      {"tax", &taxAmount},           {"discount", &discountAmount},
      {"giftWrap", &giftWrapAmount}, {"misc", &miscAmount}};
  for (const auto& [key, amount] : positive) {
    if (nonEmpty(*amount) && leadingAmountValue(**amount) > 0) body[key] = **amount;
  }

  auto payment = paymentInfo();
  if (payment && nonEmpty(payment->promoCode())) body["promoCode"] = *payment->promoCode();
  if (nonEmpty(merchantRequestId)) body["merchantRequestId"] = *merchantRequestId;
  if (nonEmpty(orderId)) body["orderId"] = *orderId;
  if (nonEmpty(externalClientId)) body["externalClientId"] = *externalClientId;
  if (nonEmpty(sourceId)) body["sourceId"] = *sourceId;
  body["buttonAction"] = buttonAction;
  if (nonEmpty(referenceCallId)) body["referenceCallID"] = *referenceCallId;

  json config = json::object();
  if (externalProfileId) config["externalProfileId"] = *externalProfileId;
  json shipping = {{"collectShipping", collectShipping}};
  if (acceptedShippingCountries) shipping.update(regionList(*acceptedShippingCountries));
  config["shippingConstraints"] = shipping;
  if (acceptedPaymentTypesAndBrands) {
    json constraints = {{"paymentTypes", json{{"paymentType", *acceptedPaymentTypesAndBrands}}}};
    if (nonEmpty(canadianDebitCardStatus)) {
      constraints["acceptCanadianQUORDebit"] = *canadianDebitCardStatus == QAcceptCanadianDebitCard;
    }
    config["paymentConstraints"] = constraints;
  }
  if (acceptedBillingCountries) config["billingConstraints"] = regionList(*acceptedBillingCountries);
  if (dataLevel) config["datalevel"] = *dataLevel;
  auto merchant = payment ? payment->merchantInfo() : nullptr;
  if (merchant && nonEmpty(merchant->merchantLogoAssetName))
    config["logoResourceId"] = *merchant->merchantLogoAssetName;
  if (merchant && nonEmpty(merchant->displayName)) config["displayName"] = *merchant->displayName;
  json setup = threeDSSetup();
  if (!setup.empty()) config["threeDSSetup"] = setup;
  if (enableTokenization != std::optional<std::string>(QIgnoreTokenization)) {
    const bool enable = enableTokenization == std::optional<std::string>(QEnableTokenization);
    config["tokenizationSetup"] = json{{"enableTokenization", enable ? "true" : "false"}};
  }
  body["merchantConfig"] = config;
  return body;
}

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
  json body = setIntentBody(collectShipping, acceptedShippingCountries, acceptedBillingCountries,
                            acceptedPaymentTypesAndBrands, merchantRequestId, currencyCode, totalAmount, subTotalAmount,
                            taxAmount, shippingHandlingAmount, discountAmount, giftWrapAmount, miscAmount, orderId,
                            description, dataLevel, canadianDebitCardStatus, externalProfileId, externalClientId,
                            sourceId, customData, buttonAction, referenceCallId, enableTokenization);
  sendRequestForEndpointKey(kSetIntent, std::vector<std::string>{merchantKey()}, body, std::move(success),
                            std::move(failure));
}

void QDataAccessManager::updateIntentWithSuccess(SuccessBlock success, FailureBlock failure, const Text& intentId,
                                                 const Text& paymentInstrumentId, const Text& shippingAddressId) const {
  if (!isValidIntentId(intentId)) {
    fail(failure);
    return;
  }
  json body = {{"paymentInstrumentId", paymentInstrumentId.value_or("")}};
  if (shippingAddressRequired()) body["shippingAddressId"] = shippingAddressId.value_or("");
  sendRequestForEndpointKey(kUpdateIntent, std::vector<std::string>{*intentId, merchantKey()}, body, std::move(success),
                            std::move(failure));
}

void QDataAccessManager::updateIntentAfter3DSAuthenticationWithSuccess(SuccessBlock success, FailureBlock failure,
                                                                       const Text& intentId,
                                                                       const Text& paymentInstrumentId,
                                                                       const Text& shippingAddressId,
                                                                       const std::string& paResPayload) const {
  if (!isValidIntentId(intentId)) {
    fail(failure);
    return;
  }
  json body = {{"paymentInstrumentId", paymentInstrumentId.value_or("")},
               {"isThreeDSVerificationResponse", "true"},
               {"paResPayload", paResPayload}};
  if (shippingAddressRequired()) body["shippingAddressId"] = shippingAddressId.value_or("");
  sendRequestForEndpointKey(kUpdateIntentAfter3DS, std::vector<std::string>{*intentId, merchantKey()}, body,
                            std::move(success), std::move(failure));
}

void QDataAccessManager::cancelIntentWithSuccess(SuccessBlock success, FailureBlock failure,
                                                 const std::string& intentId) const {
  sendRequestForEndpointKey(kCancelIntent, std::vector<std::string>{intentId, merchantKey()}, std::nullopt,
                            std::move(success), std::move(failure));
}

}  // namespace quor
