#include "flows/review/QCarousel.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace quor {

QCarousel::QCarousel(platform::Rect frame) : platform::View(frame) {}

void QCarousel::reloadData() {
  rebuild();
  std::weak_ptr<View> weak = shared_from_this();
  platform::DispatchQueue::main().async([weak] {
    auto self = std::static_pointer_cast<QCarousel>(weak.lock());
    if (!self) return;
    long start = 0;
    if (auto source = self->dataSource_.lock()) start = source->preferredStartingIndexForCarousel(*self).value_or(0);
    if (start < 0 || start >= self->count_) start = 0;
    self->scrollToIndex(start, false);
  });
}

void QCarousel::rebuild() {
  for (auto& container : containers_) container->removeFromSuperview();
  containers_.clear();
  auto source = dataSource_.lock();
  count_ = source ? std::max(0L, source->numberOfItemsInCarousel(*this)) : 0;
  const long tiles = count_ + (shouldShowAddCard_ ? 1 : 0);
  const double width = 140, height = frame().height();
  for (long i = 0; i < tiles; ++i) {
    auto container = std::make_shared<platform::View>(platform::Rect{i * width, 0, width, height});
    if (i < count_) {
      auto tile = source->viewForItemAtIndex(i, *this, nullptr);
      if (tile) container->addSubview(tile);
    } else {
      auto add = std::make_shared<platform::Label>(platform::Rect{0, 0, width, height});
      add->setText("Add");
      add->setAccessibilityLabel(std::string("Add"));
      container->addSubview(add);
    }
    std::weak_ptr<View> weak = shared_from_this();
    container->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>(this, [weak, i](platform::GestureRecognizer&) {
          if (auto self = std::static_pointer_cast<QCarousel>(weak.lock())) self->tapped(i);
        }));
    addSubview(container);
    containers_.push_back(container);
  }
  placeTiles();
}

// The centred tile in the middle, its neighbours beside it.
void QCarousel::placeTiles() {
  const double width = 140;
  for (std::size_t i = 0; i < containers_.size(); ++i) {
    const double x =
        frame().width() / 2 - width / 2 + (static_cast<double>(i) - static_cast<double>(currentIndex_)) * width;
    containers_[i]->setFrame({x, 0, width, frame().height()});
  }
}

void QCarousel::scrollToIndex(long index, bool) {
  const long tiles = static_cast<long>(containers_.size());
  if (tiles == 0) return;
  currentIndex_ = std::clamp(index, 0L, tiles - 1);
  placeTiles();
  if (auto delegate = delegate_.lock()) delegate->carouselDidScrollToIndex(*this, currentIndex_);
}

std::shared_ptr<platform::View> QCarousel::viewForIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(containers_.size())) return nullptr;
  return containers_[static_cast<std::size_t>(index)];
}

void QCarousel::tapped(long index) {
  if (index != currentIndex_) {
    scrollToIndex(index, true);
    return;
  }
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (index == count_ && shouldShowAddCard_) {
    delegate->didSelectAddCardInCarousel(*this);
  } else {
    delegate->carouselDidSelectItemAtIndex(*this, index);
  }
}

}  // namespace quor
