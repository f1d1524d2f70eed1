/*
 * Reads components and rows from the data source and titles and heights from the delegate on each
 * call, and stores only the selected rows. Queries check their indexes against the current counts,
 * and the reload calls pull stored selections back into range. Both helpers are held weakly, so a
 * picker whose data source is gone reports no components.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/LayoutContext.h"

namespace quor::platform {

PickerView::PickerView() : View(Rect(0, 0, 320, 216)) {}
PickerView::PickerView(Rect frame) : View(frame) {}

long PickerView::numberOfComponents() const {
  auto source = dataSource();
  // The cast is needed because the data source takes a mutable picker while this query is const. A
  // negative count is read as 0.
  return source ? std::max(0L, source->numberOfComponentsInPickerView(const_cast<PickerView&>(*this))) : 0;
}

long PickerView::numberOfRowsInComponent(long component) const {
  auto source = dataSource();
  if (!source || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0L, source->pickerViewNumberOfRowsInComponent(const_cast<PickerView&>(*this), component));
}

long PickerView::selectedRowInComponent(long component) const {
  if (numberOfRowsInComponent(component) == 0) return -1;
  auto index = static_cast<std::size_t>(component);
  // selected_ grows only when a row is selected, so a component not yet touched reads as row 0.
  return index < selected_.size() ? selected_[index] : 0;
}

double PickerView::rowHeightForComponent(long component) const {
  if (auto d = delegate()) {
    if (auto h = d->pickerViewRowHeightForComponent(const_cast<PickerView&>(*this), component)) return *h;
  }
  return kDefaultRowHeight;
}

std::optional<std::string> PickerView::titleForRow(long row, long component) const {
  auto d = delegate();
  if (!d || row < 0 || row >= numberOfRowsInComponent(component)) return std::nullopt;
  return d->pickerViewTitleForRow(const_cast<PickerView&>(*this), row, component);
}

void PickerView::selectRow(long row, long component, bool animated) {
  (void)animated;
  if (component < 0 || row < 0 || row >= numberOfRowsInComponent(component)) return;
  auto index = static_cast<std::size_t>(component);
  // Selecting row 4 of component 2 on a fresh picker makes the list {0, 0, 4}.
  if (selected_.size() <= index) selected_.resize(index + 1, 0);
  selected_[index] = row;
}

bool PickerView::turnToRow(long row, long component) {
  if (component < 0 || row < 0 || row >= numberOfRowsInComponent(component)) return false;
  // Keeps the picker alive through the delegate call, which may drop the last other reference. The
  // picker must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  selectRow(row, component, true);
  if (auto d = delegate()) d->pickerViewDidSelectRow(*this, row, component);
  return true;
}

// Row 9 becomes 4 when five rows are left. With no rows 0 is stored, while selectedRowInComponent
// answers -1.
void PickerView::clampSelection(long component) {
  auto index = static_cast<std::size_t>(component);
  if (index >= selected_.size()) return;
  long rows = numberOfRowsInComponent(component);
  selected_[index] = rows == 0 ? 0 : std::min(selected_[index], rows - 1);
}

void PickerView::reloadAllComponents() {
  ++reloads_;
  for (long c = 0; c < static_cast<long>(selected_.size()); ++c) clampSelection(c);
}

void PickerView::reloadComponent(long component) {
  ++reloads_;
  if (component >= 0) clampSelection(component);
}

void PickerView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  if (auto v = LayoutContext::boolean(node, "showsSelectionIndicator")) setShowsSelectionIndicator(*v);
  // An owner that does not implement the interface casts to null, which clears the link.
  if (LayoutContext::string(node, "dataSource").value_or("") == "owner")
    setDataSource(std::dynamic_pointer_cast<PickerViewDataSource>(context.owner));
  if (LayoutContext::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<PickerViewDelegate>(context.owner));
}

void PickerView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  long components = numberOfComponents();
  for (long c = 0; c < components; ++c) {
    // The index appears only with several components: "rows=3" for one, "rows[0]=3" for the first
    // of two.
    std::string prefix = components > 1 ? "[" + std::to_string(c) + "]" : "";
    out.push_back("rows" + prefix + "=" + std::to_string(numberOfRowsInComponent(c)));
    long row = selectedRowInComponent(c);
    if (row < 0) continue;
    auto title = titleForRow(row, c).value_or("");
    out.push_back("selected" + prefix + "=" + std::to_string(row) + " \"" + title + "\"");
  }
}

}  // namespace quor::platform
