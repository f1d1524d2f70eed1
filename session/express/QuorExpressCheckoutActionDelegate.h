#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Export.h"

namespace quor::platform {
class Image;
}

namespace quor {

// What the express panel offers its bar button, its card art and the button manager; they hold
// the panel weakly.
class QUOR_EXPORT QuorExpressCheckoutActionDelegate {
 public:
  virtual ~QuorExpressCheckoutActionDelegate() = default;
  virtual void moveCardToRight() = 0;
  virtual void setTransparencyForLogo(float alpha) = 0;
  virtual void moveCardToLeft() = 0;
  virtual void updateExpressCheckoutCardArt(const std::shared_ptr<platform::Image>& image) = 0;
  virtual void resetCheckoutButtonImage() = 0;
  virtual void changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t status, bool enabled) = 0;
};

}  // namespace quor
