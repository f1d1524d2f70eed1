#pragma once

#include <memory>
#include <string>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLabel.h"

namespace quor {

// One row of the address suggestions list (layout "QAddressSuggestionsView", reuse identifier
// "AddressSuggestionsCell"): the name, the lines, the city line, the phone and "Use this Address".
// It keeps the city, state and postal code it shows.
class QAddressSuggestionsView : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "AddressSuggestionsCell";

  QAddressSuggestionsView() = default;
  void bindLayout(platform::LayoutBinder& binder) override;

  std::shared_ptr<QLabel> name, line1, line2, cityStateProvincePostalCode, country, phoneNumber;
  std::shared_ptr<platform::LayoutConstraint> line2HeightConstraint;
  std::shared_ptr<platform::View> cellFooterSeparatorView;
  std::shared_ptr<QGlobalCTAButton> useThisAddressButton;
  std::string city, stateProvince, postalCode;
};

}  // namespace quor
