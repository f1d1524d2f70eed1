#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Export.h"

namespace quor::platform {
class Image;
}

namespace quor {

// What the session controller asks of the checkout button on screen.
class QUOR_EXPORT QuorCheckoutButtonDelegate {
 public:
  virtual ~QuorCheckoutButtonDelegate() = default;
  // Drops the personalised image and the saved card art.
  virtual void resetCheckoutButtonImage() = 0;
  // Shows a new personalised image (null: none).
  virtual void updateCheckoutButton(const std::shared_ptr<platform::Image>& image) = 0;
  // Optional: an express bar button follows the merchant status and the enabled answer the
  // checkout-button manager worked out; other buttons ignore it.
  virtual void changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t /*status*/, bool /*enabled*/) {
  }
};

}  // namespace quor
