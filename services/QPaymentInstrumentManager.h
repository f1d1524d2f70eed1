#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/QAddress.h"
#include "core/QPaymentInstrument.h"

namespace quor {

// The customer's cards for one checkout. Minimal for now: its reset and the lists the intent
// answer fills; the card operations come with the card-manager work.
class QPaymentInstrumentManager {
 public:
  static std::shared_ptr<QPaymentInstrumentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QPaymentInstrumentManager() = default;

  // Appends the card unless one with the same identifier (text equality) is listed.
  void addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card);

  const std::vector<std::shared_ptr<QPaymentInstrument>>& paymentInstruments() const { return paymentInstruments_; }
  void setPaymentInstruments(std::vector<std::shared_ptr<QPaymentInstrument>> v) { paymentInstruments_ = std::move(v); }
  const std::shared_ptr<QPaymentInstrument>& selectedPaymentInstrument() const { return selectedPaymentInstrument_; }
  void setSelectedPaymentInstrument(std::shared_ptr<QPaymentInstrument> v) { selectedPaymentInstrument_ = std::move(v); }
  const std::shared_ptr<QPaymentInstrument>& preferredPaymentInstrument() const { return preferredPaymentInstrument_; }
  void setPreferredPaymentInstrument(std::shared_ptr<QPaymentInstrument> v) { preferredPaymentInstrument_ = std::move(v); }
  std::vector<std::shared_ptr<QAddress>>& billingAddresses() { return billingAddresses_; }
  const std::vector<std::string>& acceptedCardTypesByMerchant() const { return acceptedCardTypesByMerchant_; }
  void setAcceptedCardTypesByMerchant(std::vector<std::string> v) { acceptedCardTypesByMerchant_ = std::move(v); }

 private:
  std::vector<std::shared_ptr<QPaymentInstrument>> paymentInstruments_;
  std::shared_ptr<QPaymentInstrument> selectedPaymentInstrument_;
  std::shared_ptr<QPaymentInstrument> preferredPaymentInstrument_;
  std::vector<std::shared_ptr<QAddress>> billingAddresses_;
  std::vector<std::string> acceptedCardTypesByMerchant_;

};

}  // namespace quor
