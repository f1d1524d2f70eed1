#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "platform/ui/Button.h"
#include "records/QuorCheckoutButtonDelegate.h"

namespace quor {

class QuorLibraryDelegate;

// The drop-in checkout button the merchant places in its own screen. It sizes itself to one of
// two fixed heights, draws the plain or the personalised picture, has the merchant status looked
// up before it lets itself be enabled, and on a tap hands the merchant's payment information to
// the library entry.
class QUOR_EXPORT QuorCheckoutButton : public platform::Button, public QuorCheckoutButtonDelegate {
 public:
  static constexpr const char* kColorNeutral = "neutral";
  static constexpr const char* kColorStandard = "standard";
  static constexpr platform::Size kLargeSize{213, 47};
  static constexpr platform::Size kSmallSize{154, 34};

  // The platform initialisation, then the set-up (the merchant sets delegate and colour in the
  // same turn of the run loop).
  static std::shared_ptr<QuorCheckoutButton> buttonWithFrame(platform::Rect frame);

  explicit QuorCheckoutButton(platform::Rect frame);

  const std::optional<std::string>& color() const { return color_; }
  // Anything but "neutral" and "standard" becomes "standard".
  void setColor(const std::string& color);
  std::shared_ptr<QuorLibraryDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<QuorLibraryDelegate>& delegate) { delegate_ = delegate; }
  // While closed every change of the enabled state is ignored, both ways.
  bool shouldEnableCheckoutButton() const { return shouldEnableCheckoutButton_; }
  void setShouldEnableCheckoutButton(bool open) { shouldEnableCheckoutButton_ = open; }

  void setFrame(platform::Rect frame) override;
  void setBounds(platform::Rect bounds) override;
  void setEnabled(bool enabled) override;
  // Only actions aimed at the button itself are delivered.
  void sendAction(const platform::ControlAction& action, platform::ControlEvents event) override;
  // The dump also names the picture the button draws ("background=xoBtnDefault_standard").
  void describeAttributes(std::vector<std::string>& out) const override;

  // Drawing, asked by the checkout-button manager.
  // (The express bar button draws its own bar.)
  virtual void adjustButtonImage(const std::shared_ptr<platform::Image>& image);
  void adjustDynamicButtonImage(const std::shared_ptr<platform::Image>& image);
  virtual std::shared_ptr<platform::Image> getdefaultXOBtnImageBasedOnMerchantChoice();
  virtual std::shared_ptr<platform::Image> getLogoImageBasedOnMerchantChoice();

  // The tap.
  void startCheckout();
  static bool isOSSupported();
  // Compares dotted version texts numerically ("6.1.6" > "6.1"; missing parts count as 0).
  static int compareVersions(const std::string& a, const std::string& b);

  virtual void sendZNTButtonLoad();
  void sendZNTButtonClick();

  // QuorCheckoutButtonDelegate
  void resetCheckoutButtonImage() override;
  void updateCheckoutButton(const std::shared_ptr<platform::Image>& image) override;

  // The express bar button (a subclass) answers true.
  virtual bool isExpressButton() const { return false; }

 protected:
  // Run once after construction: crash recorder, the two turns, accessibility, the tap action.
  virtual void setupButton();
  void turnOne();
  void turnTwo();

 private:
  platform::Rect sized(platform::Rect rect) const;

  std::optional<std::string> color_;
  std::weak_ptr<QuorLibraryDelegate> delegate_;
  bool shouldEnableCheckoutButton_ = false;
};

}  // namespace quor
