#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flows/review/QCarouselDataSource.h"
#include "flows/review/QCarouselDelegate.h"
#include "flows/review/QCarouselPIViewDelegate.h"
#include "flows/review/QCarouselScrollView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace quor {

// The horizontal strip of tiles in which the customer picks a card or an address. The tile in
// front sits in the middle at full size; its neighbours are drawn smaller and fainter by their
// distance from the middle; a drag ends by snapping the nearest tile to the middle. With
// `shouldShowAddCard` an add tile follows the data items (its index is the data item count).
//
// Geometry, with W and H the carousel's width and height and three visible slots: tiles are
// W / 2.3 wide (at most 0.8 H high, keeping the delegate's proportion), item i is centred at
// (i + 1) W / 2 in content W (n + 1) / 2 wide, and the offset k W / 2 brings index k to the front.
// Only tiles near the middle exist; containers that leave the range are recycled.
//
// Main thread only. The data source and the delegate are held weakly. initWithFrame sets the
// carousel up at once; one made with make_shared sets itself up at its first use (the set-up needs
// the shared pointer).
class QCarousel : public platform::View, public platform::ScrollViewDelegate, public QCarouselPIViewDelegate {
 public:
  static std::shared_ptr<QCarousel> initWithFrame(platform::Rect frame);
  static std::shared_ptr<QCarousel> init() { return initWithFrame({}); }
  explicit QCarousel(platform::Rect frame = {});

  // Settings. Only `bounces` acts at once; the others take effect at the next reload or scroll.
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces);
  bool shouldShowAddCard() const { return shouldShowAddCard_; }
  void setShouldShowAddCard(bool show);
  std::int64_t numberOfVisibleViews() const { return numberOfVisibleViews_; }
  // An even count is lowered by one, never below 1.
  void setNumberOfVisibleViews(std::int64_t count);
  std::int64_t offsetIndexToKeepInMemory() const { return offsetIndexToKeepInMemory_; }
  void setOffsetIndexToKeepInMemory(std::int64_t count);
  // What the add tile adds, in plain words ("Add A Card"): the tile's accessibility label, read
  // by VoiceOver. The screen gives it the localized text; tiles made from then on carry it.
  const std::string& addTileLabel() const { return addTileLabel_; }
  void setAddTileLabel(std::string label) { addTileLabel_ = std::move(label); }

  std::shared_ptr<QCarouselDelegate> delegate() const { return delegate_.lock(); }
  // A null delegate clears it.
  void setDelegate(std::weak_ptr<QCarouselDelegate> delegate);
  std::shared_ptr<QCarouselDataSource> dataSource() const { return dataSource_.lock(); }
  // A null data source is ignored; otherwise it is stored and a reload is scheduled.
  void setDataSource(const std::shared_ptr<QCarouselDataSource>& dataSource);

  // Records the frame every layout reads; makes the content view when there is none yet.
  void setFrame(platform::Rect frame) override;

  // Schedules a full reload on the main queue (each call one reload, in order) and returns.
  void reloadData();
  // Brings `index` to the front and reports it to the delegate (before any animation ends).
  void scrollToIndex(std::int64_t index, bool animated);
  // Snaps the nearest index to the front and reports it.
  void scrollToSectionWithAnimation(bool animated);
  std::int64_t currentIndex() const { return index_; }
  platform::Size itemSize() const { return internalItemSize_; }
  std::int64_t numberOfItems() const { return numberOfItems_; }
  // The item container of an index (its tile is its first subview): the one built, else a new one
  // that is neither kept nor placed; null without a data source or past the last index.
  std::shared_ptr<platform::View> viewForIndex(std::int64_t index);
  std::shared_ptr<QCarouselScrollView> contentView() const { return contentView_; }
  // The containers built now, by index.
  const std::map<std::int64_t, std::shared_ptr<platform::View>>& views() const { return views_; }

  // Card tiles report their drop-down here; the delegate hears it with the current index.
  void didSelectComboCardDropDownFromSelectedView(QCarouselPIView& view) override;

  // Scroll delegate: a per-scroll pass on every offset change; a snap when a drag ends and when
  // deceleration begins.
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewWillBeginDecelerating(platform::ScrollView& scrollView) override;

  // Geometry and tile bookkeeping (used by the operations above; open for tests).
  platform::Size calculateItemSize();
  std::int64_t indexForOffset() const;
  double viewOffsetFromCenterXForView(const platform::View& view) const;
  double positionOffsetFromCenterXForPosition(double x) const;
  platform::AffineTransform getScaleTransformForView(const platform::View& view) const;
  void transformView(platform::View& view);
  void updateActiveViews();

  void describeAttributes(std::vector<std::string>& out) const override;
  void didMoveToSuperview() override;

 private:
  void sharedInit();
  void ensureSetUp();
  void runReload();
  void perScrollPass();
  std::shared_ptr<platform::View> containViewForView(const std::shared_ptr<platform::View>& view, std::int64_t index);
  void queueView(const std::shared_ptr<platform::View>& view);
  std::shared_ptr<platform::View> dequeueView();
  void viewWasTapped(platform::GestureRecognizer& recognizer);
  // Reports `index` to the delegate; answers whether the delegate implements the report.
  bool reportScroll(std::int64_t index);
  void placeContainer(const std::shared_ptr<platform::View>& container, std::int64_t index);

  bool bounces_ = false;
  bool shouldShowAddCard_ = true;
  std::int64_t numberOfVisibleViews_ = 3;
  std::int64_t offsetIndexToKeepInMemory_ = 2;
  std::string addTileLabel_;
  std::weak_ptr<QCarouselDelegate> delegate_;
  std::weak_ptr<QCarouselDataSource> dataSource_;
  std::map<std::int64_t, std::shared_ptr<platform::View>> views_;
  std::vector<std::shared_ptr<platform::View>> itemQueue_;
  std::int64_t numberOfItems_ = 0;
  std::shared_ptr<QCarouselScrollView> contentView_;
  std::int64_t index_ = 0;
  platform::Size internalItemSize_;
  platform::Rect tempFrame_;
  bool setUp_ = false;
};

}  // namespace quor
