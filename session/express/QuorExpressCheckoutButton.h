#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "session/QuorCheckoutButton.h"

namespace quor {

class QuorExpressCheckoutActionDelegate;

// The express bar along the top of the express panel: the plain checkout button's set-up with
// the button manager (merchant status, card-art cache), with its own bar and logo, sizing (at
// least 213 points wide, 47 high) and set-up, and forwarding of the session's image updates to
// the panel that created it. Main thread only.
class QUOR_EXPORT QuorExpressCheckoutButton : public QuorCheckoutButton {
 public:
  static constexpr double kHeight = 47;
  static constexpr double kMinimumWidth = 213;
  static constexpr double kLogoInset = 70;

  // The platform initialisation, then the express set-up.
  static std::shared_ptr<QuorExpressCheckoutButton> create(platform::Rect frame);
  explicit QuorExpressCheckoutButton(platform::Rect frame);
  std::string className() const override { return "QuorExpressCheckoutButton"; }

  void setQuorExpressCheckoutButtonActionDelegate(const std::shared_ptr<QuorExpressCheckoutActionDelegate>& panel) {
    panel_ = panel;
  }
  std::shared_ptr<QuorExpressCheckoutActionDelegate> quorExpressCheckoutButtonActionDelegate() const {
    return panel_.lock();
  }

  void setFrame(platform::Rect frame) override;
  void setBounds(platform::Rect bounds) override;
  // Always the default express bar and logo; the image passed in is not drawn.
  void adjustButtonImage(const std::shared_ptr<platform::Image>& image) override;
  std::shared_ptr<platform::Image> getdefaultXOBtnImageBasedOnMerchantChoice() override;
  std::shared_ptr<platform::Image> getLogoImageBasedOnMerchantChoice() override;
  void sendZNTButtonLoad() override;
  bool isExpressButton() const override { return true; }

  // QuorCheckoutButtonDelegate: forwarded to the panel.
  void resetCheckoutButtonImage() override;
  void updateCheckoutButton(const std::shared_ptr<platform::Image>& image) override;
  void changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t status, bool enabled) override;

  // The logo redrawn (multiply blend) with `alpha`, and the image view at that alpha.
  void setTransparencyForLogoImage(float alpha);
  std::shared_ptr<platform::Image> getScaledLogoImage();

  // The dump adds the logo's alpha while it is not 1.
  void describeAttributes(std::vector<std::string>& out) const override;

 protected:
  void setupButton() override;

 private:
  platform::Rect sized(platform::Rect rect) const;

  std::weak_ptr<QuorExpressCheckoutActionDelegate> panel_;
};

}  // namespace quor
