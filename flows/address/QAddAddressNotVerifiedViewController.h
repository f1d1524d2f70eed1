#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flows/address/QAddShippingAddress.h"
#include "platform/ui/LayoutConstraint.h"
#include "records/QAddress.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLabel.h"
#include "ui/QViewController.h"

namespace quor {

// Shown when the service could not verify an address being saved: the address as entered, with
// "Save This Address" (saved again as the customer's own, through the address screen) and "Edit
// This Address" (back to the form). It sends nothing itself. Main thread only.
class QAddAddressNotVerifiedViewController : public QViewController {
 public:
  QAddAddressNotVerifiedViewController() : QViewController("QAddAddressNotVerifiedViewController") {}
  std::string className() const override { return "QAddAddressNotVerifiedViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewSetUp();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  void saveThisAddressAction();
  void editThisAddressAction();
  // The analytics tracker's screen-load report (the tracker sends nothing).
  void tagScreenLoadGAEvent();

  // ---- set by the address screen before the push
  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long flow) { currentUserFlow_ = flow; }
  const std::shared_ptr<QAddress>& addressObj() const { return addressObj_; }
  void setAddressObj(std::shared_ptr<QAddress> address) { addressObj_ = std::move(address); }
  std::shared_ptr<QAddShippingAddress> qAddShippingAddressDelegate() const { return delegate_.lock(); }
  void setQAddShippingAddressDelegate(std::weak_ptr<QAddShippingAddress> d) { delegate_ = std::move(d); }
  std::shared_ptr<QViewController> aQAddAddressViewController() const { return addressScreen_.lock(); }
  void setAQAddAddressViewController(std::weak_ptr<QViewController> s) { addressScreen_ = std::move(s); }

  // ---- outlets
  std::shared_ptr<QLabel> headerLabel, addressNotVerifiedReasonLabel, name, line1, line2, cityStatePostalCode,
      phoneNumber;
  std::shared_ptr<QGlobalCTAButton> saveThisAddressButton, editThisAddressButton;
  std::shared_ptr<platform::LayoutConstraint> addressLine2HeightConstraint, footerSpaceLeadingSpaceConstraint,
      saveAddressBtnWidthConstraint, editAddressBtnWidthConstraint, spacingBeforeFooter;

  static constexpr double kLine2Height = 20;

 private:
  unsigned long currentUserFlow_ = 1;
  std::shared_ptr<QAddress> addressObj_;
  std::weak_ptr<QAddShippingAddress> delegate_;
  std::weak_ptr<QViewController> addressScreen_;
};

}  // namespace quor
