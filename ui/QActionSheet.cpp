/*
 * Hooks a tap recogniser onto the view that holds the sheet, so that a tap landing above the
 * sheet's top edge dismisses it.
 */
#include "ui/QActionSheet.h"

#include "platform/ui/TapGestureRecognizer.h"

namespace quor {

void QActionSheet::showInView(const std::shared_ptr<platform::View>& view) {
  platform::ActionSheet::showInView(view);
  auto host = superview();
  if (!host) return;
  std::weak_ptr<platform::View> weak = weak_from_this();
  auto tap = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& recognizer) {
    if (auto self = std::static_pointer_cast<QActionSheet>(weak.lock())) self->tapOut(recognizer);
  });
  tap->setCancelsTouchesInView(false);
  host->addGestureRecognizer(tap);
}

void QActionSheet::tapOut(platform::GestureRecognizer& recognizer) {
  // In the sheet's own coordinates y is 0 at its top edge; a tap 10 points higher gives -10.
  if (recognizer.locationInView(this).y < 0) dismissWithClickedButtonIndex(0, true);
}

}  // namespace quor
