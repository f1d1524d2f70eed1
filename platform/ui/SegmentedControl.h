#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace quor::platform {

inline constexpr long kSegmentedControlNoSegment = -1;

// Segments with titles; choosing one sends value-changed. A momentary control does not keep
// the selection after sending.
class SegmentedControl : public Control {
 public:
  SegmentedControl() = default;
  explicit SegmentedControl(std::vector<std::string> titles);

  long numberOfSegments() const { return static_cast<long>(titles_.size()); }
  std::string titleForSegmentAtIndex(long index) const;
  void setTitle(const std::string& title, long index);
  void insertSegmentWithTitle(const std::string& title, long index);
  bool isEnabledForSegmentAtIndex(long index) const;
  void setEnabled(bool enabled, long index);
  using Control::setEnabled;
  long selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(long index);  // in code: no event
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  // The customer chooses a segment; answers false for a disabled or missing one.
  bool selectSegment(long index);

  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  long selected_ = kSegmentedControlNoSegment;
  bool momentary_ = false;
};

}  // namespace quor::platform
