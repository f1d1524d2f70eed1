#pragma once

#include "platform/ui/ScrollView.h"

namespace quor {

// The carousel's scrolling surface. A drag that starts over a tile cancels the tile's touch in
// favour of scrolling unless the view touched is exactly a plain button (a subclass is cancelled).
class QCarouselScrollView : public platform::ScrollView {
 public:
  using platform::ScrollView::ScrollView;
  bool touchesShouldCancelInContentView(platform::View& view) override;
};

}  // namespace quor
