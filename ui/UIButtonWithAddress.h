#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "services/GoogleSuggestedAddress.h"

namespace quor {

// One row of the suggestion list: a button that carries its suggestion. A finger dragged off the
// row sends its touch-up-outside actions at once and lifting it then picks nothing.
class UIButtonWithAddress : public platform::Button {
 public:
  const std::shared_ptr<GoogleSuggestedAddress>& associatedAddress() const { return associatedAddress_; }
  void setAssociatedAddress(std::shared_ptr<GoogleSuggestedAddress> address) {
    associatedAddress_ = std::move(address);
  }

  void touchesBegan(const platform::Touch& touch) override;
  void touchesEnded(const platform::Touch& touch) override;

 protected:
  bool continueTrackingWithTouch(const platform::Touch& touch) override;

 private:
  std::shared_ptr<GoogleSuggestedAddress> associatedAddress_;
  bool leftBounds_ = false;
};

}  // namespace quor
