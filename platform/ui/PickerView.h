#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
  virtual long pickerViewNumberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

// Optional methods; the defaults are what the platform does without them.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> pickerViewTitleForRow(PickerView& pickerView, long row, long component) {
    (void)pickerView;
    (void)row;
    (void)component;
    return std::nullopt;
  }
  // The customer turned the wheel to a row (never sent for a selection made in code).
  virtual void pickerViewDidSelectRow(PickerView& pickerView, long row, long component) {
    (void)pickerView;
    (void)row;
    (void)component;
  }
  virtual std::optional<double> pickerViewRowHeightForComponent(PickerView& pickerView, long component) {
    (void)pickerView;
    (void)component;
    return std::nullopt;
  }
};

// A picker wheel: rows per component from its data source, titles from its delegate, one
// selected row per component under the selection band across its middle. A selection made in
// code (`selectRow`) tells nobody; the customer's turn (`turnToRow`, what the driver does) selects
// the row and tells the delegate.
class PickerView : public View {
 public:
  // The height of a row when the delegate does not give one.
  static constexpr double kDefaultRowHeight = 32;

  PickerView();
  explicit PickerView(Rect frame);

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

  long numberOfComponents() const;
  long numberOfRowsInComponent(long component) const;
  // -1 when the component has no rows.
  long selectedRowInComponent(long component) const;
  double rowHeightForComponent(long component) const;
  std::optional<std::string> titleForRow(long row, long component) const;

  // Selects a row in code; nothing is told. A row outside the component is ignored.
  void selectRow(long row, long component, bool animated);
  // The customer turns the wheel to a row: it is selected and the delegate told. Answers false
  // (and does nothing) for a row outside the component.
  bool turnToRow(long row, long component = 0);
  // Asks the data source again; a selection past the new rows moves to the last one.
  void reloadAllComponents();
  void reloadComponent(long component);
  int reloadCount() const { return reloads_; }

  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  // "rows=N", then the selected row's title.
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  void clampSelection(long component);

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<long> selected_;
  bool showsSelectionIndicator_ = false;
  int reloads_ = 0;
};

}  // namespace quor::platform
