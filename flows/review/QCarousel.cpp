/*
 * Lays tiles out in a row inside a scroll view, the centred one largest and most opaque, and snaps
 * to a tile when a drag ends. A reload asks the data source for the count and the starting index;
 * after that, scroll events drive perScrollPass, which makes and drops tiles, rescales them and
 * updates index_. The live containers are kept in views_ by item index, and each container's tag
 * repeats that index for taps. Item i sits centred when the offset is i half-widths. Set-up needs
 * a shared_ptr owner and runs once, before any setting is stored.
 */
#include "flows/review/QCarousel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "flows/review/QCarouselAddView.h"
#include "flows/review/QCarouselItemView.h"
#include "flows/review/QCarouselPIView.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace quor {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// The first subview of an item container: its tile.
std::shared_ptr<View> tileOf(const View& container) {
  return container.subviews().empty() ? nullptr : container.subviews().front();
}

}  // namespace

std::shared_ptr<QCarousel> QCarousel::initWithFrame(Rect frame) {
  auto carousel = std::make_shared<QCarousel>(frame);
  // Set-up cannot run in the constructor, because shared_from_this needs an owning shared_ptr.
  carousel->sharedInit();
  return carousel;
}

QCarousel::QCarousel(Rect frame) : View(frame), tempFrame_(frame) {}

// The setters call this before they store anything, since a later sharedInit would put the
// defaults back over their values.
void QCarousel::ensureSetUp() {
  if (!setUp_) sharedInit();
}

void QCarousel::didMoveToSuperview() { ensureSetUp(); }

void QCarousel::sharedInit() {
  // Set first, because setBounces below calls ensureSetUp and would otherwise start the set-up
  // again without end.
  setUp_ = true;
  if (!contentView_) contentView_ = std::make_shared<QCarouselScrollView>(Rect(tempFrame_.origin, tempFrame_.size));
  contentView_->setFrame(tempFrame_);
  contentView_->setPagingEnabled(false);
  contentView_->setShowsHorizontalScrollIndicator(false);
  contentView_->setDecelerationRate(platform::kScrollViewDecelerationRateFast);
  contentView_->setDelegate(std::static_pointer_cast<QCarousel>(shared_from_this()));
  contentView_->setUserInteractionEnabled(true);
  contentView_->setBounces(bounces_);
  addSubview(contentView_);
  numberOfVisibleViews_ = 3;
  offsetIndexToKeepInMemory_ = 2;
  setBounces(false);
  views_.clear();
  itemQueue_.clear();
  numberOfItems_ = 0;
  shouldShowAddCard_ = true;
  internalItemSize_ = {};
  index_ = 0;
}

void QCarousel::setBounces(bool bounces) {
  ensureSetUp();
  bounces_ = bounces;
  if (contentView_) contentView_->setBounces(bounces);
}

void QCarousel::setShouldShowAddCard(bool show) {
  ensureSetUp();
  // Nothing reloads here. The item count takes the flag in at the next reload, while viewForIndex
  // and the tap handling read it at once, so a change needs a reloadData after it.
  shouldShowAddCard_ = show;
}

void QCarousel::setOffsetIndexToKeepInMemory(std::int64_t count) {
  ensureSetUp();
  offsetIndexToKeepInMemory_ = count;
}

void QCarousel::setDelegate(std::weak_ptr<QCarouselDelegate> delegate) {
  ensureSetUp();
  delegate_ = std::move(delegate);
}

void QCarousel::setNumberOfVisibleViews(std::int64_t count) {
  ensureSetUp();
  // The count is made odd so that one tile can sit in the middle: 4 becomes 3, 2 becomes 1, and 0
  // or less ends at 1. A minimum of 1 also keeps the divisor in calculateItemSize above zero.
  if (count % 2 == 0) --count;
  numberOfVisibleViews_ = std::max<std::int64_t>(1, count);
}

void QCarousel::setDataSource(const std::shared_ptr<QCarouselDataSource>& dataSource) {
  // A null source is ignored and the earlier one stays in place.
  if (!dataSource) return;
  ensureSetUp();
  dataSource_ = dataSource;
  reloadData();
}

void QCarousel::setFrame(Rect frame) {
  // Before a shared_ptr owns the carousel, set-up would throw in shared_from_this, so it is put
  // off until there is an owner.
  if (!weak_from_this().expired()) ensureSetUp();
  View::setFrame(frame);
  tempFrame_ = frame;
  if (!contentView_) {
    contentView_ = std::make_shared<QCarouselScrollView>(Rect(0, 0, frame.width(), frame.height()));
  } else if (frame.width() <= 0) {
    contentView_->setFrame(Rect(0, 0, frame.width(), frame.height()));
  }
}

// ---- geometry ----

Size QCarousel::calculateItemSize() {
  Rect content = contentView_ ? contentView_->bounds() : Rect();
  double wc = content.width(), hc = content.height();
  // With 3 visible views the width is the content width over 2.3. A content of 375 by 120 gives
  // 163 wide and, at 5 to 3.5, 114 high; that exceeds 80 percent of 120, so the height becomes 96
  // and the width follows as about 137.
  double width = wc / (static_cast<double>(numberOfVisibleViews_) - 0.7);
  Size proportion{5.0, 3.5};
  if (auto d = delegate()) {
    if (auto p = d->itemProportionsForCarousel(*this)) proportion = *p;
  }
  double height = proportion.width != 0 ? proportion.height / proportion.width * width : 0;
  if (height > 0.8 * hc) {
    height = 0.8 * hc;
    width = proportion.height != 0 ? proportion.width / proportion.height * height : 0;
  }
  return {width, height};
}

std::int64_t QCarousel::indexForOffset() const {
  if (!contentView_) return 0;
  double half = contentView_->bounds().width() * 0.5;
  if (half <= 0) return 0;
  // Rounds to the nearest tile: at width 375 an offset of 300 is 1.6 half-widths, so index 2. The
  // result is not limited to existing items, so callers that need a real item must clamp it.
  return static_cast<std::int64_t>(std::round(contentView_->contentOffset().x / half));
}

double QCarousel::viewOffsetFromCenterXForView(const View& view) const {
  double wc = contentView_ ? contentView_->bounds().width() : 0;
  double offset = contentView_ ? contentView_->contentOffset().x : 0;
  double cx = contentView_ ? contentView_->frame().x() : 0;
  // The centre is in content coordinates; taking off the scroll offset and adding the scroll
  // view's own x brings it into the carousel's coordinates before it is compared with the middle.
  return std::fabs(wc / 2 - (view.center().x - offset + cx));
}

// The same distance for a tile that has not been made yet, so updateActiveViews can decide whether
// to ask for it.
double QCarousel::positionOffsetFromCenterXForPosition(double x) const {
  double offset = contentView_ ? contentView_->contentOffset().x : 0;
  double cx = contentView_ ? contentView_->frame().x() : 0;
  return std::fabs(tempFrame_.width() / 2 - (x - offset + cx));
}

platform::AffineTransform QCarousel::getScaleTransformForView(const View& view) const {
  double half = tempFrame_.width() / 2;
  double ratio = half != 0 ? viewOffsetFromCenterXForView(view) / half : 1;
  // The falloff is quadratic with a floor. Centred gives scale 1; halfway to the edge, ratio 0.5,
  // gives 0.75 and scale 0.825; from the edge outwards 0.6 holds, so the scale stays at 0.72.
  double a = std::clamp(1 - ratio * ratio, 0.6, 1.0);
  double scale = 0.7 * a + 0.3;
  return platform::AffineTransform::makeScale(scale, scale);
}

void QCarousel::transformView(View& view) {
  double half = tempFrame_.width() / 2;
  double ratio = half != 0 ? viewOffsetFromCenterXForView(view) / half : 1;
  view.setAlpha(std::clamp(1 - ratio * ratio, 0.6, 1.0));
  view.setTransform(getScaleTransformForView(view));
}

// ---- reload ----

void QCarousel::reloadData() {
  ensureSetUp();
  // The reload holds the carousel until it runs.
  auto self = std::static_pointer_cast<QCarousel>(shared_from_this());
  // The work is posted to the main loop, so settings changed right after this call in the same
  // turn still count for the reload.
  platform::RunLoop::main().post([self] { self->runReload(); });
}

void QCarousel::runReload() {
  assert(platform::RunLoop::main().isCurrentThread() && "the carousel runs on the main thread");
  // The old containers are taken off screen before the source is checked, so a carousel whose
  // source has gone ends up empty.
  for (auto& [i, container] : views_) queueView(container);
  views_.clear();
  auto source = dataSource();
  if (!source || !contentView_) return;
  bool showAdd = shouldShowAddCard_;
  numberOfItems_ = source->numberOfItemsInCarousel(*this) + (showAdd ? 1 : 0);
  // The size must be known before updateActiveViews, which uses it both for its limits and for the
  // new containers' frames.
  internalItemSize_ = calculateItemSize();
  std::int64_t start = source->preferredStartingIndexForCarousel(*this).value_or(0);
  index_ = 0;
  if (start < 0 || start >= numberOfItems_) start = 0;
  contentView_->setContentOffset({0, 0});
  double w = tempFrame_.width();
  // The extra half-width lets the last tile reach the middle. Four items at width 375 give 937.5,
  // so the largest offset is 562.5, which is 3 half-widths and centres item 3.
  contentView_->setContentSize({static_cast<double>(numberOfItems_ + 1) * w / 2, contentView_->contentSize().height});
  updateActiveViews();
  scrollToIndex(start, false);
}

// ---- tiles ----

void QCarousel::updateActiveViews() {
  if (!contentView_) return;
  double wc = contentView_->bounds().width();
  // Tiles are dropped farther out than they are made, so small movements back and forth do not
  // rebuild them. At width 375 with items 137 wide and 2 kept, a tile is made within about 325 of
  // the middle and dropped beyond about 462.
  double keepWithin = wc / 2 + static_cast<double>(offsetIndexToKeepInMemory_) * internalItemSize_.width;
  for (auto it = views_.begin(); it != views_.end();) {
    if (viewOffsetFromCenterXForView(*it->second) > keepWithin) {
      queueView(it->second);
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
  double w = tempFrame_.width();
  // With 3 visible views the pitch is half the width, the same step that indexForOffset and
  // scrollToIndex count in.
  double pitch = w / static_cast<double>(std::max<std::int64_t>(1, numberOfVisibleViews_ - 1));
  for (std::int64_t i = 0; i < numberOfItems_; ++i) {
    if (views_.count(i)) continue;
    if (positionOffsetFromCenterXForPosition(static_cast<double>(i + 1) * pitch) > w / 2 + internalItemSize_.width)
      continue;
    auto container = viewForIndex(i);
    if (!container) continue;
    views_[i] = container;
    container->setCenter({static_cast<double>(i + 1) * pitch, tempFrame_.height() / 2});
    placeContainer(container, i);
    transformView(*container);
  }
}

void QCarousel::placeContainer(const std::shared_ptr<View>& container, std::int64_t index) {
  // Containers lie in index order, so a dump lists them as the customer sees them.
  std::size_t at = 0;
  // The tags give the order: with 0, 1 and 3 present, a container tagged 2 goes in at position 2.
  for (const auto& sub : contentView_->subviews()) {
    if (sub->tag() > index) break;
    ++at;
  }
  contentView_->insertSubviewAtIndex(container, at);
}

void QCarousel::queueView(const std::shared_ptr<View>& view) {
  view->removeFromSuperview();
  itemQueue_.push_back(view);
}

std::shared_ptr<View> QCarousel::dequeueView() {
  Rect frame(0, 0, internalItemSize_.width, internalItemSize_.height);
  if (itemQueue_.empty()) return std::make_shared<View>(frame);
  auto view = itemQueue_.back();
  itemQueue_.pop_back();
  // A queued view still carries the scale of its last place, so the transform is reset before the
  // frame is set.
  view->setTransform(platform::AffineTransform::identity());
  view->setFrame(frame);
  return view;
}

std::shared_ptr<View> QCarousel::viewForIndex(std::int64_t index) {
  ensureSetUp();
  auto source = dataSource();
  if (!source || index >= numberOfItems_ || index < 0) return nullptr;
  if (auto it = views_.find(index); it != views_.end()) return it->second;
  // The add tile takes the last index and is never asked of the source: with 3 source items the
  // count is 4, and index 3 is the add tile.
  if (shouldShowAddCard_ && index == numberOfItems_ - 1) {
    auto add = QCarouselAddView::init();
    add->setLabel(addTileLabel_);
    return containViewForView(add, index);
  }
  auto tile = source->viewForItemAtIndex(index, *this, dequeueView());
  if (auto card = std::dynamic_pointer_cast<QCarouselPIView>(tile))
    card->setDelegate(std::static_pointer_cast<QCarousel>(shared_from_this()));
  return containViewForView(tile, index);
}

std::shared_ptr<View> QCarousel::containViewForView(const std::shared_ptr<View>& view, std::int64_t index) {
  auto container = std::make_shared<QCarouselItemView>(Rect(0, 0, internalItemSize_.width, internalItemSize_.height));
  container->setBackgroundColor(platform::Color::clearColor());
  container->setClipsToBounds(true);
  // A missing tile still gives an empty container that holds its place in the row and answers
  // taps.
  if (view) {
    view->setFrame(container->bounds());
    container->addSubview(view);
  }
  // The carousel owns the container, which holds the recognizer; a strong capture would keep all
  // of them alive for good.
  std::weak_ptr<QCarousel> weak = std::static_pointer_cast<QCarousel>(shared_from_this());
  auto tap = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->viewWasTapped(r);
  });
  container->addGestureRecognizer(tap);
  container->setTag(index);
  return container;
}

// ---- scrolling ----

void QCarousel::perScrollPass() {
  updateActiveViews();
  double half = tempFrame_.width() / 2;
  for (auto& [i, container] : views_) {
    transformView(*container);
    auto tile = tileOf(*container);
    if (!tile) continue;
    // Tiles lose interaction here and only the centred one gets it back below, so controls inside
    // a side tile do not react; the tap on its container brings it to the middle instead.
    tile->setUserInteractionEnabled(false);
    if (shouldShowAddCard_) {
      // The add tile gets the room left by its distance: at width 375 it is given 187.5 when
      // centred and 0 one step away.
      if (auto add = std::dynamic_pointer_cast<QCarouselAddView>(tile))
        add->resizeWithRemainingSpace(half - viewOffsetFromCenterXForView(*container));
    }
  }
  index_ = indexForOffset();
  if (auto it = views_.find(index_); it != views_.end()) {
    if (auto tile = tileOf(*it->second)) tile->setUserInteractionEnabled(true);
  }
}

void QCarousel::scrollViewDidScroll(platform::ScrollView& scrollView) {
  (void)scrollView;
  // The pass calls the data source, which might release the last outside reference, so the
  // carousel holds itself until the pass is over.
  auto keep = shared_from_this();
  perScrollPass();
}

void QCarousel::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
  (void)scrollView;
  (void)willDecelerate;
  scrollToSectionWithAnimation(true);
}

void QCarousel::scrollViewWillBeginDecelerating(platform::ScrollView& scrollView) {
  (void)scrollView;
  // A fling comes through here as well as through the end of the drag, so the delegate can hear of
  // the same index twice.
  scrollToSectionWithAnimation(true);
}

bool QCarousel::reportScroll(std::int64_t index) {
  auto d = delegate();
  if (!d) return false;
  // The flag is cleared before the call and read after it: a delegate that leaves it clear has
  // handled the report. False means there is no delegate or the flag was raised.
  d->didScrollToIndexMissing_ = false;
  d->carouselDidScrollToIndex(*this, index);
  return !d->didScrollToIndexMissing_;
}

void QCarousel::scrollToIndex(std::int64_t index, bool animated) {
  ensureSetUp();
  auto keep = shared_from_this();
  if (!contentView_) return;
  // For the index already current, a handled report ends the call; otherwise the offset is still
  // brought to the target and the index reported again.
  if (index == index_) {
    perScrollPass();
    if (reportScroll(index)) return;
  }
  double target = static_cast<double>(index) * contentView_->bounds().width() / 2;
  Point offset = contentView_->contentOffset();
  // Setting an unchanged offset would bring no scroll event, so the pass is run by hand.
  if (offset.x == target) {
    perScrollPass();
    reportScroll(index);
    return;
  }
  contentView_->setContentOffset({target, offset.y}, animated);
  reportScroll(index);
}

void QCarousel::scrollToSectionWithAnimation(bool animated) {
  // An empty carousel has to leave here, since the clamp below needs an upper bound that is not
  // under 0.
  if (numberOfItems_ <= 0 || !contentView_) return;
  auto keep = shared_from_this();
  // An overshoot falls back to the last item: with 4 items at width 375, offset 700 rounds to 4
  // and becomes 3.
  std::int64_t k = std::clamp<std::int64_t>(indexForOffset(), 0, numberOfItems_ - 1);
  contentView_->setContentOffset(
      {static_cast<double>(k) * contentView_->bounds().width() / 2, contentView_->contentOffset().y}, animated);
  reportScroll(k);
}

void QCarousel::viewWasTapped(platform::GestureRecognizer& recognizer) {
  auto container = recognizer.view();
  if (!container) return;
  auto keep = shared_from_this();
  std::int64_t tapped = container->tag();
  // A tap on a side tile only centres it; selecting it takes another tap once it is in the middle.
  if (tapped != index_) {
    scrollToIndex(tapped, true);
    return;
  }
  auto d = delegate();
  if (!d) return;
  if (shouldShowAddCard_ && tapped == numberOfItems_ - 1)
    d->didSelectAddCardInCarousel(*this);
  else
    d->carouselDidSelectItemAtIndex(*this, index_);
}

void QCarousel::didSelectComboCardDropDownFromSelectedView(QCarouselPIView& view) {
  auto d = delegate();
  if (!d) return;
  auto keep = shared_from_this();
  for (auto& [i, container] : views_) {
    // The view must belong to a live container. The centred index is reported, as the scroll pass
    // leaves interaction on for that tile alone.
    if (tileOf(*container).get() == &view) d->carouselDidSelectComboCardDropDownAtIndex(*this, index_);
  }
}

void QCarousel::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back("index=" + std::to_string(index_));
  // The count includes the add tile when the last reload counted one.
  out.push_back("items=" + std::to_string(numberOfItems_));
}

}  // namespace quor
