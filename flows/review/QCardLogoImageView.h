#pragma once

#include <string>
#include <vector>

#include "platform/ui/ImageView.h"

namespace quor {

// A brand logo of the card screen's strip. Dimmed logos (alpha below 1) are still on screen, so
// the dump says which logos are lit and which are dimmed.
class QCardLogoImageView : public platform::ImageView {
 public:
  using platform::ImageView::ImageView;
  // Makes the class known to layout files (once).
  static void registerClass();
  void describeAttributes(std::vector<std::string>& out) const override;
};

}  // namespace quor
