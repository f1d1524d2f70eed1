/*
 * Lays out sections of rows in a scroll view and keeps live cells only for the rows in sight.
 * Changes merely set stale marks; ensureData later turns the data source's and delegate's answers
 * into section geometry, and updateVisible matches cells, headers and footers to that geometry and
 * the current bounds. Cells that leave go through recycle into per-identifier queues, from which
 * the dequeue methods hand them out again. Touches find their cell among the visible ones and end
 * in customerSelects, which consults the delegate. The flags computing_ and updating_ stop
 * callbacks from re-entering the two main passes.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/LayoutLoader.h"

namespace quor::platform {

namespace {

// Cells kept per identifier for reuse; a data source that makes new cells instead of dequeuing
// them must not make the queue grow without end.
constexpr std::size_t kReuseQueueLimit = 32;

// The view the table shows for a section title (its name tells the dump it is the table's own).
std::shared_ptr<View> titleView(const std::string& title, bool header, double width, double height) {
  auto view = std::make_shared<View>(Rect(0, 0, width, height));
  view->setLayoutName(header ? "titleHeader" : "titleFooter");
  // The label is inset 15 points on both sides: a width of 320 gives a 290 point label, and a
  // width under 30 gives 0 instead of a negative one.
  auto label = std::make_shared<Label>(Rect(15, 0, std::max(0.0, width - 30), height));
  label->setText(title);
  label->setFont(Font::boldSystemFontOfSize(header ? 17 : 14));
  view->addSubview(label);
  return view;
}

}  // namespace

double TableView::Section::bottom() const {
  // Row tops are absolute, so the last row's end already includes the section's top and header. An
  // empty section ends its rows where they would have begun, leaving just header and footer.
  double rows = rowHeights.empty() ? rowsTop() : rowTops.back() + rowHeights.back();
  return rows + footerHeight;
}

TableView::TableView() : TableView(Rect(0, 0, 320, 480)) {}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

TableView::~TableView() = default;

// Only a weak reference is held, so the owner must keep the data source alive; once it is gone the
// table computes zero sections at its next data pass.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // The same object is stored twice: here with its table type, and in the base class as a scroll
  // delegate. An expired delegate clears the base class's one too.
  tableDelegate_ = delegate;
  std::weak_ptr<ScrollViewDelegate> scroll;
  if (auto d = delegate.lock()) scroll = std::static_pointer_cast<ScrollViewDelegate>(d);
  ScrollView::setDelegate(scroll);
  // Heights and section views come from the delegate, so everything measured with the previous one
  // has to be asked again.
  reloadData();
}

// Negative heights become 0, which keeps row tops in ascending order, as the binary searches over
// them need.
void TableView::setRowHeight(double height) {
  rowHeight_ = std::max(0.0, height);
  invalidate();
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = std::max(0.0, height);
  invalidate();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = std::max(0.0, height);
  invalidate();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  // The old view is detached only if it is still a child of this table; one that has since moved
  // to another parent is left there. Setting the same view again does not detach it.
  if (tableHeaderView_ && tableHeaderView_ != view && tableHeaderView_->superview().get() == this)
    tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  invalidate();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_ && tableFooterView_ != view && tableFooterView_->superview().get() == this)
    tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  invalidate();
}

// ---- cells and their reuse ----

void TableView::registerNib(const std::string& layoutName, const std::string& identifier) {
  // The null factory is what sends makeCell down the layout path for this identifier.
  registrations_[identifier] = Registration{layoutName, nullptr};
}

void TableView::registerClass(std::function<std::shared_ptr<TableViewCell>()> factory, const std::string& identifier) {
  registrations_[identifier] = Registration{"", std::move(factory)};
}

// Builds a new cell from the registration and answers null only when the identifier has none. A
// factory that returns null, or a layout that fails to load or has no views, ends in a plain
// default cell plus a warning.
std::shared_ptr<TableViewCell> TableView::makeCell(const std::string& identifier) {
  auto it = registrations_.find(identifier);
  if (it == registrations_.end()) return nullptr;
  std::shared_ptr<TableViewCell> cell;
  if (it->second.factory) {
    cell = it->second.factory();
  } else if (auto loaded = LayoutLoader::loadLayoutOwnedByTopView(it->second.layoutName)) {
    for (auto& w : loaded->warnings) warnings_.push_back(it->second.layoutName + ": " + w);
    if (!loaded->topLevelViews.empty()) {
      auto top = loaded->topLevelViews.front();
      cell = std::dynamic_pointer_cast<TableViewCell>(top);
      if (!cell) {
        // A layout whose first view is not a cell: the view becomes the content of a plain cell.
        warnings_.push_back(it->second.layoutName + ": the first view is not a cell");
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
        Rect f = top->frame();
        // The cell takes over the size of the wrapped view, and both start at the origin. A view
        // at (10, 20) sized 320 by 60 gives a 320 by 60 cell with the view at (0, 0) inside its
        // content view.
        cell->setFrame({0, 0, f.width(), f.height()});
        top->setFrame({0, 0, f.width(), f.height()});
        cell->contentView()->addSubview(top);
      }
    }
  }
  if (!cell) {
    warnings_.push_back("no cell for identifier " + identifier);
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
  }
  cell->adoptSubviews();
  // Replaces whatever identifier the factory or layout gave the cell, so that recycle files it in
  // the queue from which this identifier is dequeued.
  cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  if (auto it = reuseQueues_.find(identifier); it != reuseQueues_.end() && !it->second.empty()) {
    // The most recently queued cell is taken first, and it leaves the queue before prepareForReuse
    // runs, so a dequeue made from there cannot hand out the same cell.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  if (!registrations_.count(identifier)) return nullptr;
  return makeCell(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath& indexPath) {
  (void)indexPath;
  if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  warnings_.push_back("nothing registered for identifier " + identifier);
  return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

// Takes the cell off its row: out of visible_, out of the view tree, then into its queue. An index
// path without a visible cell is ignored.
void TableView::recycle(const IndexPath& indexPath) {
  auto it = visible_.find(indexPath);
  if (it == visible_.end()) return;
  // This copy keeps the cell alive once the map and the superview have let go of it.
  auto cell = it->second;
  visible_.erase(it);
  // Forgetting the touched cell means a touch still in progress can no longer select whichever row
  // the cell shows next.
  if (touchedCell_.lock() == cell) touchedCell_.reset();
  cell->setHighlighted(false);
  if (cell->superview().get() == this) cell->removeFromSuperview();
  // The delegate is told after the cell has left visible_ and before it is queued, so a dequeue
  // made inside this callback cannot return this very cell from here.
  if (auto d = delegate()) d->tableViewDidEndDisplayingCell(*this, *cell, indexPath);
  // Without an identifier no dequeue could ask for the cell by name, so it is simply released.
  if (cell->reuseIdentifier().empty()) return;
  auto& queue = reuseQueues_[cell->reuseIdentifier()];
  // A cell must not be queued twice, or two rows could be handed the same object.
  if (queue.size() < kReuseQueueLimit && std::find(queue.begin(), queue.end(), cell) == queue.end())
    queue.push_back(cell);
}

// ---- data ----

void TableView::invalidate() {
  // Marks only the geometry as stale. Cells, section views and the selection stay, and the next
  // visible pass gives the surviving cells their new frames.
  dataStale_ = true;
  setNeedsLayout();
}

// Asks the data source nothing itself. Cells are only marked here and are recycled in the next
// visible pass, while section views and the selection go right away.
void TableView::reloadData() {
  dataStale_ = true;
  allCellsStale_ = true;
  selected_.reset();
  for (auto* views : {&headerViews_, &footerViews_}) {
    for (auto& [section, view] : *views)
      if (view && view->superview().get() == this) view->removeFromSuperview();
    // Clearing the caches, including remembered null answers, is what makes the delegate get asked
    // for section views again.
    views->clear();
  }
  setNeedsLayout();
}

void TableView::reloadSections(const std::set<long>& sections, TableViewRowAnimation animation) {
  (void)animation;
  // Counts and heights are recomputed for all sections, since a change in one moves those below
  // it; only the cells and section views of the listed sections are replaced.
  dataStale_ = true;
  for (long s : sections) {
    staleSections_.insert(s);
    // A selection in another section survives the reload.
    if (selected_ && selected_->section == s) selected_.reset();
    for (auto* views : {&headerViews_, &footerViews_}) {
      auto it = views->find(s);
      if (it == views->end()) continue;
      if (it->second && it->second->superview().get() == this) it->second->removeFromSuperview();
      views->erase(it);
    }
  }
  setNeedsLayout();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  dataStale_ = true;
  // The listed rows get new cells but keep their selection, which updateVisible applies again from
  // selected_.
  staleRows_.insert(indexPaths.begin(), indexPaths.end());
  setNeedsLayout();
}

void TableView::ensureData() {
  // While the computation runs, questions that come back from the data source or delegate return
  // here at once and see the previous sections_.
  if (!dataStale_ || computing_) return;
  // Holds the table for the whole pass if it is owned by a shared pointer, so a callback that
  // drops the last outside reference does not destroy it midway.
  auto keep = weak_from_this().lock();
  computing_ = true;
  // Cleared before anything is asked, so that a reload requested by a callback sets it again and
  // leads to another computation later, rather than being lost at the end.
  dataStale_ = false;
  auto source = dataSource();
  auto d = delegate();
  double width = bounds().width();
  std::vector<Section> sections;
  long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  // The height of a header or footer: the delegate's, else the table's for a titled one, else
  // that of the delegate's view (asked once and kept).
  auto supplementaryHeight = [&](bool header, long s, const std::optional<std::string>& title) {
    std::optional<double> h = header ? (d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt)
                                     : (d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt);
    // A height from the delegate wins even when it is 0; only an absent one falls through to the
    // title and view rules.
    if (h) return std::max(0.0, *h);
    if (title) return header ? sectionHeaderHeight_ : sectionFooterHeight_;
    auto& cache = header ? headerViews_ : footerViews_;
    auto it = cache.find(s);
    // The view is fetched early because its frame supplies the height, and placeSupplementary
    // later reuses the cached one. A null answer is cached as well, so it is not asked for twice.
    if (it == cache.end() && d)
      it = cache
               .emplace(s, header ? d->tableViewViewForHeaderInSection(*this, s)
                                  : d->tableViewViewForFooterInSection(*this, s))
               .first;
    return it != cache.end() && it->second ? it->second->frame().height() : 0.0;
  };
  // Walks down with y as the running edge. With a 50 point table header, a 22 point section
  // header, three 44 point rows and a 22 point footer, the section top is 50, the row tops are 72,
  // 116 and 160, and the next section starts at 226.
  for (long s = 0; s < count; ++s) {
    Section section;
    section.top = y;
    section.headerTitle = source->tableViewTitleForHeaderInSection(*this, s);
    section.footerTitle = source->tableViewTitleForFooterInSection(*this, s);
    section.headerHeight = supplementaryHeight(true, s, section.headerTitle);
    long rows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, s));
    double rowY = section.rowsTop();
    section.rowTops.reserve(static_cast<std::size_t>(rows));
    section.rowHeights.reserve(static_cast<std::size_t>(rows));
    for (long r = 0; r < rows; ++r) {
      std::optional<double> h = d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
      double height = std::max(0.0, h.value_or(rowHeight_));
      section.rowTops.push_back(rowY);
      section.rowHeights.push_back(height);
      rowY += height;
    }
    // Has to be known before bottom() is called on the next line, because that sum includes the
    // footer.
    section.footerHeight = supplementaryHeight(false, s, section.footerTitle);
    y = section.bottom();
    sections.push_back(std::move(section));
  }
  // The finished list replaces the old one in a single step, so no caller sees half-built
  // sections.
  sections_ = std::move(sections);
  if (tableFooterView_) y += tableFooterView_->frame().height();
  // Called with sections_ complete and computing_ still set, so questions raised by the size
  // change read the new geometry without starting another computation.
  setContentSize({width, y});
  computing_ = false;
}

long TableView::numberOfSections() {
  ensureData();
  return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
  ensureData();
  // A section out of range counts as having no rows, which is also how validRow rejects a bad
  // section.
  if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
  return static_cast<long>(sections_[static_cast<std::size_t>(section)].rowHeights.size());
}

bool TableView::validRow(const IndexPath& indexPath) {
  return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

Rect TableView::rectForSection(long section) {
  ensureData();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
  auto& s = sections_[static_cast<std::size_t>(section)];
  return {0, s.top, bounds().width(), s.bottom() - s.top};
}

Rect TableView::rectForHeaderInSection(long section) {
  ensureData();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
  auto& s = sections_[static_cast<std::size_t>(section)];
  return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(long section) {
  ensureData();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
  auto& s = sections_[static_cast<std::size_t>(section)];
  // Measured back from the section's bottom, which already includes the footer's height.
  return {0, s.bottom() - s.footerHeight, bounds().width(), s.footerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
  // validRow also refreshes the data, so the indexing below works on current sections and needs no
  // further range check.
  if (!validRow(indexPath)) return {};
  auto& s = sections_[static_cast<std::size_t>(indexPath.section)];
  auto r = static_cast<std::size_t>(indexPath.row);
  return {0, s.rowTops[r], bounds().width(), s.rowHeights[r]};
}

// Finds the last row starting at or above the point in each candidate section, then checks that
// the point lies before that row's end.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureData();
  if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    auto& section = sections_[s];
    if (point.y < section.rowsTop() || section.rowTops.empty()) continue;
    // With 44 point rows at 72, 116 and 160, y = 120 gives position 2 and so row 1. For y = 210
    // the candidate is row 2, which ends at 204, so the point is below the rows and the search
    // goes on.
    auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
    auto r = static_cast<std::size_t>(it - section.rowTops.begin()) - 1;
    if (point.y < section.rowTops[r] + section.rowHeights[r])
      return IndexPath{static_cast<long>(s), static_cast<long>(r)};
  }
  return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(Rect rect) {
  ensureData();
  std::vector<IndexPath> out;
  double width = bounds().width();
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    auto& section = sections_[s];
    if (section.rowTops.empty() || section.rowsTop() >= rect.maxY() || section.bottom() <= rect.minY()) continue;
    // The first row ending below the rectangle's top, then on while rows start above its bottom.
    auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), rect.minY());
    // A rectangle that starts above the first row gives begin(), where stepping back by one would
    // underflow; the scan then starts at row 0.
    auto r = it == section.rowTops.begin() ? 0 : static_cast<std::size_t>(it - section.rowTops.begin()) - 1;
    for (; r < section.rowTops.size() && section.rowTops[r] < rect.maxY(); ++r) {
      // The starting row may end exactly at the rectangle's top, and rows may have no height, so
      // each candidate is still tested for a real overlap.
      if (Rect(0, section.rowTops[r], width, section.rowHeights[r]).intersects(rect))
        out.push_back({static_cast<long>(s), static_cast<long>(r)});
    }
  }
  return out;
}

std::optional<std::string> TableView::titleForHeaderInSection(long section) {
  ensureData();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return std::nullopt;
  return sections_[static_cast<std::size_t>(section)].headerTitle;
}

std::optional<std::string> TableView::titleForFooterInSection(long section) {
  ensureData();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return std::nullopt;
  return sections_[static_cast<std::size_t>(section)].footerTitle;
}

// ---- visible cells ----

void TableView::updateVisibleIfNeeded() {
  // A callback that asks about cells during an update gets visible_ as it stands at that moment
  // instead of starting a nested update.
  if (updating_) return;
  if (needsLayout() || dataStale_ || allCellsStale_ || !staleSections_.empty() || !staleRows_.empty()) updateVisible();
}

void TableView::placeSupplementary(bool header, long section, Rect visible) {
  Rect rect = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
  auto& cache = header ? headerViews_ : footerViews_;
  auto it = cache.find(section);
  // A section view out of sight leaves the table but stays in the cache, so scrolling back shows
  // the same object without asking the delegate again.
  if (!rect.intersects(visible)) {
    if (it != cache.end() && it->second && it->second->superview().get() == this) it->second->removeFromSuperview();
    return;
  }
  if (it == cache.end()) {
    auto& s = sections_[static_cast<std::size_t>(section)];
    const auto& title = header ? s.headerTitle : s.footerTitle;
    std::shared_ptr<View> view;
    if (auto d = delegate())
      view = header ? d->tableViewViewForHeaderInSection(*this, section)
                    : d->tableViewViewForFooterInSection(*this, section);
    // The table's own title view is a fallback, used only when the delegate supplies no view.
    if (!view && title) view = titleView(*title, header, rect.width(), rect.height());
    // A null view is stored too, so a section with nothing to show is not looked up on each scroll
    // step.
    it = cache.emplace(section, view).first;
  }
  if (!it->second) return;
  it->second->setFrame(rect);
  if (it->second->superview().get() != this) addSubview(it->second);
}

// Works in a fixed order: refresh the data, place the table's header and footer, release cells
// that no longer fit, fill the rows in sight, then place section views. Filling after releasing
// lets the new rows reuse cells freed in the same pass.
void TableView::updateVisible() {
  if (updating_) return;
  auto keep = weak_from_this().lock();
  updating_ = true;
  ensureData();
  // The bounds origin is the scroll offset, so this rectangle is the visible part of the content
  // in the same coordinates as the row tops.
  Rect visible = bounds();
  double width = visible.width();
  if (tableHeaderView_) {
    tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
    if (tableHeaderView_->superview().get() != this) addSubview(tableHeaderView_);
  }
  if (tableFooterView_) {
    // With no sections the footer view sits directly below the header view, or at 0 when there is
    // none.
    double top =
        sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom();
    tableFooterView_->setFrame({0, top, width, tableFooterView_->frame().height()});
    if (tableFooterView_->superview().get() != this) addSubview(tableFooterView_);
  }

  // Cells to let go: stale ones, rows gone, rows out of view.
  std::vector<IndexPath> leaving;
  // Index paths are collected first because recycle erases from visible_, which would invalidate
  // this loop's iterator.
  for (auto& [indexPath, cell] : visible_) {
    bool stale = allCellsStale_ || staleSections_.count(indexPath.section) || staleRows_.count(indexPath);
    if (stale || !validRow(indexPath) || !rectForRowAtIndexPath(indexPath).intersects(visible))
      leaving.push_back(indexPath);
  }
  // The marks are cleared before recycling, so reloads requested from the end-display callback are
  // kept for the next pass.
  allCellsStale_ = false;
  staleSections_.clear();
  staleRows_.clear();
  for (auto& indexPath : leaving) recycle(indexPath);

  auto source = dataSource();
  auto d = delegate();
  for (auto& indexPath : indexPathsForRowsInRect(visible)) {
    Rect rect = rectForRowAtIndexPath(indexPath);
    if (auto it = visible_.find(indexPath); it != visible_.end()) {
      // A cell that stays is not fetched again, but its frame may have changed with new heights or
      // a new width.
      it->second->setFrame(rect);
      continue;
    }
    std::shared_ptr<TableViewCell> cell = source ? source->tableViewCellForRowAtIndexPath(*this, indexPath) : nullptr;
    if (!cell) {
      warnings_.push_back("no cell for row " + indexPath.description());
      cell = std::make_shared<TableViewCell>();
    }
    // A cell the data source keeps for itself may still sit in a queue or at another row.
    for (auto& [identifier, queue] : reuseQueues_)
      queue.erase(std::remove(queue.begin(), queue.end(), cell), queue.end());
    for (auto it = visible_.begin(); it != visible_.end(); ++it) {
      if (it->second == cell) {
        // The old row's entry goes, so one cell never stands for two rows. Stopping at the first
        // match is enough, because this removal precedes every insertion into the map.
        visible_.erase(it);
        break;
      }
    }
    cell->contentView();
    cell->setFrame(rect);
    // Reused cells may carry the state of their former row, so the selection is set both ways from
    // selected_.
    cell->setSelected(selected_ == indexPath);
    if (d) d->tableViewWillDisplayCell(*this, *cell, indexPath);
    // Cells keep row order among the table's subviews, below headers and footers.
    std::size_t at = 0;
    // The new cell goes just before the cell of the next visible row, or just after the last one
    // if no later row is shown. With rows 3 and 4 visible, row 2 takes row 3's index and row 5
    // goes one past row 4's; the first cell of all goes to 0.
    auto next = visible_.upper_bound(indexPath);
    if (next != visible_.end()) {
      auto& subs = subviews();
      at = static_cast<std::size_t>(std::find(subs.begin(), subs.end(), next->second) - subs.begin());
    } else if (!visible_.empty()) {
      auto& subs = subviews();
      at = static_cast<std::size_t>(std::find(subs.begin(), subs.end(), visible_.rbegin()->second) - subs.begin()) + 1;
    }
    insertSubviewAtIndex(cell, at);
    // Recorded only after the insertion, since the search for neighbours above must not find the
    // cell itself.
    visible_[indexPath] = cell;
  }

  // Goes through all sections, not just those in sight, because placeSupplementary is also what
  // removes views that have scrolled away.
  for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
    placeSupplementary(true, s, visible);
    placeSupplementary(false, s, visible);
  }
  updating_ = false;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  updateVisibleIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

// Compares by address, so a queued cell or one from another table has no index path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  updateVisibleIfNeeded();
  for (auto& [indexPath, shown] : visible_)
    if (shown.get() == &cell) return indexPath;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  updateVisibleIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (auto& [indexPath, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  updateVisibleIfNeeded();
  std::vector<IndexPath> out;
  for (auto& [indexPath, cell] : visible_) out.push_back(indexPath);
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
  updateVisibleIfNeeded();
  auto it = headerViews_.find(section);
  // The cache also holds views scrolled out of sight and null answers, so being cached is not
  // enough: the view must currently be a child of the table.
  return it != headerViews_.end() && it->second && it->second->superview().get() == this ? it->second : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
  updateVisibleIfNeeded();
  auto it = footerViews_.find(section);
  return it != footerViews_.end() && it->second && it->second->superview().get() == this ? it->second : nullptr;
}

void TableView::setBounds(Rect b) {
  // Read before the base class changes the bounds. Only a moved origin triggers the update here; a
  // change of size alone does not.
  Point old = bounds().origin;
  ScrollView::setBounds(b);
  // Rows come into view as the content moves (before the delegate hears of the scroll).
  if (!(old == b.origin)) updateVisible();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  updateVisible();
}

// ---- selection ----

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position) {
  // An index path that does not exist leaves the current selection untouched, whereas an absent
  // one clears it.
  if (indexPath && !validRow(*indexPath)) return;
  if (selected_ && selected_ != indexPath) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
  }
  // Set before scrolling, so that a cell created as the row comes into view already picks up its
  // selected state in updateVisible.
  selected_ = indexPath;
  if (!indexPath) return;
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
  if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  if (selected_ == indexPath) selected_.reset();
  // The cell is unselected even when the row is not the recorded selection; a row without a
  // visible cell needs only the reset above.
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
  if (!validRow(indexPath)) return;
  Rect row = rectForRowAtIndexPath(indexPath);
  Rect b = bounds();
  double y = b.y();
  switch (position) {
    case TableViewScrollPosition::Top:
      y = row.y();
      break;
    case TableViewScrollPosition::Middle:
      y = row.midY() - b.height() / 2;
      break;
    case TableViewScrollPosition::Bottom:
      y = row.maxY() - b.height();
      break;
    // Moves the least distance: a row above the bounds aligns with the top, one below aligns with
    // the bottom, and one fully in sight causes no scroll.
    case TableViewScrollPosition::None:
      if (row.y() < b.y())
        y = row.y();
      else if (row.maxY() > b.maxY())
        y = row.maxY() - b.height();
      break;
  }
  EdgeInsets inset = contentInset();
  // The lower limit also bounds this value, as std::clamp needs when the content is shorter than
  // the table. With 1000 points of content, 480 of height and no insets the limit is 520, so
  // centring a row at 880 to 924 asks for 662 and gets 520.
  double most = std::max(-inset.top, contentSize().height + inset.bottom - b.height());
  y = std::clamp(y, -inset.top, most);
  if (y != b.y()) setContentOffset({b.x(), y}, animated);
}

std::shared_ptr<TableViewCell> TableView::cellOfTouch(const Touch& touch) const {
  // Climbs from the touched view to the direct child of the table that contains it. A touch on the
  // table itself climbs past the root and ends as null.
  auto v = touch.view.lock();
  while (v && v->superview().get() != this) v = v->superview();
  auto cell = std::dynamic_pointer_cast<TableViewCell>(v);
  if (!cell) return nullptr;
  // A cell type used as a header or footer view is also a direct child, so only cells recorded at
  // a row count.
  for (auto& [indexPath, shown] : visible_)
    if (shown == cell) return cell;
  return nullptr;
}

void TableView::touchesBegan(const Touch& touch) {
  auto cell = cellOfTouch(touch);
  if (!cell) {
    ScrollView::touchesBegan(touch);
    return;
  }
  // Forgotten first, so that when selection is off or the delegate refuses, the matching lift
  // finds no touched cell and selects nothing.
  touchedCell_.reset();
  auto indexPath = indexPathForCell(*cell);
  if (!allowsSelection_ || !indexPath) return;
  auto d = delegate();
  if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *indexPath)) return;
  cell->setHighlighted(true);
  touchedCell_ = cell;
}

void TableView::touchesEnded(const Touch& touch) {
  auto cell = cellOfTouch(touch);
  if (!cell) {
    ScrollView::touchesEnded(touch);
    return;
  }
  auto touched = touchedCell_.lock();
  touchedCell_.reset();
  // Selection needs the cell highlighted at touch-down. If it was recycled in between, recycle
  // cleared touchedCell_ and the lift does nothing.
  if (touched != cell) return;
  cell->setHighlighted(false);
  if (auto indexPath = indexPathForCell(*cell)) customerSelects(*indexPath);
}

void TableView::touchesCancelled(const Touch& touch) {
  auto cell = cellOfTouch(touch);
  if (!cell) {
    ScrollView::touchesCancelled(touch);
    return;
  }
  // Clears the highlight of the remembered cell, which need not be the one found for this touch.
  if (auto touched = touchedCell_.lock()) touched->setHighlighted(false);
  touchedCell_.reset();
}

// Runs the delegate's sequence for a touch. Both the table and the delegate are held by strong
// pointers throughout, since any of these callbacks may release them.
void TableView::customerSelects(const IndexPath& indexPath) {
  auto keep = weak_from_this().lock();
  auto d = delegate();
  std::optional<IndexPath> target = indexPath;
  if (d) target = d->tableViewWillSelectRowAtIndexPath(*this, indexPath);
  // The delegate may have redirected to another row or reloaded the data, so the target is checked
  // again before use.
  if (!target || !validRow(*target)) return;
  // Touching the row that is already selected skips the deselect steps, yet did-select is still
  // sent for it.
  if (selected_ && *selected_ != *target) {
    IndexPath previous = *selected_;
    std::optional<IndexPath> leaving = previous;
    if (d) leaving = d->tableViewWillDeselectRowAtIndexPath(*this, previous);
    if (leaving && validRow(*leaving)) {
      if (selected_ == leaving) selected_.reset();
      if (auto cell = cellForRowAtIndexPath(*leaving)) cell->setSelected(false);
      if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *leaving);
    }
  }
  selected_ = target;
  // The state is recorded and the cell marked before did-select, so the delegate can read the new
  // selection or clear it from there.
  if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true);
  if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// ---- layout files and dumps ----

void TableView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  ScrollView::applyLayoutProperties(node, context);
  using C = LayoutContext;
  // Only "grouped" changes the style; any other value keeps the one the table was built with.
  if (C::string(node, "style").value_or("") == "grouped") style_ = TableViewStyle::Grouped;
  if (auto v = C::number(node, "rowHeight")) setRowHeight(*v);
  if (auto v = C::number(node, "sectionHeaderHeight")) setSectionHeaderHeight(*v);
  if (auto v = C::number(node, "sectionFooterHeight")) setSectionFooterHeight(*v);
  if (auto v = C::string(node, "separatorStyle")) {
    // A string that matches neither name falls back to the single line.
    setSeparatorStyle(*v == "none"               ? TableViewCellSeparatorStyle::None
                      : *v == "singleLineEtched" ? TableViewCellSeparatorStyle::SingleLineEtched
                                                 : TableViewCellSeparatorStyle::SingleLine);
  }
  if (auto v = C::color(node, "separatorColor")) setSeparatorColor(*v);
  if (auto v = C::boolean(node, "allowsSelection")) setAllowsSelection(*v);
  if (C::string(node, "dataSource").value_or("") == "owner")
    setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(context.owner));
  if (C::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(context.owner));
}

void TableView::describeAttributes(std::vector<std::string>& out) const {
  ScrollView::describeAttributes(out);
  // Each of these entries appears only when the feature is off, so an ordinary table adds nothing
  // to the base class's attributes.
  if (separatorStyle_ == TableViewCellSeparatorStyle::None) out.push_back("separators=none");
  if (!allowsSelection_) out.push_back("selection-disabled");
  if (!isScrollEnabled()) out.push_back("scroll-disabled");
}

}  // namespace quor::platform
