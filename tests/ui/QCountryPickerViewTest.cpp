/*
 * Checks a country picker that merges locales and plain strings into titled rows, lets one be
 * chosen from code or by turning a wheel, and reports each choice to observers. The fixture places
 * a picker in the form and collects the title of every reported choice in `reports`, so a test can
 * tell a silent change from a reported one. Tests fill the picker first, because selection works
 * on the rows already there, and then compare titles, reports, the wheel's position and lines of
 * the screen dump.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "records/QLocaleManager.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QCountryPickerView.h"
#include "ui/QLabel.h"

namespace quor {
namespace {

class QCountryPickerViewTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    picker = place(QCountryPickerView::create(), "countryPickerView");
    // `this` is the key under which the observer is registered, and TearDown removes it by the
    // same key. The lambda writes to the fixture, so it must not outlive it.
    picker->selectedLocaleObservable().addObserver(this, [this](const auto&, const auto& chosen) {
      auto item = std::dynamic_pointer_cast<QCountryPickerItem>(chosen);
      // A null choice or one of another type leaves a visible marker in `reports`, so it cannot
      // pass for an item with an empty title.
      reports.push_back(item ? item->titleLabel.value_or("") : "<not an item>");
    });
  }
  void TearDown() override {
    picker->selectedLocaleObservable().removeObserver(this);
    FormFieldTest::TearDown();
  }
  // The range constructor turns each locale pointer into the picker's element type, which also
  // accepts plain strings.
  static std::vector<QCountryPickerView::Element> elements(const std::vector<std::shared_ptr<QLocale>>& locales) {
    return {locales.begin(), locales.end()};
  }
  std::vector<QCountryPickerView::Element> table() const {
    return elements(QLocaleManager::sharedInstance()->setupQLocaleList());
  }
  std::shared_ptr<QLocale> row(const std::string& language, const std::string& country) const {
    return QLocaleManager::sharedInstance()->localeFromLanguageCode(language, country);
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& item : picker->qLocaleList()) out.push_back(item->titleLabel.value_or(""));
    return out;
  }
  static std::optional<std::string> countryOnly(const QLocale& l) { return l.fullCountryName; }

  std::shared_ptr<QCountryPickerView> picker;
  std::vector<std::string> reports;
};

// Rows are keyed by title, so the title function decides how many survive. By country alone the
// table gives 21 rows; adding the language to non-English rows keeps three more apart, which makes
// 24.
TEST_F(QCountryPickerViewTest, RowsAreMergedByTitleAndSortedByCharacterValues) {
  struct Case {
    const char* name;
    QCountryPickerItem::TitleFunction title;
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {"country only", countryOnly, 21},
      {"with language",
       [](const QLocale& l) -> std::optional<std::string> {
         if (l.languageCode == "en") return l.fullCountryName;
         // Both optionals are dereferenced unchecked, so each non-English row of the table must
         // have a country name and a language name.
         return *l.fullCountryName + " (" + *l.languageFullName + ")";
       },
       24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new picker, since filling adds to the rows already present and the first
    // case's titles would be counted in the second.
    auto fresh = QCountryPickerView::create();
    fresh->setupViewWithArray(table(), c.title);
    EXPECT_EQ(fresh->qLocaleList().size(), c.rows);
    // Filling again with the same array adds nothing.
    fresh->setupViewWithArray(table(), c.title);
    EXPECT_EQ(fresh->qLocaleList().size(), c.rows);
  }

  // Plain strings are title-only rows; lower-case and accented titles sort after capitals.
  picker->setupViewWithArray({std::string("zebra"), std::string("Émirats"), row("en", "US"), std::string("Zambia")},
                             countryOnly);
  // The order follows character values, not a dictionary: "Z" (0x5A) comes before "z" (0x7A), and
  // "É" (0xC9) comes after both.
  EXPECT_EQ(titles(), (std::vector<std::string>{"United States", "Zambia", "zebra", "Émirats"}));
  // A second, different array leaves the union; a decomposed "É" is the same title.
  picker->setupViewWithArray({std::string("E\xCC\x81mirats"), row("fr", "FR")}, countryOnly);
  // Four titles plus "France" make five, as the decomposed spelling adds no row of its own.
  EXPECT_EQ(titles(), (std::vector<std::string>{"France", "United States", "Zambia", "zebra", "Émirats"}));
  // Filling the list is not a choice, so observers hear nothing.
  EXPECT_TRUE(reports.empty());
}

TEST_F(QCountryPickerViewTest, SelectionInCodeReportsLikeATurn) {
  picker->setupViewWithArray(table(), countryOnly);
  auto atlantis = std::make_shared<QLocale>();
  atlantis->fullCountryName = "Atlantis";
  // No row is titled "Atlantis", so the picker falls back to its first row, "Argentina", and
  // reports that like any other choice.
  picker->setToSelectedLocale(atlantis);
  EXPECT_EQ(reports, std::vector<std::string>{"Argentina"});
  EXPECT_EQ(line("countryPickerView"), "QCountryPickerView countryPickerView closed");
  EXPECT_EQ(picker->titleLabel()->text(), "Argentina");

  picker->setToSelectedLocale(row("es", "ES"));
  picker->setToSelectedLocaleFromCountryCode("IE");
  picker->setToSelectedLocaleFromFullCountryName("France");
  picker->setToSelectedLocaleFromFullCountryName("France");  // the same item again still reports
  // The lower-case "es" finds no row although "ES" is in the table, so this too falls back to the
  // first row and adds the last "Argentina" below.
  picker->setToSelectedLocaleFromCountryCode("es");          // codes match exactly
  EXPECT_EQ(reports, (std::vector<std::string>{"Argentina", "Spain", "Ireland", "France", "France", "Argentina"}));
  EXPECT_EQ(picker->selectedLocale(), picker->qLocaleList().front());

  // Title-only rows never match a code or a name; an empty list selects nothing.
  auto plain = QCountryPickerView::create();
  // With no rows there is nothing to fall back to, so the selection stays null.
  plain->setToSelectedLocaleFromCountryCode("ES");
  EXPECT_EQ(plain->selectedLocale(), nullptr);
  plain->setupViewWithArray({std::string("Spain"), std::string("France")}, countryOnly);
  // The string "Spain" carries no country code, so the lookup misses and the first row in sorted
  // order, "France", is taken.
  plain->setToSelectedLocaleFromCountryCode("ES");
  EXPECT_EQ(plain->titleLabel()->text(), "France");
}

TEST_F(QCountryPickerViewTest, NewLanguageKeepsTheChoiceWithoutReporting) {
  std::string language = "en";
  const std::map<std::string, std::string> french = {
      {"Spain", "Espagne"}, {"France", "France"}, {"United States", "États-Unis"}, {"Ireland", "Irlande"}};
  // The title function captures `language` by reference, so changing that variable changes the
  // titles the picker gets when it asks again.
  picker->setupViewWithArray({row("en", "US"), row("fr", "FR"), row("es", "ES"), row("en", "IE")},
                             [&](const QLocale& l) -> std::optional<std::string> {
                               // `at` throws for a country absent from the map, so every row used
                               // here needs a French entry.
                               return language == "fr" ? french.at(*l.fullCountryName) : *l.fullCountryName;
                             });
  picker->setToSelectedLocaleFromCountryCode("ES");
  // The English order is France, Ireland, Spain, United States, which puts Spain at index 2. In
  // French, "Espagne" sorts first and the same choice moves to index 0.
  EXPECT_EQ(picker->countryPicker()->selectedRowInComponent(0), 2);
  auto chosen = picker->selectedLocale();

  language = "fr";
  picker->updateWithNewLocale(row("fr", "FR"));
  EXPECT_EQ(titles(), (std::vector<std::string>{"Espagne", "France", "Irlande", "États-Unis"}));
  EXPECT_EQ(picker->countryPicker()->selectedRowInComponent(0), 0);
  EXPECT_EQ(picker->titleLabel()->text(), "Espagne");
  // This compares pointers: the chosen item itself survives the change and is not replaced by an
  // equal one.
  EXPECT_EQ(picker->selectedLocale(), chosen);
  EXPECT_EQ(reports, std::vector<std::string>{"Spain"});
}

TEST_F(QCountryPickerViewTest, WheelOpensOnATapAndClosesWhenFocusMoves) {
  picker->setupViewWithArray(table(), countryOnly);
  // The driver finds its target by visible text, so "United States" must be the current choice
  // before the tap below.
  picker->setToSelectedLocaleFromCountryCode("US");
  auto field = place(std::make_shared<platform::TextField>(platform::Rect(0, 0, 375, 40)), "nextField");
  EXPECT_EQ(picker->frame().height(), 40);
  EXPECT_EQ(picker->intrinsicContentSize().height, 40);

  ASSERT_TRUE(driver->tap("United States"));
  EXPECT_TRUE(picker->editing());
  EXPECT_TRUE(picker->isFirstResponder());
  // Opening adds 162 points to the closed height of 40.
  EXPECT_EQ(picker->frame().height(), 202);
  EXPECT_EQ(line("countryPickerView"), "QCountryPickerView countryPickerView open");
  // Rows count from zero, so 20 is the last of the 21.
  EXPECT_EQ(line("countryPicker"), "PickerView countryPicker rows=21 selected=20 \"United States\"");

  ASSERT_TRUE(driver->turnWheelTo("countryPicker", "Spain"));
  EXPECT_EQ(picker->titleLabel()->text(), "Spain");
  EXPECT_EQ(reports, (std::vector<std::string>{"United States", "Spain"}));

  // Another field taking the focus asks the picker to give it up, which closes the wheel.
  driver->tap(field);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_FALSE(picker->editing());
  EXPECT_EQ(picker->frame().height(), 40);
  // A closed wheel cannot be turned, so the driver returns false.
  EXPECT_FALSE(driver->turnWheel("countryPicker", 0));

  // The mark flips the wheel; a single tap opens it without `editing`, and the mark still opens.
  ASSERT_TRUE(driver->tap("Choose country"));
  EXPECT_EQ(line("countryPickerView"), "QCountryPickerView countryPickerView open");
  ASSERT_TRUE(driver->tap("Choose country"));
  EXPECT_EQ(line("countryPickerView"), "QCountryPickerView countryPickerView closed");
  picker->handleSingleTap();
  EXPECT_EQ(picker->intrinsicContentSize().height, 202);
  EXPECT_FALSE(picker->editing());
  // `editing` is still false although the wheel is open, so this call starts editing and leaves
  // the height at 202 instead of closing the wheel.
  picker->toggleCountryPickerView();
  EXPECT_TRUE(picker->editing());
  EXPECT_EQ(picker->intrinsicContentSize().height, 202);
}

}  // namespace
}  // namespace quor
