#include "flows/address/QAddressSuggestionsView.h"

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/ViewClassRegistry.h"

namespace quor {

namespace {

// The cell's layout names the cell by its class.
const bool kSuggestionsViewRegistered = [] {
  // Runs during static initialisation; the returned true only gives the constant a value to hold.
  platform::ViewClassRegistry::registerClass<QAddressSuggestionsView>("QAddressSuggestionsView");
  return true;
}();

}  // namespace

void QAddressSuggestionsView::bindLayout(platform::LayoutBinder& b) {
  platform::TableViewCell::bindLayout(b);
  (void)kSuggestionsViewRegistered;
  b.outlet("name", name);
  b.outlet("line1", line1);
  b.outlet("line2", line2);
  b.outlet("cityStateProvincePostalCode", cityStateProvincePostalCode);
  b.outlet("country", country);
  b.outlet("phoneNumber", phoneNumber);
  b.outlet("line2HeightConstraint", line2HeightConstraint);
  b.outlet("cellFooterSeparatorView", cellFooterSeparatorView);
  b.outlet("useThisAddressButton", useThisAddressButton);
}

}  // namespace quor
