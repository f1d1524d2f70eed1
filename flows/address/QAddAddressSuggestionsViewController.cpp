#include "flows/address/QAddAddressSuggestionsViewController.h"

#include <algorithm>

#include "core/QDataModel.h"
#include "flows/address/QBaseAddressViewController.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

std::string localized(const std::string& key) { return QLocalizedString::localizedStringForKey(key, std::nullopt); }

constexpr const char* kScreenName = "Verify Your Address - With Suggestions";

}  // namespace

void QAddAddressSuggestionsViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setLeftNavButtonTitle(localized("Back"));
}

void QAddAddressSuggestionsViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setScreenName_GA(kScreenName);
}

void QAddAddressSuggestionsViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Back"));
}

std::optional<std::string> QAddAddressSuggestionsViewController::accessibilityScreenName() {
  return localized("We found more than one addresses for you. Please choose one of them.");
}

long QAddAddressSuggestionsViewController::numberOfRowsInSection(long section) const {
  if (section == 0) {
    const auto& list = shippingAddressesObj_ ? shippingAddressesObj_->suggestedShippingAddressList : std::nullopt;
    return list ? static_cast<long>(list->size()) : 0;
  }
  return section == 1 ? 1 : 0;
}

std::shared_ptr<QSuggestedShippingAddress> QAddAddressSuggestionsViewController::recommendationAt(long row) const {
  if (!shippingAddressesObj_ || !shippingAddressesObj_->suggestedShippingAddressList || row < 0) return nullptr;
  const auto& list = *shippingAddressesObj_->suggestedShippingAddressList;
  return static_cast<std::size_t>(row) < list.size() ? list[static_cast<std::size_t>(row)] : nullptr;
}

double QAddAddressSuggestionsViewController::heightForRow(long section, long row) const {
  std::string second;
  if (section == 0) {
    if (auto r = recommendationAt(row)) second = r->suggestedLine2.value_or("");
  } else if (shippingAddressesObj_) {
    second = shippingAddressesObj_->line2.value_or("");
  }
  return second.empty() ? kRowHeight : kRowHeightWithLine2;
}

std::string QAddAddressSuggestionsViewController::titleForSection(long section) const {
  if (section == 0) return localized(numberOfRowsInSection(0) < 2 ? "Recommended Address" : "Recommended Addresses");
  return localized("Address You Entered");
}

double QAddAddressSuggestionsViewController::predictTableViewHeight() const {
  double height = 2 * kSectionHeaderHeight + kRowHeight;
  for (long row = 0; row < numberOfRowsInSection(0); ++row) {
    auto r = recommendationAt(row);
    height += kRowHeight + (r && !r->suggestedLine2.value_or("").empty() ? kLine2Height : 0);
  }
  return height;
}

bool QAddAddressSuggestionsViewController::shouldHighlightdifferenceInAddresses(
    const std::shared_ptr<QSuggestedShippingAddress>& suggestion, const std::string& entityName) {
  if (!suggestion || !suggestion->changesBetweenAddresses || suggestion->changesBetweenAddresses->empty()) return false;
  const auto& changed = *suggestion->changesBetweenAddresses;
  return std::find(changed.begin(), changed.end(), entityName) != changed.end();
}

std::shared_ptr<QAddress> QAddAddressSuggestionsViewController::addressForRow(long section, long row) const {
  if (section < 0 || section > 1 || row < 0 || row >= numberOfRowsInSection(section)) return nullptr;
  auto record = std::make_shared<QAddress>();
  const QAddress empty;
  const QAddress& entered = shippingAddressesObj_ ? *shippingAddressesObj_ : empty;
  if (section == 0) {
    auto r = recommendationAt(row);
    record->line1 = r->suggestedLine1.value_or("");
    record->line2 = r->suggestedLine2.value_or("");
    record->city = r->suggestedCity.value_or("");
    record->stateProvinceCode = r->suggestedStateProvinceCode.value_or("");
    record->postalCode = r->suggestedPostalCode.value_or("");
    record->phone = r->phone.value_or("");
    record->verificationStatus = QAddressVerified;
  } else {
    record->line1 = entered.line1.value_or("");
    record->line2 = entered.line2.value_or("");
    record->city = entered.city.value_or("");
    record->stateProvinceCode = entered.stateProvinceCode.value_or("");
    record->postalCode = entered.postalCode.value_or("");
    record->phone = entered.phone.value_or("");
    record->verificationStatus = QAddressOverrideSuggestion;
  }
  record->countryCode = entered.countryCode.value_or("");
  return record;
}

void QAddAddressSuggestionsViewController::pickUserSelectedShippingAddress(long section, long row) {
  auto record = addressForRow(section, row);
  if (!record) return;
  auto keep = selfPointer();
  auto model = QDataModel::sharedInstance();
  if (!model->enteredUserInfo()) model->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  // Only the typed shipping address is brought in line: a billing screen's pick updates the
  // billing copy, through the address screen's own record (mended).
  auto screen = std::dynamic_pointer_cast<QBaseAddressViewController>(aQAddAddressViewController());
  const bool billing = screen && screen->isBillingAddress();
  auto& typed = billing ? model->enteredUserInfo()->billingAddress : model->enteredUserInfo()->shippingAddress;
  if (typed) {
    typed->line1 = record->line1;
    typed->line2 = record->line2;
    typed->city = record->city;
    typed->stateProvinceCode = record->stateProvinceCode;
    typed->postalCode = record->postalCode;
    typed->phone = record->phone;
    typed->countryCode = record->countryCode;
  }
  auto delegate = qAddShippingAddressDelegate();
  if (!delegate) return;
  if (delegate->implementsAddShippingAddress()) {
    if (delegate->isEditAddressFlowForSuggestions()) {
      record->addressID = shippingAddressesObj_ ? shippingAddressesObj_->addressID : std::nullopt;
      delegate->updateShippingAddressFor(record);
    } else {
      delegate->addShippingAddressFor(record, true);
    }
  } else if (auto addressScreen = std::dynamic_pointer_cast<QBaseAddressViewController>(delegate)) {
    addressScreen->updateAddressFromSuggestion(record);
  }
}

}  // namespace quor
