#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PickerView.h"

namespace quor {

class QPickerView;

class QStatePickerDelegate {
 public:
  virtual ~QStatePickerDelegate() = default;
  // The customer picked a province or county; `name` is the row's name as shown.
  virtual void stateOrCountySelected(const std::string& name) = 0;
};

// The list behind a province drop-down: the 52 Spanish provinces or the 26 Irish counties, the
// data source and delegate of the drop-down's wheel. It remembers the customer's pick and reports
// every pick to its delegate. Made with std::make_shared (the wheel holds it weakly).
class QStatePicker : public platform::PickerViewDataSource,
                     public platform::PickerViewDelegate,
                     public platform::GestureRecognizerDelegate,
                     public std::enable_shared_from_this<QStatePicker> {
 public:
  QStatePicker() = default;

  // The names are shown as they stand (no translation). Filling with another country's list
  // forgets an earlier pick, which named a row of the old list.
  void populatePickerWithESStates();
  void populatePickerWithIRStates();
  // Forgets the customer's pick and turns the wheel back to its first row (the form leaving the
  // country whose list this is).
  void clearSelection();
  // Shows a stored name (a saved county) in the drop-down as the current pick, the wheel on its
  // row, without telling the delegate; a name not in the list changes nothing.
  void showSelection(const std::string& name);
  // YES once the customer picked a row (or a stored one is shown).
  bool hasBeenSetByUser() const { return !previouslySelectedItem_.empty(); }

  std::shared_ptr<QPickerView> picker() const { return picker_; }
  // Becomes the data source and delegate of the drop-down's wheel and adds a tap recogniser to it.
  void setPicker(std::shared_ptr<QPickerView> picker);
  std::shared_ptr<QStatePickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QStatePickerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::string>& datasourceArray() const { return datasourceArray_; }
  const std::string& previouslySelectedItem() const { return previouslySelectedItem_; }

  // A tap on the wheel: the first one picks the row in the selection band; a tap in the band
  // after a pick closes the drop-down.
  void handleTapGestureOnPickerView(platform::GestureRecognizer& recognizer);

  // Wheel data source and delegate.
  long numberOfComponentsInPickerView(platform::PickerView& pickerView) override;
  long pickerViewNumberOfRowsInComponent(platform::PickerView& pickerView, long component) override;
  std::optional<std::string> pickerViewTitleForRow(platform::PickerView& pickerView, long row, long component) override;
  // The customer turned the wheel: shows and reports the name; turning back to the previous
  // pick closes the drop-down.
  void pickerViewDidSelectRow(platform::PickerView& pickerView, long row, long component) override;
  // The tap works together with the wheel's own scrolling.
  bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer& recognizer,
                                                                           platform::GestureRecognizer& other) override;

  static const std::vector<std::string>& spanishProvinces();
  static const std::vector<std::string>& irishCounties();

 private:
  void fill(const std::vector<std::string>& names);
  void pick(const std::string& name);

  std::shared_ptr<QPickerView> picker_;
  std::weak_ptr<QStatePickerDelegate> delegate_;
  std::vector<std::string> datasourceArray_;
  std::string previouslySelectedItem_;
};

}  // namespace quor
