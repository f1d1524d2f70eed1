#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/View.h"

namespace quor {

class QCarousel;

// What a carousel shows: its item count and a tile for each index.
class QCarouselDataSource {
 public:
  virtual ~QCarouselDataSource() = default;
  virtual long numberOfItemsInCarousel(QCarousel& carousel) = 0;
  // The tile for `index`; `reusingView` is a view the carousel offers again (may be null).
  virtual std::shared_ptr<platform::View> viewForItemAtIndex(long index, QCarousel& carousel,
                                                             const std::shared_ptr<platform::View>& reusingView) = 0;
  // Absent: not implemented (the carousel starts at 0).
  virtual std::optional<long> preferredStartingIndexForCarousel(QCarousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }
};

// What a carousel tells its owner; every method is optional.
class QCarouselDelegate {
 public:
  virtual ~QCarouselDelegate() = default;
  virtual void carouselDidSelectItemAtIndex(QCarousel& carousel, long index) { (void)carousel, (void)index; }
  // Every centring, by the customer or by scrollToIndex, also onto the add tile.
  virtual void carouselDidScrollToIndex(QCarousel& carousel, long index) { (void)carousel, (void)index; }
  virtual void didSelectAddCardInCarousel(QCarousel& carousel) { (void)carousel; }
  virtual void carouselDidSelectComboCardDropDownAtIndex(QCarousel& carousel, long index) {
    (void)carousel, (void)index;
  }
  // (width, height) proportion of a tile; absent: not implemented.
  virtual std::optional<platform::Size> itemProportionsForCarousel(QCarousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }
};

// A horizontal row of tiles, one centred at a time, with an optional trailing add tile whose index
// equals the item count. Stand-in: tiles sit side by side around the centred one, without
// scrolling physics; a tap on the centred tile selects it, on another tile centres it.
class QCarousel : public platform::View {
 public:
  explicit QCarousel(platform::Rect frame);

  void setBounces(bool bounces) { bounces_ = bounces; }
  bool bounces() const { return bounces_; }
  void setShouldShowAddCard(bool show) { shouldShowAddCard_ = show; }
  bool shouldShowAddCard() const { return shouldShowAddCard_; }
  void setDataSource(const std::shared_ptr<QCarouselDataSource>& source) { dataSource_ = source; }
  void setDelegate(const std::shared_ptr<QCarouselDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<QCarouselDelegate> delegate() const { return delegate_.lock(); }

  // Counts the items, rebuilds the tiles and, on the main queue, centres the start index.
  void reloadData();
  // Centres `index` (clamped to the tiles) and reports it to the delegate.
  void scrollToIndex(long index, bool animated);
  // The container of the tile at `index` (the tile is its first subview), or null.
  std::shared_ptr<platform::View> viewForIndex(long index) const;
  long currentIndex() const { return currentIndex_; }
  long numberOfItems() const { return count_; }

 private:
  void rebuild();
  void placeTiles();
  void tapped(long index);

  bool bounces_ = true;
  bool shouldShowAddCard_ = false;
  long count_ = 0;
  long currentIndex_ = 0;
  std::weak_ptr<QCarouselDataSource> dataSource_;
  std::weak_ptr<QCarouselDelegate> delegate_;
  std::vector<std::shared_ptr<platform::View>> containers_;
};

}  // namespace quor
