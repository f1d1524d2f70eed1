#pragma once

#include <memory>

#include "platform/ui/ActionSheet.h"

namespace quor {

// An action sheet that closes when the customer taps above it. The dismissal reaches the delegate
// as a dismissal (will/did dismiss with index 0), never as a click, so no menu entry runs.
class QActionSheet : public platform::ActionSheet {
 public:
  using platform::ActionSheet::ActionSheet;

  // Shows the sheet, then adds to its superview a tap recogniser that lets the touches it sees
  // through. Each showing adds one more.
  void showInView(const std::shared_ptr<platform::View>& view) override;
  // Closes the sheet (animated, index 0) when the tap lies above it.
  void tapOut(platform::GestureRecognizer& recognizer);
};

}  // namespace quor
