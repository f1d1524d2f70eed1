/*
 * Feeds a drop-down's wheel from a list of names and turns wheel movements and taps into picks.
 * fill() swaps the list, the wheel reads rows back through the data source methods, and both kinds
 * of user input end in pick(), which stores the name and tells the delegate. The stored name also
 * serves as the flag that a choice was made, so clearing it returns the picker to its untouched
 * state. Row numbers index the current list directly and are checked against its size before use.
 */
#include "ui/QStatePicker.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"
#include "records/QLocaleManager.h"
#include "ui/QPickerView.h"

namespace quor {

namespace {
// The picker shows the names of the locale manager's province and county records.
std::vector<std::string> namesOf(const QLocaleManager::LocaleList& records) {
  std::vector<std::string> names;
  names.reserve(records.size());
  // A record without a name becomes an empty row instead of being skipped, so row numbers match
  // the positions of the records.
  for (const auto& record : records) names.push_back(record->fullCountryName.value_or(""));
  return names;
}
}  // namespace

const std::vector<std::string>& QStatePicker::spanishProvinces() {
  // Built on the first call and kept for the life of the program; later calls return the same list
  // without asking the locale manager again.
  static const std::vector<std::string> names = namesOf(QLocaleManager::getESStateArray());
  return names;
}

const std::vector<std::string>& QStatePicker::irishCounties() {
  static const std::vector<std::string> names = namesOf(QLocaleManager::getIRStateArray());
  return names;
}

void QStatePicker::fill(const std::vector<std::string>& names) {
  // A pick from another list would stay "set by the user" with a name the new list lacks; the
  // new list starts afresh at its first row.
  bool otherList = names != datasourceArray_;
  if (otherList) previouslySelectedItem_.clear();
  datasourceArray_ = names;
  auto wheel = picker_ ? picker_->pickerView() : nullptr;
  if (!wheel) return;
  // The wheel reloads first so that it knows the new number of rows before a row is selected.
  wheel->reloadAllComponents();
  if (otherList) wheel->selectRow(0, 0, false);
}

void QStatePicker::populatePickerWithESStates() { fill(spanishProvinces()); }

void QStatePicker::populatePickerWithIRStates() { fill(irishCounties()); }

void QStatePicker::clearSelection() {
  previouslySelectedItem_.clear();
  auto wheel = picker_ ? picker_->pickerView() : nullptr;
  if (wheel && !datasourceArray_.empty()) wheel->selectRow(0, 0, false);
}

void QStatePicker::showSelection(const std::string& name) {
  const auto at = std::find(datasourceArray_.begin(), datasourceArray_.end(), name);
  // An unknown name leaves early, before the stored pick, the display or the wheel has changed.
  if (at == datasourceArray_.end()) return;
  previouslySelectedItem_ = name;
  if (!picker_) return;
  picker_->updateDisplayLabelWithText(name);
  if (auto wheel = picker_->pickerView()) wheel->selectRow(at - datasourceArray_.begin(), 0, false);
}

void QStatePicker::setPicker(std::shared_ptr<QPickerView> picker) {
  picker_ = std::move(picker);
  auto wheel = picker_ ? picker_->pickerView() : nullptr;
  if (!wheel) return;
  // Throws std::bad_weak_ptr if this object isn't owned by a shared_ptr.
  auto self = shared_from_this();
  wheel->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(self));
  wheel->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(self));
  // The handler must hold the picker weakly: this object owns the drop-down, whose wheel keeps the
  // recogniser, so a strong pointer would close a cycle and none of them would be freed.
  std::weak_ptr<QStatePicker> weak = self;
  auto tap = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& recognizer) {
    if (auto picker = weak.lock()) picker->handleTapGestureOnPickerView(recognizer);
  });
  tap->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
  wheel->addGestureRecognizer(tap);
}

void QStatePicker::pick(const std::string& name) {
  // Stored before the delegate is called, so a delegate that asks hasBeenSetByUser() or
  // previouslySelectedItem() already sees the new pick.
  previouslySelectedItem_ = name;
  if (auto d = delegate()) d->stateOrCountySelected(name);
}

void QStatePicker::handleTapGestureOnPickerView(platform::GestureRecognizer& recognizer) {
  if (recognizer.state() != platform::GestureRecognizer::State::Ended) return;
  auto wheel = picker_ ? picker_->pickerView() : nullptr;
  if (!wheel) return;
  long row = wheel->selectedRowInComponent(0);
  if (row < 0 || row >= static_cast<long>(datasourceArray_.size())) return;
  // A copy, not a reference: the delegate called through pick() may refill the list and invalidate
  // its elements.
  const std::string name = datasourceArray_[static_cast<std::size_t>(row)];
  // Lets the customer accept the row the wheel rests on without turning it. The pick doesn't
  // depend on where the tap landed; the position matters only for closing below.
  if (previouslySelectedItem_.empty()) {
    picker_->updateDisplayLabelWithText(name);
    pick(name);
  }
  platform::Rect b = wheel->bounds();
  // The band is one row high in the middle of the wheel. With a wheel 162 high and rows of 32 the
  // inset is 65, so y from 65 up to but not including 97 is inside.
  double inset = (b.height() - wheel->rowHeightForComponent(0)) / 2;
  platform::Point p = recognizer.locationInView(wheel.get());
  bool inBand = p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() + inset && p.y < b.maxY() - inset;
  // Tested after the first pick was stored, so a first tap inside the band can both pick the row
  // and close the drop-down.
  if (inBand && hasBeenSetByUser()) picker_->dismissPickerView();
}

long QStatePicker::numberOfComponentsInPickerView(platform::PickerView&) { return 1; }

long QStatePicker::pickerViewNumberOfRowsInComponent(platform::PickerView&, long) {
  return static_cast<long>(datasourceArray_.size());
}

std::optional<std::string> QStatePicker::pickerViewTitleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(datasourceArray_.size())) return std::nullopt;
  return datasourceArray_[static_cast<std::size_t>(row)];
}

void QStatePicker::pickerViewDidSelectRow(platform::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(datasourceArray_.size())) return;
  const std::string name = datasourceArray_[static_cast<std::size_t>(row)];
  // Keeps this object alive through the delegate's call, which may release its owner.
  auto keep = shared_from_this();
  if (picker_) picker_->updateDisplayLabelWithText(name);
  // Must come before pick(), which overwrites the name compared here. The comparison is with the
  // latest pick: going from row A to B and back to A closes nothing, while landing on A again
  // right after A does.
  if (name == previouslySelectedItem_ && picker_) picker_->dismissPickerView();
  pick(name);
}

bool QStatePicker::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer&,
                                                                                       platform::GestureRecognizer&) {
  return true;
}

}  // namespace quor
