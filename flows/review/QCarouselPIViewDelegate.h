#pragma once

namespace quor {

class QCarouselPIView;

// Hears a tap on a card tile's combination-card drop-down. The carousel is the delegate of every
// card tile it is handed.
class QCarouselPIViewDelegate {
 public:
  virtual ~QCarouselPIViewDelegate() = default;
  virtual void didSelectComboCardDropDownFromSelectedView(QCarouselPIView& view) = 0;
};

}  // namespace quor
