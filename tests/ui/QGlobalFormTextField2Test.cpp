#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "tests/services/AddressLookupFixture.h"
#include "tests/ui/FormFieldTest.h"
#include "text/QFieldInputFactories.h"
#include "text/QFieldRules.h"
#include "ui/QContactBookKeyboardBar.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QGlobalFormTextField2_IndiaZip.h"
#include "ui/QGlobalFormTextField2_LearnMore.h"

namespace quor {
namespace {

using Field = QGlobalFormTextField2;

std::shared_ptr<QLocale> localeRow(const std::string& language, const std::string& country) {
  return QLocaleManager::sharedInstance()->localeFromLanguageCode(language, country);
}

std::shared_ptr<Field> emailField() {
  auto field = Field::create();
  field->setUpWithValidationRule({.placeHolderString = "Email Address",
                                  .validationRule = QFieldRules::validationUserEmail(),
                                  .keyboardType = platform::KeyboardType::EmailAddress,
                                  .returnKeyType = platform::ReturnKeyType::Next});
  return field;
}

// A phone field that takes its rule, formatter and mask from the country.
template <typename T = Field>
std::shared_ptr<T> phoneField(const std::string& country = "US") {
  auto field = Field::create<T>();
  field->setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(
      {.placeHolderString = "Phone Number placeholder label",
       .validationRuleFactory = QFieldRules::validationPhoneNumberofCountry(),
       .keyboardType = platform::KeyboardType::PhonePad,
       .formatterFunction = QFieldInputFactories::getPhoneFormatterFunction(),
       .formatterStringFactory = QFieldInputFactories::getPhoneFormatterStringFactory()});
  field->updateWithNewCountry(localeRow("en", country));
  return field;
}

class QGlobalFormTextField2Test : public testing::FormFieldTest {};

// An untouched required field stays quiet while it is first typed into and shows its error when
// the edit ends; a later edit that empties it shows the error at once, the icon only afterwards.
TEST_F(QGlobalFormTextField2Test, ErrorsShowOnceTheFirstEditEnds) {
  auto email = place(emailField(), "email", true);
  auto name = Field::create();
  name->setUpWithValidationRule(
      {.placeHolderString = "Last Name", .validationRule = QFieldRules::validationFirstName()});
  name->setOptional(true);
  place(name, "middle", true);
  EXPECT_EQ(line("email"), "QGlobalFormTextField2 email placeholder=\"Email Address\" keyboard=email return=next");

  ASSERT_TRUE(driver->typeInto("Email Address", "jo@"));
  EXPECT_EQ(line("email"),
            "QGlobalFormTextField2 email \"jo@\" title=\"Email Address\" keyboard=email return=next first-responder "
            "caret=3 clear-button");
  EXPECT_FALSE(email->verified());

  ASSERT_TRUE(driver->pressReturn());  // on to the next field
  EXPECT_TRUE(name->textField()->isFirstResponder());
  EXPECT_EQ(
      line("email"),
      "QGlobalFormTextField2 email \"jo@\" error=\"Invalid email address\" keyboard=email return=next error-icon");

  driver->tap(email);
  driver->deleteBackward(3);
  EXPECT_EQ(line("email"),
            "QGlobalFormTextField2 email \"\" error=\"Enter email address\" keyboard=email return=next first-responder "
            "caret=0");
  driver->type("jo@example.com");
  EXPECT_TRUE(email->verified());
  EXPECT_EQ(email->getAnswer(), "jo@example.com");

  // Return on the last field submits; the empty optional field is valid and shows no error.
  ASSERT_TRUE(driver->pressReturn());
  ASSERT_TRUE(driver->pressReturn());
  EXPECT_EQ(screen->goPresses, 1);
  name->stopEditing();
  EXPECT_TRUE(name->verified());
  EXPECT_EQ(line("middle"), "QGlobalFormTextField2 middle placeholder=\"Last Name\" verified");
}

TEST_F(QGlobalFormTextField2Test, VerifiedIsObservedOnEveryValidation) {
  auto email = place(emailField(), "email");
  std::vector<std::pair<bool, bool>> seen;
  email->verifiedObservable().addObserver(this, [&](bool before, bool after) { seen.emplace_back(before, after); });
  driver->typeInto("Email Address", "a@b.co");
  // Told at every keystroke, also when the verdict stays.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.front(), std::make_pair(false, false));
  EXPECT_TRUE(seen.back().second);
  email->stopEditing();
  email->reset();
  email->verifiedObservable().removeObserver(this);
  EXPECT_FALSE(email->verified());
  EXPECT_EQ(line("email"), "QGlobalFormTextField2 email placeholder=\"Email Address\" keyboard=email return=next");
}

// A masked value: the caret lands after the literals the mask adds, a backspace over a trailing
// literal is the input's own, and maximumReached needs a full, valid value with the caret at the end.
TEST_F(QGlobalFormTextField2Test, MaskedInputPlacesTheCaretAndReportsTheMaximum) {
  auto phone = place(phoneField(), "phone");
  std::vector<bool> reached;
  phone->maximumReachedObservable().addObserver(this, [&](bool, bool now) { reached.push_back(now); });

  driver->tap(phone);
  driver->type("555");
  EXPECT_EQ(phone->textField()->text(), "555-");
  EXPECT_EQ(phone->textField()->selectedRange(), (platform::TextRange{4, 0}));
  driver->deleteBackward();  // the trailing "-" goes by itself
  EXPECT_EQ(phone->textFieldText(), "555");
  driver->deleteBackward();
  EXPECT_EQ(phone->textFieldText(), "55");
  driver->type("5234567");
  EXPECT_EQ(phone->textFieldText(), "555-234-567");
  EXPECT_FALSE(phone->maximumReached());
  driver->type("8");
  EXPECT_EQ(phone->textFieldText(), "555-234-5678");
  EXPECT_TRUE(phone->maximumReached());
  EXPECT_NE(line("phone").find("caret=12 clear-button verified maximum-reached"), std::string::npos);
  driver->type("9");  // past the mask: dropped
  EXPECT_EQ(phone->textFieldText(), "555-234-5678");

  // The same full value reached with the caret elsewhere is no maximum.
  driver->moveCaret(6);
  driver->deleteBackward();
  EXPECT_EQ(phone->textFieldText(), "555-245-678");
  EXPECT_FALSE(phone->maximumReached());
  driver->type("3");
  EXPECT_EQ(phone->textFieldText(), "555-234-5678");
  EXPECT_EQ(phone->textField()->selectedRange(), (platform::TextRange{6, 0}));
  EXPECT_FALSE(phone->maximumReached());
  EXPECT_EQ(reached.back(), false);
  EXPECT_EQ(phone->getAnswer(), "5552345678");

  // The keyboard's ". " shortcut never changes the value; a paste is formatted like typing.
  driver->moveCaret(12);
  driver->paste(". ");
  EXPECT_EQ(phone->textFieldText(), "555-234-5678");
  ASSERT_TRUE(driver->selectAll());
  driver->paste("2125550100");
  EXPECT_EQ(phone->textFieldText(), "212-555-0100");
  phone->maximumReachedObservable().removeObserver(this);
}

TEST_F(QGlobalFormTextField2Test, ACountryChangeReformatsTheValueWithTheNewMask) {
  auto phone = place(phoneField("US"), "phone");
  driver->tap(phone);
  driver->type("0212345678");
  EXPECT_EQ(phone->textFieldText(), "021-234-5678");
  EXPECT_FALSE(phone->verified());  // not a US number

  phone->updateWithNewCountry(localeRow("en", "AU"));
  EXPECT_FALSE(phone->textField()->isFirstResponder());  // the edit was ended
  EXPECT_EQ(phone->textFieldText(), "(02)1234-5678");
  EXPECT_TRUE(phone->verified());
  EXPECT_EQ(phone->getAnswer(), "0212345678");
  EXPECT_EQ(line("phone"),
            "QGlobalFormTextField2 phone \"(02)1234-5678\" title=\"Phone Number\" keyboard=phonePad "
            "verified");
  // The table's rows are shared: the field changed its own copy of the locale.
  EXPECT_EQ(localeRow("en", "US")->countryEnum, QCountryUS);
  phone->updateWithNewCountry(localeRow("en", "NZ"));
  EXPECT_EQ(phone->textFieldText(), "0212345678");
}

TEST_F(QGlobalFormTextField2Test, AnIndianPinOfSixCharactersAsksForItsStateInTheBackground) {
  testing::pointMapServiceAt(*sandbox);
  auto mainThread = std::this_thread::get_id();
  auto pin = QGlobalFormTextField2::create<QGlobalFormTextField2_IndiaZip>();
  pin->setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(
      {.placeHolderString = "Zip Code placeholder label",
       .validationRuleFactory = QFieldRules::validationZipCodeofCountry(),
       .formatterFunction = QFieldInputFactories::getZipcodeFormatterFunction()});
  auto india = std::make_shared<QCountry>();
  india->countryEnum = QCountryIN;
  india->shortCountryName = "IN";
  pin->updateWithNewCountry(localeRow("en", "GB"));
  place(pin, "zip");
  std::vector<std::pair<std::string, bool>> states;
  pin->updateEditingChangedBlock(
      [&](const std::string& state) { states.emplace_back(state, std::this_thread::get_id() == mainThread); });

  driver->tap(pin);
  driver->type("110001");  // six characters outside India: no lookup
  pin->reset();            // while it is edited: the placeholder does not become its value
  pin->updateWithNewCountry(india);
  EXPECT_EQ(pin->textFieldText(), "");
  driver->tap(pin);
  driver->type("11000");  // five characters: no lookup
  driver->type("1");
  ASSERT_TRUE(waitFor([&] { return !states.empty(); }));
  platform::DispatchQueue::global().waitUntilIdle();
  EXPECT_EQ(states, (std::vector<std::pair<std::string, bool>>{{"Delhi", true}}));
  auto asked = sandbox->requestsTo(testing::kGeocodePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].param("address"), "110001");
  testing::clearMapServiceSettings();
}

TEST_F(QGlobalFormTextField2Test, ANewLocaleRetitlesTheKeyboardBarAndReloadsIt) {
  auto email = place(emailField(), "email");
  int imports = 0;
  auto bar = QContactBookKeyboardBar::initWithCompletionBlock([&] { ++imports; });
  email->setUpKeyboardBar(bar);
  email->updateWithNewLocale(localeRow("en", "US"));
  driver->tap(email);
  EXPECT_NE(dump().find("keyboard accessory:\n  QContactBookKeyboardBar \"Import From Contacts\"\n"),
            std::string::npos);
  ASSERT_TRUE(driver->tapBarButtonItem(bar->barButton()));
  EXPECT_EQ(imports, 1);

  auto before = email->locale();
  email->updateWithNewLocale(localeRow("en", "US"));  // same language and country: nothing
  EXPECT_EQ(email->locale(), before);
  email->updateWithNewLocale(localeRow("fr", "FR"));
  EXPECT_NE(dump().find("QContactBookKeyboardBar \"Importer des contacts\""), std::string::npos);
}

TEST_F(QGlobalFormTextField2Test, ASecretValueNeverShows) {
  auto password = Field::create();
  password->setUpWithValidationRule(
      {.placeHolderString = "Password",
       .validationRule =
           [](const std::string& t) { return t.size() < 8 ? std::string("Password too short") : std::string(); },
       .secretField = true});
  place(password, "password");
  EXPECT_EQ(line("password"), "QGlobalFormTextField2 password placeholder=\"Password\"");
  driver->typeInto("Password", "hunter22");
  EXPECT_EQ(line("password"),
            "QGlobalFormTextField2 password \"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\" title=\"Password\" "
            "secure first-responder caret=8 clear-button verified");
  EXPECT_EQ(dump().find("hunter22"), std::string::npos);
  EXPECT_EQ(driver->find("hunter22"), nullptr);
  EXPECT_EQ(password->textField()->accessibilityLabel(), "Password");
  EXPECT_NE(password->textField()->accessibilityValue(), "hunter22");
  EXPECT_EQ(password->getAnswer(), "hunter22");
}

// A field placed in a screen's layout fills in its own contents at its own size.
TEST_F(QGlobalFormTextField2Test, AFieldInALayoutLoadsItsContents) {
  auto loaded = platform::LayoutLoader::loadLayoutFromString(
      R"({"view": {"class": "View", "frame": [0, 0, 375, 100], "subviews": [
           {"class": "QGlobalFormTextField2_LearnMore", "id": "cpf", "frame": [0, 0, 300, 70]}]}})",
      nullptr);
  ASSERT_TRUE(loaded);
  auto field = std::dynamic_pointer_cast<QGlobalFormTextField2_LearnMore>(loaded->views.at("cpf"));
  ASSERT_TRUE(field && field->textField());
  EXPECT_EQ(field->subviews().front()->frame().size, (platform::Size{300, 70}));
  int learnMore = 0;
  field->setCompletionBlock([&] { ++learnMore; });
  field->setUpWithValidationRule(
      {.placeHolderString = "Add CPF", .validationRule = QFieldRules::validationFirstName()});
  field->suppressError();
  screen->view()->addSubview(loaded->topLevelViews.front());
  driver->drain();
  EXPECT_EQ(field->learnMoreButton()->frame(), (platform::Rect{260, 37, 20, 20}));
  ASSERT_TRUE(driver->tap("(?)"));
  EXPECT_EQ(learnMore, 1);
  // With errors suppressed by the owner, an emptied field shows only its title.
  driver->tap(field);
  driver->type("x");
  driver->deleteBackward();
  field->stopEditing();
  EXPECT_EQ(line("cpf"),
            "QGlobalFormTextField2_LearnMore cpf placeholder=\"Add CPF\" title=\"Add CPF\" learn-more=\"(?)\"");
  EXPECT_FALSE(field->verified());
}

// How a form reads in the dump: one line per field with its value or placeholder, title or
// error, keyboard, return key, focus and caret, and the bar over the keyboard.
TEST_F(QGlobalFormTextField2Test, AFormReadsInTheDump) {
  auto email = place(emailField(), "email", true);
  auto phone = place(phoneField(), "phone", true);
  auto password = Field::create();
  password->setUpWithValidationRule({.placeHolderString = "Password",
                                     .validationRule = QFieldRules::validationFirstName(),
                                     .secretField = true,
                                     .returnKeyType = platform::ReturnKeyType::Go});
  place(password, "password", true);
  phone->setUpKeyboardBar(QContactBookKeyboardBar::initWithCompletionBlock(nullptr));
  driver->typeInto("Email Address", "jo@");
  driver->pressReturn();
  driver->type("212555");
  expectDumpMatches("form_fields.txt");
}

}  // namespace
}  // namespace quor
