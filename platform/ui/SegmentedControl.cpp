#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace quor::platform {

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : titles_(std::move(titles)), enabled_(titles_.size(), true) {}

std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
  return index >= 0 && index < numberOfSegments() ? titles_[static_cast<std::size_t>(index)] : "";
}

void SegmentedControl::setTitle(const std::string& title, long index) {
  if (index >= 0 && index < numberOfSegments()) titles_[static_cast<std::size_t>(index)] = title;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, long index) {
  auto at = static_cast<std::size_t>(std::clamp(index, 0L, numberOfSegments()));
  titles_.insert(titles_.begin() + static_cast<long>(at), title);
  enabled_.insert(enabled_.begin() + static_cast<long>(at), true);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(long index) const {
  return index >= 0 && index < numberOfSegments() && enabled_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setEnabled(bool enabled, long index) {
  if (index >= 0 && index < numberOfSegments()) enabled_[static_cast<std::size_t>(index)] = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  selected_ = (index >= 0 && index < numberOfSegments()) ? index : kSegmentedControlNoSegment;
}

bool SegmentedControl::selectSegment(long index) {
  if (!isEnabled() || !isEnabledForSegmentAtIndex(index)) return false;
  auto keep = weak_from_this().lock();
  selected_ = index;
  sendActionsForControlEvents(kControlEventValueChanged);
  if (momentary_) selected_ = kSegmentedControlNoSegment;
  return true;
}

void SegmentedControl::describeAttributes(std::vector<std::string>& out) const {
  Control::describeAttributes(out);
  for (long i = 0; i < numberOfSegments(); ++i) {
    std::string s = "[\"" + titles_[static_cast<std::size_t>(i)] + "\"";
    if (!enabled_[static_cast<std::size_t>(i)]) s += " disabled";
    if (i == selected_) s += " selected";
    out.push_back(s + "]");
  }
}

}  // namespace quor::platform
