// The address screen's reactions while the customer works on the form: the observed field flags
// that keep the invalid list, the continue button and the field order; the country change with its
// string tables and the Irish county rule; the CEP fill; a picked place suggestion; the keyboard
// insets, the scroll into view and the rows of the scroll view.
#include <algorithm>

#include "flows/address/QBaseAddressViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kits/LocationServices.h"
#include "platform/ui/Keyboard.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QDataAccessManager.h"
#include "text/QAdditions.h"
#include "text/UnicodeText.h"
#include "ui/QFooterView.h"

namespace quor {

namespace {

using ViewPtr = std::shared_ptr<platform::View>;

// Matches by pointer identity, so a field and the wrapper around it count as two different
// entries.
bool listed(const std::vector<ViewPtr>& list, const ViewPtr& view) {
  return std::find(list.begin(), list.end(), view) != list.end();
}

// Drops every occurrence and keeps the order of the rest; a view that is not in the list changes
// nothing.
void unlist(std::vector<ViewPtr>& list, const ViewPtr& view) {
  list.erase(std::remove(list.begin(), list.end(), view), list.end());
}

// What each field is observed for.
struct Watch {
  // Flags default to observed, so a call names only what it turns off. The verified flag and
  // visibility have no switch here and are watched for every field.
  bool maximumReached = true;
  bool optional = true;
  bool state = true;
};

}  // namespace

// ---------------------------------------------------------------- observation

void QBaseAddressViewController::addKVO() {
  // The flag pairs this method with removeKVO, so repeated calls in either direction register or
  // release once.
  if (observing_) return;
  observing_ = true;
  // The closures are stored in fields this screen owns, so a strong pointer to the screen in them
  // would keep it alive; a callback arriving after its end finds an empty pointer and does
  // nothing.
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  // `field` is the source of the flags, `listedAs` the view the handlers file in the visible and
  // invalid lists. For plain fields both are the same object.
  auto watch = [&](const FieldPtr& field, const ViewPtr& listedAs, Watch w) {
    field->verifiedObservable().addObserver(this, [weak, listedAs](bool oldValue, bool newValue) {
      if (auto self = weak.lock()) self->verifiedChanged(listedAs, oldValue, newValue);
    });
    if (w.maximumReached)
      field->maximumReachedObservable().addObserver(this, [weak, listedAs](bool, bool reached) {
        if (auto self = weak.lock()) self->maximumReachedChanged(listedAs, reached);
      });
    if (w.optional)
      field->optionalObservable().addObserver(this, [weak, listedAs](bool, bool optional) {
        if (auto self = weak.lock()) self->optionalChanged(listedAs, optional);
      });
    if (w.state)
      field->stateObservable().addObserver(this, [weak, listedAs](std::int32_t oldState, std::int32_t newState) {
        if (auto self = weak.lock()) self->stateChanged(listedAs, oldState, newState, false);
      });
    listedAs->addHiddenObserver(this, [weak, listedAs](bool, bool hidden) {
      if (auto self = weak.lock()) self->hiddenChanged(listedAs, hidden);
    });
  };
  // Each flag left out drops one reaction: without `optional`, a changed rule does not touch the
  // invalid list; without `state`, starting to edit neither closes the country picker nor scrolls;
  // without `maximumReached`, a full field does not move on to the next.
  watch(firstNameTextField, firstNameTextField, {.optional = false});
  watch(lastNameTextField, lastNameTextField, {.optional = false});
  watch(CEPFieldForBrazil, CEPFieldForBrazil, {.state = false});
  watch(brazilStreetNumber, brazilStreetNumber, {.maximumReached = false, .state = false});
  watch(porlandStreetNumberTextField, porlandStreetNumberTextField, {.maximumReached = false, .state = false});
  watch(brazilStreetComplement, brazilStreetComplement, {.maximumReached = false, .state = false});
  watch(addressLine2TextField, addressLine2TextField, {});
  watch(addressLine3_SuburbTextField, addressLine3_SuburbTextField, {.optional = false});
  watch(cityTextField, cityTextField, {});
  watch(stateTextField, stateTextField, {});
  watch(cityPaddingTextField, cityPaddingTextField, {.state = false});
  watch(zipCodeTextField, zipCodeTextField, {});
  watch(phoneNumberTextField, phoneNumberTextField, {.optional = false});

  // Address line 1: the wrapper's verdict, visibility and size; the inner field's edits.
  ViewPtr line1Wrapper = addressLine1TextField;
  addressLine1TextField->verifiedObservable().addObserver(this, [weak, line1Wrapper](bool oldValue, bool newValue) {
    if (auto self = weak.lock()) self->verifiedChanged(line1Wrapper, oldValue, newValue);
  });
  addressLine1TextField->addHiddenObserver(this, [weak, line1Wrapper](bool, bool hidden) {
    if (auto self = weak.lock()) self->hiddenChanged(line1Wrapper, hidden);
  });
  // The new size is answered twice: a layout pass now, and a delayed scroll that brings the grown
  // field into view.
  addressLine1TextField->addBoundsObserver(this, [weak](platform::Rect, platform::Rect) {
    auto self = weak.lock();
    if (!self) return;
    // The suggestion list grew or shrank: its row is laid out again over the rows below.
    if (self->isViewLoaded()) self->view()->setNeedsLayout();
    self->boundsChanged();
  });
  line1()->maximumReachedObservable().addObserver(this, [weak, line1Wrapper](bool, bool reached) {
    if (auto self = weak.lock()) self->maximumReachedChanged(line1Wrapper, reached);
  });
  // The final `true` tells stateChanged that the inner field spoke, so the wrapper is told when
  // editing ends.
  line1()->stateObservable().addObserver(this, [weak, line1Wrapper](std::int32_t oldState, std::int32_t newState) {
    if (auto self = weak.lock()) self->stateChanged(line1Wrapper, oldState, newState, true);
  });

  // The drop-downs grow when they open: the rows below move.
  for (const ViewPtr& dropDown : {ViewPtr(stateOrProvincePicker), ViewPtr(countryContainerView)}) {
    if (!dropDown) continue;
    // Only a layout pass is asked for: layoutFormRows reads the drop-down's new frame and gives
    // its row the height it needs.
    dropDown->addBoundsObserver(this, [weak](platform::Rect, platform::Rect) {
      if (auto self = weak.lock(); self && self->isViewLoaded()) self->view()->setNeedsLayout();
    });
  }
  // A choice in the picker reaches the form through this observer, so between removeKVO and the
  // next addKVO the picker can change without the layout following.
  if (countryContainerView)
    countryContainerView->selectedLocaleObservable().addObserver(
        this, [weak](const std::shared_ptr<QLocale>& oldCountry, const std::shared_ptr<QLocale>& newCountry) {
          if (auto self = weak.lock()) self->countrySelectionChangedWithChange(oldCountry, newCountry);
        });
}

void QBaseAddressViewController::removeKVO() {
  if (!observing_) return;
  observing_ = false;
  // Release goes by allTextFields_, so a field watched in addKVO must also be in that list or its
  // observers stay behind.
  for (const auto& view : allTextFields_) {
    // This field is never registered in addKVO, so there is nothing to release.
    if (view == SingaporeCityField) continue;
    view->removeHiddenObserver(this);
    view->removeBoundsObserver(this);
    // The wrapper has a verified flag of its own, apart from the inner field's, and addKVO
    // observes it directly.
    if (auto suggested = std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(view))
      suggested->verifiedObservable().removeObserver(this);
    if (auto field = getTextField(view)) {
      field->verifiedObservable().removeObserver(this);
      field->maximumReachedObservable().removeObserver(this);
      field->optionalObservable().removeObserver(this);
      field->stateObservable().removeObserver(this);
    }
  }
  if (countryContainerView) countryContainerView->selectedLocaleObservable().removeObserver(this);
  for (const ViewPtr& dropDown : {ViewPtr(stateOrProvincePicker), ViewPtr(countryContainerView)})
    if (dropDown) dropDown->removeBoundsObserver(this);
}

QBaseAddressViewController::~QBaseAddressViewController() {
  // Registrations are keyed by this object's address, so they must go before it does: fields held
  // elsewhere can outlive the screen. When the observers were already released this does nothing.
  removeKVO();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Keeps the invalid list in step with a field's verdict. A field leaves it when the verdict turns
// from false to true, and joins it on a false verdict if it is showing, required and not yet
// listed.
void QBaseAddressViewController::verifiedChanged(const ViewPtr& field, bool oldValue, bool newValue) {
  auto& invalid = mutableViewsWithInvalidInput();
  if (newValue && !oldValue) {
    unlist(invalid, field);
    // A second line with text in it takes the same path as a tap on the add button. An empty one
    // can pass too, being optional in some layouts, and must not trigger it.
    if (field == addressLine2TextField && !addressLine2TextField->textFieldText().empty()) addButtonTapped();
    // The hidden test keeps the Brazilian form from opening while another country's layout is in
    // use. With a stored 01310100 shown as 01310-100, the form opens but no lookup is sent, as the
    // digits agree.
    if (field == CEPFieldForBrazil && !CEPFieldForBrazil->isHidden()) {
      showBrazilFormAfterCEP();
      // Only a CEP the customer typed is looked up: the one a stored address opens with (or the
      // last lookup filled in) is the record's already, and its answer would overwrite what the
      // customer keeps there (a complement, a street name). Digits decide: the field shows the
      // hyphen, a stored CEP may lack it.
      if (QAdditions::getPlainNumberFromFormatedString(CEPFieldForBrazil->textFieldText()) !=
          QAdditions::getPlainNumberFromFormatedString(address_->postalCode))
        autoPopulateFromBrazilCEP();
    }
  } else if (!newValue && !field->isHidden() && !listed(invalid, field)) {
    // A view without a standard field behind it has no optional flag to ask, so it counts as
    // required.
    auto standard = getTextField(field);
    if (!standard || !standard->isOptional()) invalid.push_back(field);
  }
  // Runs on each path and after the list is settled, so the button is judged by the new state.
  enableNextButtonIfApplicable();
}

// The verdict may stay the same while the rule changes, so the list is corrected here as well: an
// optional field leaves it whatever it holds, and a newly required one joins if its content does
// not pass.
void QBaseAddressViewController::optionalChanged(const ViewPtr& field, bool optional) {
  auto& invalid = mutableViewsWithInvalidInput();
  if (optional) {
    unlist(invalid, field);
  } else {
    auto standard = getTextField(field);
    if (standard && !standard->getVerifiedStatus() && !listed(invalid, field)) invalid.push_back(field);
  }
  enableNextButtonIfApplicable();
}

// A field shown again is put back at its sorted place, not at the end, because fields appear in
// the middle of the form when the country changes or the second line opens.
void QBaseAddressViewController::hiddenChanged(const ViewPtr& field, bool hidden) {
  auto& visible = mutableVisibleTextFields();
  if (hidden)
    unlist(visible, field);
  else if (!listed(visible, field))
    addObjectToVisibleTextFieldsSorted(field);
  // The layout pass ends in viewDidLayoutSubviews, which stacks the rows anew and closes or opens
  // the gap. Before the view is loaded there are no rows to move.
  if (isViewLoaded()) view()->setNeedsLayout();
}

void QBaseAddressViewController::maximumReachedChanged(const ViewPtr& field, bool reached) {
  // A full field acts like the keyboard's next key; dropping below the maximum again does nothing.
  if (reached) nextButtonClicked(field);
}

void QBaseAddressViewController::stateChanged(const ViewPtr& field, std::int32_t oldState, std::int32_t newState,
                                              bool innerOfLine1) {
  // Must come before the return below: leaving state 1 is the very case that returns there, and
  // the wrapper would not learn that editing ended.
  if (innerOfLine1 && oldState == 1 && newState != 1) addressLine1TextField->stopEditing();
  if (newState != 1) return;
  if (countryContainerView) countryContainerView->hideCountryPicker();
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  std::weak_ptr<platform::View> target = field;
  // scrollToVisible measures against the bottom inset that the keyboard handler sets. Called at
  // once, while the keyboard is still rising, it could take a spot about to be covered for
  // visible. Screen and field are held weakly, as either may be gone by then.
  platform::DispatchQueue::main().after(kScrollDelay, [weak, target] {
    auto self = weak.lock();
    auto view = target.lock();
    if (self && view) self->scrollToVisible(view);
  });
}

// Each size change queues its own scroll; a later one returns early when the field is already in
// view.
void QBaseAddressViewController::boundsChanged() {
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  platform::DispatchQueue::main().after(kScrollDelay, [weak] {
    if (auto self = weak.lock()) self->scrollToVisible(self->addressLine1TextField);
  });
}

// ---------------------------------------------------------------- country change

std::string QBaseAddressViewController::setStringTableForCountry(const std::string& countryCode) {
  stringTableNameTemplate_ = stringTableForCountry(countryCode);
  return stringTableNameTemplate_;
}

void QBaseAddressViewController::countrySelectionChangedWithChange(const std::shared_ptr<QLocale>& oldCountry,
                                                                   const std::shared_ptr<QLocale>& newCountry) {
  if (!newCountry) return;
  // Without an old value from the picker, the country the form is laid out for stands in, and -1
  // if there is none. A picker first set to Brazil over a form already laid out for Brazil is thus
  // no change.
  const std::int32_t from =
      oldCountry ? oldCountry->countryEnum : (selectedCountry_ ? selectedCountry_->countryEnum : -1);
  // Taken before selectedCountry_ is replaced, since `from` may have been read from it.
  const bool changed = from != newCountry->countryEnum;
  // The form follows the picker's row; the caller's own locale stays while it is that country.
  if (!selectedCountry_ || selectedCountry_->countryEnum != newCountry->countryEnum) selectedCountry_ = newCountry;
  // The heading is derived from selectedCountry_, so it follows that assignment, and it is
  // refreshed even when the country stays the same.
  updateHeading();
  if (!changed) return;
  const std::string code = newCountry->shortCountryName.value_or("");
  // The record gets its code before the Irish county step at the end, which reads the country from
  // the record and not from the picker.
  address_->countryCode = code;
  // The old layout is undone before the new one is applied, because both work on the same fields.
  // Leaving France, for example, returns the city to the city field, which the next country may
  // then give another role.
  resetViewFromCountry(from);
  setupViewForCountry(newCountry->countryEnum);
  const std::string table = setStringTableForCountry(code);
  for (auto& view : allTextFields_) {
    if (auto suggested = std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(view))
      suggested->updateWithNewCountry(newCountry, table);
    else if (auto field = getTextField(view))
      field->updateWithNewCountry(newCountry, table);
  }
  // Kept after the loop so that the county's postal code rule and placeholder are the last to be
  // set.
  tryToRepopulateIrelandCounty();
  if (isViewLoaded()) view()->setNeedsLayout();
}

void QBaseAddressViewController::stateOrCountySelected(const std::string& name) {
  // The same drop-down also serves other countries, such as Spain's provinces, and a pick there
  // must leave the postal code alone.
  if (!selectedCountry_ || selectedCountry_->countryEnum != QCountryIE) return;
  // The whole name is compared without regard to case: "DUBLIN" matches, "Co. Dublin" does not.
  const bool dublin = UnicodeText::lowerCased(name) == "dublin";
  zipCodeTextField->setOptional(!dublin);
  zipCodeTextField->setTextFieldPlaceholder(dublin ? "Zip Code placeholder required label"
                                                   : "Zip Code placeholder label");
  // The rule changed but the text did not, so the verdict on what is already typed has to be
  // formed again.
  zipCodeTextField->revalidate();
}

// Asks the record, not the controls. A missing and an empty county both count as none.
bool QBaseAddressViewController::inIrelandAndSelectedCounty() const {
  return !address_->stateProvinceCode.value_or("").empty() && address_->countryCode.value_or("") == "IE";
}

void QBaseAddressViewController::populateCountyTextField() {
  if (!statePicker || !address_->stateProvinceCode) return;
  statePicker->showSelection(*address_->stateProvinceCode);
}

void QBaseAddressViewController::tryToRepopulateIrelandCounty() {
  // Also guards the dereference below: a county that passes this test is set and not empty.
  if (!inIrelandAndSelectedCounty()) return;
  populateCountyTextField();
  // The county shown again brings its postal-code rule with it, as a county picked does.
  stateOrCountySelected(*address_->stateProvinceCode);
}

// ---------------------------------------------------------------- CEP fill and place suggestions

void QBaseAddressViewController::autoPopulateFromBrazilCEP() {
  // The lookup answers later, when the screen may be gone, so the callback holds it weakly.
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  QDataAccessManager::sharedInstance()->getBrazilAddressesFromCEP(
      CEPFieldForBrazil->textFieldText(),
      [weak](const auto&, const auto&, const platform::ResponseObject& answer) {
        auto self = weak.lock();
        if (!self || !answer.isJSON()) return;
        const auto& body = answer.json();
        // The order of the tests matters: an object before its key is sought, an array before its
        // length, and at least one entry before the first is taken.
        if (!body.is_object() || !body.contains("addresses") || !body["addresses"].is_array() ||
            body["addresses"].empty())
          return;
        // The fields go into the record first, so that text typed while the lookup ran survives
        // populateFromAddress. The record then also holds the CEP on screen, so refilling the
        // field does not start another lookup.
        self->collectInformation();
        self->address_->updateFromBrazilAutoCompletionResponse(body["addresses"][0]);
        self->populateFromAddress();
        self->startEditing();
      },
      [](const auto&, const auto&, const auto&, const auto&) {});  // silent: the form stays as typed
}

void QBaseAddressViewController::getUserSelectedAddress(const std::shared_ptr<QBaseAddress>& address) {
  // The second line is brought into the form before the fields are refilled, unless it is showing
  // already.
  if (!listed(visibleTextFields(), addressLine2TextField)) addButtonTapped();
  updateUserSelection(address);
}

void QBaseAddressViewController::updateUserSelection(const std::shared_ptr<QBaseAddress>& address) {
  if (!address) return;
  // Saves what is typed in all fields before the pick is merged, since the refill at the end
  // writes the whole record back.
  collectInformation();
  // A missing or empty part of the pick never erases the record's: a typed city stays when the
  // place carries none.
  auto copyWhenNew = [](std::optional<std::string>& into, const std::optional<std::string>& from) {
    if (from && !from->empty() && from != into) into = from;
  };
  copyWhenNew(address_->line1, address->line1);
  // Outside the helper because the raw line is set whenever the pick has a first line, even one
  // equal to the record's.
  if (address->line1 && !address->line1->empty()) address_->line1Raw = address->line1;
  copyWhenNew(address_->city, address->city);
  copyWhenNew(address_->stateProvinceCode, address->stateProvinceCode);
  copyWhenNew(address_->countryCode, address->countryCode);
  copyWhenNew(address_->postalCode, address->postalCode);
  populateFromAddress();
}

// Ends editing of the phone number and does not save.
void QBaseAddressViewController::goButtonPressed() { phoneNumberTextField->stopEditing(); }

// ---------------------------------------------------------------- keyboard, scrolling and rows

void QBaseAddressViewController::registerForKeyboardNotifications() {
  // Both registrations are keyed by this object, and the destructor removes them by that key.
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::kKeyboardDidShowNotification, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWasShownForAddress(n);
  });
  center.addObserver(this, platform::kKeyboardWillHideNotification, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillBeHiddenForAddress(n);
  });
}

void QBaseAddressViewController::keyboardWasShownForAddress(const platform::Notification& notification) {
  auto scroll = scrollView();
  if (!scroll) return;
  const auto* frame = notification.value<platform::Rect>(platform::kKeyboardFrameBeginUserInfoKey);
  // A missing frame and one of zero height are treated alike, both falling back to 216. With a
  // correction of 10, the inset becomes 226.
  double height = frame ? frame->height() : 0;
  if (height == 0) height = kDefaultKeyboardHeight;
  const double bottom = height + QSessionController::sharedInstance()->keyBoardCorrectionForiPad();
  // Replaces all four sides, so the top inset goes back to 0 until scrollToVisible sets it again.
  scroll->setContentInset({0, 0, bottom, 0});
  scroll->setScrollIndicatorInsets({0, 0, bottom, 0});
  view()->setNeedsLayout();
}

void QBaseAddressViewController::keyboardWillBeHiddenForAddress(const platform::Notification&) {
  auto scroll = scrollView();
  if (!scroll) return;
  scroll->setContentInset({});
  scroll->setScrollIndicatorInsets({});
}

void QBaseAddressViewController::scrollToVisible(const std::shared_ptr<platform::View>& field) {
  auto scroll = scrollView();
  // A field outside a window has no position on screen to scroll to.
  if (!scroll || !field || !field->window()) return;
  const platform::Rect rect = field->convertRectToView(field->bounds(), scroll.get());
  // Mended: the top inset is set to its 25 points, not grown by 25 at every call.
  auto insets = scroll->contentInset();
  // Set before measuring, as the upper limit and the target offset both include it.
  insets.top = kScrollTopInset;
  scroll->setContentInset(insets);
  // The visible band in content coordinates. With bounds from 100, height 600, bottom inset 216
  // and margin 30, it runs from 125 to 454. A field from 500 to 550 lies below it and gets the
  // offset 550 - 354 = 196, which puts its lower edge on the limit.
  const platform::Rect b = scroll->bounds();
  const double top = b.y() + insets.top;
  const double bottom = b.y() + b.height() - insets.bottom - kScrollBottomMargin;
  const double left = b.x() + insets.left;
  const double right = b.x() + b.width() - insets.right;
  const bool inside =
      rect.x() >= left && rect.x() + rect.width() <= right && rect.y() >= top && rect.y() + rect.height() <= bottom;
  if (inside) return;
  // The area the content may be shown in: the rectangle is brought between the insets.
  platform::Point offset = scroll->contentOffset();
  // The upper edge is tested first, so a field taller than the band that starts above it is
  // aligned by its top.
  if (rect.y() < top)
    offset.y = rect.y() - insets.top;
  else if (rect.y() + rect.height() > bottom)
    offset.y = rect.y() + rect.height() - (b.height() - insets.bottom - kScrollBottomMargin);
  // A field at y 0 would ask for -25; the offset stops at 0 instead.
  offset.y = std::max(0.0, offset.y);
  scroll->setContentOffset(offset, true);
}

void QBaseAddressViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  // Placed after the base class's pass, and run after each one, so row frames set here are the
  // last word.
  layoutFormRows();
}

// Stacks the rows by frame from the top, then places the footer and sets the content size.
// Collapsed rows keep their place in the order with height 0, so nothing needs to be removed when
// the country changes.
void QBaseAddressViewController::layoutFormRows() {
  auto scroll = scrollView();
  if (!scroll) return;
  auto footer = footerView();
  // A row shows when it is not hidden and, for a row holding fields, one of them shows.
  // Each row's own height is the one it had when first laid out (a collapsed row takes none).
  auto naturalHeight = [&](const ViewPtr& row) {
    // try_emplace stores the height only on the first visit. Later frames may hold a collapsed 0
    // or a grown height written by this method, which would otherwise be taken for the row's own.
    auto [at, added] = rowHeights_.try_emplace(row.get(), row->frame().height());
    (void)added;
    return at->second;
  };
  // Only these views keep a row open; separators and labels inside it do not count.
  auto isControl = [&](const ViewPtr& v) {
    return getTextField(v) || std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(v) ||
           std::dynamic_pointer_cast<QPickerView>(v) || std::dynamic_pointer_cast<QCountryPickerView>(v) ||
           v == preferredAddressView;
  };
  auto rowHeight = [&](const ViewPtr& row) -> double {
    // Asked before the hidden test, so that a row hidden from the start has its height recorded
    // before its frame is set to 0.
    const double natural = naturalHeight(row);
    if (row->isHidden()) return 0;
    if (row == breadcrumbLabel && breadcrumbHeightConstraint) return breadcrumbHeightConstraint->constant();
    if (isControl(row) || std::dynamic_pointer_cast<platform::Label>(row) ||
        std::dynamic_pointer_cast<platform::Button>(row) || row->subviews().empty())
      return natural;
    // A row holding fields: shown while one of them shows, as tall as what it shows.
    if (preferredAddressView && preferredAddressView->superview() == row && preferredAddressViewHeightConstraint &&
        preferredAddressViewHeightConstraint->constant() <= 0)
      return 0;
    double height = natural;
    bool any = false;
    for (const auto& sub : row->subviews()) {
      if (!isControl(sub) || sub->isHidden()) continue;
      any = true;
      if (sub == addressLine1TextField) continue;  // its list grows over the rows below
      // An open drop-down stretches its row: with a natural height of 60 and a picker reaching
      // down to 216, the row takes 216.
      height = std::max(height, sub->frame().y() + sub->frame().height());
    }
    // A row whose fields are all hidden closes, even if a separator in it still shows.
    return any ? height : 0;
  };
  // The first address line's row reaches as far down as the suggestion list under the field and
  // lies in front of the rows below, which keep their places: the list is drawn over them and its
  // rows take the taps there (a row only takes touches inside its own frame).
  auto line1Row = addressLine1TextField ? addressLine1TextField->superview() : nullptr;
  // Known rows come first in their remembered order, and those gone or moved to another parent are
  // skipped. Subviews not seen before are added after them and remembered, so the first pass fixes
  // the order.
  std::vector<ViewPtr> rows;
  for (const auto& row : rowOrder_)
    if (auto shown = row.lock(); shown && shown->superview() == scroll) rows.push_back(shown);
  for (const auto& row : scroll->subviews()) {
    if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
    rows.push_back(row);
    rowOrder_.push_back(row);
  }
  double y = 0;
  double breadcrumbBottom = 0;
  for (const auto& row : rows) {
    // The footer is placed after the loop, and the add button takes no room in the stack and keeps
    // its own frame.
    if (row == footer || row == addButton) continue;
    const double height = rowHeight(row);
    if (row == globalContinueButton) y += kContinueTopSpacing;
    platform::Rect frame = row->frame();
    frame.origin.y = y;
    frame.size.height = height;
    if (row == line1Row) {
      const auto wrapper = addressLine1TextField->frame();
      // The height test keeps a collapsed row closed even if the field inside still has a size.
      const bool listShown = height > 0 && wrapper.y() + wrapper.height() > height;
      if (listShown) frame.size.height = wrapper.y() + wrapper.height();
      row->layer().zPosition = listShown ? 1 : 0;
    }
    row->setFrame(frame);
    // Advances by the row's height, not its frame's. With a row of 60 and a list reaching 200, the
    // frame is 200 tall but the next row still starts 60 below.
    y += height;
    if (row == globalContinueButton)
      y += continueBreadcrumbVerticalSpacingConstraint ? continueBreadcrumbVerticalSpacingConstraint->constant() : 0;
    breadcrumbBottom = y;
  }
  double contentHeight = y;
  if (footer) {
    const double scrollBottom = scroll->frame().y() + scroll->frame().height();
    // The footer sits at the bottom of a short form and follows a long one. In a scroll view 700
    // high with a footer of 100, rows ending at 400 give 200, and the content just fits; rows
    // ending at 650 give -50, raised to 30, and the content of 780 scrolls.
    double spacing = scrollBottom - (scroll->frame().y() + breadcrumbBottom) - footer->frame().height();
    spacing = std::max(kMinimumSpacingBeforeFooter, spacing);
    // The constraint gets the same spacing as the frame below, so the two agree.
    setConstant(spacingBeforeFooter, spacing);
    platform::Rect frame = footer->frame();
    frame.origin.y = breadcrumbBottom + spacing;
    footer->setFrame(frame);
    contentHeight = frame.y() + frame.height();
  }
  scroll->setContentSize({scroll->bounds().width(), contentHeight});
}

// ---------------------------------------------------------------- app activation

void QBaseAddressViewController::applicationDidBecomeActiveNotification() {
  // The alert goes only when location services are on and access is granted at all times; a
  // narrower grant leaves it up.
  if (platform::LocationServices::locationServicesEnabled() &&
      platform::LocationServices::authorizationStatus() == platform::LocationAuthorizationStatus::AuthorizedAlways &&
      sharedAlertView())
    dismissSharedAlertView();
}

}  // namespace quor
