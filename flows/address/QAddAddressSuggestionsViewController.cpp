/*
 * Lists the suggested addresses in section 0 and the address as typed in section 1, and turns the
 * row whose button is tapped into a QAddress for the address screen. The table asks the nested
 * List, which passes its questions to the controller. The answers come from shippingAddressesObj_,
 * which has to be set before the view loads, because viewSetup sizes the footer area from its
 * rows. addressForRow builds the record both for display and for a pick, so the two agree. A pick
 * first updates the typed address in the shared data model, then goes to the delegate as an add,
 * an update or a refill of the form.
 */
#include "flows/address/QAddAddressSuggestionsViewController.h"

#include <algorithm>

#include "flows/address/QAddressSuggestionsView.h"
#include "flows/address/QBaseAddressViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "records/QDataModel.h"
#include "records/QSessionController.h"
#include "services/analytics/QGATracking.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"

namespace quor {

namespace {

constexpr const char* kSuggestionsScreenName = "Verify Your Address - With Suggestions";
constexpr const char* kUseThisAddress = "Use this Address";

platform::Color grey119() { return platform::Color::rgb255(119, 119, 119); }
platform::Color orange() { return platform::Color::rgb255(249, 159, 0); }

}  // namespace

// Stands between the table and the controller as data source and delegate. It holds the controller
// weakly, because the controller owns it through list_ and a strong pointer back would keep both
// alive for good. Once the controller is gone it reports no sections and no rows.
class QAddAddressSuggestionsViewController::List : public platform::TableViewDataSource,
                                                   public platform::TableViewDelegate {
 public:
  explicit List(std::weak_ptr<QAddAddressSuggestionsViewController> screen) : screen_(std::move(screen)) {}
  long numberOfSectionsInTableView(platform::TableView&) override {
    auto s = screen_.lock();
    return s ? s->numberOfSections() : 0;
  }
  long tableViewNumberOfRowsInSection(platform::TableView&, long section) override {
    auto s = screen_.lock();
    return s ? s->numberOfRowsInSection(section) : 0;
  }
  std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
      platform::TableView& tableView, const platform::IndexPath& indexPath) override {
    auto s = screen_.lock();
    return s ? s->cellForRow(tableView, indexPath) : nullptr;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView&,
                                                         const platform::IndexPath& indexPath) override {
    auto s = screen_.lock();
    return s ? s->heightForRow(indexPath.section, indexPath.row) : kRowHeight;
  }
  std::optional<double> tableViewHeightForHeaderInSection(platform::TableView&, long) override {
    return kSectionHeaderHeight;
  }
  std::shared_ptr<platform::View> tableViewViewForHeaderInSection(platform::TableView&, long section) override {
    auto s = screen_.lock();
    return s ? s->viewForHeaderInSection(section) : nullptr;
  }

 private:
  std::weak_ptr<QAddAddressSuggestionsViewController> screen_;
};

void QAddAddressSuggestionsViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("tableView", tableView_);
}

void QAddAddressSuggestionsViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  tagScreenLoadGAEvent();
  // shared_from_this needs a shared_ptr that already owns the controller, so the list is made here
  // and can't be made in the constructor.
  list_ = std::make_shared<List>(std::static_pointer_cast<QAddAddressSuggestionsViewController>(shared_from_this()));
  if (tableView_) {
    // The nib must be registered under the same identifier that cellForRow dequeues, and before
    // the table asks for its first row.
    tableView_->registerNib("QAddressSuggestionsView", QAddressSuggestionsView::kReuseIdentifier);
    tableView_->setDataSource(list_);
    tableView_->setDelegate(list_);
  }
  viewSetup();
}

void QAddAddressSuggestionsViewController::viewSetup() {
  setLeftNavButtonTitle(localized("Back"));
  if (!tableView_) return;
  auto header = std::make_shared<platform::View>(platform::Rect{0, 0, 320, kTableHeaderHeight});
  header->setBackgroundColor(platform::Color::white(1));
  auto title = std::make_shared<platform::Label>(platform::Rect{15, 5, 290, 30});
  title->setTextAlignment(platform::TextAlignment::Left);
  title->setBackgroundColor(platform::Color::clearColor());
  title->setText(localized("Please verify your address"));
  title->setFont(QFontManager::SDKFont(17));
  title->setTextColor(platform::Color::blackColor());
  header->addSubview(title);
  tableView_->setTableHeaderView(header);

  double barHeight = 0;
  // Outside a navigation controller there is no bar to subtract, and the height stays 0.
  if (auto nav = navigationController()) barHeight = nav->navigationBar()->frame().height();
  const double width = tableView_->frame().width();
  // The footer area fills what the rows leave of the window, so that the footer sits at the bottom
  // of a short list. With a window of 568, a bar of 44 and 400 points of header and rows, it is
  // 568 - 44 - 20 - 400 = 104 high. A long list would make this small or negative, hence the
  // minimum.
  const double height = std::max(kMinimumFooterAreaHeight, (QSessionController::sdkWindowHeight() - barHeight - 20) -
                                                               (predictTableViewHeight() + kTableHeaderHeight));
  auto area = std::make_shared<platform::View>(platform::Rect{0, 0, width, height});
  // The footer is set against the lower edge of the area, so any extra height becomes blank space
  // above it.
  auto footer = QFooterView::create(platform::Rect{0, height - kFooterHeight, width, kFooterHeight});
  footer->setDelegate(std::static_pointer_cast<QFooterViewProtocol>(std::static_pointer_cast<QViewController>(
      std::static_pointer_cast<QAddAddressSuggestionsViewController>(shared_from_this()))));
  area->addSubview(footer);
  setFooterView(footer);
  tableView_->setTableFooterView(area);
}

std::shared_ptr<platform::View> QAddAddressSuggestionsViewController::viewForHeaderInSection(long section) const {
  auto view = std::make_shared<platform::View>(platform::Rect{0, 0, 290, kSectionHeaderHeight});
  const std::string text = titleForSection(section);
  // As wide as its text in the system font at 14 points.
  const double width =
      platform::Font::systemFontOfSize(14).averageCharWidth() * static_cast<double>(platform::Utf16::length(text));
  auto label = std::make_shared<platform::Label>(platform::Rect{15, 0, width, kSectionHeaderHeight});
  label->setFont(QFontManager::SDKFont(12));
  label->setTextColor(platform::Color::blackColor());
  label->setText(text);
  view->addSubview(label);
  return view;
}

std::shared_ptr<platform::TableViewCell> QAddAddressSuggestionsViewController::cellForRow(
    platform::TableView& tableView, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<QAddressSuggestionsView>(
      tableView.dequeueReusableCellWithIdentifier(QAddressSuggestionsView::kReuseIdentifier, indexPath));
  // The cast also gives null when the dequeued cell is of another class, and the table then gets
  // no cell for this row.
  if (!cell) return nullptr;
  const auto grey = grey119();
  for (const auto& label :
       {cell->name, cell->line1, cell->line2, cell->cityStateProvincePostalCode, cell->phoneNumber}) {
    if (!label) continue;
    label->setFont(label == cell->name ? QFontManager::SDKBoldFont(17) : QFontManager::SDKFont(17));
    label->setTextColor(grey);
  }
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);

  std::string name, first, second, phone;
  auto record = addressForRow(indexPath.section, indexPath.row);
  // Stays null for the typed address, which switches off the highlighting further down.
  std::shared_ptr<QSuggestedShippingAddress> recommendation;
  // The record from addressForRow carries no name, so it is fetched apart: from the suggestion
  // itself in section 0, from the typed address in section 1.
  if (indexPath.section == 0) {
    recommendation = recommendationAt(indexPath.row);
    name = recommendation ? recommendation->name.value_or("") : "";
  } else if (shippingAddressesObj_) {
    name = shippingAddressesObj_->getPersonName();
  }
  if (record) {
    first = record->line1.value_or("");
    second = record->line2.value_or("");
    phone = record->phone.value_or("");
    cell->city = record->city.value_or("");
    cell->stateProvince = record->stateProvinceCode.value_or("");
    cell->postalCode = record->postalCode.value_or("");
  }
  if (cell->name) cell->name->setText(name);
  if (cell->line1) cell->line1->setText(first);
  if (cell->line2) cell->line2->setText(second);
  if (cell->line2HeightConstraint) cell->line2HeightConstraint->setConstant(second.empty() ? 0 : kLine2Height);
  if (cell->line2) cell->line2->setHidden(second.empty());
  if (cell->phoneNumber) cell->phoneNumber->setText(phone);

  // "City, State Postal": in a recommendation the parts the verification changed are orange.
  const std::string cityLine = cell->city + ", " + cell->stateProvince + " " + cell->postalCode;
  platform::TextAttributes plain;
  plain.font = QFontManager::SDKFont(17);
  plain.foregroundColor = grey;
  platform::AttributedString text(cityLine, plain);
  if (recommendation) {
    platform::TextAttributes marked;
    marked.foregroundColor = orange();
    // Ranges count UTF-16 units and not bytes: the city "Köln" counts 4, although it takes 5 bytes
    // in UTF-8. Byte lengths would shift the colour of everything after it.
    const std::size_t cityLength = platform::Utf16::length(cell->city);
    const std::size_t stateLength = platform::Utf16::length(cell->stateProvince);
    const std::size_t postalLength = platform::Utf16::length(cell->postalCode);
    if (shouldHighlightdifferenceInAddresses(recommendation, "city")) text.addAttributes(marked, {0, cityLength});
    // The offsets follow the separators in cityLine: 2 for the comma and space, 1 more for the
    // space before the postal code. In "Austin, TX 78701" the city is at 0 with length 6, the
    // state at 8 with length 2, the postal code at 11 with length 5. A change to the format of
    // cityLine has to be made here too.
    if (shouldHighlightdifferenceInAddresses(recommendation, "stateProvinceCode"))
      text.addAttributes(marked, {cityLength + 2, stateLength});
    if (shouldHighlightdifferenceInAddresses(recommendation, "postalCode"))
      text.addAttributes(marked, {cityLength + stateLength + 3, postalLength});
    if (cell->line1 && shouldHighlightdifferenceInAddresses(recommendation, "line1"))
      cell->line1->setTextColor(orange());
    if (cell->line2 && shouldHighlightdifferenceInAddresses(recommendation, "line2"))
      cell->line2->setTextColor(orange());
  }
  if (cell->cityStateProvincePostalCode) cell->cityStateProvincePostalCode->setAttributedText(text);
  if (cell->cellFooterSeparatorView)
    cell->cellFooterSeparatorView->setBackgroundColor(indexPath.section == 0 ? platform::Color::rgb255(204, 204, 204)
                                                                             : platform::Color::white(1));

  if (auto button = cell->useThisAddressButton) {
    button->layer().cornerRadius = 4;
    button->setBackgroundColor(platform::Color::rgb255(255, 199, 4));
    button->setTitle(localized("Use this Address"));
    button->setTitleColor(platform::Color::rgb255(25, 31, 113));
    button->setTag(indexPath.row);
    button->setAccessibilityHint(localized("Double tap to choose this address."));
    // A reused cell's button may still hold the target from its earlier row. Without the removal
    // one tap would run the pick more than once.
    button->removeTarget(this);
    // The button keeps this closure, and the controller holds the table the button sits in, so a
    // strong pointer here would close an ownership cycle.
    std::weak_ptr<QAddAddressSuggestionsViewController> weak =
        std::static_pointer_cast<QAddAddressSuggestionsViewController>(shared_from_this());
    button->addTarget(
        this,
        [weak](platform::Control& control) {
          if (auto self = weak.lock()) self->pickUserSelectedShippingAddress(control);
        },
        platform::kControlEventTouchUpInside);
  }
  return cell;
}

void QAddAddressSuggestionsViewController::pickUserSelectedShippingAddress(platform::Control& button) {
  if (!tableView_) return;
  const platform::Rect b = button.bounds();
  // The row is found from the button's centre in table coordinates, because the tag holds the row
  // without its section: 0 means both the first recommendation and the typed address.
  auto row = tableView_->indexPathForRowAtPoint(button.convertPointToView({b.midX(), b.midY()}, tableView_.get()));
  // A point that meets no row, or a row without a cell, ends the tap with nothing picked.
  if (!row || !tableView_->cellForRowAtIndexPath(*row)) return;
  pickUserSelectedShippingAddress(row->section, row->row);
}

void QAddAddressSuggestionsViewController::tagScreenLoadGAEvent() {
  const QGATracking::Text screen = std::string(kSuggestionsScreenName);
  const QGATracking::Text undefined = std::string(kGAUndefined);
  QGATracking::sharedInstance()->loadScreenWithEvent(screen, screen, screen, screen, screen, undefined, undefined, 0,
                                                     undefined, undefined, undefined, undefined, undefined, undefined,
                                                     undefined, undefined, undefined);
}

void QAddAddressSuggestionsViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setScreenName_GA(kSuggestionsScreenName);
}

void QAddAddressSuggestionsViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Back"));
}

std::optional<std::string> QAddAddressSuggestionsViewController::accessibilityScreenName() {
  return localized("We found more than one addresses for you. Please choose one of them.");
}

// Section 0 has one row for each suggestion and none when the list is missing. Section 1 has its
// single row even without shippingAddressesObj_, and its address fields are then blank.
long QAddAddressSuggestionsViewController::numberOfRowsInSection(long section) const {
  if (section == 0) {
    // The conditional yields a temporary copy of the optional list, and binding it to a const
    // reference keeps it alive until the block ends.
    const auto& list = shippingAddressesObj_ ? shippingAddressesObj_->suggestedShippingAddressList : std::nullopt;
    return list ? static_cast<long>(list->size()) : 0;
  }
  return section == 1 ? 1 : 0;
}

std::shared_ptr<QSuggestedShippingAddress> QAddAddressSuggestionsViewController::recommendationAt(long row) const {
  if (!shippingAddressesObj_ || !shippingAddressesObj_->suggestedShippingAddressList || row < 0) return nullptr;
  const auto& list = *shippingAddressesObj_->suggestedShippingAddressList;
  // The row is compared as unsigned only after the negative case has been ruled out above; a row
  // past the end gives null.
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
  // No suggestion at all also takes the singular title.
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
  // The match is exact and case-sensitive, so the names passed by cellForRow, such as
  // "stateProvinceCode", must be spelled as they are in the list of changes.
  return std::find(changed.begin(), changed.end(), entityName) != changed.end();
}

// Builds a new record on each call, so a caller may alter it, as the pick does with addressID,
// without touching the suggestion or the typed address. Absent fields become empty strings, and a
// section or row outside the table gives null.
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
    // The status tells the receiver which kind of row was picked: verified for a suggestion,
    // QAddressOverrideSuggestion when the customer keeps the typed address.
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
  // Both sections take the country from the typed address.
  record->countryCode = entered.countryCode.value_or("");
  return record;
}

void QAddAddressSuggestionsViewController::pickUserSelectedShippingAddress(long section, long row) {
  auto record = addressForRow(section, row);
  if (!record) return;
  // The delegate may take this screen off the stack during the calls below, so it is kept alive
  // until the method returns.
  auto keep = selfPointer();
  auto tracker = QGATracking::sharedInstance();
  tracker->buttonClickwithLabel(std::string(kUseThisAddress), std::string(kSuggestionsScreenName),
                                std::string(kUseThisAddress), std::string(kUseThisAddress), tracker->buttonType(), 0,
                                false);
  auto model = QDataModel::sharedInstance();
  // There may be no entered info yet. It is created here because typed, below, is a reference into
  // it.
  if (!model->enteredUserInfo()) model->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  // Only the typed shipping address is brought in line: a billing screen's pick updates the
  // billing copy, through the address screen's own record (mended).
  auto screen = std::dynamic_pointer_cast<QBaseAddressViewController>(aQAddAddressViewController());
  // Without an address screen, or with one of another class, the pick counts as a shipping
  // address.
  const bool billing = screen && screen->isBillingAddress();
  auto& typed = billing ? model->enteredUserInfo()->billingAddress : model->enteredUserInfo()->shippingAddress;
  // The typed address is changed in place, so others holding the same object see the new values.
  // Just these seven fields are copied; the rest of it, such as its names, stays. An address that
  // was never typed isn't created.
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
  // By now the click is reported and the model updated, and both stand even if the delegate is
  // gone.
  if (!delegate) return;
  if (delegate->implementsAddShippingAddress()) {
    if (delegate->isEditAddressFlowForSuggestions()) {
      // An edit must carry the ID of the address being edited, since the record from addressForRow
      // has none to tell the update which one it concerns.
      record->addressID = shippingAddressesObj_ ? shippingAddressesObj_->addressID : std::nullopt;
      delegate->updateShippingAddressFor(record);
    } else {
      delegate->addShippingAddressFor(record, true);
    }
  } else if (auto addressScreen = std::dynamic_pointer_cast<QBaseAddressViewController>(delegate)) {
    // A delegate that doesn't implement adding gets the picked address put back into its form,
    // provided it is a base address screen; any other kind gets nothing.
    addressScreen->updateAddressFromSuggestion(record);
  }
}

}  // namespace quor
