#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace quor {

class QCarousel;

// Tells a carousel how many data items it has and supplies each item's tile.
class QCarouselDataSource {
 public:
  virtual ~QCarouselDataSource() = default;
  // The number of data items, without the add tile.
  virtual std::int64_t numberOfItemsInCarousel(QCarousel& carousel) = 0;
  // The tile for data item `index`. `reusingView` is a view of the item size offered for reuse (a
  // recycled item container or a new empty view); fill and return it, or return a view of your own.
  virtual std::shared_ptr<platform::View> viewForItemAtIndex(std::int64_t index, QCarousel& carousel,
                                                             const std::shared_ptr<platform::View>& reusingView) = 0;
  // The index to bring to the front after a reload; absent: 0.
  virtual std::optional<std::int64_t> preferredStartingIndexForCarousel(QCarousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }
};

}  // namespace quor
