/*
 * Opens the address form for one country after another and checks which fields show, in what
 * order, with which limits, and what a change of country keeps or undoes. A test shows a screen
 * through the fixture, acts on it by tapping and typing or by selecting a country, then reads the
 * screen's outlets and its address record. Broad layout checks turn the view tree into text and
 * compare it with golden files, while narrower ones follow a single rule. Lookups are answered by
 * the sandbox after a delay, so tests that depend on an answer wait for the request or for the
 * filled field.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/address/QBaseAddressViewController.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QLocaleManager.h"
#include "tests/services/AddressLookupFixture.h"
#include "tests/support/FieldParts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QPickerView.h"

namespace quor {
namespace {

using Screen = QBaseAddressViewController;

// Shared fixture: it finds locales, opens forms, and renders a form as text for the golden
// comparisons.
class AddressFormTest : public testing::ScreenTest {
 protected:
  // The base set-up runs first, and the map service is pointed at the sandbox before a test opens
  // a form. TearDown undoes the two in reverse order.
  void SetUp() override {
    ScreenTest::SetUp();
    testing::pointMapServiceAt(*sandbox);
  }
  void TearDown() override {
    testing::clearMapServiceSettings();
    ScreenTest::TearDown();
  }

  // The supported locale of a country (English where the country has it); India, which has no
  // row, as a country of its own.
  static std::shared_ptr<QLocale> country(const std::string& code) {
    // Languages are tried in the order listed and the first row found wins, so Canada comes back
    // in English although it has a French row too. A code without a row in any of the six
    // languages falls through to the India locale below, whatever the code was.
    auto manager = QLocaleManager::sharedInstance();
    for (const char* language : {"en", "es", "fr", "pt", "pl", "zh"}) {
      if (auto row = manager->localeFromLanguageCode(language, code)) return row;
    }
    auto india = std::make_shared<QLocale>();
    india->countryEnum = QCountryIN;
    india->shortCountryName = "IN";
    india->fullCountryName = "India";
    india->languageCode = "en";
    return india;
  }
  // Every supported locale, and India.
  static Screen::LocaleList countries() {
    // The auto variable is a copy of the manager's list, so adding India here does not change the
    // shared list that other tests measure against.
    auto list = QLocaleManager::sharedInstance()->qlocaleList();
    list.push_back(country("IN"));
    return list;
  }
  std::shared_ptr<Screen> open(const std::string& code, std::shared_ptr<QBaseAddress> address = nullptr,
                               bool billing = false) {
    // The country goes in as a separate locale object, found by its own lookup, and not as an
    // entry picked from the list. A null address opens the form without a stored record.
    return show(Screen::initAsBillingAddress(billing, address, countries(), country(code)));
  }

  // One line per shown field, top to bottom: outlet, label, limit, mask, keyboard, required.
  static std::string table(Screen& screen) {
    // Walks the view tree depth first, in subview order. The lambda is held in a std::function
    // because it has to call itself. A hidden view ends its branch, so nothing inside a hidden row
    // is printed even if it is not hidden itself.
    std::ostringstream out;
    std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
      // The form's own rows only: not the heading, country picker, breadcrumb or footer.
      if (v->isHidden() || std::dynamic_pointer_cast<QCountryPickerView>(v) || std::dynamic_pointer_cast<QLabel>(v) ||
          std::dynamic_pointer_cast<QFooterView>(v) || v->layoutName() == "countryRow")
        return;
      // A field made for suggestions is not printed as a row here. It fails this test, and the
      // walk goes on into its subviews instead.
      auto field = Screen::getTextField(v);
      if (field && !std::dynamic_pointer_cast<QGlobalFormTextField2ForSuggestions>(v)) {
        out << "  " << v->layoutName() << " \"" << field->translatedPlaceHolder() << "\"";
        // A field without a formatter prints neither limit nor mask, so a lost formatter shows up
        // as a golden difference.
        if (auto f = field->formatter()) {
          out << " max=" << f->maxLength();
          if (f->formatString() && !f->formatString()->empty()) out << " mask=" << *f->formatString();
        }
        // The input state is a list of tokens, of which only the keyboard one is kept. The others
        // stay out so that the golden text does not depend on them.
        std::vector<std::string> input;
        field->textField()->describeInputState(input);
        for (const auto& token : input)
          if (token.rfind("keyboard=", 0) == 0) out << " " << token;
        if (field->textField()->autocapitalizationType() == platform::AutocapitalizationType::AllCharacters)
          out << " caps=all";
        if (!field->textField()->isUserInteractionEnabled()) out << " read-only";
        if (!field->textFieldText().empty()) out << " \"" << field->textFieldText() << "\"";
        out << (field->isOptional() ? " optional" : " required") << "\n";
        return;
      }
      // A named view that is no field and has no subviews prints its name alone. Containers print
      // nothing themselves, but the walk continues into them.
      if (!v->layoutName().empty() && !field && v->subviews().empty()) out << "  " << v->layoutName() << "\n";
      for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(screen.view());
    return out.str();
  }
  // Lists two sequences the table cannot show: the fields in the order the screen holds them for
  // moving on, and the views whose input is currently invalid. A hidden field wrongly left in
  // either list becomes visible here.
  static std::string order(const Screen& screen) {
    std::string out = "  next:";
    for (const auto& v : screen.visibleTextFields()) out += " " + v->layoutName();
    out += "\n  blocking:";
    for (const auto& v : screen.viewsWithInvalidInput()) out += " " + v->layoutName();
    return out + "\n";
  }
  // __builtin_FILE() as a default argument is evaluated where the function is called, so the
  // golden directory is sought beside the calling test's source. A call from this test therefore
  // reads tests/flows/address/golden/address_layouts.txt for the name address_layouts.txt.
  void expectTextMatches(const std::string& actual, const std::string& name,
                         const char* callerFile = __builtin_FILE()) {
    const auto golden = std::filesystem::path(callerFile).parent_path() / "golden" / name;
    // The variable only has to exist; its value is not read. In that mode the file is rewritten
    // and nothing is compared, so the run says nothing about correctness.
    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
      std::filesystem::create_directories(golden.parent_path());
      std::ofstream(golden) << actual;
      return;
    }
    std::ifstream in(golden);
    // A failed ASSERT leaves this helper only, and the calling test carries on with its next
    // statement.
    ASSERT_TRUE(in.good()) << "no golden file " << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "golden file " << golden << " (QUOR_UPDATE_GOLDEN=1 rewrites it)";
  }
  // The tap comes first because the typed text is given no target: it goes to whichever field has
  // the focus.
  void type(const std::shared_ptr<platform::View>& field, const std::string& text) {
    driver->tap(field);
    driver->type(text);
  }
};

// Each country gets a fresh screen, so nothing can carry over from the one before. The 22 layouts
// are joined and compared once after the loop, which means that a mismatch is reported for the
// whole text and the country has to be read from the heading above the differing line.
TEST_F(AddressFormTest, EveryCountryOpensWithItsOwnLayout) {
  std::string all;
  for (const char* code : {"US", "CA", "AU", "MX", "AR", "CL", "PE", "ZA", "CN", "NZ", "HK",
                           "CO", "AE", "SG", "MY", "BR", "FR", "IN", "PL", "IE", "ES", "GB"}) {
    SCOPED_TRACE(code);
    auto screen = open(code);
    all += std::string(code) + "\n" + table(*screen) + order(*screen);
  }
  expectTextMatches(all, "address_layouts.txt");
}

// In every country's layout each shown field (half-row ones included) and drop-down holds its parts
// within its own width, so that its clear button, error icon and drop-down button sit in its half
// and a tap on one of them reaches that field and not its neighbour.
TEST_F(AddressFormTest, EveryFieldKeepsItsPartsInsideItInEveryCountry) {
  for (const char* code : {"US", "CA", "AU", "MX", "AR", "CL", "PE", "ZA", "CN", "NZ", "HK",
                           "CO", "AE", "SG", "MY", "BR", "FR", "IN", "PL", "IE", "ES", "GB"}) {
    SCOPED_TRACE(code);
    auto screen = open(code);
    // Counts the fields visited, so that the loop cannot pass merely because the walk found
    // nothing to check.
    std::size_t fields = 0;
    std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
      if (v->isHidden()) return;
      // Plain fields, suggesting fields and drop-downs are each checked as one unit. The walk
      // stops there, so a text field nested in a suggesting field is not counted a second time.
      if (Screen::getTextField(v) || std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(v) ||
          std::dynamic_pointer_cast<QPickerView>(v)) {
        ++fields;
        // The helper returns the offending parts, so comparing with an empty list makes a failure
        // print them.
        EXPECT_EQ(testing::partsBesideField(v), std::vector<std::string>{}) << v->layoutName();
        return;
      }
      for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(screen->scrollView());
    EXPECT_GE(fields, 4u) << "Brazil's form opens with the CEP and names only";
  }
}

// Ireland's and Spain's drop-down button, found by what it says, opens the wheel.
TEST_F(AddressFormTest, TheDropDownsButtonOpensItsWheel) {
  for (const char* code : {"IE", "ES"}) {
    SCOPED_TRACE(code);
    auto screen = open(code);
    // The button is found by its text and not through an outlet, so this also shows that the text
    // leads to the right control.
    ASSERT_TRUE(driver->tap("Show options"));
    EXPECT_TRUE(screen->stateOrProvincePicker->isPickerViewShown());
    // The postal code shares the row with the drop-down. Focus landing there would mean that the
    // tap had reached the neighbour.
    EXPECT_FALSE(screen->zipCodeTextField->textField()->isFirstResponder()) << "not the field beside it";
  }
}

// The dump check takes no screen argument, so it has to follow directly on the opening of the form
// it describes.
TEST_F(AddressFormTest, TheDumpOfAnOpenedForm) {
  open("US");
  expectDumpMatches("address_form_us.txt");
  open("BR");
  expectDumpMatches("address_form_br.txt");
}

// A single screen goes through thirteen changes of country. Australia is revisited after New
// Zealand and again after Brazil, so a row, label or limit left behind by either shows as a
// difference between the AU blocks of the golden file.
TEST_F(AddressFormTest, AChangeOfCountryUndoesThePreviousLayout) {
  auto screen = open("AU");
  std::string walk = "AU\n" + table(*screen);
  for (const char* code : {"NZ", "AU", "BR", "AU", "FR", "PL", "GB", "IE", "ES", "SG", "IN", "HK", "US"}) {
    screen->selectCountry(country(code));
    walk += std::string(code) + "\n" + table(*screen) + order(*screen);
  }
  expectTextMatches(walk, "address_country_changes.txt");
}

// In France and Poland the city outlet shows the postal code, as the key path at the end confirms,
// so the optional flag checked here belongs to the postal code. Opening with the country and
// switching to it are both tried, since the two must agree.
TEST_F(AddressFormTest, APostalCodeOptionalAtOpeningStaysOptionalAfterASwitch) {
  for (const char* code : {"FR", "PL"}) {
    SCOPED_TRACE(code);
    auto opened = open(code);
    EXPECT_TRUE(opened->cityTextField->isOptional());
    auto switched = open("AU");
    switched->selectCountry(country(code));
    EXPECT_TRUE(switched->cityTextField->isOptional());
    EXPECT_EQ(switched->cityTextField->observedKeyPath(), "postalCode");
  }
}

TEST_F(AddressFormTest, PolandsHouseNumberIsLastWhenTheFormOpensWithPoland) {
  auto opened = open("PL");
  // Calling back() on an empty vector is undefined, so the test stops here if there are no fields.
  ASSERT_FALSE(opened->visibleTextFields().empty());
  EXPECT_EQ(opened->visibleTextFields().back(), opened->porlandStreetNumberTextField);
  auto switched = open("US");
  switched->selectCountry(country("PL"));
  // This is a reference, not a copy: the iterator found in it stays valid only as long as the
  // screen's list is not rebuilt.
  const auto& order = switched->visibleTextFields();
  auto at = std::find(order.begin(), order.end(), switched->porlandStreetNumberTextField);
  ASSERT_NE(at, order.end());
  EXPECT_EQ(*(at - 1), switched->addressLine1TextField);  // by its page index, 40
  EXPECT_EQ(switched->line1()->observedKeyPath(), "brazilStreetName");
}

// Follows the CEP through its whole life: unknown to the service, known, abandoned for another
// country, and already stored in a record.
TEST_F(AddressFormTest, BrazilOpensWithTheCepAloneAndTheRestOnceItIsValid) {
  // A CEP the service does not know opens the form and fills nothing, without a message.
  auto unknown = open("BR");
  type(unknown->CEPFieldForBrazil, "99999999");
  // The form opens on a well-formed CEP whether or not the service knows it, so the number of
  // requests is what tells that the lookup took place.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo("/metadata-services/addressLookup/addresses").size() == 1; }));
  EXPECT_FALSE(unknown->addressLine1TextField->isHidden());
  EXPECT_EQ(unknown->line1()->textFieldText(), "");
  EXPECT_EQ(platform::AlertStack::shared().top(), nullptr);

  auto screen = open("BR");
  EXPECT_TRUE(screen->addressLine1TextField->isHidden());
  type(screen->CEPFieldForBrazil, "01310100");
  // Eight typed digits become nine characters: the mask puts the hyphen after the fifth, so
  // 01310100 reads 01310-100.
  EXPECT_EQ(screen->CEPFieldForBrazil->textFieldText(), "01310-100");
  EXPECT_TRUE(screen->CEPFieldForBrazil->getVerifiedStatus());
  // The valid CEP opens the rest of the form and fills it from the first address of the answer.
  EXPECT_FALSE(screen->addressLine1TextField->isHidden());
  // Opening was checked without waiting, but the text depends on the answer. Once the street has
  // appeared, the other fields are read without a further wait, so they have to be filled together
  // with it.
  ASSERT_TRUE(waitFor([&] { return screen->line1()->textFieldText() == "Avenida Paulista"; }));
  EXPECT_EQ(screen->cityTextField->textFieldText(), "São Paulo");
  EXPECT_EQ(screen->cityPaddingTextField->textFieldText(), "SP");
  EXPECT_EQ(screen->addressLine2TextField->textFieldText(), "Bela Vista");
  EXPECT_EQ(screen->brazilStreetNumber->textFieldText(), "");
  expectTextMatches(table(*screen) + order(*screen), "address_brazil_after_cep.txt");

  // Leaving Brazil: the CEP, house number and complement go, line 1 and the state row return, and
  // the neighbourhood line stays only while it holds text.
  for (auto* left : {screen.get(), unknown.get()}) {
    const bool hasLine2 = !left->addressLine2TextField->textFieldText().empty();
    SCOPED_TRACE(hasLine2 ? "line 2 filled" : "line 2 empty");
    EXPECT_FALSE(left->addressLine2TextField->isHidden());
    left->selectCountry(country("AU"));
    EXPECT_TRUE(left->CEPFieldForBrazil->isHidden());
    EXPECT_TRUE(left->brazilStreetNumber->isHidden());
    EXPECT_TRUE(left->brazilStreetComplement->isHidden());
    EXPECT_FALSE(left->addressLine1TextField->isHidden());
    EXPECT_FALSE(left->stateTextField->isHidden());
    EXPECT_EQ(left->addressLine2TextField->isHidden(), !hasLine2);
    EXPECT_FALSE(left->addButton->isHidden());
    EXPECT_TRUE(left->addressLine2TextField->isOptional());
  }

  // Reopened for a stored address with a valid CEP: the whole form at once.
  auto stored = std::make_shared<QAddress>();
  // The raw line stores its parts with {SP} between them. The part before the first marker is the
  // house number, so 1578 is read back separately from the street.
  stored->line1Raw = "1578{SP}Avenida Paulista{SP}";
  stored->postalCode = "01310-100";
  auto reopened = show(Screen::initAsBillingAddress(false, stored, countries(), country("BR")));
  EXPECT_EQ(reopened->address()->brazilStreetNumber(), "1578");
  // The CEP field is connected to the record before the layout is reset and set up again. The
  // rebuilt layout depends on whether the CEP is valid, so the order of these three calls matters.
  reopened->CEPFieldForBrazil->observeKeyPathOfObject(
      [&](const std::string& path) { return reopened->address()->valueForKeyPath(path); });
  reopened->resetViewFromCountry(QCountryBR);
  reopened->setupViewForCountry(QCountryBR);
  EXPECT_FALSE(reopened->addressLine1TextField->isHidden());
  EXPECT_FALSE(reopened->brazilStreetNumber->isHidden());
}

// Singapore writes its own name over the record's city, so the earlier value has to be put aside
// first. The return goes to New Zealand and not to Australia, which shows that the city comes back
// on leaving Singapore, wherever the customer goes next.
TEST_F(AddressFormTest, SingaporeKeepsTheCityItReplacedAndGivesItBack) {
  auto stored = std::make_shared<QAddress>();
  stored->city = "Sydney";
  auto screen = show(Screen::initAsBillingAddress(false, stored, countries(), country("AU")));
  screen->selectCountry(country("SG"));
  EXPECT_EQ(screen->address()->city, "Singapore");
  EXPECT_EQ(screen->SingaporeCityField->textFieldText(), "Singapore");
  // The city is fixed for Singapore, so the field shows it without accepting input.
  EXPECT_FALSE(screen->SingaporeCityField->textField()->isUserInteractionEnabled());
  EXPECT_EQ(screen->cityPriorToSingapore(), "Sydney");
  screen->selectCountry(country("NZ"));
  EXPECT_EQ(screen->address()->city, "Sydney");
  EXPECT_TRUE(screen->SingaporeCityField->isHidden());
}

// The outlets swap their meaning between countries: here the city outlet is bound to the postal
// code and the padding outlet to the city. On the switch to Australia both the binding and the
// text must change, or the postal code would stay on show as the city.
TEST_F(AddressFormTest, CityRowCountriesShowTheRecordsPostalCodeAndGiveBackItsCity) {
  struct Case {
    const char* code;
    const char* postalCode;
  };
  for (const Case& c : {Case{"FR", "69001"}, Case{"ES", "28001"}, Case{"PL", "00-950"}}) {
    SCOPED_TRACE(c.code);
    auto stored = std::make_shared<QAddress>();
    stored->line1 = "1 Main Street";
    stored->city = "Lyon";
    stored->postalCode = c.postalCode;
    stored->countryCode = c.code;
    auto screen = open(c.code, stored);
    // The city row reads postal code, then city.
    EXPECT_EQ(screen->cityTextField->observedKeyPath(), "postalCode");
    EXPECT_EQ(screen->cityTextField->textFieldText(), c.postalCode);
    EXPECT_EQ(screen->cityPaddingTextField->observedKeyPath(), "city");
    EXPECT_EQ(screen->cityPaddingTextField->textFieldText(), "Lyon");
    screen->selectCountry(country("AU"));
    EXPECT_EQ(screen->cityTextField->observedKeyPath(), "city");
    EXPECT_EQ(screen->cityTextField->textFieldText(), "Lyon");
    EXPECT_TRUE(screen->cityPaddingTextField->isHidden());
    // The postal code now belongs to its own outlet again, so two fields are not bound to the same
    // key.
    EXPECT_EQ(screen->zipCodeTextField->observedKeyPath(), "postalCode");
  }
}

// New Zealand's layout has no state field. If the hidden field stayed among the invalid ones, the
// customer would be held up by something that cannot be seen or corrected.
TEST_F(AddressFormTest, AStateStillValidAfterNewZealandDoesNotBlockContinue) {
  auto screen = open("AU");
  type(screen->stateTextField, "NSW");
  ASSERT_TRUE(screen->stateTextField->getVerifiedStatus());
  // A generic lambda, so that the same search works for both lists whatever their element types.
  auto listed = [](const auto& list, const auto& view) {
    return std::find(list.begin(), list.end(), view) != list.end();
  };
  screen->selectCountry(country("NZ"));
  EXPECT_FALSE(listed(screen->visibleTextFields(), screen->stateTextField));
  EXPECT_FALSE(listed(screen->viewsWithInvalidInput(), screen->stateTextField));
  screen->selectCountry(country("AU"));
  // The text survives the detour, and the field counts as valid again without being retyped.
  EXPECT_EQ(screen->stateTextField->textFieldText(), "NSW");
  EXPECT_TRUE(listed(screen->visibleTextFields(), screen->stateTextField));
  EXPECT_FALSE(listed(screen->viewsWithInvalidInput(), screen->stateTextField));
}

// An empty list stands for the manager's complete list. India is not part of that, since the
// fixture adds it by hand, so the sizes are compared with the manager's list and not with
// countries().
TEST_F(AddressFormTest, WithoutACountryListThePickerOffersEverySupportedCountry) {
  auto screen = show(Screen::initAsBillingAddress(false, nullptr, {}, country("FR")));
  EXPECT_EQ(screen->acceptedCountryArray().size(), QLocaleManager::sharedInstance()->qlocaleList().size());
  ASSERT_TRUE(screen->countryContainerView->selectedLocale());
  EXPECT_EQ(screen->countryContainerView->selectedLocale()->countryEnum, QCountryFR);
}

// One drop-down serves both countries, so every change of country has to replace its entries and
// prompt and forget the earlier pick.
TEST_F(AddressFormTest, SpainAndIrelandShowTheirDropDownsInPlaceOfTheState) {
  auto screen = open("ES");
  auto dropDown = screen->stateOrProvincePicker;
  ASSERT_TRUE(dropDown);
  EXPECT_FALSE(dropDown->isHidden());
  // The two queries are not opposites. PickerViewHidden tells whether the drop-down is out of use
  // for the country, and PickerViewShown whether its wheel is open: after the change to Ireland
  // below, the drop-down is visible with the wheel closed.
  EXPECT_FALSE(dropDown->isPickerViewHidden());
  EXPECT_TRUE(screen->stateTextField->isHidden());
  EXPECT_EQ(dropDown->displayLabelText(), "Province");
  EXPECT_EQ(screen->statePicker->datasourceArray().size(), 52u);

  // The customer taps the drop-down in its row and turns the wheel: the pick shows in the drop-down
  // and is collected as the province.
  ASSERT_TRUE(driver->tap(dropDown));
  EXPECT_TRUE(dropDown->isPickerViewShown());
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Madrid"));
  EXPECT_EQ(dropDown->displayLabelText(), "Madrid");
  EXPECT_TRUE(screen->statePicker->hasBeenSetByUser());
  // The pick reaches the record through collectInformation, so the province is read only after
  // that call.
  screen->collectInformation();
  EXPECT_EQ(screen->address()->stateProvinceCode, "Madrid");

  // Ireland: the county list, its prompt, and nothing left of the Spanish pick.
  screen->selectCountry(country("IE"));
  EXPECT_FALSE(dropDown->isHidden());
  EXPECT_FALSE(dropDown->isPickerViewShown());
  EXPECT_EQ(dropDown->displayLabelText(), "County");
  EXPECT_EQ(screen->statePicker->datasourceArray().size(), 26u);
  EXPECT_FALSE(screen->statePicker->hasBeenSetByUser());
  EXPECT_FALSE(screen->zipCodeTextField->isHidden());
  // Ireland's postal code starts as optional, and the county decides whether it stays so: picking
  // Dublin makes it required.
  EXPECT_TRUE(screen->zipCodeTextField->isOptional());
  ASSERT_TRUE(driver->tap(dropDown));
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Dublin"));
  EXPECT_EQ(dropDown->displayLabelText(), "Dublin");
  EXPECT_FALSE(screen->zipCodeTextField->isOptional());
  // The county rule above depends on the screen hearing the picks, so it must still be the
  // delegate after the lists were exchanged. The cast gives both sides the same pointer type.
  EXPECT_EQ(screen->statePicker->delegate(), std::static_pointer_cast<QStatePickerDelegate>(screen));

  // Leaving for a country without a drop-down hides it; coming back starts afresh.
  screen->selectCountry(country("GB"));
  EXPECT_TRUE(dropDown->isHidden());
  EXPECT_TRUE(dropDown->isPickerViewHidden());
  EXPECT_FALSE(screen->statePicker->hasBeenSetByUser());
  screen->selectCountry(country("IE"));
  EXPECT_FALSE(dropDown->isHidden());
  EXPECT_FALSE(dropDown->isPickerViewShown());
  EXPECT_EQ(dropDown->displayLabelText(), "County");
  EXPECT_FALSE(screen->statePicker->hasBeenSetByUser());
  // The wheel itself must be back at its first row too, or it would reopen at Dublin under a label
  // that says "County".
  EXPECT_EQ(dropDown->pickerView()->selectedRowInComponent(0), 0);
}

// India keeps its PIN in the padding field of the city row. The unknown PIN and the known one
// differ in where the focus ends up.
TEST_F(AddressFormTest, AnIndianPinFillsTheStateAndMovesOn) {
  auto screen = open("IN");
  ASSERT_EQ(screen->cityPaddingTextField->observedKeyPath(), "postalCode");
  type(screen->cityPaddingTextField, "999999");  // unknown to the service: nothing changes
  ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo(testing::kGeocodePath).size() == 1; }));
  // A full PIN moves the focus on (the field reached its length); the customer comes back to it.
  EXPECT_TRUE(screen->stateTextField->textField()->isFirstResponder());
  driver->tap(screen->cityPaddingTextField);
  // Six deletions clear the six digits of the first PIN, so that the next one is typed into an
  // empty field.
  for (int i = 0; i < 6; ++i) driver->deleteBackward();
  driver->type("11000");  // five characters: no lookup
  EXPECT_EQ(screen->stateTextField->textFieldText(), "");
  // The sixth character completes 110001 and starts the lookup.
  driver->type("1");
  ASSERT_TRUE(waitFor([&] { return screen->stateTextField->textFieldText() == "Delhi"; }));
  // With the state still empty the focus rested on it; now that the answer has filled it, the
  // focus goes past it to the phone number.
  EXPECT_FALSE(screen->stateTextField->textField()->isFirstResponder());
  EXPECT_TRUE(screen->phoneNumberTextField->textField()->isFirstResponder());
}

TEST_F(AddressFormTest, LimitsMasksAndTheBillingHint) {
  auto screen = open("US", nullptr, true);
  EXPECT_EQ(screen->addressLine2TextField->accessibilityHintKey(), "Billing address line 2 (Optional)");
  EXPECT_EQ(open("US")->addressLine2TextField->accessibilityHintKey(), "");
  // The form is opened again so that the variable refers to the screen now on show, which is the
  // one the driver types into.
  screen = open("US");
  type(screen->firstNameTextField, std::string(30, 'a'));
  EXPECT_EQ(screen->firstNameTextField->textFieldText(), std::string(24, 'a'));
  type(screen->addressLine1TextField->textField(), std::string(150, 'b'));
  EXPECT_EQ(screen->line1()->textFieldText(), std::string(140, 'b'));
  screen->addButtonTapped();
  EXPECT_FALSE(screen->addressLine2TextField->isHidden());
  EXPECT_EQ(screen->line1()->textFieldPlaceholder(), "Address Line 1 Label");
  EXPECT_TRUE(screen->SingaporeCityField->isHidden());
}

}  // namespace
}  // namespace quor
