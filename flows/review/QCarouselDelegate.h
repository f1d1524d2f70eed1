#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/Geometry.h"

namespace quor {

class QCarousel;

// Hears what happens in a carousel. Every operation is optional: the default bodies do what the
// carousel does when a delegate lacks the operation.
class QCarouselDelegate {
 public:
  virtual ~QCarouselDelegate() = default;
  // The tile in front was tapped and it is not the add tile; `index` is the current index.
  virtual void carouselDidSelectItemAtIndex(QCarousel& carousel, std::int64_t index) {
    (void)carousel;
    (void)index;
  }
  // The carousel has been told or has decided to bring `index` to the front: when a scroll starts
  // (not when its animation ends) and after every reload. A delegate without it (the default body
  // runs) also has the content moved to an index already in front.
  virtual void carouselDidScrollToIndex(QCarousel& carousel, std::int64_t index) {
    (void)carousel;
    (void)index;
    didScrollToIndexMissing_ = true;
  }
  // The add tile was tapped while in front.
  virtual void didSelectAddCardInCarousel(QCarousel& carousel) { (void)carousel; }
  // The combination-card drop-down of the card tile in front was tapped.
  virtual void carouselDidSelectComboCardDropDownAtIndex(QCarousel& carousel, std::int64_t index) {
    (void)carousel;
    (void)index;
  }
  // The tiles' width-to-height proportion (only the ratio counts); absent: 5.0 to 3.5.
  virtual std::optional<platform::Size> itemProportionsForCarousel(QCarousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }

 private:
  friend class QCarousel;
  bool didScrollToIndexMissing_ = false;
};

}  // namespace quor
