#pragma once

#include <memory>

#include "records/QAddress.h"

namespace quor {

// What the not-verified and suggestions screens ask of the screen that opened them. Every
// operation is optional: the defaults do what a screen without it does (nothing), and
// `implementsAddShippingAddress` answers whether the add operation is the screen's own.
class QAddShippingAddress {
 public:
  virtual ~QAddShippingAddress() = default;
  virtual bool implementsAddShippingAddress() const { return false; }
  virtual void addShippingAddressFor(const std::shared_ptr<QAddress>& address, bool fromAddressSuggestion) {
    (void)address;
    (void)fromAddressSuggestion;
  }
  virtual void updateShippingAddressFor(const std::shared_ptr<QAddress>& address) { (void)address; }
  // Asked by the suggestions screen before it hands an edited address back.
  virtual bool isEditAddressFlowForSuggestions() const { return false; }
  // The not-verified screen's "Save This Address".
  virtual void getUserVerification() {}
};

}  // namespace quor
