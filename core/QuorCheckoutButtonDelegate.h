#pragma once

#include <memory>

namespace quor::platform {
class Image;
}

namespace quor {

// What the session controller asks of the checkout button on screen.
class QuorCheckoutButtonDelegate {
 public:
  virtual ~QuorCheckoutButtonDelegate() = default;
  // Drops the personalised image and the saved card art.
  virtual void resetCheckoutButtonImage() = 0;
  // Shows a new personalised image (null: none).
  virtual void updateCheckoutButton(const std::shared_ptr<platform::Image>& image) = 0;
};

}  // namespace quor
