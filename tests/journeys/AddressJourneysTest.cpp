// Journeys through the shipping addresses of the review screen: stored addresses of countries
// with their own forms (India, Brazil, Ireland) opened for editing, looked up, saved, and what
// their tiles read.
#include "flows/address/QBaseAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselAddressView.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/TextField.h"
#include "records/QLocale.h"
#include "tests/journeys/CheckoutJourney.h"
#include "tests/services/AddressLookupFixture.h"
#include "ui/QCountryPickerView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2_IndiaZip.h"

namespace quor {
namespace {

using testing::CheckoutJourney;

// A returning customer with stored addresses in the United States (preferred), India, Brazil
// and Dublin.
constexpr const char* kAbroadCustomer = "abroad.customer@example.com";
constexpr const char* kIndianAddress = "addr-ab-2";
constexpr const char* kBrazilianAddress = "addr-ab-3";
constexpr const char* kDublinAddress = "addr-ab-4";
constexpr const char* kCEPLookupPath = "/metadata-services/addressLookup/addresses";

class AddressJourneysTest : public CheckoutJourney {
 protected:
  // The integrator's map service (the Indian PIN lookup) is the sandbox.
  void SetUp() override {
    CheckoutJourney::SetUp();
    testing::pointMapServiceAt(*sandbox);
  }
  void TearDown() override {
    testing::clearMapServiceSettings();
    CheckoutJourney::TearDown();
  }

  // What the wallet received for the customer's addresses (adds, updates, deletions).
  std::vector<sandbox::RecordedRequest> addressRequests() const {
    std::vector<sandbox::RecordedRequest> found;
    for (const auto& request : sandbox->requests())
      if (request.path.rfind(testing::kAddressPath, 0) == 0) found.push_back(request);
    return found;
  }

  // The position of the stored address on the review screen's address carousel.
  long tileOf(const std::string& id) const {
    const auto& list = review()->addressListArray();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i]->addressID == id) return static_cast<long>(i);
    return -1;
  }

  // The lines of the stored address's tile, swiped to the front.
  std::vector<std::string> tileLines(const std::string& id) {
    auto carousel = review()->addressCarousel();
    EXPECT_TRUE(swipeTo(*carousel, tileOf(id)));
    auto tile = std::dynamic_pointer_cast<QCarouselAddressView>(frontTile(*carousel));
    std::vector<std::string> lines;
    for (int i = 0; tile && i < 4; ++i)
      if (tile->lineHeight(i) > 0) lines.push_back(tile->addressLine(i)->text());
    return lines;
  }

  // The customer taps the stored address's tile, chooses "Edit this address" and sees the form.
  std::shared_ptr<QBaseAddressViewController> editStoredAddress(const std::string& id) {
    EXPECT_TRUE(tapTile(*review()->addressCarousel(), tileOf(id)));
    EXPECT_TRUE(driver->chooseAlertButton("Edit this address"));
    EXPECT_TRUE(waitForScreen("QSigninFlowAddressViewController"));
    return screen<QBaseAddressViewController>();
  }

  // Back from the form, which goes straight to the review screen without asking anything.
  ::testing::AssertionResult backWithoutQuestion() {
    if (!driver->tapLeftBarButton()) return ::testing::AssertionFailure() << "no Back button";
    if (alertMessage() == "Save changes?") return ::testing::AssertionFailure() << "Back asks \"Save changes?\"";
    return waitForScreen("QReviewAndContinueViewController");
  }

  // The customer empties the focused field's text and types another.
  void retype(const std::shared_ptr<platform::View>& field, const std::string& text) {
    ASSERT_TRUE(driver->tap(field));
    auto focused = driver->focusedField();
    ASSERT_TRUE(focused);
    driver->deleteBackward(static_cast<int>(focused->text().size()));
    driver->type(text);
  }

  static std::string countryOf(const QBaseAddressViewController& form) {
    auto picked = form.countryContainerView->selectedLocale();
    return picked ? picked->shortCountryName.value_or("") : "";
  }
};

// A returning customer opens a stored Indian and a stored Brazilian address, looks, and goes
// back: each opens as stored, in its own country's form, nothing is looked up or sent, and the
// customer pays as before.
TEST_F(AddressJourneysTest, StoredIndianAndBrazilianAddressesOpenedAndLeftSendNothing) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));

  auto form = editStoredAddress(kIndianAddress);
  ASSERT_TRUE(form);
  EXPECT_EQ(countryOf(*form), "IN") << "the stored country, not the picker's first row";
  EXPECT_FALSE(form->cityPaddingTextField->isHidden()) << "the Indian form: the PIN beside the city";
  EXPECT_EQ(form->cityPaddingTextField->textFieldText(), "400020");
  EXPECT_EQ(form->addressLine3_SuburbTextField->textFieldText(), "Churchgate");
  ASSERT_TRUE(backWithoutQuestion());

  form = editStoredAddress(kBrazilianAddress);
  ASSERT_TRUE(form);
  EXPECT_EQ(countryOf(*form), "BR");
  EXPECT_EQ(form->brazilStreetComplement->textFieldText(), "apto 3") << "the stored complement stays";
  EXPECT_EQ(form->line1()->textFieldText(), "Rua da Assembleia");
  EXPECT_EQ(form->brazilStreetNumber->textFieldText(), "10");
  ASSERT_TRUE(backWithoutQuestion());

  EXPECT_TRUE(addressRequests().empty()) << "the wallet receives nothing";
  EXPECT_TRUE(sandbox->requestsTo(kCEPLookupPath).empty()) << "no lookup for a CEP nobody typed";
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// A stored phone written with punctuation: the form holds all its digits, leaving the untouched
// form asks nothing (the punctuation is no change the customer made), and a save keeps every digit.
TEST_F(AddressJourneysTest, AStoredPhoneWithPunctuationIsNoChange) {
  sandbox->withState([](nlohmann::json& state) {
    for (auto& address : state["customers"]["abroad"]["addresses"]) {
      if (address["id"] == kBrazilianAddress) address["phone"] = "(21) 2222-3333";
      if (address["id"] == "addr-ab-1") address["phone"] = "(217) 555-0199";
    }
  });
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  for (const char* id : {kBrazilianAddress, "addr-ab-1"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(editStoredAddress(id));
    ASSERT_TRUE(backWithoutQuestion());
  }
  EXPECT_TRUE(addressRequests().empty());

  auto form = editStoredAddress(kBrazilianAddress);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->phoneNumberTextField->textFieldText(), "(21)2222-3333");
  retype(form->brazilStreetComplement, "apto 4");
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  const auto sent = addressRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].jsonBody()["address"].value("phone", ""), "2122223333") << "every digit kept";
}

// "Update & Continue" on an untouched Indian address sends it with its own country; a new PIN
// typed there fills the state from the lookup.
TEST_F(AddressJourneysTest, AnIndianAddressIsSavedInIndiaAndItsPINFillsTheState) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  auto form = editStoredAddress(kIndianAddress);
  ASSERT_TRUE(form);
  retype(form->cityPaddingTextField, "110001");
  EXPECT_TRUE(driver->waitFor([&] { return form->stateTextField->textFieldText() == "Delhi"; }))
      << "the PIN's state filled in";
  retype(form->cityPaddingTextField, "400020");
  retype(form->stateTextField, "Maharashtra");
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  const auto sent = addressRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PUT");
  const auto address = sent[0].jsonBody()["address"];
  EXPECT_EQ(address.value("countryCode", ""), "IN");
  EXPECT_EQ(address.value("postalCode", ""), "400020");
  EXPECT_EQ(address.value("stateProvinceCode", ""), "Maharashtra");
  EXPECT_EQ(address.value("line3", ""), "Churchgate");
}

// A PIN's state that comes back after the customer typed another PIN (the service may take up
// to its time-out) changes nothing: neither the state nor where the customer types.
TEST_F(AddressJourneysTest, ALateStateForAnEarlierPINIsDropped) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  auto form = editStoredAddress(kIndianAddress);
  ASSERT_TRUE(form);
  sandbox->delayNext(testing::kGeocodePath, 8);
  retype(form->cityPaddingTextField, "110001");
  retype(form->cityPaddingTextField, "400020");  // a PIN the lookup does not know
  const auto typingIn = driver->focusedField();
  driver->waitFor([] { return false; }, 15);  // the customer looks on while the answers come
  EXPECT_EQ(sandbox->requestsTo(testing::kGeocodePath).size(), 2u);
  EXPECT_EQ(form->stateTextField->textFieldText(), "Maharashtra") << "the stored state stays";
  EXPECT_EQ(driver->focusedField(), typingIn) << "the focus stays where the customer is";
}

// A stored Brazilian address keeps what the lookup would have changed; a CEP the customer types
// fills the form from the lookup, and the tile shows the saved street as words.
TEST_F(AddressJourneysTest, TheCEPLookupFillsOnlyACEPTheCustomerTypes) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  EXPECT_EQ(tileLines(kBrazilianAddress)[1], "10 Rua da Assemblei...") << "no separators on the tile";

  auto form = editStoredAddress(kBrazilianAddress);
  ASSERT_TRUE(form);
  retype(form->CEPFieldForBrazil, "01310100");
  EXPECT_TRUE(driver->waitFor([&] { return form->line1()->textFieldText() == "Avenida Paulista"; }));
  EXPECT_EQ(form->addressLine2TextField->textFieldText(), "Bela Vista");
  retype(form->brazilStreetNumber, "1578");
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  const auto sent = addressRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].jsonBody()["address"].value("line1", ""), "1578{SP}Avenida Paulista{SP}apto 3")
      << "sent with its separators";
  EXPECT_EQ(tileLines(kBrazilianAddress)[1], "1578 Avenida Paulis...");
}

// "Update & Continue" on an untouched stored address keeps its postal code in the form the form
// shows it (a CEP's and a Polish code's hyphen included), so opening the address again finds the
// code it stored: nothing is looked up or changed, and Back asks nothing. A CEP stored without its
// hyphen (as an earlier save left it) is the same CEP and goes back with it.
TEST_F(AddressJourneysTest, AStoredPostalCodeKeepsItsFormThroughSaveAndReopen) {
  sandbox->withState([](nlohmann::json& state) {
    auto& addresses = state["customers"]["abroad"]["addresses"];
    nlohmann::json bare = addresses[2];
    bare["id"] = "addr-ab-bare";
    bare["postalCode"] = "20040020";
    addresses.push_back(bare);
    nlohmann::json polish = state["customers"]["poland"]["addresses"][0];
    polish["id"] = "addr-ab-pl";
    polish["isDefault"] = false;
    addresses.push_back(polish);
  });
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  struct Case {
    const char* id;
    const char* shown;  // in the form's postal-code field, and what a save sends
  } cases[] = {{kBrazilianAddress, "20040-020"}, {"addr-ab-bare", "20040-020"}, {"addr-ab-pl", "00-590"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto postalCode = [](const QBaseAddressViewController& form) {
      return form.CEPFieldForBrazil->isHidden() ? form.cityTextField->textFieldText()
                                                : form.CEPFieldForBrazil->textFieldText();
    };
    auto form = editStoredAddress(c.id);
    ASSERT_TRUE(form);
    EXPECT_EQ(postalCode(*form), c.shown);
    const std::string complement = form->brazilStreetComplement->textFieldText();
    const std::size_t sentBefore = addressRequests().size();
    ASSERT_TRUE(driver->tap("globalContinueButton"));
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    const auto sent = addressRequests();
    ASSERT_EQ(sent.size(), sentBefore + 1);
    EXPECT_EQ(sent.back().jsonBody()["address"].value("postalCode", ""), c.shown);

    form = editStoredAddress(c.id);
    ASSERT_TRUE(form);
    EXPECT_EQ(postalCode(*form), c.shown);
    EXPECT_EQ(form->brazilStreetComplement->textFieldText(), complement) << "the stored complement stays";
    ASSERT_TRUE(backWithoutQuestion());
    EXPECT_EQ(addressRequests().size(), sentBefore + 1) << "nothing more is saved";
  }
  EXPECT_TRUE(sandbox->requestsTo(kCEPLookupPath).empty()) << "no lookup for a CEP nobody typed";
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// Tiles read without stray blanks or empty pieces.
TEST_F(AddressJourneysTest, TilesReadWithoutEmptyPieces) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview());
  EXPECT_EQ(tileLines("addr-2"), (std::vector<std::string>{"Robin Meyer", "7 Harbor Road", "Portland, OR, 97201"}));
  EXPECT_EQ(tileLines("addr-4"),
            (std::vector<std::string>{"Robin Meyer", "12 Grafton Street", "dublin, D02 X285"}));
}

// A stored Dublin address requires its Eircode as soon as it opens, as when Dublin is picked.
TEST_F(AddressJourneysTest, AStoredDublinAddressRequiresItsEircode) {
  payOnReviewAndShip();
  ASSERT_TRUE(signInToReview(kAbroadCustomer));
  auto form = editStoredAddress(kDublinAddress);
  ASSERT_TRUE(form);
  EXPECT_EQ(countryOf(*form), "IE");
  EXPECT_TRUE(form->globalContinueButton->isEnabled());
  retype(form->zipCodeTextField, "");
  EXPECT_FALSE(form->globalContinueButton->isEnabled()) << "a Dublin address needs its Eircode";
  retype(form->zipCodeTextField, "D02X285");
  EXPECT_TRUE(form->globalContinueButton->isEnabled());
}

}  // namespace
}  // namespace quor
