/*
 * Puts a one-column wheel on the screen from OneScreenTest and moves it both by code and by driver
 * turns. One Colours object is its data source and its delegate, so the test changes the row list
 * and reads back the reported turns in the same place. The driver finds the wheel by its layout
 * name.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/ui/PickerView.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using ::testing::HasSubstr;

class Colours : public PickerViewDataSource, public PickerViewDelegate {
 public:
  long numberOfComponentsInPickerView(PickerView&) override { return 1; }
  long pickerViewNumberOfRowsInComponent(PickerView&, long) override { return static_cast<long>(names.size()); }
  // Indexes names without a check, so row must lie below the count given by
  // pickerViewNumberOfRowsInComponent.
  std::optional<std::string> pickerViewTitleForRow(PickerView&, long row, long) override {
    return names[static_cast<std::size_t>(row)];
  }
  void pickerViewDidSelectRow(PickerView&, long row, long) override { turns.push_back(row); }
  std::vector<std::string> names{"Red", "Green", "Blue"};
  std::vector<long> turns;
};

class PickerViewTest : public OneScreenTest {
 protected:
  void SetUp() override {
    // Must run first, as it creates the screen to which the wheel is added.
    OneScreenTest::SetUp();
    wheel = std::make_shared<PickerView>(Rect{0, 200, 375, 162});
    wheel->setLayoutName("wheel");
    wheel->setDataSource(colours);
    wheel->setDelegate(colours);
    screen->view()->addSubview(wheel);
  }
  std::shared_ptr<PickerView> wheel;
  std::shared_ptr<Colours> colours = std::make_shared<Colours>();
};

// Code selects silently; the customer's turn tells the delegate.
TEST_F(PickerViewTest, OnlyATurnTellsTheDelegate) {
  EXPECT_THAT(driver->describe(), HasSubstr("PickerView wheel rows=3 selected=0 \"Red\""));
  wheel->selectRow(2, 0, true);
  EXPECT_EQ(wheel->selectedRowInComponent(0), 2);
  EXPECT_TRUE(colours->turns.empty());

  EXPECT_TRUE(driver->turnWheel("wheel", 1));
  EXPECT_TRUE(driver->turnWheelTo("wheel", "Blue"));
  // Three rows have the indexes 0 to 2, so row 3 is refused, like a title that no row has; neither
  // attempt adds to turns.
  EXPECT_FALSE(driver->turnWheel("wheel", 3));
  EXPECT_FALSE(driver->turnWheelTo("wheel", "Black"));
  EXPECT_EQ(colours->turns, (std::vector<long>{1, 2}));
  EXPECT_THAT(driver->describe(), HasSubstr("PickerView wheel rows=3 selected=2 \"Blue\""));

  // Fewer rows after a reload keep the selection inside the list; a hidden wheel cannot be turned.
  colours->names = {"Cyan"};
  wheel->reloadAllComponents();
  EXPECT_EQ(wheel->selectedRowInComponent(0), 0);
  wheel->setHidden(true);
  EXPECT_FALSE(driver->turnWheel("wheel", 0));
  EXPECT_EQ(colours->turns.size(), 2u);
}

}  // namespace
}  // namespace quor::platform
