#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flows/address/QAddShippingAddress.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "records/QAddress.h"
#include "records/QSuggestedShippingAddress.h"
#include "ui/QViewController.h"

namespace quor {

// Shown when the service answers an address save with recommendations: the recommended
// addresses (section 0) above the address as entered (section 1), each with "Use this Address".
// The picked row goes back to the address screen, which saves it again as "VERIFIED" (a
// recommendation) or "CONSUMER_OVERRIDE" (the entered address). It sends nothing itself.
class QAddAddressSuggestionsViewController : public QViewController {
 public:
  static constexpr double kRowHeight = 157;
  static constexpr double kRowHeightWithLine2 = 174;
  static constexpr double kSectionHeaderHeight = 30;
  static constexpr double kLine2Height = 17;
  static constexpr double kTableHeaderHeight = 40;
  static constexpr double kFooterHeight = 36;
  static constexpr double kMinimumFooterAreaHeight = 56;

  QAddAddressSuggestionsViewController() : QViewController("QAddAddressSuggestionsViewController") {}
  std::string className() const override { return "QAddAddressSuggestionsViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  // The table header, the section titles' look and the footer area with the legal links.
  void viewSetup();
  void viewWillAppear(bool animated) override;
  // The analytics tracker's screen-load report (the tracker sends nothing).
  void tagScreenLoadGAEvent();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override {}
  std::optional<std::string> accessibilityScreenName() override;

  // ---- the list's model
  long numberOfSections() const { return 2; }
  long numberOfRowsInSection(long section) const;
  double heightForRow(long section, long row) const;
  // "Recommended Address(es)" and "Address You Entered".
  std::string titleForSection(long section) const;
  double predictTableViewHeight() const;
  // The recommendation of a row of section 0 (none for another row).
  std::shared_ptr<QSuggestedShippingAddress> recommendationAt(long row) const;
  static bool shouldHighlightdifferenceInAddresses(const std::shared_ptr<QSuggestedShippingAddress>& suggestion,
                                                   const std::string& entityName);
  // The record a row stands for, as the row shows it.
  std::shared_ptr<QAddress> addressForRow(long section, long row) const;
  // "Use this Address" on a row: the record, the session's typed values, the hand-off.
  void pickUserSelectedShippingAddress(long section, long row);
  // The button's action: the row under it.
  void pickUserSelectedShippingAddress(platform::Control& button);

  // ---- the table (answered through `List`, the table's data source and delegate: the screen
  // already serves its own scroll view)
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                      const platform::IndexPath& indexPath);
  std::shared_ptr<platform::View> viewForHeaderInSection(long section) const;
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  // ---- set by the address screen before the push
  bool isSignUpFlow() const { return isSignUpFlow_; }
  void setIsSignUpFlow(bool signUp) { isSignUpFlow_ = signUp; }
  const std::shared_ptr<QAddress>& shippingAddressesObj() const { return shippingAddressesObj_; }
  void setShippingAddressesObj(std::shared_ptr<QAddress> address) { shippingAddressesObj_ = std::move(address); }
  std::shared_ptr<QAddShippingAddress> qAddShippingAddressDelegate() const { return delegate_.lock(); }
  void setQAddShippingAddressDelegate(std::weak_ptr<QAddShippingAddress> d) { delegate_ = std::move(d); }
  std::shared_ptr<QViewController> aQAddAddressViewController() const { return addressScreen_.lock(); }
  void setAQAddAddressViewController(std::weak_ptr<QViewController> s) { addressScreen_ = std::move(s); }

 private:
  class List;
  std::shared_ptr<List> list_;
  std::shared_ptr<platform::TableView> tableView_;
  bool isSignUpFlow_ = false;
  std::shared_ptr<QAddress> shippingAddressesObj_;
  std::weak_ptr<QAddShippingAddress> delegate_;
  std::weak_ptr<QViewController> addressScreen_;
};

}  // namespace quor
