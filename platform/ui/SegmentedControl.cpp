/*
 * Keeps the titles and enabled flags in two vectors of equal length, so one range check covers
 * both. Lookups outside the range give an empty title or false, which also makes
 * chooseSegmentAtIndex refuse such an index before it changes the selection.
 */
#include "platform/ui/SegmentedControl.h"

namespace quor::platform {

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : titles_(std::move(titles)), enabled_(titles_.size(), true) {}

std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
  if (index < 0 || index >= numberOfSegments()) return "";
  return titles_[static_cast<std::size_t>(index)];
}

bool SegmentedControl::isEnabledForSegmentAtIndex(long index) const {
  if (index < 0 || index >= numberOfSegments()) return false;
  return enabled_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, long index) {
  if (index < 0 || index >= numberOfSegments()) return;
  enabled_[static_cast<std::size_t>(index)] = enabled;
}

bool SegmentedControl::chooseSegmentAtIndex(long index) {
  if (!isEnabled() || !isEnabledForSegmentAtIndex(index)) return false;
  selected_ = index;
  sendActionsForControlEvents(kControlEventValueChanged);
  // Reset only after the actions are sent, so that handlers can still read the chosen index from
  // the control.
  if (momentary_) selected_ = kSegmentedControlNoSegment;
  return true;
}

void SegmentedControl::describeAttributes(std::vector<std::string>& out) const {
  Control::describeAttributes(out);
  for (long i = 0; i < numberOfSegments(); ++i) {
    out.push_back("\"" + titles_[static_cast<std::size_t>(i)] + "\"" +
                  (enabled_[static_cast<std::size_t>(i)] ? "" : " disabled"));
  }
}

}  // namespace quor::platform
