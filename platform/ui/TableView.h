#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace quor::platform {

class TableView;

enum class TableViewStyle { Plain = 0, Grouped };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None = 0, Top, Middle, Bottom };
// Reloads apply at once; the animation is kept for the record only.
enum class TableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

// The platform's plain-style defaults.
inline constexpr double kTableViewDefaultRowHeight = 44;
inline constexpr double kTableViewDefaultSectionHeaderHeight = 22;
inline constexpr double kTableViewDefaultSectionFooterHeight = 22;

// Rows and their cells. Without a data source a table has no sections.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSectionsInTableView(TableView& tableView) {
    (void)tableView;
    return 1;
  }
  virtual long tableViewNumberOfRowsInSection(TableView& tableView, long section) = 0;
  // Usually a cell from `dequeueReusableCellWithIdentifier`. A null answer shows an empty cell.
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                        const IndexPath& indexPath) = 0;
  // A section with a title and no header height of its own gets the table's section header height.
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
};

// Optional methods; the defaults are what the platform does without them. The table's delegate
// is also its scroll view's delegate. (ScrollViewDelegate is a virtual base: a class that is the
// delegate of a table and of another scroll view derives from TableViewDelegate alone.)
class TableViewDelegate : public virtual ScrollViewDelegate {
 public:
  // Heights: absent means the table's row height / the section header or footer rule.
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  // A header (footer) view for the section, placed across the table at the section's header
  // (footer) height; without a height of its own it takes the view's height.
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  // Just before a cell is shown at a row, and once it no longer shows there.
  virtual void tableViewWillDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    (void)indexPath;
  }
  virtual void tableViewDidEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    (void)indexPath;
  }
  // A row that may not be highlighted is not selected by a touch either.
  virtual bool tableViewShouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return true;
  }
  // The row to select instead (the same one by default); none cancels the selection.
  virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    return indexPath;
  }
  virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  // Asked when a touch selects another row while one is selected; none keeps it selected.
  virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    (void)tableView;
    return indexPath;
  }
  virtual void tableViewDidDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
};

// A scroll view of sections of rows, laid out top to bottom: the table header view, then per
// section its header, its rows and its footer, then the table footer view; the content size
// follows. Heights are asked for every row; cells only for the rows inside the bounds (again as
// the offset moves). A cell scrolled out of view goes to the reuse queue of its identifier.
//
// The data is read lazily: `reloadData` (and `reloadSections`) mark it, and the next layout pass
// or the next question about rows asks the data source again. Questions about visible cells
// (`cellForRowAtIndexPath`, `visibleCells`...) bring the cells up to date first.
//
// A touch on a row (not on a control inside it) highlights it when the delegate allows, and its
// lift selects it: will-select (which may redirect or cancel), will/did-deselect of the row
// selected before, did-select. A drag cancels the touch. Selection in code tells nobody.
class TableView : public ScrollView {
 public:
  TableView();
  explicit TableView(Rect frame, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color) { separatorColor_ = color; }
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets insets) { separatorInset_ = insets; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

  // Above the first section and below the last; placed across the table at their own height.
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  // Cells for an identifier: from a layout file whose first view is the cell (its outlets bind
  // to the cell), or from a class. A later registration replaces the earlier one.
  void registerNib(const std::string& layoutName, const std::string& identifier);
  void registerClass(std::function<std::shared_ptr<TableViewCell>()> factory, const std::string& identifier);
  template <typename T>
  void registerClass(const std::string& identifier) {
    registerClass([] { return std::make_shared<T>(); }, identifier);
  }
  // A queued cell (after its prepareForReuse), else a new one from the registration; null when
  // neither exists.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // Never null: with nothing registered, a default-style cell with that identifier.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                   const IndexPath& indexPath);

  void reloadData();
  void reloadSections(const std::set<long>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                              TableViewRowAnimation animation = TableViewRowAnimation::None);

  long numberOfSections();
  long numberOfRowsInSection(long section);
  // In the table's (content) coordinates; empty for a row or section that does not exist.
  Rect rectForSection(long section);
  Rect rectForHeaderInSection(long section);
  Rect rectForFooterInSection(long section);
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  // The row under a point of the table's coordinates (content coordinates); none over a
  // header, a footer or outside the rows.
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::vector<IndexPath> indexPathsForRowsInRect(Rect rect);

  // Visible cells only: null (none) for a row scrolled out of view.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();  // in row order
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The header (footer) view shown for a section, if any.
  std::shared_ptr<View> headerViewForSection(long section);
  std::shared_ptr<View> footerViewForSection(long section);
  // The title the data source gives the section's header (footer), if any.
  std::optional<std::string> titleForHeaderInSection(long section);
  std::optional<std::string> titleForFooterInSection(long section);

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // In code: nobody is told. Scrolls the row into view at `position` (None: least distance).
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                            TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // Layout problems met (a layout that gives no cell, a null cell...), for tests.
  const std::vector<std::string>& warnings() const { return warnings_; }

  void setBounds(Rect bounds) override;
  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    std::vector<double> rowTops;  // absolute
    std::vector<double> rowHeights;
    double footerHeight = 0;
    std::optional<std::string> headerTitle, footerTitle;
    double bottom() const;
    double rowsTop() const { return top + headerHeight; }
  };
  struct Registration {
    std::string layoutName;
    std::function<std::shared_ptr<TableViewCell>()> factory;
  };

  void ensureData();
  void invalidate();
  // Brings the cells, headers and footers inside the bounds up to date (not re-entrant).
  void updateVisible();
  void updateVisibleIfNeeded();
  std::shared_ptr<TableViewCell> makeCell(const std::string& identifier);
  void recycle(const IndexPath& indexPath);
  void placeSupplementary(bool header, long section, Rect visible);
  std::shared_ptr<TableViewCell> cellOfTouch(const Touch& touch) const;
  void customerSelects(const IndexPath& indexPath);
  bool validRow(const IndexPath& indexPath);

  TableViewStyle style_ = TableViewStyle::Plain;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = kTableViewDefaultRowHeight;
  double sectionHeaderHeight_ = kTableViewDefaultSectionHeaderHeight;
  double sectionFooterHeight_ = kTableViewDefaultSectionFooterHeight;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::white(0.8);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool allowsSelection_ = true;
  std::shared_ptr<View> tableHeaderView_, tableFooterView_;

  std::vector<Section> sections_;
  bool dataStale_ = true;
  bool allCellsStale_ = false;
  std::set<long> staleSections_;
  std::set<IndexPath> staleRows_;
  bool updating_ = false;
  bool computing_ = false;

  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  // Header and footer views by section (asked once per reload of the section).
  std::map<long, std::shared_ptr<View>> headerViews_, footerViews_;
  std::map<std::string, Registration> registrations_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueues_;

  std::optional<IndexPath> selected_;
  std::weak_ptr<TableViewCell> touchedCell_;
  std::vector<std::string> warnings_;
};

}  // namespace quor::platform
