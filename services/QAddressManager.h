#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "records/QAddress.h"

namespace quor {

inline constexpr const char* QAddressManagerErrorResponseStatus = "500";
inline constexpr const char* QAddressManagerNotFoundErrorResponseStatus = "404";
inline constexpr long kAddAddressAVSFail = 1245;

// The customer's shipping addresses for one checkout, kept in step with the service's answers.
class QAddressManager : public std::enable_shared_from_this<QAddressManager> {
 public:
  // Error, address, has-suggestions; exactly one of error and address is present.
  using AddressCompletion =
      std::function<void(const std::optional<platform::Error>&, const std::shared_ptr<QAddress>&, bool)>;
  using DeleteCompletion = std::function<void(const std::optional<platform::Error>&)>;

  static std::shared_ptr<QAddressManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QAddressManager() = default;

  // Appends the address unless one with the same identifier (text equality) is listed.
  void addShippingAddress(std::shared_ptr<QAddress> address);

  void addShippingAddressWithAddressObject(std::shared_ptr<QAddress> address, AddressCompletion completionHandler);
  void updateShippingAddressWithAddressObject(std::shared_ptr<QAddress> address, AddressCompletion completionHandler);
  void deleteShippingAddress(std::shared_ptr<QAddress> address, DeleteCompletion completionHandler);

  // The shared manager's shipping addresses first, then the card manager's billing addresses.
  static std::shared_ptr<QAddress> getAddressObjectForAddressId(const std::optional<std::string>& addressId);
  // The distinct billing addresses of the cards, built on first call for this checkout.
  static std::vector<std::shared_ptr<QAddress>> fetchBillingAddressList();
  std::string getAcceptedBillingCountryListString() const;

  // The failure ladders: transport error code, HTTP status (0 without an answer), parsed body.
  static platform::Error addErrorFor(long errorCode, long status, const nlohmann::json& body);
  static platform::Error updateErrorFor(long errorCode, long status);
  static platform::Error deleteErrorFor(long errorCode, long status);

  std::vector<std::shared_ptr<QAddress>>& shippingAddressesMutable() { return shippingAddresses_; }

  const std::vector<std::shared_ptr<QAddress>>& shippingAddresses() const { return shippingAddresses_; }
  void setShippingAddresses(std::vector<std::shared_ptr<QAddress>> v) { shippingAddresses_ = std::move(v); }
  const std::shared_ptr<QAddress>& selectedShippingAddress() const { return selectedShippingAddress_; }
  void setSelectedShippingAddress(std::shared_ptr<QAddress> v) { selectedShippingAddress_ = std::move(v); }
  const std::shared_ptr<QAddress>& preferredShippingAddress() const { return preferredShippingAddress_; }
  void setPreferredShippingAddress(std::shared_ptr<QAddress> v) { preferredShippingAddress_ = std::move(v); }
  // The merchant's constraints as given: country codes from the merchant configuration.
  const std::vector<nlohmann::json>& acceptedShippingCountriesByMerchant() const { return acceptedShippingCountries_; }
  void setAcceptedShippingCountriesByMerchant(std::vector<nlohmann::json> v) {
    acceptedShippingCountries_ = std::move(v);
  }
  const std::vector<nlohmann::json>& acceptedBillingCountriesByMerchant() const { return acceptedBillingCountries_; }
  void setAcceptedBillingCountriesByMerchant(std::vector<nlohmann::json> v) {
    acceptedBillingCountries_ = std::move(v);
  }

 private:
  std::vector<std::shared_ptr<QAddress>> shippingAddresses_;
  std::shared_ptr<QAddress> selectedShippingAddress_;
  std::vector<nlohmann::json> acceptedShippingCountries_;
  std::vector<nlohmann::json> acceptedBillingCountries_;
  std::shared_ptr<QAddress> preferredShippingAddress_;
  std::optional<std::vector<std::shared_ptr<QAddress>>> billingAddressList_;

  void placeAnsweredAddress(const std::shared_ptr<QAddress>& address);
};

}  // namespace quor
