/*
 * Tests an address line that offers suggestions while the customer types. A small host screen
 * places it over a city field and records the picked addresses. Text typed by the driver leads,
 * after a pause on the simulated clock, to an autocomplete request to the sandbox; the details of
 * each prediction are then fetched and cached, and the rows are shown. The tests cover the number
 * of rows, late answers, the countries and languages that ask, and the choice of a row by tapping.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "tests/services/AddressLookupFixture.h"
#include "tests/support/ScreenTest.h"
#include "text/QFieldRules.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QViewController.h"

namespace quor {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// A small screen with the suggesting address line over a second field, hearing the picks.
class SuggestionHost : public QViewController, public suggestionViewDelegate {
 public:
  std::optional<std::string> accessibilityScreenName() override { return std::string("Suggestions"); }
  void viewDidLoad() override {
    QViewController::viewDidLoad();
    line1 = QGlobalFormTextFieldSuggested::create();
    line1->setFrame({0, 80, 375, 60});
    line1->setUpWithValidationRuleFactory({.placeHolderString = "Address Label",
                                           .validationRuleFactory = QFieldRules::validationAddressLine1ofCountry(),
                                           .returnKeyType = platform::ReturnKeyType::Next});
    line1->setDelegate(std::static_pointer_cast<SuggestionHost>(shared_from_this()));
    line1->reset();
    city = QGlobalFormTextField2::create();
    city->setFrame({0, 140, 375, 60});
    city->setUpWithValidationRule({.placeHolderString = "City"});
    view()->addSubview(line1);
    view()->addSubview(city);
    mutableVisibleTextFields() = {line1, city};
  }
  // Picks are kept as they arrive, so a test can check both how many there were and what each
  // contained.
  void getUserSelectedAddress(const std::shared_ptr<QBaseAddress>& address) override { picks.push_back(address); }

  std::shared_ptr<QGlobalFormTextFieldSuggested> line1;
  std::shared_ptr<QGlobalFormTextField2> city;
  std::vector<std::shared_ptr<QBaseAddress>> picks;
};

// Fixture with the host screen on show and a US locale set, which is a country that asks for
// suggestions.
class QGlobalFormTextFieldSuggestedTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    testing::pointMapServiceAt(*sandbox);
    screen = show<SuggestionHost>();
    setLocale("en", "US");
  }
  void TearDown() override {
    testing::clearMapServiceSettings();
    ScreenTest::TearDown();
  }
  void setLocale(const std::string& language, const std::string& country) {
    // A language and country pair without a row gives null, and the ASSERT stops before it is
    // handed to the field.
    auto locale = QLocaleManager::sharedInstance()->localeFromLanguageCode(language, country);
    ASSERT_TRUE(locale);
    screen->line1->updateWithNewLocale(locale);
  }
  // Types into address line 1 and lets the typing pause pass.
  void typeAddress(const std::string& text) {
    driver->tap(screen->line1->textField());
    // Typed text is added to what the field already holds: "Queen" followed by " Street W" asks
    // for "Queen Street W". Tests that need a fresh text delete the old one first.
    driver->type(text);
    driver->advance(QGlobalFormSuggestionView::kSuggestionDelay);
  }
  // Gives the indices of the rows on show in ascending order, so a gap between visible rows would
  // be noticed as well as a wrong number.
  std::vector<std::size_t> shownRows() const {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < QGlobalFormSuggestionView::kNumberOfRows; ++i)
      if (!screen->line1->suggestionView()->rowAtIndex(i)->isHidden()) rows.push_back(i);
    return rows;
  }
  // The count runs over the whole test and is not reset, so callers compare it with an earlier
  // value or a running total.
  std::size_t autocompleteRequests() const { return sandbox->requestsTo(testing::kAutocompletePath).size(); }
  // Adds `count` places whose descriptions start with `prefix` to the sandbox's US places.
  void addPlaces(const std::string& prefix, int count) {
    // Each place gets an id such as Tenth0 and a description such as "Tenth 0 Road, Town, USA". A
    // component lists its type, its long name and its short name, and these make the place resolve
    // to an address and so earn a row.
    sandbox->withState([&](json& state) {
      for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        state["places"]["places"].push_back(
            {{"place_id", prefix + n},
             {"country", "US"},
             {"description", prefix + " " + n + " Road, Town, USA"},
             {"components", json::array({json::array({"route", prefix + " " + n + " Road", "Rd"}),
                                         json::array({"locality", "Town", "Town"})})}});
      }
    });
  }

  std::shared_ptr<SuggestionHost> screen;
};

// Ten predictions meet seven rows, so the last three are dropped.
TEST_F(QGlobalFormTextFieldSuggestedTest, RowsFollowTheNumberOfPredictions) {
  addPlaces("Tenth", 10);
  typeAddress("Tenth");
  ASSERT_TRUE(waitFor([&] { return shownRows().size() == 7; }));
  EXPECT_EQ(shownRows(), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  expectDumpMatches("suggestions_ten.txt");

  // Three predictions: rows 3 to 6 hidden, rows 0 to 2 retitled.
  for (int i = 0; i < 5; ++i) driver->deleteBackward();
  typeAddress("Main Street");
  // Every details answer in: the three places cached.
  ASSERT_TRUE(waitFor([&] {
    return GoogleAddressHelper::cachedSuggestion("us-2") && GoogleAddressHelper::cachedSuggestion("us-3") &&
           GoogleAddressHelper::cachedSuggestion("us-nodetails");
  }));
  // The third place has no address: its row is hidden too.
  EXPECT_EQ(shownRows(), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(screen->line1->suggestionView()->rowAtIndex(1)->currentTitle(), "12 Main Street, Portland, OR, USA");
  // The wrapper grows over the fields below by the rows it shows.
  const double listHeight = screen->line1->suggestionView()->intrinsicContentSize().height;
  EXPECT_GT(listHeight, 0);
  // The field's own height is 60, as set by the host, and the list adds its height to that.
  EXPECT_EQ(screen->line1->frame().height(), 60 + listHeight);
}

// Three situations in turn: typing without a pause, an answer overtaken by a newer one, and an
// answer that arrives after the field was left.
TEST_F(QGlobalFormTextFieldSuggestedTest, TypingIsDebouncedAndStaleAnswersNeverFillTheList) {
  setLocale("en", "AU");
  driver->tap(screen->line1->textField());
  driver->type("Col");
  driver->advance(0.1);
  // The second "l" comes before the pause is over and starts it again. That is why one request
  // goes out, for "Coll", and none for "Col".
  driver->type("l");
  driver->advance(0.1);
  EXPECT_EQ(autocompleteRequests(), 0u);
  driver->advance(QGlobalFormSuggestionView::kSuggestionDelay);
  ASSERT_TRUE(waitFor([&] { return autocompleteRequests() == 1; }));
  EXPECT_EQ(sandbox->lastRequestTo(testing::kAutocompletePath)->param("input"), "Coll");
  ASSERT_TRUE(waitFor([&] { return shownRows().size() == 1; }));
  // No pause passes between these deletions and the typing of "Queen", so the emptied field sends
  // no request and the total goes from 1 to 2.
  for (int i = 0; i < 4; ++i) driver->deleteBackward();

  // The answer to "Queen" is held back; "Queen Street W" is answered first, then the late one arrives.
  auto late = [](const char* placeId, const char* description) {
    sandbox::Sandbox::Scenario scenario;
    scenario.status = 200;
    scenario.body = json({{"predictions", json::array({{{"place_id", placeId}, {"description", description}},
                                                       {{"place_id", "nz-2"}, {"description", "Lambton"}}})}})
                        .dump();
    scenario.delaySeconds = 5;
    return scenario;
  };
  auto title = [&] { return screen->line1->suggestionView()->rowAtIndex(0)->currentTitle(); };
  // The script applies to the next request on this path, so it has to be in place before "Queen"
  // is typed.
  sandbox->scriptNext(testing::kAutocompletePath, late("nz-1", "1 Queen Street, Auckland, New Zealand"));
  setLocale("en", "CA");
  typeAddress("Queen");
  ASSERT_TRUE(waitFor([&] { return autocompleteRequests() == 2; }));
  typeAddress(" Street W");
  ASSERT_TRUE(waitFor([&] { return title() == "100 Queen Street West, Toronto, ON, Canada"; }));
  driver->advance(5);
  ASSERT_TRUE(waitFor([&] { return GoogleAddressHelper::cachedSuggestion("nz-2") != nullptr; }));
  // Remaining work is run to its end before the list is checked; otherwise the title could look
  // right just because a late change was still waiting.
  driver->drain();
  EXPECT_EQ(shownRows(), std::vector<std::size_t>{0});
  EXPECT_EQ(title(), "100 Queen Street West, Toronto, ON, Canada");

  // Leaving the field closes the list; an answer on its way then fills nothing.
  sandbox->scriptNext(testing::kAutocompletePath, late("ca-2", "1 Rue Sainte-Catherine, Montréal, QC, Canada"));
  typeAddress("x");
  // The fourth request of this test, after "Coll", "Queen" and "Queen Street W".
  ASSERT_TRUE(waitFor([&] { return autocompleteRequests() == 4; }));
  driver->pressReturn();
  EXPECT_TRUE(shownRows().empty());
  EXPECT_TRUE(screen->city->textField()->isFirstResponder());
  driver->advance(5);
  // This time ca-2 is the marker, since nz-2 is already cached from the earlier answer and would
  // end the wait at once.
  ASSERT_TRUE(waitFor([&] { return GoogleAddressHelper::cachedSuggestion("ca-2") != nullptr; }));
  driver->drain();
  EXPECT_TRUE(shownRows().empty());
}

// The country decides whether a request goes out, and the language decides what it asks for.
TEST_F(QGlobalFormTextFieldSuggestedTest, OnlyFourCountriesAskAndOnlyEnglishOrFrenchIsSent) {
  struct Case {
    const char* language;
    const char* country;
    std::optional<std::string> sent;  // the language parameter, none when no request goes out
  };
  const std::vector<Case> cases = {{"en", "US", "en"},         {"en", "AU", "en"},         {"en", "NZ", "en"},
                                   {"fr", "CA", "fr"},         {"en", "CA", "en"},         {"en", "GB", std::nullopt},
                                   {"fr", "FR", std::nullopt}, {"es", "MX", std::nullopt}, {"pt", "BR", std::nullopt},
                                   {"en", "IE", std::nullopt}, {"en", "SG", std::nullopt}, {"zh", "CN", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "-" + c.country);
    setLocale(c.language, c.country);
    const std::size_t before = autocompleteRequests();
    typeAddress("a");
    // Clearing the field and letting the pause pass sends a second request in the countries that
    // ask, which is why two are expected below. It also leaves the field empty for the next case.
    driver->deleteBackward();
    driver->advance(QGlobalFormSuggestionView::kSuggestionDelay);
    if (!c.sent) {
      // The condition is never true, so this simply gives an unwanted request a tenth of a second
      // to turn up. Its result is ignored on purpose.
      waitFor([] { return false; }, 0.1);
      EXPECT_EQ(autocompleteRequests(), before);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return autocompleteRequests() == before + 2; }));
    // The count taken before typing is also the index of the first new request, the one for "a".
    auto sent = sandbox->requestsTo(testing::kAutocompletePath)[before];
    EXPECT_EQ(sent.param("language"), *c.sent);
    EXPECT_EQ(sent.param("components"), std::string("country:") + c.country);
  }

  // A Spanish or Chinese locale in a suggesting country asks in English.
  for (const char* language : {"es", "zh"}) {
    SCOPED_TRACE(language);
    // The manager's locale is shared, so a copy is altered and not the original.
    auto locale = std::dynamic_pointer_cast<QLocale>(
        QLocaleManager::sharedInstance()->localeFromLanguageCode("en", "US")->copy());
    auto foreign =
        QLocaleManager::sharedInstance()->localeFromLanguageCode(language, language == std::string("es") ? "ES" : "CN");
    ASSERT_TRUE(foreign);
    // Only the language is exchanged. The country remains US, so the field still asks, and the
    // request has to fall back to English.
    locale->languageEnum = foreign->languageEnum;
    locale->languageCode = foreign->languageCode;
    screen->line1->updateWithNewLocale(locale);
    const std::size_t before = autocompleteRequests();
    typeAddress("b");
    ASSERT_TRUE(waitFor([&] { return autocompleteRequests() == before + 1; }));
    EXPECT_EQ(sandbox->lastRequestTo(testing::kAutocompletePath)->param("language"), "en");
    driver->deleteBackward();
  }
}

// Compares a drag with a tap on the same row, then measures how long the list stays after a
// choice.
TEST_F(QGlobalFormTextFieldSuggestedTest, ATapPicksAndTheListHidesHalfASecondLaterWhileADragPicksNothing) {
  typeAddress("Main Street");
  ASSERT_TRUE(waitFor([&] { return shownRows().size() == 2; }));
  auto row = screen->line1->suggestionView()->rowAtIndex(1);

  // A finger dragged off the row: touch-up-outside, no choice, the list stays.
  int outside = 0;
  // The handler counts into a local variable by reference, which proves that the drag really ended
  // outside the row and was not simply missed.
  row->addTarget(
      this, [&](platform::Control&) { ++outside; }, platform::kControlEventTouchUpOutside);
  EXPECT_TRUE(driver->drag(row, 0, 30));
  EXPECT_EQ(outside, 1);
  EXPECT_TRUE(screen->picks.empty());
  EXPECT_EQ(shownRows().size(), 2u);

  EXPECT_TRUE(driver->tap(row));
  ASSERT_EQ(screen->picks.size(), 1u);
  ASSERT_TRUE(screen->picks[0]);
  EXPECT_EQ(screen->picks[0]->line1, "12 Main Street");
  EXPECT_EQ(screen->picks[0]->postalCode, "97201");
  EXPECT_TRUE(row->isSelected());
  // The two steps enclose the moment of hiding: at 0.49 seconds the rows are still there, and at
  // 0.50 they are gone.
  driver->advance(0.49);
  EXPECT_EQ(shownRows().size(), 2u);
  driver->advance(0.01);
  EXPECT_TRUE(shownRows().empty());
  EXPECT_FALSE(row->isSelected());
  // The wrapper gives back the height it took for the list, so the city field below is uncovered
  // again.
  EXPECT_EQ(screen->line1->frame().height(), 60);
}

}  // namespace
}  // namespace quor
