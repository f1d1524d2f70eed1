/*
 * Carries the amounts, the merchant and customer records and the accepted countries and brands of
 * one payment as a mutable object. Most setters move their argument in unchecked, so an unusable
 * value is stored as readily as a good one. The country setters go through capitalizedArray, the
 * data level is upper-cased, and the brand setter falls back on defaultPaymentTypesAndBrands.
 * Getters of optional and shared values return references to the members, so a later setter call
 * shows through a reference already held.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Decimal.h"
#include "platform/base/Export.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "records/QuorUserInfo.h"

namespace quor {

// The payment the merchant asks for. The library shares the merchant's own object for the
// length of a checkout; only three setters normalise what they are given.
class QUOR_EXPORT QuorPaymentInfo {
 public:
  using Text = std::optional<std::string>;
  using Amount = std::optional<platform::Decimal>;
  using TextList = std::optional<std::vector<std::string>>;

  // Starts with the six default brands.
  QuorPaymentInfo();

  const Amount& amount() const { return amount_; }
  // Stored as given, with no check of sign or presence; absent means that no amount was set.
  void setAmount(Amount v) { amount_ = std::move(v); }
  const Text& currency() const { return currency_; }
  void setCurrency(Text v) { currency_ = std::move(v); }
  bool isShippingAddressRequired() const { return isShippingAddressRequired_; }
  void setIsShippingAddressRequired(bool v) { isShippingAddressRequired_ = v; }
  // The record is shared, not copied: a change made to it through another pointer is seen here
  // without a new call of the setter. It is null until set.
  const std::shared_ptr<QuorMerchantInfo>& merchantInfo() const { return merchantInfo_; }
  void setMerchantInfo(std::shared_ptr<QuorMerchantInfo> v) { merchantInfo_ = std::move(v); }
  const std::shared_ptr<QuorUserInfo>& userInfo() const { return userInfo_; }
  void setUserInfo(std::shared_ptr<QuorUserInfo> v) { userInfo_ = std::move(v); }

  // Upper-cased copies in the given order; an absent list stores an empty one.
  const TextList& acceptedShippingCountries() const { return acceptedShippingCountries_; }
  // The stored list is present after any call, even one with an absent argument. Only a payment on
  // which this was never called answers absent, so readers must handle both absent and empty.
  void setAcceptedShippingCountries(const TextList& v) { acceptedShippingCountries_ = capitalizedArray(v); }
  const TextList& acceptedBillingCountries() const { return acceptedBillingCountries_; }
  void setAcceptedBillingCountries(const TextList& v) { acceptedBillingCountries_ = capitalizedArray(v); }
  // An absent or empty list installs the six default brands; anything else is kept as given.
  const TextList& acceptedPaymentTypesAndBrands() const { return acceptedPaymentTypesAndBrands_; }
  // Brand names keep the case they are given, unlike the country codes, so a comparison with the
  // default names must allow for that. Passing an empty list cannot express "no brands": it brings
  // the defaults back.
  void setAcceptedPaymentTypesAndBrands(const TextList& v);
  // Stored upper-cased.
  const Text& datalevel() const { return datalevel_; }
  // Takes any text, and an absent value clears the level.
  void setDatalevel(const Text& v);

  const Text& merchantRequestId() const { return merchantRequestId_; }
  void setMerchantRequestId(Text v) { merchantRequestId_ = std::move(v); }
  const Text& sourceId() const { return sourceId_; }
  void setSourceId(Text v) { sourceId_ = std::move(v); }
  const Amount& subtotal() const { return subtotal_; }
  // Setting a part of the price leaves the amount as it was: nothing here adds the parts up or
  // compares them with the total.
  void setSubtotal(Amount v) { subtotal_ = std::move(v); }
  const Amount& shippingHandlingCharges() const { return shippingHandlingCharges_; }
  void setShippingHandlingCharges(Amount v) { shippingHandlingCharges_ = std::move(v); }
  const Amount& tax() const { return tax_; }
  void setTax(Amount v) { tax_ = std::move(v); }
  const Amount& discount() const { return discount_; }
  void setDiscount(Amount v) { discount_ = std::move(v); }
  const Amount& giftWrapCharges() const { return giftWrapCharges_; }
  void setGiftWrapCharges(Amount v) { giftWrapCharges_ = std::move(v); }
  const Amount& miscCharges() const { return miscCharges_; }
  void setMiscCharges(Amount v) { miscCharges_ = std::move(v); }
  const Text& paymentDescription() const { return paymentDescription_; }
  void setPaymentDescription(Text v) { paymentDescription_ = std::move(v); }
  const Text& orderId() const { return orderId_; }
  void setOrderId(Text v) { orderId_ = std::move(v); }
  const Text& promoCode() const { return promoCode_; }
  void setPromoCode(Text v) { promoCode_ = std::move(v); }
  const Text& referenceCallID() const { return referenceCallID_; }
  void setReferenceCallID(Text v) { referenceCallID_ = std::move(v); }
  const std::shared_ptr<QuorThreeDSSetUp>& threeDSSetUp() const { return threeDSSetUp_; }
  void setThreeDSSetUp(std::shared_ptr<QuorThreeDSSetUp> v) { threeDSSetUp_ = std::move(v); }
  // QEnableTokenization, QDisableTokenization or QIgnoreTokenization.
  const Text& enableTokenization() const { return enableTokenization_; }
  // The text is not checked against the constants, so a reader may meet some other value as well
  // as an absent one.
  void setEnableTokenization(Text v) { enableTokenization_ = std::move(v); }

  // Each element upper-cased, in order; an absent list gives an empty one.
  static std::vector<std::string> capitalizedArray(const TextList& list);

  // One list shared by all payments and built on first use; the brand setter copies it, so a
  // payment's own list is separate from it.
  static const std::vector<std::string>& defaultPaymentTypesAndBrands();

 private:
  Amount amount_;
  Text currency_;
  // Shipping is not asked for unless the merchant turns it on.
  bool isShippingAddressRequired_ = false;
  std::shared_ptr<QuorMerchantInfo> merchantInfo_;
  std::shared_ptr<QuorUserInfo> userInfo_;
  TextList acceptedShippingCountries_;
  TextList acceptedBillingCountries_;
  // Never absent or empty once the constructor has run, because its setter replaces both cases
  // with the defaults.
  TextList acceptedPaymentTypesAndBrands_;
  Text datalevel_;
  Text merchantRequestId_;
  Text sourceId_;
  Amount subtotal_;
  Amount shippingHandlingCharges_;
  Amount tax_;
  Amount discount_;
  Amount giftWrapCharges_;
  Amount miscCharges_;
  Text paymentDescription_;
  Text orderId_;
  Text promoCode_;
  Text referenceCallID_;
  std::shared_ptr<QuorThreeDSSetUp> threeDSSetUp_;
  Text enableTokenization_;
};

inline constexpr const char* QEnableTokenization = "enbleTokenization";
inline constexpr const char* QDisableTokenization = "disableTokenization";
inline constexpr const char* QIgnoreTokenization = "ignoreTokenization";
inline constexpr const char* QuorCheckoutButtonColorStandard = "standard";
inline constexpr const char* QuorCheckoutButtonColorNeutral = "neutral";

}  // namespace quor
