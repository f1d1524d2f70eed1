/*
 * Tests a drop-down wheel of provinces or counties together with the object that fills it and
 * reports picks. Taps and wheel turns go through the driver to the drop-down, and the picked names
 * come back through the delegate, where the tests compare the whole list. Whether a pick also
 * closes the wheel depends on the row in the band and on the pick before it.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QPickerView.h"
#include "ui/QStatePicker.h"

namespace quor {
namespace {

class Picks : public QStatePickerDelegate {
 public:
  // Keeps repeats and order, so a pick reported twice or not at all shows up in the comparison.
  void stateOrCountySelected(const std::string& name) override { names.push_back(name); }
  std::vector<std::string> names;
};

class QStatePickerTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    dropDown = place(QPickerView::create(), "provinceDropDown");
    states = std::make_shared<QStatePicker>();
    states->setPicker(dropDown);
    states->setDelegate(picks);
    states->populatePickerWithESStates();
    dropDown->setInitialText("Province (ES)");
  }
  // A tap on the wheel `dy` points below its top.
  void tapWheelAt(double dy) {
    auto wheel = dropDown->pickerView();
    // The driver taps in window coordinates, so the point is converted from the wheel's own.
    platform::Point p = wheel->convertPointToView({wheel->bounds().midX(), dy}, nullptr);
    driver->tapAt(p);
  }
  void open() {
    // The button toggles, so pressing it on an open wheel would close it. A failed assertion here
    // leaves only this helper, and the test that called it goes on.
    ASSERT_FALSE(dropDown->isPickerViewShown());
    ASSERT_TRUE(driver->tap(dropDown->showOptionsButton()));
    ASSERT_TRUE(dropDown->isPickerViewShown());
  }

  std::shared_ptr<QPickerView> dropDown;
  std::shared_ptr<QStatePicker> states;
  std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

// The band is the wheel's middle row: (162 - 32) / 2 = 65 points in from the top and the bottom.
TEST_F(QStatePickerTest, FirstTapPicksTheBandsRowAndATapOnTheBandCloses) {
  EXPECT_EQ(line("provinceDropDown"), "QPickerView provinceDropDown closed");
  EXPECT_EQ(line("selectedValueLabel"), "Label selectedValueLabel \"Province (ES)\"");
  EXPECT_EQ(dropDown->selectedValueLabel()->textColor(), platform::Color::white(0.8));
  EXPECT_EQ(dropDown->frame().height(), 60);

  open();
  // The open height is the closed 60 plus the wheel's 162.
  EXPECT_EQ(dropDown->frame().height(), 222);
  EXPECT_EQ(line("pickerView"), "PickerView pickerView rows=52 selected=0 \"Alava\"");
  // A first tap above the band still picks the row in the band, and leaves the wheel open.
  tapWheelAt(30);
  // The band runs from 65 to 65 + 32 = 97, so 30 lies above it. Row 0 is in the band, and that is
  // the row picked.
  EXPECT_EQ(picks->names, std::vector<std::string>{"Alava"});
  EXPECT_EQ(dropDown->displayLabelText(), "Alava");
  EXPECT_EQ(dropDown->selectedValueLabel()->textColor(), platform::Color::white(0.2));
  EXPECT_TRUE(dropDown->isPickerViewShown());
  // 150 lies below the band and 81 is its middle. With a pick already made, the first leaves the
  // wheel open and the second closes it, and neither reports a name again.
  tapWheelAt(150);
  EXPECT_TRUE(dropDown->isPickerViewShown());
  tapWheelAt(81);
  EXPECT_FALSE(dropDown->isPickerViewShown());
  EXPECT_EQ(line("provinceDropDown"), "QPickerView provinceDropDown closed");
  EXPECT_EQ(picks->names, std::vector<std::string>{"Alava"});
}

TEST_F(QStatePickerTest, FreshListFirstTapOnTheBandPicksAndCloses) {
  states->populatePickerWithIRStates();
  open();
  // Row 0 is already in the band, so this one tap is both the first pick and the tap that closes.
  tapWheelAt(81);
  EXPECT_EQ(picks->names, std::vector<std::string>{"Carlow"});
  EXPECT_FALSE(dropDown->isPickerViewShown());
}

TEST_F(QStatePickerTest, TurningBackToThePreviousPickCloses) {
  open();
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Madrid"));
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Málaga"));
  EXPECT_TRUE(dropDown->isPickerViewShown());
  EXPECT_EQ(dropDown->displayLabelText(), "Málaga");
  // Málaga is already the previous pick, so choosing it again closes the wheel. It is still
  // reported, which is why the name appears twice below.
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Málaga"));
  EXPECT_FALSE(dropDown->isPickerViewShown());
  EXPECT_EQ(picks->names, (std::vector<std::string>{"Madrid", "Málaga", "Málaga"}));
  EXPECT_EQ(states->previouslySelectedItem(), "Málaga");
}

TEST_F(QStatePickerTest, ButtonAloneNeverPicksAndHiddenControlShowsClosed) {
  open();
  ASSERT_TRUE(driver->tap(dropDown->showOptionsButton()));
  EXPECT_FALSE(dropDown->isPickerViewShown());
  // Opening and closing with the button leaves "Alava" in the band without counting it as the
  // user's choice.
  EXPECT_FALSE(states->hasBeenSetByUser());

  open();
  // This hides the whole control, not just the wheel, and does so while the wheel is open. Showing
  // it again gives the closed height of 60, not 222.
  dropDown->hidePickerView();
  EXPECT_TRUE(dropDown->isPickerViewHidden());
  EXPECT_EQ(dropDown->frame().height(), 0);
  EXPECT_EQ(line("provinceDropDown"), "QPickerView provinceDropDown hidden");
  EXPECT_EQ(line("selectedValueLabel"), "");
  dropDown->showPickerView();
  EXPECT_EQ(dropDown->frame().height(), 60);
  EXPECT_FALSE(dropDown->isPickerViewShown());
  EXPECT_EQ(line("provinceDropDown"), "QPickerView provinceDropDown closed");
}

// Mended: a pick from Spain's list does not survive a switch to Ireland's.
TEST_F(QStatePickerTest, AnotherCountrysListClearsThePick) {
  open();
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Madrid"));
  // Filling in the same country's list again keeps the pick; only the change to the other list
  // clears it.
  states->populatePickerWithESStates();
  EXPECT_TRUE(states->hasBeenSetByUser());
  states->populatePickerWithIRStates();
  EXPECT_FALSE(states->hasBeenSetByUser());
  EXPECT_EQ(line("pickerView"), "PickerView pickerView rows=26 selected=0 \"Carlow\"");
  // The wheel is still open after the switch, and with the old pick cleared this tap counts as a
  // first one: it reports row 0, "Carlow", and closes.
  tapWheelAt(81);
  EXPECT_EQ(picks->names, (std::vector<std::string>{"Madrid", "Carlow"}));
  EXPECT_FALSE(dropDown->isPickerViewShown());
}

}  // namespace
}  // namespace quor
