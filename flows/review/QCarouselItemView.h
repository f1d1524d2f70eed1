#pragma once

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor {

// The plain view a carousel wraps around each tile (its tag is the item index). A class of its
// own only so that a dump names the item with its index, scale and fade.
class QCarouselItemView : public platform::View {
 public:
  using platform::View::View;
  void describeAttributes(std::vector<std::string>& out) const override;
};

}  // namespace quor
