#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/QAddress.h"

namespace quor {

// The customer's addresses for one checkout. Minimal for now: its reset and the lists the
// intent answer fills; the address operations come with the address-manager work.
class QAddressManager {
 public:
  static std::shared_ptr<QAddressManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QAddressManager() = default;

  // Appends the address unless one with the same identifier (text equality) is listed.
  void addShippingAddress(std::shared_ptr<QAddress> address);

  const std::vector<std::shared_ptr<QAddress>>& shippingAddresses() const { return shippingAddresses_; }
  void setShippingAddresses(std::vector<std::shared_ptr<QAddress>> v) { shippingAddresses_ = std::move(v); }
  const std::shared_ptr<QAddress>& selectedShippingAddress() const { return selectedShippingAddress_; }
  void setSelectedShippingAddress(std::shared_ptr<QAddress> v) { selectedShippingAddress_ = std::move(v); }
  const std::shared_ptr<QAddress>& preferredShippingAddress() const { return preferredShippingAddress_; }
  void setPreferredShippingAddress(std::shared_ptr<QAddress> v) { preferredShippingAddress_ = std::move(v); }
  // The merchant's constraints as given: country codes from the merchant configuration.
  const std::vector<nlohmann::json>& acceptedShippingCountriesByMerchant() const { return acceptedShippingCountries_; }
  void setAcceptedShippingCountriesByMerchant(std::vector<nlohmann::json> v) { acceptedShippingCountries_ = std::move(v); }
  const std::vector<nlohmann::json>& acceptedBillingCountriesByMerchant() const { return acceptedBillingCountries_; }
  void setAcceptedBillingCountriesByMerchant(std::vector<nlohmann::json> v) { acceptedBillingCountries_ = std::move(v); }

 private:
  std::vector<std::shared_ptr<QAddress>> shippingAddresses_;
  std::shared_ptr<QAddress> selectedShippingAddress_;
  std::vector<nlohmann::json> acceptedShippingCountries_;
  std::vector<nlohmann::json> acceptedBillingCountries_;
  std::shared_ptr<QAddress> preferredShippingAddress_;

};

}  // namespace quor
