/*
 * Runs the address screens against the sandbox and checks what the customer sees, which save
 * requests go out and which screen ends up on top. A typical test opens a form over an opener
 * screen, types through the driver, continues, waits for the loading spinner to clear and then
 * asserts. Requests are read back from the sandbox's log, and analytics steps from the logged
 * records. The data model, address manager and locale manager are shared instances that the
 * screens also read and write, so a test sets the state it depends on before the step that uses
 * it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/address/QAddAddressNotVerifiedViewController.h"
#include "flows/address/QAddAddressSuggestionsViewController.h"
#include "flows/address/QAddressSuggestionsView.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "services/QAddressManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/address/AddressFormFill.h"
#include "tests/services/AddressLookupFixture.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QGlobalFormSuggestionView.h"
#include "ui/QLoadingViewController.h"

namespace quor {
namespace {

using testing::kAddressPath;

using nlohmann::json;

// The address screens over the sandbox: a screen that opened them (the review screen's place),
// the address screen pushed on it, and what the wallet received.
class AddressScreensTest : public testing::ScreenTest {
 protected:
  // The base set-up has to come first: the map service call dereferences sandbox, which this class
  // never creates itself.
  void SetUp() override {
    ScreenTest::SetUp();
    testing::pointMapServiceAt(*sandbox);
    // The locale manager is a shared instance and the breadcrumb test switches its locale, so each
    // test starts again from en-US; the expected texts below are English.
    QLocaleManager::sharedInstance()->setUserSelectedLocale(std::string("en-US"));
  }
  // Undoes SetUp in reverse: the map settings go before the base class tears down.
  void TearDown() override {
    testing::clearMapServiceSettings();
    ScreenTest::TearDown();
  }

  // The language is fixed to English and only the country varies, so the GB, IE and NZ forms
  // differ in fields and wording but still show English labels.
  static std::shared_ptr<QLocale> country(const std::string& code) {
    return QLocaleManager::sharedInstance()->localeFromLanguageCode("en", code);
  }
  static QBaseAddressViewController::LocaleList countries() { return QLocaleManager::sharedInstance()->qlocaleList(); }
  // The opener at the bottom of the stack, the screen pushed on it.
  template <typename T>
  std::shared_ptr<T> openFrom(std::shared_ptr<T> screen, const std::shared_ptr<QViewController>& opener = nullptr) {
    // A second call replaces previous, so a test that opens several screens compares topScreen()
    // with the latest opener. The opener is shown before the screen is pushed, which leaves it
    // underneath as the place to return to.
    previous = opener ? opener : std::make_shared<QViewController>();
    show(previous);
    screen->setPreviousController(previous);
    push(screen);
    // Gives the push time to finish before the caller taps or types on the new screen.
    driver->advance(0.5);
    return screen;
  }
  // A null address opens an empty form, whose save is a POST; the two edge flags default to a
  // shipping address in the add flow.
  std::shared_ptr<QSigninFlowAddressViewController> addFromReview(const std::string& code,
                                                                  std::shared_ptr<QBaseAddress> address = nullptr,
                                                                  bool billing = false) {
    return openFrom(std::make_shared<QSigninFlowAddressViewController>(billing, address, countries(), country(code)));
  }
  void typeInto(const std::shared_ptr<platform::View>& field, const std::string& text) {
    // A fatal assertion leaves only this helper, not the calling test: a failed tap skips the
    // typing and the test runs on, so the field's name in the message tells where it began.
    ASSERT_TRUE(driver->tap(field)) << field->layoutName();
    driver->type(text);
  }
  // A complete United States address with the given first line.
  void fillUS(QBaseAddressViewController& screen, const std::string& line1) {
    testing::fillUSAddress(*driver, screen, line1);
  }
  bool continueEnabled(QBaseAddressViewController& screen) { return screen.globalContinueButton->isEnabled(); }
  // Continue, then the answer routed.
  void tapContinue() {
    ASSERT_TRUE(driver->tap("globalContinueButton"));
    settle();
  }
  // The save is answered asynchronously. A spinner count of zero says that no load is pending; the
  // extra second then lets the resulting navigation or alert appear before a test looks at the top
  // screen.
  void settle() {
    ASSERT_TRUE(waitFor([] { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; }));
    driver->advance(1);
  }
  // The path is matched as a prefix, so both a POST to the bare address path and a PUT to the path
  // plus "/addr-3" count. Other methods on the same path are left out, and the order is that of
  // the sandbox's log.
  std::vector<sandbox::RecordedRequest> saves() const {
    std::vector<sandbox::RecordedRequest> out;
    for (const auto& r : sandbox->requests())
      if (r.path.rfind(kAddressPath, 0) == 0 && (r.method == "POST" || r.method == "PUT")) out.push_back(r);
    return out;
  }
  // Gives a null value when nothing was saved. Indexing that temporary directly yields null, so a
  // comparison fails without throwing; a test that keeps the result in a const json should first
  // assert that a save exists.
  json lastSent() const {
    auto all = saves();
    return all.empty() ? json() : all.back().jsonBody();
  }
  // Looks for the step among the values of every record and ignores the keys, so it proves that
  // the step was logged, but not under which key or how often.
  bool logged(const std::string& step) const {
    for (const auto& r : records)
      for (const auto& [key, value] : r)
        if (value == step) return true;
    return false;
  }

  // The opener from the latest openFrom. It stays null in tests that call show() themselves.
  std::shared_ptr<QViewController> previous;
};

// ---------------------------------------------------------------- save and routing

TEST_F(AddressScreensTest, ContinueWaitsForEveryFieldThenSavesAndReturnsToTheOpener) {
  auto screen = addFromReview("US");
  EXPECT_FALSE(continueEnabled(*screen));
  // The seven are first name, last name, first line, city, state, postal code and phone. The
  // second address line is not among them.
  EXPECT_EQ(screen->viewsWithInvalidInput().size(), 7u);
  typeInto(screen->firstNameTextField, "Robin");
  typeInto(screen->lastNameTextField, "Meyer");
  typeInto(screen->line1(), "10 Lake Shore Drive");
  typeInto(screen->cityTextField, "Chicago");
  typeInto(screen->stateTextField, "IL");
  typeInto(screen->zipCodeTextField, "60601");
  EXPECT_FALSE(continueEnabled(*screen));
  // With six of the seven filled, the list must hold exactly the phone field, which also shows
  // that each earlier entry was accepted.
  EXPECT_EQ(screen->viewsWithInvalidInput(),
            std::vector<std::shared_ptr<platform::View>>{screen->phoneNumberTextField});
  typeInto(screen->phoneNumberTextField, "3125550100");
  EXPECT_TRUE(continueEnabled(*screen));
  EXPECT_EQ(screen->globalContinueButton->accessibilityHint(), "Double tap to save address.");
  tapContinue();

  // This must be fatal: the lines below index the first save and read keys from a const json,
  // which needs an object that has them.
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].method, "POST");
  const json sent = lastSent()["address"];
  EXPECT_EQ(sent["line1"], "10 Lake Shore Drive");
  EXPECT_EQ(sent["postalCode"], "60601");
  EXPECT_EQ(sent["countryCode"], "US");
  // The flag travels as a string, not a JSON boolean. A first save asks for validation; keeping an
  // unverified address sends "false".
  EXPECT_EQ(lastSent()["validate"], "true");
  EXPECT_EQ(topScreen(), previous);  // back to the screen that opened it
  EXPECT_TRUE(logged("add_address"));
  EXPECT_TRUE(logged("add_address_successful"));
  // A successful save also makes the new address the selected one in the address manager.
  EXPECT_EQ(QAddressManager::sharedInstance()->selectedShippingAddress()->line1, "10 Lake Shore Drive");
}

TEST_F(AddressScreensTest, AnEditSendsAnUpdateWithThePostalCodeUpperCased) {
  auto stored = std::make_shared<QAddress>();
  stored->addressID = "addr-3";
  stored->firstName = "Robin";
  stored->lastName = "Meyer";
  stored->line1 = "221 Baker Street";
  stored->city = "London";
  stored->postalCode = "nw1 6xe";
  stored->countryCode = "GB";
  stored->phone = "2079460000";
  // The sandbox's customer gets an address with the same id, so the PUT to "/addr-3" names a
  // record that the server holds.
  sandbox->withState([](json& s) {
    s["customers"]["returning"]["addresses"].push_back({{"id", "addr-3"}, {"line1", "221 Baker Street"}});
  });
  auto screen = std::make_shared<QSigninFlowAddressViewController>(false, stored, countries(), country("GB"));
  // Set before the screen is shown, since the button title and heading are checked for the edit
  // wording as soon as it opens.
  screen->setIsEditAddressFlow(true);
  openFrom(screen);
  EXPECT_EQ(screen->globalContinueButton->titleForState(platform::kControlStateNormal), "Update & Continue");
  EXPECT_EQ(screen->headingLabel->text(), "Edit Shipping Address");
  // Called directly instead of tapping the button, so the save does not depend on Continue being
  // enabled.
  screen->doneButtonClicked();
  settle();
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].method, "PUT");
  EXPECT_EQ(saves()[0].path, std::string(kAddressPath) + "/addr-3");
  // Only the case changes: "nw1 6xe" becomes "NW1 6XE" and the inner space stays.
  EXPECT_EQ(lastSent()["address"]["postalCode"], "NW1 6XE");
  EXPECT_TRUE(logged("edit_address"));
}

TEST_F(AddressScreensTest, TheHeadingFollowsTheFlowTheAddressKindAndTheCountry) {
  struct Case {
    const char* country;
    bool billing;
    bool edit;
    const char* heading;
  };
  // For a new shipping address the US heading says "Your" while GB and IE drop it. A billing
  // heading has "Your" even for GB, and an edit has its own wording.
  for (const Case c :
       {Case{"US", false, false, "Add Your Shipping Address"}, Case{"GB", false, false, "Add Shipping Address"},
        Case{"IE", false, false, "Add Shipping Address"}, Case{"GB", true, false, "Add Your Billing Address"},
        Case{"US", false, true, "Edit Shipping Address"}}) {
    // Names the failing row in the output, for example "GB billing" or "US edit".
    SCOPED_TRACE(std::string(c.country) + (c.billing ? " billing" : "") + (c.edit ? " edit" : ""));
    auto screen =
        std::make_shared<QSigninFlowAddressViewController>(c.billing, nullptr, countries(), country(c.country));
    screen->setIsEditAddressFlow(c.edit);
    openFrom(screen);
    EXPECT_EQ(screen->headingLabel->text(), c.heading);
    EXPECT_EQ(screen->accessibilityScreenName(), c.heading);
  }
  // A change of country re-titles a shipping screen.
  auto screen = addFromReview("US");
  screen->selectCountry(country("GB"));
  EXPECT_EQ(screen->headingLabel->text(), "Add Shipping Address");
}

TEST_F(AddressScreensTest, AnUnverifiedAddressCanBeKeptAsTheCustomersOwn) {
  auto screen = addFromReview("US");
  // Every caller of fillUS differs only in the first line, so that line steers the sandbox's
  // answer: this one is not verified, "10 Lake Shore Drive" is accepted, and "500 Oak Street" and
  // "12 Elm Road" lead to suggestions.
  fillUS(*screen, "1 Nowhere Lane");
  tapContinue();
  auto notVerified = std::dynamic_pointer_cast<QAddAddressNotVerifiedViewController>(topScreen());
  ASSERT_TRUE(notVerified);
  expectDumpMatches("address_not_verified.txt");
  EXPECT_EQ(notVerified->name->text(), "Robin Meyer");  // the name the form holds
  // This screen joins state and postal code with a hyphen, unlike the suggestions list, which puts
  // a space between them.
  EXPECT_EQ(notVerified->cityStatePostalCode->text(), "Springfield, IL-62704");
  // The address has no second line, so its row must collapse to zero height instead of leaving a
  // gap.
  EXPECT_EQ(notVerified->addressLine2HeightConstraint->constant(), 0);

  // Edit goes back to the form as typed; Continue again is refused again.
  ASSERT_TRUE(driver->tap("editThisAddressButton"));
  driver->advance(1);
  EXPECT_EQ(topScreen(), screen);
  EXPECT_EQ(screen->line1()->textFieldText(), "1 Nowhere Lane");
  tapContinue();
  ASSERT_TRUE(std::dynamic_pointer_cast<QAddAddressNotVerifiedViewController>(topScreen()));

  ASSERT_TRUE(driver->tap("saveThisAddressButton"));
  settle();
  // Three saves: the first Continue, the second one after Edit, and the override. Only the last
  // carries the override status and turns validation off.
  ASSERT_EQ(saves().size(), 3u);
  EXPECT_EQ(lastSent()["address"]["addressVerificationStatusOverride"], "CONSUMER_OVERRIDE");
  EXPECT_EQ(lastSent()["validate"], "false");
  EXPECT_EQ(topScreen(), previous);
  // settle() has already seen zero once; this checks that the count is still zero after the return
  // to the opener, so no spinner stays up.
  EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
}

TEST_F(AddressScreensTest, AnotherSaveErrorGoesToThePresenterAndKeepsTheForm) {
  auto screen = addFromReview("US");
  fillUS(*screen, "10 Lake Shore Drive");
  // Queued before the tap so that it meets this save, and limited to POST, the method of a first
  // save.
  sandbox->answerNext(kAddressPath, 500, json{{"responseStatus", {{"status", "500"}}}}.dump(), "application/json",
                      "POST");
  tapContinue();
  EXPECT_EQ(topScreen(), screen);
  EXPECT_NE(platform::AlertStack::shared().top(), nullptr);
  EXPECT_EQ(screen->line1()->textFieldText(), "10 Lake Shore Drive");
}

// ---------------------------------------------------------------- suggestions

TEST_F(AddressScreensTest, APickedRecommendationIsSavedAsVerifiedAndKeepsTheSuburb) {
  // New Zealand has a suburb line, which recommendations never carry.
  auto screen = addFromReview("NZ");
  // fillUS does not fit here: this form has a suburb line and needs no state.
  typeInto(screen->firstNameTextField, "Robin");
  typeInto(screen->lastNameTextField, "Meyer");
  typeInto(screen->line1(), "500 Oak Street");
  typeInto(screen->addressLine3_SuburbTextField, "Ponsonby");
  typeInto(screen->cityTextField, "Auckland");
  typeInto(screen->zipCodeTextField, "1011");
  typeInto(screen->phoneNumberTextField, "91234567");
  driver->advance(1);
  auto model = QDataModel::sharedInstance();
  auto typed = std::make_shared<QBaseAddress>();
  // Only the suburb is filled, so any other value found in this record afterwards must have come
  // from the pick. The test keeps the pointer and later reads the changes through it.
  typed->line3 = "Ponsonby";
  model->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  model->enteredUserInfo()->shippingAddress = typed;
  tapContinue();
  auto suggestions = std::dynamic_pointer_cast<QAddAddressSuggestionsViewController>(topScreen());
  ASSERT_TRUE(suggestions);
  EXPECT_EQ(suggestions->numberOfRowsInSection(0), 2);
  EXPECT_EQ(suggestions->titleForSection(0), "Recommended Addresses");
  EXPECT_EQ(suggestions->titleForSection(1), "Address You Entered");

  ASSERT_TRUE(driver->tapInRow(0, 0, "Use this Address"));
  settle();
  // The first save is the one answered with suggestions; the second is the picked address.
  ASSERT_EQ(saves().size(), 2u);
  const json sent = lastSent()["address"];
  EXPECT_EQ(sent["line1"], "500 Oak St");
  // The recommendation replaces the typed "1011", while the suburb it lacks is taken over from the
  // entry.
  EXPECT_EQ(sent["postalCode"], "62704-1234");
  EXPECT_EQ(sent["line3"], "Ponsonby");  // mended: the typed suburb stays
  EXPECT_EQ(sent["addressVerificationStatusOverride"], "VERIFIED");
  EXPECT_EQ(topScreen(), previous);
  // The session's typed address follows the pick; its suburb stays.
  EXPECT_EQ(typed->line1, "500 Oak St");
  // The phone follows the recommendation too: the form was given 91234567.
  EXPECT_EQ(typed->phone, "2175550123");
  EXPECT_EQ(typed->line3, "Ponsonby");
}

TEST_F(AddressScreensTest, PickingTheEnteredAddressSavesItAsTheCustomersOwn) {
  auto screen = addFromReview("US");
  fillUS(*screen, "12 Elm Road");
  tapContinue();
  auto suggestions = std::dynamic_pointer_cast<QAddAddressSuggestionsViewController>(topScreen());
  ASSERT_TRUE(suggestions);
  // Singular here; the two recommendations for "500 Oak Street" bring the plural.
  EXPECT_EQ(suggestions->titleForSection(0), "Recommended Address");
  // No typed values stored yet: a pick stores an empty record and changes no shipping address.
  QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
  // Section 1 holds the address as typed. A pick there is sent as the customer's override, while a
  // pick in section 0 is sent as verified.
  ASSERT_TRUE(driver->tapInRow(1, 0, "Use this Address"));
  settle();
  EXPECT_EQ(lastSent()["address"]["line1"], "12 Elm Road");
  EXPECT_EQ(lastSent()["address"]["addressVerificationStatusOverride"], "CONSUMER_OVERRIDE");
  ASSERT_TRUE(QDataModel::sharedInstance()->enteredUserInfo());
  EXPECT_FALSE(QDataModel::sharedInstance()->enteredUserInfo()->shippingAddress);
  EXPECT_EQ(topScreen(), previous);
}

TEST_F(AddressScreensTest, ABillingPickUpdatesTheBillingCopyAndNeverTheShippingAddresses) {
  auto model = QDataModel::sharedInstance();
  model->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  // Shipping and billing start with different first lines, so a write to the wrong record shows up
  // in the checks at the end.
  auto shipping = std::make_shared<QBaseAddress>();
  shipping->line1 = "1 Ship Street";
  auto billing = std::make_shared<QBaseAddress>();
  billing->line1 = "500 Oak Street";
  model->enteredUserInfo()->shippingAddress = shipping;
  model->enteredUserInfo()->billingAddress = billing;
  auto manager = QAddressManager::sharedInstance();
  // The only address in the manager and also the selected one. The checks compare pointers, so
  // replacing it with an equal copy would fail as well.
  auto held = std::make_shared<QAddress>();
  held->addressID = "addr-1";
  manager->setShippingAddresses({held});
  manager->setSelectedShippingAddress(held);

  auto screen = addFromReview("US", nullptr, true);
  fillUS(*screen, "500 Oak Street");
  tapContinue();
  auto suggestions = std::dynamic_pointer_cast<QAddAddressSuggestionsViewController>(topScreen());
  ASSERT_TRUE(suggestions);
  // Row 1 is the recommendation with a second line, so the pick must fill line2 ("Unit B") as well
  // as line1.
  ASSERT_TRUE(driver->tapInRow(0, 1, "Use this Address"));
  settle();
  EXPECT_EQ(billing->line1, "500 Oak St");
  EXPECT_EQ(billing->line2, "Unit B");
  EXPECT_EQ(shipping->line1, "1 Ship Street");
  ASSERT_EQ(manager->shippingAddresses().size(), 1u);
  EXPECT_EQ(manager->shippingAddresses()[0], held);
  EXPECT_EQ(manager->selectedShippingAddress(), held);
}

TEST_F(AddressScreensTest, TheListMarksWhatTheVerificationChanged) {
  auto screen = addFromReview("US");
  fillUS(*screen, "500 Oak Street");
  tapContinue();
  auto suggestions = std::dynamic_pointer_cast<QAddAddressSuggestionsViewController>(topScreen());
  ASSERT_TRUE(suggestions);
  expectDumpMatches("address_suggestions.txt");
  auto& table = *suggestions->tableView();
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 157);
  // 157 for a row without a second line plus the 17 of that line's height constraint gives 174.
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), 174);  // a second line
  EXPECT_EQ(table.rectForRowAtIndexPath({1, 0}).height(), 157);
  EXPECT_EQ(table.rectForHeaderInSection(0).height(), 30);
  // Adds up to 548. The two recommended rows enter with their own heights, 157 and 174, so a
  // second line makes the prediction grow.
  EXPECT_EQ(suggestions->predictTableViewHeight(), 217 + 157 + 174);

  // Row 0 changed line 1 and the postal code: only those are orange.
  const auto orange = platform::Color::rgb255(249, 159, 0);
  const auto grey = platform::Color::rgb255(119, 119, 119);
  auto first = std::dynamic_pointer_cast<QAddressSuggestionsView>(table.cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  // "500 Oak Street" was entered and "500 Oak St" is recommended, so the whole line is marked.
  EXPECT_EQ(first->line1->textColor(), orange);
  const auto& cityLine = first->cityStateProvincePostalCode->attributedText();
  EXPECT_EQ(cityLine.string(), "Springfield, IL 62704-1234");
  EXPECT_EQ(cityLine.attributesAtIndex(0).foregroundColor, grey);   // city
  EXPECT_EQ(cityLine.attributesAtIndex(11).foregroundColor, grey);  // the comma
  EXPECT_EQ(cityLine.attributesAtIndex(13).foregroundColor, grey);  // state
  // In the string above the city takes indexes 0 to 10, the comma 11, the state 13 and 14, and the
  // postal code 16 to 25. Checking both ends shows that the whole code is orange, although only
  // "-1234" was added to "62704".
  EXPECT_EQ(cityLine.attributesAtIndex(16).foregroundColor, orange);
  EXPECT_EQ(cityLine.attributesAtIndex(25).foregroundColor, orange);
  auto second = std::dynamic_pointer_cast<QAddressSuggestionsView>(table.cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(second);
  // The entered address has no second line, so "Unit B" counts as a change.
  EXPECT_EQ(second->line2->textColor(), orange);
  EXPECT_EQ(second->line2HeightConstraint->constant(), 17);
  auto entered = std::dynamic_pointer_cast<QAddressSuggestionsView>(table.cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->name->text(), "Robin Meyer");
  // The entered address is the baseline of the comparison, so nothing in its own row is marked.
  EXPECT_EQ(entered->line1->textColor(), grey);
  EXPECT_EQ(entered->line2HeightConstraint->constant(), 0);

  // Back returns to the form as it was.
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(topScreen(), screen);
  EXPECT_EQ(screen->line1()->textFieldText(), "500 Oak Street");
}

// ---------------------------------------------------------------- the flows

// A new customer's shipping form tells what comes next in the form's language, both pieces of it.
TEST_F(AddressScreensTest, TheSignUpBreadcrumbReadsInTheFormsLanguage) {
  // Chinese appears twice with different countries and different characters, so the text has to
  // follow the country as well as the language.
  const struct {
    const char* language;
    const char* country;
    const char* breadcrumb;
  } cases[] = {
      {"en", "US", "Next: You'll add your card"},
      {"fr", "FR", "Suivant: Vous allez ajouter votre carte"},
      {"es", "ES", "Siguiente: Agregará su tarjeta"},
      {"pt", "BR", "Próximo: Você vai adicionar seu cartão"},
      {"pl", "PL", "Dalej: Dodasz kartę"},
      {"zh", "CN", "下一步: 您将添加银行卡"},
      {"zh", "HK", "下一步: 您將新增銀行卡"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "-" + c.country);
    auto locales = QLocaleManager::sharedInstance();
    const std::string locale = std::string(c.language) + "-" + c.country;
    locales->setUserSelectedLocale(locale);
    // The selected locale, the user locale and the form's own locale move together, so no text can
    // come from a language left over from the previous case.
    locales->setUserLocale(locales->localeFromLocaleString(locale));
    auto form = std::make_shared<QSignupFlowAddressViewController>(
        false, nullptr, countries(), locales->localeFromLanguageCode(c.language, c.country));
    // The breadcrumb announces the next screen, so that screen is attached before the form is
    // shown and the label is read.
    form->setNextController(std::make_shared<QPaymentInstrumentViewController>());
    show(form);
    EXPECT_EQ(form->breadcrumbLabel->text(), c.breadcrumb);
  }
}

TEST_F(AddressScreensTest, TheSignUpFlowLeadsToTheCardScreenAndASecondSaveUpdates) {
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  auto screen = std::make_shared<QSignupFlowAddressViewController>(false, nullptr, countries(), country("US"));
  // A value other than the default flow used elsewhere, so that its arrival on the card screen
  // below proves it was handed on.
  screen->setCurrentUserFlow(2);
  screen->setNextController(card);
  show(screen);
  EXPECT_EQ(screen->breadcrumbLabel->text(), "Next: You'll add your card");
  EXPECT_TRUE(screen->assignPreferredAddressView->isHidden());
  fillUS(*screen, "10 Lake Shore Drive");
  tapContinue();
  EXPECT_EQ(topScreen(), card);
  EXPECT_EQ(card->currentUserFlow(), 2u);
  // The saved shipping address is the card's billing address to start from.
  ASSERT_TRUE(card->billingAddress());
  // The id comes from the sandbox's answer to the save, so the card screen received the stored
  // address and not just the typed fields.
  EXPECT_EQ(card->billingAddress()->addressID, "addr-new-1");
  EXPECT_EQ(card->billingAddress()->line1, "10 Lake Shore Drive");
  EXPECT_TRUE(logged("add_address_successful"));

  // Back from the card screen: the saved address goes out again as an update, never a second add.
  navigation()->popViewControllerAnimated(false);
  // The screen was popped directly, without the back button, and the form is not touched again
  // before Continue. The id kept from the first save is what turns the second into a PUT.
  driver->advance(1);
  EXPECT_EQ(topScreen(), screen);
  tapContinue();
  ASSERT_EQ(saves().size(), 2u);
  EXPECT_EQ(saves()[1].method, "PUT");
  EXPECT_EQ(saves()[1].path, std::string(kAddressPath) + "/addr-new-1");
}

TEST_F(AddressScreensTest, BackAsksOnlyWhereTheFlowAndTheChangesCallForIt) {
  // Flow 1 without a change: straight back.
  auto screen = addFromReview("US");
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(topScreen(), previous);

  // Flow 1 after a change: "Save changes?"; "No" leaves and the session keeps the earlier address.
  auto stored = std::make_shared<QAddress>();
  // Name, postal code and phone stay empty on purpose of the last case: they keep the form
  // invalid, so "Yes" there has something to report.
  stored->addressID = "addr-1";
  stored->line1 = "100 Main Street";
  stored->city = "Springfield";
  stored->countryCode = "US";
  screen = addFromReview("US", stored);
  // The field already holds "Springfield", so this alters the stored city instead of replacing it;
  // the session must still read "Springfield" afterwards.
  typeInto(screen->cityTextField, "ville");
  ASSERT_TRUE(driver->tapLeftBarButton());
  auto alert = platform::AlertStack::shared().top();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTag(), QBaseAddressViewController::kSaveChangesAlertTag);
  EXPECT_EQ(alert->alertMessage(), "Save changes?");
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  driver->advance(1);
  EXPECT_EQ(topScreen(), previous);
  auto kept = QDataModel::sharedInstance()->enteredUserInfo()->shippingAddress;
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->line1, "100 Main Street");
  EXPECT_EQ(kept->city, "Springfield");
  EXPECT_TRUE(saves().empty());

  // A change of the first line alone asks too.
  screen = addFromReview("US", stored);
  typeInto(screen->line1(), " West");
  ASSERT_TRUE(driver->tapLeftBarButton());
  alert = platform::AlertStack::shared().top();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertMessage(), "Save changes?");
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  driver->advance(1);

  // "Yes" with an invalid field names it instead of saving.
  screen = addFromReview("US", stored);
  typeInto(screen->cityTextField, "ville");
  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  // Choosing "Yes" closes the first alert and raises another, so the top of the stack has to be
  // read again.
  alert = platform::AlertStack::shared().top();
  ASSERT_TRUE(alert);
  // Only a fragment is compared, because the message also names the field concerned.
  EXPECT_NE(alert->alertMessage().find("blank or contain"), std::string::npos);
  EXPECT_TRUE(saves().empty());
}

TEST_F(AddressScreensTest, BackOnTheOnlyScreenOfFlowTwoAsksToCancelAndFlowZeroNeverAsks) {
  auto alone = std::make_shared<QSignupFlowAddressViewController>(false, nullptr, countries(), country("US"));
  alone->setCurrentUserFlow(2);
  // Shown directly, without an opener below it. Back has no earlier screen to return to, so it
  // asks about cancelling the payment instead of saving changes.
  show(alone);
  ASSERT_TRUE(driver->tapLeftBarButton());
  auto alert = platform::AlertStack::shared().top();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTag(), QViewController::kCancelConfirmationAlertTag);
  EXPECT_EQ(alert->alertMessage(), "Are you sure you want to cancel the payment and go back?");
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  EXPECT_EQ(topScreen(), alone);

  auto enrolment = std::make_shared<QSignupFlowAddressViewController>(false, nullptr, countries(), country("US"));
  enrolment->setCurrentUserFlow(0);
  openFrom(enrolment);
  // The same kind of change raises "Save changes?" in flow 1; here the screen must close without
  // an alert.
  typeInto(enrolment->cityTextField, "Chicago");
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(platform::AlertStack::shared().top(), nullptr);
  EXPECT_EQ(topScreen(), previous);
}

// ---------------------------------------------------------------- the form's reactions

TEST_F(AddressScreensTest, DublinMakesTheIrishPostalCodeRequiredAndThePickIsSaved) {
  auto screen = addFromReview("IE");
  EXPECT_EQ(screen->stateOrProvincePicker->displayLabelText(), "County");
  ASSERT_TRUE(driver->tap(screen->stateOrProvincePicker));  // the county drop-down, in its row
  // The wheel belongs to the drop-down, so the picker has to be tapped open first.
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Dublin"));
  EXPECT_EQ(screen->stateOrProvincePicker->displayLabelText(), "Dublin");
  EXPECT_FALSE(screen->zipCodeTextField->isOptional());
  // The placeholder holds a text key and the translated placeholder holds what the customer reads:
  // the required key gives "Eircode", the optional one "Eircode (Optional)".
  EXPECT_EQ(screen->zipCodeTextField->textFieldPlaceholder(), "Zip Code placeholder required label");
  EXPECT_EQ(screen->zipCodeTextField->translatedPlaceHolder(), "Eircode");
  // Moving on from Dublin must take the requirement back, not just leave it set from the first
  // choice.
  ASSERT_TRUE(driver->turnWheelTo("pickerView", "Cork"));
  EXPECT_TRUE(screen->zipCodeTextField->isOptional());
  EXPECT_EQ(screen->zipCodeTextField->textFieldPlaceholder(), "Zip Code placeholder label");
  EXPECT_EQ(screen->zipCodeTextField->translatedPlaceHolder(), "Eircode (Optional)");
  // Copies the form's values into address(). For Ireland the county's name itself goes into the
  // state or province code.
  screen->collectInformation();
  EXPECT_EQ(screen->address()->stateProvinceCode, "Cork");

  // Opened again with a stored county: the drop-down shows it and a save keeps it.
  auto stored = std::make_shared<QAddress>();
  stored->addressID = "addr-ie";
  stored->line1 = "1 Grafton Street";
  stored->stateProvinceCode = "Galway";
  stored->countryCode = "IE";
  auto reopened = addFromReview("IE", stored);
  EXPECT_EQ(reopened->stateOrProvincePicker->displayLabelText(), "Galway");
  reopened->collectInformation();
  EXPECT_EQ(reopened->address()->stateProvinceCode, "Galway");
}

TEST_F(AddressScreensTest, APlacePickedFromTheListUnderTheFirstLineFillsTheForm) {
  auto screen = addFromReview("US");
  typeInto(screen->line1(), "Main Street");
  // The lookup starts only after this pause in typing, so without the advance there would be no
  // answer to wait for.
  driver->advance(QGlobalFormSuggestionView::kSuggestionDelay);
  auto list = screen->addressLine1TextField->suggestionView();
  // Places arrive asynchronously. Waiting for all three ids keeps the later comparison of the list
  // from depending on which answer came first.
  ASSERT_TRUE(waitFor([&] {
    return GoogleAddressHelper::cachedSuggestion("us-2") && GoogleAddressHelper::cachedSuggestion("us-3") &&
           GoogleAddressHelper::cachedSuggestion("us-nodetails");
  }));
  driver->advance(0.1);
  ASSERT_FALSE(list->rowAtIndex(1)->isHidden());
  // Leaving the line closes the list; back on it, the next keystroke opens it again.
  ASSERT_TRUE(driver->tap(screen->firstNameTextField));
  EXPECT_TRUE(list->rowAtIndex(1)->isHidden());
  ASSERT_TRUE(driver->tap(screen->line1()));
  // Shortens the entry to "Main Stree"; regaining focus alone does not reopen the list, a changed
  // text does.
  driver->deleteBackward();
  driver->advance(QGlobalFormSuggestionView::kSuggestionDelay);
  ASSERT_TRUE(waitFor([&] { return !list->rowAtIndex(1)->isHidden(); }));
  expectDumpMatches("address_place_list.txt");

  // The list lies over the rows below it: the tap lands on the place, not on the city field.
  ASSERT_TRUE(driver->tap("12 Main Street, Portland, OR, USA"));
  // Focus on the city field would mean that the tap had gone through the list to the row beneath.
  EXPECT_FALSE(screen->cityTextField->textField()->isFirstResponder());
  EXPECT_EQ(screen->line1()->textFieldText(), "12 Main Street");
  EXPECT_EQ(screen->cityTextField->textFieldText(), "Portland");
  EXPECT_EQ(screen->stateTextField->textFieldText(), "OR");
  EXPECT_EQ(screen->zipCodeTextField->textFieldText(), "97201");
  EXPECT_FALSE(screen->addressLine2TextField->isHidden());  // revealed for the rest of the address
  driver->advance(QGlobalFormSuggestionView::kHideAfterChoice);
  EXPECT_TRUE(list->rowAtIndex(1)->isHidden());

  // Closed, the list leaves the rows below to the customer's finger.
  ASSERT_TRUE(driver->tap(screen->cityTextField));
  EXPECT_TRUE(screen->cityTextField->textField()->isFirstResponder());
  // A place supplies no name or phone, so these are typed before the positions of the rows are
  // compared.
  typeInto(screen->firstNameTextField, "Robin");
  typeInto(screen->phoneNumberTextField, "5035550123");
  driver->advance(1);
  // Converts to the scroll view's coordinates, so fields that sit in different containers can be
  // compared by height on the page.
  auto top = [&](const std::shared_ptr<platform::View>& v) {
    return v->convertRectToView(v->bounds(), screen->scrollView().get()).y();
  };
  EXPECT_LT(top(screen->firstNameTextField), top(screen->lastNameTextField));
  EXPECT_LT(top(screen->lastNameTextField), top(screen->line1()));
  EXPECT_LT(top(screen->zipCodeTextField), top(screen->phoneNumberTextField));
  EXPECT_LT(top(screen->phoneNumberTextField), top(screen->globalContinueButton));
}

TEST_F(AddressScreensTest, KeyboardInsetsScrollingAndTheSpaceAboveTheFooter) {
  auto screen = addFromReview("US");
  auto scroll = screen->scrollView();
  ASSERT_TRUE(scroll);
  auto& center = platform::NotificationCenter::defaultCenter();
  // The posted frame has a height of 0, yet the inset below must be 216 plus the iPad correction,
  // so it cannot come from this frame's height.
  center.post(platform::kKeyboardDidShowNotification, nullptr,
              {{platform::kKeyboardFrameBeginUserInfoKey, platform::Rect{0, 451, 375, 0}}});
  EXPECT_EQ(scroll->contentInset().bottom, 216 + QSDKManager::sharedInstance()->keyBoardCorrectionForiPad());
  EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, scroll->contentInset().bottom);
  // Every field that starts editing is scrolled into view 0.3 s later; the top inset stays 25.
  for (int i = 0; i < 3; ++i) {
    // Repeated so that an inset added on each focus, instead of being set, would show up as a
    // growing top value.
    ASSERT_TRUE(driver->tap(screen->phoneNumberTextField));
    driver->advance(0.3);
    EXPECT_EQ(scroll->contentInset().top, QBaseAddressViewController::kScrollTopInset);
  }
  const auto phone =
      screen->phoneNumberTextField->convertRectToView(screen->phoneNumberTextField->bounds(), scroll.get());
  // The visible part ends at the offset plus the view's height minus the bottom inset. The field
  // must end at least 30 above that, with half a point allowed for rounding.
  EXPECT_LE(phone.y() + phone.height(),
            scroll->contentOffset().y + scroll->bounds().height() - scroll->contentInset().bottom - 30 + 0.5);
  center.post(platform::kKeyboardWillHideNotification, nullptr, {});
  // Hiding the keyboard must remove the whole bottom inset, the correction included.
  EXPECT_EQ(scroll->contentInset().bottom, 0);
  EXPECT_GE(screen->spacingBeforeFooter->constant(), QBaseAddressViewController::kMinimumSpacingBeforeFooter);
}

}  // namespace
}  // namespace quor
