/*
 * Exercises TableView through screens that act as its data source and delegate. TableScreen has
 * editable rows and a log of delegate calls, SuggestionsScreen takes its table and cells from
 * layout files, and SettingsScreen fills a table for a text dump. A test sets up its screen, shows
 * it through the driver, then compares geometry, cells, selection and calls. Data changed after
 * the table is shown needs a reload before the table is expected to follow it.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {

// GoogleTest finds PrintTo through the namespace of the argument's type, so this has to stay
// outside the unnamed namespace below. Failure messages then show a path in the form 0.1.
[[maybe_unused]] static void PrintTo(const IndexPath& indexPath, std::ostream* os) { *os << indexPath.description(); }

namespace {

// A screen whose table lists `rows` (texts per section) and logs what the table asks and tells.
class TableScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // Reads tableFrame once, so a test that wants another size must set it before the view loads.
  void viewDidLoad() override {
    table = std::make_shared<TableView>(tableFrame);
    table->setLayoutName("table");
    view()->addSubview(table);
    // shared_from_this needs the screen to be held by a shared_ptr already, which is why the tests
    // create it with make_shared. The cast brings back the full type, which both interfaces need.
    auto self = std::static_pointer_cast<TableScreen>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
  }

  long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(rows.size()); }
  long tableViewNumberOfRowsInSection(TableView&, long section) override {
    return static_cast<long>(rows.at(static_cast<std::size_t>(section)).size());
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                const IndexPath& indexPath) override {
    // Counted per section, so a test can tell which sections a reload asked about.
    ++cellRequests[indexPath.section];
    // Returns null when no cell with this identifier waits for reuse. Only then is a new one made,
    // so cellsMade measures how well cells are recycled.
    auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = std::make_shared<CountingCell>();
      ++cellsMade;
    }
    // Set for new and reused cells alike, so a recycled cell shows the text of its new row.
    cell->textLabel()->setText(
        rows[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long section) override {
    auto it = titles.find(section);
    return it == titles.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  // No entry means no answer, and the table falls back to its own row height, 44 points in these
  // tests.
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    auto it = heights.find(indexPath);
    return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
  }
  bool tableViewShouldHighlightRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    return !unhighlightable.count(indexPath);
  }
  // An absent entry accepts the tapped row, an entry with a path selects that row instead, and an
  // entry holding nullopt refuses the selection. The log gets the tapped row in each case.
  std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    log.push_back("will-select " + indexPath.description());
    auto it = redirects.find(indexPath);
    return it == redirects.end() ? std::optional<IndexPath>(indexPath) : it->second;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    log.push_back("did-select " + indexPath.description());
  }
  // Returning the same path lets the deselection go ahead.
  std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    log.push_back("will-deselect " + indexPath.description());
    return indexPath;
  }
  void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    log.push_back("did-deselect " + indexPath.description());
  }

  struct CountingCell : TableViewCell {
    // The identifier must equal the one used to dequeue, or cells that leave the view would not be
    // found again.
    CountingCell() : TableViewCell(TableViewCellStyle::Default, "cell") {}
    void prepareForReuse() override {
      TableViewCell::prepareForReuse();
      ++reuses;
    }
    int reuses = 0;
  };

  Rect tableFrame{0, 0, 320, 200};
  std::vector<std::vector<std::string>> rows = {{"Alpha", "Bravo", "Charlie"}, {"Delta"}};
  std::map<long, std::string> titles;
  std::map<IndexPath, double> heights;
  std::set<IndexPath> unhighlightable;
  std::map<IndexPath, std::optional<IndexPath>> redirects;
  std::vector<std::string> log;
  std::map<long, int> cellRequests;
  int cellsMade = 0;
  std::shared_ptr<TableView> table;
};

class TableViewTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    driver = std::make_unique<UIDriver>();
    screen = std::make_shared<TableScreen>();
  }
  // The screen makes its table when its view loads, so tests fill in rows, titles and heights
  // first and use screen->table only afterwards.
  void show() { driver->setRootViewController(screen); }
  // Keeps the order of visibleCells, which the tests expect to run from the top row down.
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    for (auto& cell : screen->table->visibleCells()) out.push_back(cell->textLabel()->text());
    return out;
  }

  std::unique_ptr<UIDriver> driver;
  std::shared_ptr<TableScreen> screen;
};

TEST_F(TableViewTest, GeometryFollowsRowsHeadersAndTableHeaderAndFooter) {
  screen->titles = {{0, "First"}};
  screen->heights = {{{0, 1}, 174}, {{1, 0}, 0}};
  show();
  auto& table = *screen->table;
  table.setTableHeaderView(std::make_shared<View>(Rect(0, 0, 100, 40)));
  table.setTableFooterView(std::make_shared<View>(Rect(0, 0, 100, 36)));
  // The header and footer were set after the table was shown, so pending work is run before the
  // geometry is read.
  driver->drain();
  // 40 header, section 0: title 22, rows 44 + 174 + 44; section 1: one 0-high row; 36 footer.
  EXPECT_EQ(table.contentSize().height, 40 + 22 + 44 + 174 + 44 + 36);
  EXPECT_EQ(table.contentSize().width, 320);
  EXPECT_EQ(table.rectForHeaderInSection(0).y(), 40);
  // 40 for the table header, 22 for the title and 44 for row 0 make 106.
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).y(), 106);
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), 174);
  // The header view was made 100 points wide and is stretched to the width of the table.
  EXPECT_EQ(table.tableHeaderView()->frame().width(), 320);
  // 106 + 174 + 44 = 324; the row of height 0 in section 1 adds nothing, so the footer begins
  // where that row lies.
  EXPECT_EQ(table.tableFooterView()->frame().y(), 324);
  // There is no section 2, and a path outside the table gives an empty rectangle.
  EXPECT_TRUE(table.rectForRowAtIndexPath({2, 0}).isEmpty());

  // Row edges are half open: a row owns its first point but not its last. Row 0 begins at 40 + 22
  // = 62, so 105.5 still belongs to it and 106 to row 1; likewise x 319 is inside and x 320
  // outside.
  struct Case {
    Point point;
    std::optional<IndexPath> row;
  } cases[] = {{{10, 20}, std::nullopt},        // table header
               {{10, 50}, std::nullopt},        // section title
               {{10, 62}, IndexPath{0, 0}},     // first pixel of row 0
               {{10, 105.5}, IndexPath{0, 0}},  //
               {{10, 106}, IndexPath{0, 1}},    // the tall row
               {{319, 300}, IndexPath{0, 2}},   //
               {{320, 300}, std::nullopt},      // beside the table
               {{-1, 300}, std::nullopt},       //
               {{10, 324}, std::nullopt},       // the 0-high row and the footer
               {{10, 5000}, std::nullopt}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(table.indexPathForRowAtPoint(c.point), c.row);
  }
}

TEST_F(TableViewTest, OnlyRowsInViewGetCellsAndScrolledOutCellsAreReused) {
  screen->rows = {{}};
  for (int i = 0; i < 20; ++i) screen->rows[0].push_back("Row " + std::to_string(i));
  show();
  auto& table = *screen->table;
  // 200 points show rows 0..4 (row 4 begins at 176).
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
  EXPECT_EQ(screen->cellsMade, 5);
  EXPECT_EQ(table.contentSize().height, 20 * 44);
  EXPECT_FALSE(table.cellForRowAtIndexPath({0, 5}));

  // 440 is ten rows of 44, so none of the first five rows stays in view. Their cells must be
  // handed back before the new rows ask for theirs, or cellsMade would rise above 5.
  table.setContentOffset({0, 440});
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 10", "Row 11", "Row 12", "Row 13", "Row 14"}));
  EXPECT_EQ(screen->cellsMade, 5) << "every new row took a cell that left the view";
  int reuses = 0;
  // The cast holds because this screen's data source makes no other kind of cell.
  for (auto& cell : table.visibleCells()) reuses += static_cast<TableScreen::CountingCell&>(*cell).reuses;
  EXPECT_EQ(reuses, 5);
  EXPECT_EQ(table.indexPathForCell(*table.visibleCells().front()), (IndexPath{0, 10}));
  // Counts cells by type, so other subviews that the table may hold do not matter.
  long shown = std::count_if(table.subviews().begin(), table.subviews().end(),
                             [](auto& v) { return std::dynamic_pointer_cast<TableViewCell>(v) != nullptr; });
  EXPECT_EQ(shown, 5) << "cells out of view leave the table";

  // The driver scrolls a row into view before tapping it, as a customer would.
  EXPECT_TRUE(driver->tapRow(0, 19));
  // Twenty rows take 880 points and 200 are in view, so 680 is the farthest the table scrolls.
  EXPECT_EQ(table.contentOffset().y, 20 * 44 - 200);
  EXPECT_EQ(screen->log.back(), "did-select 0.19");
}

TEST_F(TableViewTest, TouchSelectionAsksAndTellsTheDelegateInOrder) {
  // One scenario: an optional change to the screen before it is shown, the rows to tap in turn,
  // then the expected calls and final selection. In the second case the new row is asked about
  // before the old one is deselected, and did-select comes last. Tapping a selected row again
  // repeats the select calls without any deselect.
  struct Case {
    const char* name;
    std::function<void(TableScreen&)> setUp;
    std::vector<IndexPath> taps;
    std::vector<std::string> log;
    std::optional<IndexPath> selected;
  } cases[] = {
      {"plain tap", nullptr, {{0, 1}}, {"will-select 0.1", "did-select 0.1"}, IndexPath{0, 1}},
      {"another row deselects the first",
       nullptr,
       {{0, 0}, {1, 0}},
       {"will-select 0.0", "did-select 0.0", "will-select 1.0", "will-deselect 0.0", "did-deselect 0.0",
        "did-select 1.0"},
       IndexPath{1, 0}},
      {"the same row again",
       nullptr,
       {{0, 2}, {0, 2}},
       {"will-select 0.2", "did-select 0.2", "will-select 0.2", "did-select 0.2"},
       IndexPath{0, 2}},
      {"no highlight, no selection",
       [](TableScreen& s) {
         // A row that may not be highlighted ends the touch early: even will-select is not asked.
         s.unhighlightable = {IndexPath{0, 0}};
       },
       {{0, 0}},
       {},
       std::nullopt},
      {"redirected",
       [](TableScreen& s) {
         // The log shows both paths: will-select names the tapped row, did-select the row that the
         // delegate returned.
         s.redirects[{0, 0}] = IndexPath{0, 2};
       },
       {{0, 0}},
       {"will-select 0.0", "did-select 0.2"},
       IndexPath{0, 2}},
      {"cancelled",
       [](TableScreen& s) {
         // This creates an entry that holds no path, which refuses the selection; having no entry
         // at all would accept the row.
         s.redirects[{0, 0}] = std::nullopt;
       },
       {{0, 0}},
       {"will-select 0.0"},
       std::nullopt},
      {"redirected out of the table",
       [](TableScreen& s) {
         // Section 4 does not exist, so the answer is dropped and nothing is selected or told.
         s.redirects[{0, 0}] = IndexPath{4, 0};
       },
       {{0, 0}},
       {"will-select 0.0"},
       std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case keeps the log and the selection of one case out of the next.
    screen = std::make_shared<TableScreen>();
    if (c.setUp) c.setUp(*screen);
    show();
    for (auto& tap : c.taps) driver->tapRow(tap.section, tap.row);
    EXPECT_EQ(screen->log, c.log);
    EXPECT_EQ(screen->table->indexPathForSelectedRow(), c.selected);
    for (auto& cell : screen->table->visibleCells()) {
      auto at = screen->table->indexPathForCell(*cell);
      // Both sides may be empty: when nothing should be selected, the path of a visible cell
      // differs from nullopt, so its cell must be unselected.
      EXPECT_EQ(cell->isSelected(), at == c.selected) << at->description();
      EXPECT_FALSE(cell->isHighlighted());
    }
  }
}

TEST_F(TableViewTest, TouchHighlightsUntilLiftAndADragCancelsIt) {
  screen->rows = {{}};
  for (int i = 0; i < 20; ++i) screen->rows[0].push_back("Row " + std::to_string(i));
  show();
  auto cell = screen->table->cellForRowAtIndexPath({0, 1});
  // The point {160, 22} is the middle of a cell of 320 by 44. Converting to a null view gives
  // window coordinates, which touchDown on the window takes.
  Point middle = cell->convertPointToView({160, 22}, nullptr);
  driver->window()->touchDown(middle);
  EXPECT_TRUE(cell->isHighlighted());
  driver->window()->touchUp();
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_TRUE(cell->isSelected());

  // The middle of row 3 is at 3 * 44 + 22 = 154 in the table, so going up to y 20 is far more than
  // a tap and scrolls the content.
  driver->dragFrom(screen->table->cellForRowAtIndexPath({0, 3})->convertPointToView({160, 22}, nullptr), {160, 20});
  EXPECT_GT(screen->table->contentOffset().y, 0);
  EXPECT_EQ(screen->table->indexPathForSelectedRow(), (IndexPath{0, 1})) << "a drag selects nothing";
  for (auto& c : screen->table->visibleCells()) EXPECT_FALSE(c->isHighlighted());
}

TEST_F(TableViewTest, CodeSelectionTellsNobodyAndSurvivesReuse) {
  screen->rows = {{}};
  for (int i = 0; i < 20; ++i) screen->rows[0].push_back("Row " + std::to_string(i));
  show();
  auto& table = *screen->table;
  table.selectRowAtIndexPath(IndexPath{0, 2}, false);
  EXPECT_TRUE(table.cellForRowAtIndexPath({0, 2})->isSelected());
  // Scrolling to rows 10 to 14 and back takes the cell away from row 2, so its selected look must
  // be restored from what the table remembers.
  table.setContentOffset({0, 440});
  table.setContentOffset({0, 0});
  EXPECT_TRUE(table.cellForRowAtIndexPath({0, 2})->isSelected()) << "a cell shown again takes the row's state";
  // A recycled cell must not carry the selected look over to another row.
  EXPECT_FALSE(table.cellForRowAtIndexPath({0, 3})->isSelected());
  table.deselectRowAtIndexPath({0, 2}, true);
  EXPECT_FALSE(table.cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_FALSE(table.indexPathForSelectedRow());
  table.selectRowAtIndexPath(IndexPath{0, 15}, false, TableViewScrollPosition::Top);
  // Row 15 begins at 660, below the farthest offset of 680, so it can really reach the top edge.
  EXPECT_EQ(table.contentOffset().y, 15 * 44);
  EXPECT_TRUE(screen->log.empty());
}

TEST_F(TableViewTest, ReloadAsksAgainForEverythingOrForOneSection) {
  screen->titles = {{0, "First"}, {1, "Second"}};
  // Section 1 grows to two rows, and the second begins at 22 + 132 + 22 + 44 = 220. In the usual
  // 200 points it would get no cell, and the count of requests below would be 1 rather than 2.
  screen->tableFrame = {0, 0, 320, 480};
  show();
  auto& table = *screen->table;
  table.selectRowAtIndexPath(IndexPath{0, 0}, false);
  // Drops the requests from the first load, so the map afterwards shows the reload alone: two for
  // section 1 and no entry for section 0.
  screen->cellRequests.clear();
  screen->rows[1] = {"Echo", "Foxtrot"};
  screen->titles[1] = "Second!";
  table.reloadSections({1});
  driver->drain();
  EXPECT_EQ(screen->cellRequests, (std::map<long, int>{{1, 2}}));
  EXPECT_EQ(table.numberOfRowsInSection(1), 2);
  EXPECT_EQ(table.titleForHeaderInSection(1), "Second!");
  EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 0})) << "a selection outside the section stays";

  screen->rows = {{"Golf"}};
  table.reloadData();
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Golf"}));
  EXPECT_EQ(table.numberOfSections(), 1);
  // Row 0.0 exists after the reload too, yet a full reload clears the selection, unlike the reload
  // of a single section.
  EXPECT_FALSE(table.indexPathForSelectedRow());
  EXPECT_EQ(table.contentSize().height, 22 + 44);
}

// A cell from a layout file: outlets and actions bind to the cell itself.
class AddressCell : public TableViewCell {
 public:
  // The names must match those in kCellLayout. The outlets are null until this binding has filled
  // them in.
  void bindLayout(LayoutBinder& b) override {
    b.outlet("name", name);
    b.outlet("useButton", useButton);
    b.action("infoTapped", [this] { ++infoTaps; });
  }
  std::shared_ptr<Label> name;
  std::shared_ptr<Button> useButton;
  int infoTaps = 0;
};

// The two buttons are wired in different ways: the info button gets its action here, while
// useButton is only an outlet and SuggestionsScreen adds its target in code.
constexpr const char* kCellLayout = R"({"views": [{
  "class": "AddressCell", "frame": [0, 0, 320, 157], "selectionStyle": "none",
  "subviews": [
    {"class": "Label", "outlet": "name", "frame": [15, 10, 290, 20]},
    {"class": "Button", "outlet": "useButton", "frame": [15, 100, 290, 40], "title": "Use this Address"},
    {"class": "Button", "id": "info", "frame": [280, 10, 30, 30], "accessibilityLabel": "Info",
     "actions": {"touchUpInside": "infoTapped"}}]}]})";

// The word owner stands for the screen that loads the layout, which thereby becomes data source
// and delegate without any code in viewDidLoad.
constexpr const char* kScreenLayout = R"({"view": {
  "class": "View", "frame": [0, 0, 320, 480],
  "subviews": [{"class": "TableView", "outlet": "tableView", "frame": [0, 0, 320, 480],
                "dataSource": "owner", "delegate": "owner", "separatorStyle": "none"}]}})";

class SuggestionsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // The name matches the layout file SuggestionsScreen.json that the fixture writes.
  SuggestionsScreen() : ViewController("SuggestionsScreen") {}
  void bindLayout(LayoutBinder& b) override { b.outlet("tableView", table); }
  // Relies on the table outlet being bound before viewDidLoad. The first argument names the layout
  // file, the second the identifier used to dequeue its cells.
  void viewDidLoad() override { table->registerNib("AddressCell", "AddressSuggestionsCell"); }
  long numberOfSectionsInTableView(TableView&) override { return 2; }
  long tableViewNumberOfRowsInSection(TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                const IndexPath& indexPath) override {
    // The cast succeeds because the registered layout names AddressCell as the class of its root
    // view.
    auto cell = std::dynamic_pointer_cast<AddressCell>(
        tableView.dequeueReusableCellWithIdentifier("AddressSuggestionsCell", indexPath));
    cell->name->setText("Name " + indexPath.description());
    cell->useButton->setTag(indexPath.row);
    // A reused cell still has the target from its earlier row. Without this removal the targets
    // would pile up, and one tap would call pick several times.
    cell->useButton->removeTarget(this);
    cell->useButton->addTarget(
        this, [this](Control& button) { pick(button); }, kControlEventTouchUpInside);
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    return indexPath.section == 0 ? 174 : 157;
  }
  std::optional<double> tableViewHeightForHeaderInSection(TableView&, long) override { return 30; }
  std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long section) override {
    auto header = std::make_shared<View>(Rect(0, 0, 290, 30));
    auto label = std::make_shared<Label>(Rect(15, 0, 200, 30));
    label->setText(section == 0 ? "Recommended Addresses" : "Address You Entered");
    header->addSubview(label);
    return header;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    selectedRows.push_back(indexPath);
  }
  // The row under the button, found as the screen finds it: the button's middle in the table.
  void pick(Control& button) {
    // Works from the button's position instead of a stored row, so it stays right when a cell is
    // reused. For row 0.1, which begins at 30 + 174 = 204, the button's middle lies 120 points
    // down the cell, at 324, within that row's 204 to 378.
    Rect b = button.bounds();
    picked = table->indexPathForRowAtPoint(button.convertPointToView({b.midX(), b.midY()}, table.get()));
  }

  std::shared_ptr<TableView> table;
  std::optional<IndexPath> picked;
  std::vector<IndexPath> selectedRows;
};

class TableViewLayoutTest : public TableViewTest {
 protected:
  void SetUp() override {
    TableViewTest::SetUp();
    // Makes the class name in the layout text known, so the loader can build an AddressCell from
    // it.
    ViewClassRegistry::registerClass<AddressCell>("AddressCell");
    bundle = appHome / "QuorCheckoutLibrary.bundle";
    std::filesystem::create_directories(bundle / "layouts");
    // Each temporary stream closes at the end of its statement, so the layouts are complete on
    // disk before a test loads them.
    std::ofstream(bundle / "layouts" / "AddressCell.json") << kCellLayout;
    std::ofstream(bundle / "layouts" / "SuggestionsScreen.json") << kScreenLayout;
    Settings::set("BUNDLE_PATH", bundle.string());
  }
  std::filesystem::path bundle;
};

TEST_F(TableViewLayoutTest, CellsFromALayoutBindToTheCellAndButtonsInThemTakeTheTap) {
  auto suggestions = std::make_shared<SuggestionsScreen>();
  driver->setRootViewController(suggestions);
  auto& table = *suggestions->table;
  // The screen has several base classes, each of which may sit at its own address, so the cast
  // picks the base that the table's pointer refers to.
  EXPECT_EQ(table.dataSource().get(), static_cast<TableViewDataSource*>(suggestions.get()));
  EXPECT_EQ(table.delegate().get(), static_cast<TableViewDelegate*>(suggestions.get()));
  // The last row begins at 30 + 174 + 174 + 30 = 408 and ends at 565. Part of it lies within the
  // 480 points of the table, so it has a cell as well.
  ASSERT_EQ(table.visibleCells().size(), 3u);
  auto cell = std::dynamic_pointer_cast<AddressCell>(table.cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(cell && cell->name && cell->useButton);
  EXPECT_EQ(cell->reuseIdentifier(), "AddressSuggestionsCell");
  EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
  EXPECT_EQ(cell->name->superview(), cell->contentView()) << "layout subviews live in the content view";
  EXPECT_EQ(cell->frame(), Rect(0, 30 + 174 + 174 + 30, 320, 157));
  EXPECT_TRUE(table.warnings().empty());

  EXPECT_TRUE(driver->tapInRow(0, 1, "Use this Address"));
  EXPECT_EQ(suggestions->picked, (IndexPath{0, 1}));
  // The info button has no title, so the driver has to find it by its accessibility label.
  EXPECT_TRUE(driver->tapInRow(1, 0, "Info"));
  EXPECT_EQ(cell->infoTaps, 1);
  EXPECT_TRUE(suggestions->selectedRows.empty()) << "a button in a row does not select it";
  EXPECT_TRUE(driver->tapRowWithText("Name 1.0"));
  EXPECT_EQ(suggestions->selectedRows, (std::vector<IndexPath>{{1, 0}}));
  EXPECT_FALSE(driver->tapRowWithText("Nobody"));
}

TEST_F(TableViewLayoutTest, DequeueWithoutRegistrationOrWithABrokenLayout) {
  TableView table(Rect(0, 0, 320, 200));
  EXPECT_FALSE(table.dequeueReusableCellWithIdentifier("none"));
  // With an index path the call still yields a cell for an unknown identifier, where the shorter
  // form above returns null. The fallback carries the identifier that was asked for.
  auto fallback = table.dequeueReusableCellWithIdentifier("none", {0, 0});
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->reuseIdentifier(), "none");

  // Valid as a layout, but its root is a plain View and not a cell, so the table has to wrap it;
  // the new cell takes its height of 50 from the frame here.
  std::ofstream(bundle / "layouts" / "NotACell.json") << R"({"views": [{"class": "View", "frame": [0, 0, 300, 50],
      "subviews": [{"class": "Label", "text": "Inside"}]}]})";
  std::ofstream(bundle / "layouts" / "Broken.json") << "{ not json";
  table.registerNib("NotACell", "a");
  table.registerNib("Broken", "b");
  table.registerClass<TableViewCell>("c");
  auto wrapped = table.dequeueReusableCellWithIdentifier("a");
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->contentView()->subviews().size(), 1u) << "the layout's view becomes the content";
  EXPECT_EQ(wrapped->frame().height(), 50);
  // A layout that cannot be parsed still gives a usable cell with the registered identifier, so
  // the caller need not handle null.
  auto broken = table.dequeueReusableCellWithIdentifier("b");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->reuseIdentifier(), "b");
  EXPECT_EQ(table.dequeueReusableCellWithIdentifier("c")->reuseIdentifier(), "c");
  // Warnings add up over the whole test, so changing any dequeue above can change this number.
  EXPECT_EQ(table.warnings().size(), 3u);
}

// A settings-like screen: default-style cells with accessories and details, a custom and a
// titled section header, table header and footer, one selected row.
class SettingsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  void viewDidLoad() override {
    table = std::make_shared<TableView>(view()->bounds());
    table->setLayoutName("optionsTable");
    view()->addSubview(table);
    auto header = std::make_shared<View>(Rect(0, 0, 320, 40));
    auto title = std::make_shared<Label>(Rect(15, 5, 290, 30));
    title->setText("Please verify your address");
    header->addSubview(title);
    table->setTableHeaderView(header);
    auto footer = std::make_shared<View>(Rect(0, 0, 320, 56));
    auto link = std::make_shared<Button>(Rect(0, 20, 320, 36));
    link->setTitle("Privacy");
    footer->addSubview(link);
    table->setTableFooterView(footer);
    auto self = std::static_pointer_cast<SettingsScreen>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
  }
  long numberOfSectionsInTableView(TableView&) override { return 2; }
  long tableViewNumberOfRowsInSection(TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long section) override {
    return section == 1 ? std::optional<std::string>("Other") : std::nullopt;
  }
  // Null for section 1 leaves its title, Other, to serve as the header; section 0 has this view
  // and no title, so the dump covers both kinds.
  std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long section) override {
    if (section != 0) return nullptr;
    auto header = std::make_shared<View>(Rect(0, 0, 290, 30));
    auto label = std::make_shared<Label>(Rect(15, 0, 200, 30));
    label->setText("Options");
    header->addSubview(label);
    return header;
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                const IndexPath& indexPath) override {
    auto cell = tableView.dequeueReusableCellWithIdentifier("optionsCell");
    // The Subtitle style matters, because section 0 writes to detailTextLabel.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "optionsCell");
    if (indexPath.section == 0) {
      cell->textLabel()->setText(indexPath.row == 0 ? "Confirm Account Details" : "Receive a Verification Code");
      cell->detailTextLabel()->setText("by e-mail");
      if (indexPath.row == 0) {
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
      } else {
        auto accessory = std::make_shared<ImageView>(Rect(0, 0, 5, 10));
        accessory->setLayoutName("accessory");
        cell->setAccessoryView(accessory);
      }
    } else {
      cell->textLabel()->setText("Remember me");
      cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    return cell;
  }
  // Depends on the row alone: rows 0.0 and 1.0 are 49 points high and row 0.1 is 67.
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
    return indexPath.row == 0 ? 49.0 : 67.0;
  }
  std::shared_ptr<TableView> table;
};

// The golden file is rewritten when QUOR_UPDATE_GOLDEN is set.
TEST_F(TableViewTest, DumpShowsSectionsRowsAndTheirState) {
  // This test shows its own screen; the fixture's TableScreen is not loaded, so its table stays
  // null here.
  auto settings = std::make_shared<SettingsScreen>();
  driver->setRootViewController(settings);
  // Selects row 1.0 before the dump, so that the golden text includes a selected row.
  EXPECT_TRUE(driver->tapRowWithText("Remember me"));
  std::string dump = describe();
  auto golden = std::filesystem::path(QUOR_SOURCE_DIR) / "tests/platform/ui/golden/table_screen.txt";
  // Runs before the file is read back, so with the variable set the comparison is against the text
  // just written and the new file needs checking by eye.
  if (std::getenv("QUOR_UPDATE_GOLDEN")) std::ofstream(golden) << dump;
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dump, expected.str());
}

}  // namespace
}  // namespace quor::platform
