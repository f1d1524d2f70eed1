#pragma once

#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace quor::platform {

inline constexpr long kSegmentedControlNoSegment = -1;

// A row of segments; choosing one sends value-changed. A momentary control does not stay selected.
class SegmentedControl : public Control {
 public:
  explicit SegmentedControl(std::vector<std::string> titles = {});

  long numberOfSegments() const { return static_cast<long>(titles_.size()); }
  std::string titleForSegmentAtIndex(long index) const;
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  long selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(long index) { selected_ = index; }
  bool isEnabledForSegmentAtIndex(long index) const;
  void setEnabledForSegmentAtIndex(bool enabled, long index);

  // The customer chooses a segment: ignored when it or the control is disabled.
  bool chooseSegmentAtIndex(long index);

  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  bool momentary_ = false;
  long selected_ = kSegmentedControlNoSegment;
};

}  // namespace quor::platform
