/*
 * Drives the card entry screen as a customer would, by keys, taps, pastes and carousel moves,
 * against a sandbox server that records requests. The fixture opens the screen from the review
 * screen or pushes it in a given flow; helpers fill in the form, open the billing-address form and
 * wait for saves to end. Tests then check three sides: what is shown, which screen is on top, and
 * which requests were sent. Managers and the data model are shared instances, so tests that need
 * an empty wallet or address list set that up before pushing the screen.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/address/QAddAddressNotVerifiedViewController.h"
#include "flows/address/QAddAddressSuggestionsViewController.h"
#include "flows/address/QBaseAddressViewController.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/base/Decimal.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QLocaleManager.h"
#include "records/QPaymentInstrument.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/address/AddressFormFill.h"
#include "tests/flows/review/ReviewCheckoutTest.h"
#include "tests/services/AddressLookupFixture.h"
#include "tests/support/FieldParts.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QLoadingViewController.h"

namespace quor {
namespace {

using testing::kAddressPath;

using nlohmann::json;
using Card = QPaymentInstrumentViewController;

// Compared as a prefix when requests are counted. An update goes to this path with the card's id
// appended, as in "/card-1", so both adds and updates match it.
constexpr const char* kCardsPath = "/wallet-services-web/pi/account/ARMGUID/paymentinstrument";
// Ends in 1111 like card-1 on file, so it is used only in tests that type a number without saving
// it.
constexpr const char* kQuorNumber = "4111111111111111";
constexpr const char* kAmexNumber = "378282246310005";
// A Quor number the returning customer has no card for (one ending 1111 expiring in December is on file).
constexpr const char* kNewNumber = "4012888888881881";
// For loops that save one card per round, so the second round does not send the number the first
// has already added.
constexpr const char* kOtherNewNumber = "4242424242424242";

// The merchant's side of the checkout. It hands out the payment information the test prepared and
// collects the summaries of successful payments, so a test can tell that a checkout went through
// and how often.
class CardScreenMerchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment; }
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override {
    summaries.push_back(summary);
  }
  std::shared_ptr<QuorPaymentInfo> payment;
  std::vector<std::shared_ptr<QuorPaymentSummary>> summaries;
};

class CardScreenTest : public testing::ReviewCheckoutTest {
 protected:
  // The merchant holds the same payment object as the fixture, so a later change such as
  // payment->setIsShippingAddressRequired(false) is also what paymentInfo() hands out. The map
  // service is pointed at the sandbox last, and TearDown takes that setting back before the base
  // class cleans up.
  void SetUp() override {
    ScreenTest::SetUp();
    setUpCheckout("25");
    merchant = std::make_shared<CardScreenMerchant>();
    merchant->payment = payment;
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
    testing::pointMapServiceAt(*sandbox);
  }
  void TearDown() override {
    testing::clearMapServiceSettings();
    ScreenTest::TearDown();
  }

  // The intent is created before the review screen is shown, and half a second of test time lets
  // the screen settle.
  std::shared_ptr<QReviewAndContinueViewController> openReview() {
    createIntent();
    auto review = show<QReviewAndContinueViewController>();
    driver->advance(0.5);
    return review;
  }
  // The review screen's add tile opens the card screen for a new card (flow 1).
  std::shared_ptr<Card> openFromReview() {
    auto review = openReview();
    review->launchAddPaymentView();
    driver->advance(1);
    // Gives null when another screen is on top, so callers that use the result check it first.
    return std::dynamic_pointer_cast<Card>(topScreen());
  }
  // A card screen pushed over `below` in the given flow.
  std::shared_ptr<Card> pushCard(unsigned long flow, bool edit = false) {
    // Flow and edit mode are set before the push, so they are in place by the time the screen
    // loads and builds its form.
    auto card = std::make_shared<Card>();
    card->setCurrentUserFlow(flow);
    card->setIsEditPaymentInstrumentFlow(edit);
    push(card);
    driver->advance(1);
    return card;
  }

  // Key by key, letting each change settle as a customer's typing does.
  void typeKeys(const std::string& text) {
    // The pause after a key lets the screen regroup digits and move the focus before the next one.
    // Keys go to the field that has the focus, so one typeKeys() call can fill a field and leave
    // the next call typing into the following one.
    for (char ch : text) {
      driver->type(std::string(1, ch));
      driver->advance(0.06);
    }
    driver->advance(0.1);
  }
  std::shared_ptr<QGlobalFormTextField> field(const std::string& outlet) {
    return driver->findAs<QGlobalFormTextField>(outlet);
  }
  std::string text(const std::string& outlet) {
    auto f = field(outlet);
    // The marker keeps a missing field from passing for an empty one in checks that expect "".
    return f ? f->textField()->storedText() : "<missing>";
  }
  bool focused(const std::string& outlet) {
    auto f = field(outlet);
    return f && f->textField()->isFirstResponder();
  }
  // The customer scrolls the form back to its top and taps the field.
  void focus(const std::string& outlet) {
    // Scrolling back without animation puts the field in its place before the tap. The ASSERT
    // below ends only this helper; the calling test runs on, with the failure recorded.
    if (auto scroll = driver->findAs<platform::ScrollView>("scrollView")) scroll->setContentOffset({0, 0}, false);
    driver->drain();
    ASSERT_TRUE(driver->tap(outlet)) << outlet;
    driver->advance(0.1);
  }
  std::shared_ptr<platform::Button> continueButton() { return driver->findAs<platform::Button>("continueButton"); }
  // Of a logo on screen (-1 when it is not shown).
  double alphaOf(const std::string& outlet) {
    auto view = driver->findByOutlet(outlet);
    return view ? view->alpha() : -1;
  }
  bool logoShown(const std::string& outlet) { return driver->findByOutlet(outlet) != nullptr; }
  // A complete form: a valid Quor number, a future expiry, a security code.
  void fillForm(const std::string& number = kNewNumber, const std::string& cvv = "123") {
    // Only the number field is tapped. The focus moves on by itself after the last digit of the
    // number and again after the expiry, so the three calls land in three fields and the nickname
    // field has the focus at the end. This needs a number of full length and, for a three-digit
    // code, a brand other than Amex.
    focus("cardNumberTextField");
    typeKeys(number);
    typeKeys("1230");
    typeKeys(cvv);
  }
  // The card saves answered and the screens settled.
  void settle() {
    // The loading overlay counts its users, and zero means that every start was matched by a stop.
    // A save that forgets to release it fails here. The extra second lets screen changes and
    // delayed alerts finish.
    ASSERT_TRUE(waitFor([&] { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; }));
    driver->advance(1);
  }
  // The billing-address form on top, typed in as a customer would and saved with Continue.
  template <typename Form>
  std::shared_ptr<Form> billingForm() {
    // A function that returns a value cannot use ASSERT, so the wrong screen is recorded here with
    // its name and the caller stops on the null result.
    auto form = std::dynamic_pointer_cast<Form>(topScreen());
    EXPECT_TRUE(form) << topScreenName();
    return form;
  }
  void typeAddress(QBaseAddressViewController& form, const std::string& line1) {
    testing::fillUSAddress(*driver, form, line1);
  }
  void saveBillingForm() {
    ASSERT_TRUE(driver->tap("globalContinueButton"));
    settle();
  }
  // The card screen's add tile in front, tapped with a complete form.
  void openBillingFormFromAddTile(Card& card) {
    auto carousel = card.addressCarousel();
    ASSERT_TRUE(carousel);
    // Addresses take the carousel positions 0 to n-1 and the add tile takes n, so with two
    // addresses it is at index 2. It has to be in front first, and the selection is then reported
    // straight to the screen's delegate method.
    carousel->scrollToIndex(static_cast<long>(card.addressListArray().size()), false);
    driver->advance(0.5);
    card.didSelectAddCardInCarousel(*carousel);
    driver->advance(1);
  }
  // Counts creations and updates alike; rfind with position 0 tests whether the path starts with
  // the address path.
  std::size_t addressSaves() {
    std::size_t n = 0;
    for (const auto& r : sandbox->requests()) {
      if ((r.method == "POST" || r.method == "PUT") && r.path.rfind(kAddressPath, 0) == 0) ++n;
    }
    return n;
  }
  // Covers the whole test so far. Tests that save more than once compare with a count taken
  // earlier.
  std::size_t cardRequests(const std::string& method) {
    std::size_t n = 0;
    for (const auto& r : sandbox->requests()) {
      if (r.method == method && r.path.rfind(kCardsPath, 0) == 0) ++n;
    }
    return n;
  }

  std::shared_ptr<CardScreenMerchant> merchant;
};

// ---------------------------------------------------------------- number entry and logos

TEST_F(CardScreenTest, TypedNumberIsGroupedLightsItsBrandAndMovesOnToTheExpiry) {
  auto card = openFromReview();
  ASSERT_TRUE(card);
  EXPECT_TRUE(focused("cardNumberTextField"));
  typeKeys(kQuorNumber);
  EXPECT_EQ(text("cardNumberTextField"), "4111 1111 1111 1111");
  // A logo at full strength marks the brand recognised from the digits, and the others fade to
  // 0.25. The sixteenth digit also completes the number and sends the focus to the expiry.
  EXPECT_EQ(alphaOf("quorCardImageView"), 1.0);
  EXPECT_EQ(alphaOf("masterCardImageView"), 0.25);
  EXPECT_TRUE(focused("expirationTextField"));
  expectDumpMatches("card_number_typed.txt");
}

// Groups are rebuilt from the digits after each change. Five digits are shown as "4111 1"; one
// backspace takes the last digit, and the space before it goes too, leaving "4111". Pasted text is
// reduced to its digits and cut to the card's length, and a paste without digits leaves the field
// as it was.
TEST_F(CardScreenTest, NumberEditing) {
  struct Case {
    const char* what;
    std::string typed;
    int backspaces;
    std::string pasted;
    std::string shown;
  } cases[] = {
      {"Amex groups 4-6-5", kAmexNumber, 0, "", "3782 822463 10005"},
      {"a 16th Amex digit is refused", std::string(kAmexNumber) + "9", 0, "", "3782 822463 10005"},
      {"a 17th digit is refused", std::string(kQuorNumber) + "9", 0, "", "4111 1111 1111 1111"},
      {"the digit after a space goes, not the space", "41111", 1, "", "4111"},
      {"20 digits pasted keep 16", "", 0, "41111111111111112222", "4111 1111 1111 1111"},
      {"a grouped paste keeps its digits", "", 0, "4111 1111-1111 1111", "4111 1111 1111 1111"},
      {"letters pasted change nothing", "41", 0, "abc", "41"},
  };
  openFromReview();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One screen serves all the cases, and the case before may have left the focus in another
    // field, so the number field is focused, emptied and focused again before typing.
    focus("cardNumberTextField");
    field("cardNumberTextField")->clearButtonTapped();
    driver->advance(0.1);
    focus("cardNumberTextField");
    typeKeys(c.typed);
    driver->deleteBackward(c.backspaces);
    if (!c.pasted.empty()) driver->paste(c.pasted);
    driver->advance(0.1);
    EXPECT_EQ(text("cardNumberTextField"), c.shown);
  }
}

// An empty brand list does not hide the strip but brings up a default set of five logos. The
// sixth, quorOrbelinCardImageView, is expected in none of these cases, so its absence is checked
// each time.
TEST_F(CardScreenTest, LogoStripFollowsTheMerchantsBrands) {
  struct Case {
    std::vector<std::string> brands;
    std::vector<std::string> shown;
  } cases[] = {
      {{"ELO"}, {"eloCardImageView"}},
      {{"QUOR", "MASTERCARD"}, {"quorCardImageView", "masterCardImageView"}},
      {{},
       {"quorCardImageView", "masterCardImageView", "amexCardImageView", "discoverCardImageView", "eloCardImageView"}},
  };
  const std::vector<std::string> all = {"quorCardImageView",     "masterCardImageView",      "amexCardImageView",
                                        "discoverCardImageView", "quorOrbelinCardImageView", "eloCardImageView"};
  createIntent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.front());
    QPaymentInstrumentManager::sharedInstance()->setAcceptedCardTypesByMerchant(c.brands);
    // A new screen is shown for each case, after the list has been set, so that the strip is built
    // from that case's brands.
    show<Card>();
    driver->advance(0.5);
    for (const auto& logo : all) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), logo) != c.shown.end();
      EXPECT_EQ(logoShown(logo), expected) << logo;
    }
  }
}

// Six digits that fit no brand fade the whole strip. Back at five digits the brand counts as open
// again and the logos return to full strength.
TEST_F(CardScreenTest, UnknownPrefixDimsEveryLogoAndFiveDigitsLightThemAgain) {
  openFromReview();
  typeKeys("999999");
  EXPECT_EQ(alphaOf("quorCardImageView"), 0.25);
  EXPECT_EQ(alphaOf("eloCardImageView"), 0.25);
  driver->deleteBackward(1);
  driver->advance(0.1);
  EXPECT_EQ(alphaOf("quorCardImageView"), 1.0);
  EXPECT_EQ(alphaOf("masterCardImageView"), 1.0);
}

// ---------------------------------------------------------------- the other fields

TEST_F(CardScreenTest, ExpirySecurityCodeAndNickname) {
  openFromReview();
  typeKeys(kQuorNumber);
  typeKeys("12");
  EXPECT_EQ(text("expirationTextField"), "12/");
  // The slash is added after the second month digit and is removed together with that digit, so
  // "12/" becomes "1". Typing "230" then completes "12/30".
  driver->deleteBackward(1);
  driver->advance(0.1);
  EXPECT_EQ(text("expirationTextField"), "1");
  typeKeys("230");
  EXPECT_EQ(text("expirationTextField"), "12/30");
  EXPECT_TRUE(focused("cvvTextField"));
  typeKeys("12");
  // The paste would make four digits, so it is refused as a whole: the field keeps "12" instead of
  // taking the one digit that would still fit.
  driver->paste("34");  // a fourth digit is refused for a Quor card
  driver->advance(0.1);
  EXPECT_EQ(text("cvvTextField"), "12");
  typeKeys("3");  // the third moves on
  EXPECT_EQ(text("cvvTextField"), "123");
  EXPECT_TRUE(focused("cardNickNameTextField"));
  typeKeys("Shop!");
  // The nickname is judged when the focus leaves it, so the error is looked for only after another
  // field has been tapped. Taking the "!" away and leaving again clears the way for Continue.
  focus("cvvTextField");
  EXPECT_EQ(field("cardNickNameTextField")->errorText(), "Invalid nick name");
  EXPECT_FALSE(continueButton()->isEnabled());
  focus("cardNickNameTextField");
  driver->deleteBackward(1);
  focus("cvvTextField");
  driver->advance(0.1);
  EXPECT_TRUE(continueButton()->isEnabled());
  EXPECT_EQ(continueButton()->currentTitle(), "Continue");
  expectDumpMatches("card_form_complete.txt");
}

// The form's fields hold their parts within their own width: the half-row expiry and security
// code keep their text, title, clear button and error icon in their half, and a tap on a field's
// text reaches that field, not its neighbour.
TEST_F(CardScreenTest, EachFieldKeepsItsPartsInsideIt) {
  openFromReview();
  for (const char* outlet : {"cardNickNameTextField", "expirationTextField", "cvvTextField", "cardNumberTextField"}) {
    SCOPED_TRACE(outlet);
    auto shown = field(outlet);
    ASSERT_TRUE(shown);
    // The helper lists the parts that stick out of the field, so an empty list is the pass and a
    // failure names the parts concerned.
    EXPECT_EQ(testing::partsBesideField(shown), std::vector<std::string>{});
    if (auto scroll = driver->findAs<platform::ScrollView>("scrollView")) scroll->setContentOffset({0, 0}, false);
    ASSERT_TRUE(driver->tap(shown->textField()));
    driver->advance(0.1);
    EXPECT_TRUE(focused(outlet));
  }
}

TEST_F(CardScreenTest, AmexTakesAFourDigitSecurityCode) {
  openFromReview();
  QPaymentInstrumentManager::sharedInstance()->setAcceptedCardTypesByMerchant({"qu", "am"});
  typeKeys(kAmexNumber);
  EXPECT_TRUE(focused("expirationTextField"));
  typeKeys("1230");
  // Four digits complete an Amex code and move the focus to the nickname, so the fifth key does
  // not reach the code.
  typeKeys("12345");
  EXPECT_EQ(text("cvvTextField"), "1234");
  EXPECT_TRUE(focused("cardNickNameTextField"));
}

TEST_F(CardScreenTest, SecurityCodeIsEmptyOnEveryAppearance) {
  auto card = openFromReview();
  fillForm();
  ASSERT_EQ(text("cvvTextField"), "123");
  // The billing-address form covers the screen and goes again.
  card->pushBillingAddressScreen();
  driver->advance(1);
  navigation()->popViewControllerAnimated(false);
  driver->advance(1);
  EXPECT_EQ(text("cvvTextField"), "");
  EXPECT_EQ(text("cardNumberTextField"), "4012 8888 8888 1881");
  EXPECT_TRUE(focused("cvvTextField"));
}

// ---------------------------------------------------------------- edit mode

TEST_F(CardScreenTest, EditModeShowsTheMaskedNumberAndFocusesTheSecurityCode) {
  openReview();
  auto manager = QPaymentInstrumentManager::sharedInstance();
  // The card being edited is taken from the manager's selection, so it has to be selected before
  // the screen is pushed in edit mode. The code is not stored with the card, which is why the
  // focus starts there.
  manager->setSelectedPaymentInstrument(QPaymentInstrumentManager::getPaymentInstrumentForId(std::string("card-1")));
  pushCard(Card::kFromReviewFlow, true);
  EXPECT_EQ(text("cardNumberTextField"),
            "\u25CF\u25CF\u25CF\u25CF \u25CF\u25CF\u25CF\u25CF \u25CF\u25CF\u25CF\u25CF 1111");
  EXPECT_EQ(text("expirationTextField"), "12/30");
  EXPECT_TRUE(focused("cvvTextField"));
  EXPECT_EQ(continueButton()->currentTitle(), "Update & Continue");
  EXPECT_EQ(driver->findAs<platform::Label>("paymentMethodHeadingLabel")->text(), "Edit Your Card");
  expectDumpMatches("card_edit_mode.txt");
}

// An edited card may be billed to an address that is not among the shipping addresses. The screen
// adds it at the end of its list, and the carousel shows that last entry at position 0, so list
// and carousel positions must not be taken for the same.
TEST_F(CardScreenTest, EditedCardsOwnBillingAddressIsAppendedAndStartsCurrent) {
  openReview();
  auto manager = QPaymentInstrumentManager::sharedInstance();
  auto edited = QPaymentInstrumentManager::getPaymentInstrumentForId(std::string("card-2"));
  ASSERT_TRUE(edited);
  auto own = std::make_shared<QAddress>();
  own->addressID = "addr-billing-only";
  own->firstName = "Robin";
  own->line1 = "9 Ledger Row";
  own->countryCode = "US";
  own->billingAccepted = true;
  edited->billingAddress = own;
  manager->setSelectedPaymentInstrument(edited);
  auto card = pushCard(Card::kFromReviewFlow, true);
  const auto shipping = QAddressManager::sharedInstance()->shippingAddresses().size();
  ASSERT_EQ(card->addressListArray().size(), shipping + 1);
  // Compares pointers: the list holds the very address object of the card, not a copy of it.
  EXPECT_EQ(card->addressListArray().back(), own);
  EXPECT_EQ(card->addressCarousel()->currentIndex(), 0);  // last appended shows first
  EXPECT_EQ(card->selectedBillingAddress(), own);
}

// ---------------------------------------------------------------- billing carousel

TEST_F(CardScreenTest, AddTileClearsTheSelectionAndNeedsACompleteForm) {
  auto card = openFromReview();
  auto carousel = card->addressCarousel();
  ASSERT_TRUE(carousel);
  const long count = static_cast<long>(card->addressListArray().size());
  carousel->scrollToIndex(count, false);
  driver->advance(0.5);
  // With the add tile in front no address counts as chosen. The selection follows the scroll
  // position, so moving back to an address at the end of this test selects it again.
  EXPECT_FALSE(card->selectedBillingAddress());
  card->didSelectAddCardInCarousel(*carousel);
  driver->advance(0.1);
  // The add tile refuses an incomplete form at once, because saving the new address goes straight
  // on to saving the card and needs all its details.
  EXPECT_NE(dump().find("Please complete the payment details to add billing address."), std::string::npos);
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  fillForm();
  EXPECT_FALSE(continueButton()->isEnabled());  // complete form, no address chosen
  carousel->scrollToIndex(0, false);
  driver->advance(0.5);
  EXPECT_TRUE(card->selectedBillingAddress());
  EXPECT_TRUE(continueButton()->isEnabled());
}

// A single Continue on the address form sets off two saves in turn. The address goes first and
// gets the id addr-new-1, then the card is sent with that id as its billing address, and the
// checkout returns to the review screen.
TEST_F(CardScreenTest, AddTileOpensTheBillingAddressScreenWhoseSaveAddsTheCardAndReturnsToReview) {
  auto card = openFromReview();
  // A copy taken before the save, to be compared with the manager's list afterwards.
  auto shipping = QAddressManager::sharedInstance()->shippingAddresses();
  fillForm();
  openBillingFormFromAddTile(*card);
  auto form = billingForm<QSigninFlowAddressViewController>();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isBillingAddress());
  EXPECT_EQ(form->currentUserFlow(), 1u);
  EXPECT_TRUE(form->isAddBillingForAddPI());
  EXPECT_EQ(form->previousController(), card);
  EXPECT_EQ(card->addBillingAddressViewController(), form);
  EXPECT_EQ(form->headingLabel->text(), "Add Your Billing Address");
  EXPECT_TRUE(form->assignPreferredAddressView->isHidden());
  typeAddress(*form, "10 Lake Shore Drive");
  expectDumpMatches("card_billing_address_form.txt");
  saveBillingForm();

  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
  auto added = sandbox->lastRequestTo(kCardsPath);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->jsonBody()["billingAddressId"], "addr-new-1");
  EXPECT_EQ(added->jsonBody()["paymentInstrument"]["accountNumber"], kNewNumber);
  EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
  auto selected = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->lastFourDigits, "1881");
  // A billing address never joins the shipping addresses.
  EXPECT_EQ(QAddressManager::sharedInstance()->shippingAddresses(), shipping);
  // The test still holds the card screen after it has left the stack, so it can check that the
  // typed number was wiped from its buffer.
  EXPECT_EQ(card->creditCardBufferLength(), 0u);
}

// The address service may answer with a detour screen instead of a plain success. Keeping the
// address as typed sends it with CONSUMER_OVERRIDE, while taking the suggestion sends the
// corrected line, "500 Oak St" for "500 Oak Street", as VERIFIED. Either way the card's save must
// follow.
TEST_F(CardScreenTest, ABillingAddressThatComesBackUnverifiedOrWithSuggestionsStillSavesTheCard) {
  struct Case {
    const char* line1;
    const char* detour;
    std::function<bool()> choose;
    const char* sentLine1;
    const char* status;
    const char* number;
  } cases[] = {
      {"1 Nowhere Lane", "QAddAddressNotVerifiedViewController", [&] { return driver->tap("saveThisAddressButton"); },
       "1 Nowhere Lane", "CONSUMER_OVERRIDE", kNewNumber},
      {"500 Oak Street", "QAddAddressSuggestionsViewController",
       [&] { return driver->tapInRow(0, 0, "Use this Address"); }, "500 Oak St", "VERIFIED", kOtherNewNumber},
  };
  auto review = openReview();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line1);
    review->launchAddPaymentView();
    driver->advance(1);
    auto card = std::dynamic_pointer_cast<Card>(topScreen());
    ASSERT_TRUE(card);
    fillForm(c.number);
    openBillingFormFromAddTile(*card);
    auto form = billingForm<QSigninFlowAddressViewController>();
    ASSERT_TRUE(form);
    typeAddress(*form, c.line1);
    saveBillingForm();
    ASSERT_EQ(topScreenName(), c.detour);
    // Counted on the detour screen, so the increase by one belongs to the choice made there.
    // Requests add up over both cases, which rules out a fixed number.
    const auto cardsBefore = cardRequests("POST");
    ASSERT_TRUE(c.choose());
    settle();
    EXPECT_EQ(topScreen(), review);
    ASSERT_EQ(cardRequests("POST"), cardsBefore + 1);
    auto added = sandbox->lastRequestTo(kCardsPath);
    ASSERT_TRUE(added);
    auto address = sandbox->lastRequestTo(kAddressPath);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->jsonBody()["address"]["line1"], c.sentLine1);
    EXPECT_EQ(address->jsonBody()["address"]["addressVerificationStatusOverride"], c.status);
    ASSERT_TRUE(card->savedBillingAddress());
    // The address id is read back from the card screen, since the second case adds another address
    // and gets another id.
    EXPECT_EQ(added->jsonBody()["billingAddressId"], *card->savedBillingAddress()->addressID);
    EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
  }
}

TEST_F(CardScreenTest, AnEditedCardTakesANewBillingAddressAsAnUpdate) {
  auto review = openReview();
  auto manager = QPaymentInstrumentManager::sharedInstance();
  manager->setSelectedPaymentInstrument(QPaymentInstrumentManager::getPaymentInstrumentForId(std::string("card-1")));
  auto card = pushCard(Card::kFromReviewFlow, true);
  focus("cvvTextField");
  // Edit mode opens without a security code, and the add tile accepts only a complete form, so the
  // code has to be typed before the address form can open.
  typeKeys("123");
  openBillingFormFromAddTile(*card);
  auto form = billingForm<QSigninFlowAddressViewController>();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isAddBillingForEditPI());
  EXPECT_FALSE(form->isAddBillingForAddPI());
  typeAddress(*form, "10 Lake Shore Drive");
  saveBillingForm();
  EXPECT_EQ(topScreen(), review);
  // The address is new but the card is not: the card must go out as one PUT to its own path, with
  // no POST that would add it a second time.
  EXPECT_EQ(cardRequests("POST"), 0u);
  ASSERT_EQ(cardRequests("PUT"), 1u);
  auto update = sandbox->lastRequestTo(std::string(kCardsPath) + "/card-1");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->jsonBody()["billingAddressId"], "addr-new-1");
  EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
}

TEST_F(CardScreenTest, BackFromTheBillingAddressScreenReturnsToTheCardWithoutSaving) {
  auto card = openFromReview();
  fillForm();
  openBillingFormFromAddTile(*card);
  auto form = billingForm<QSigninFlowAddressViewController>();
  ASSERT_TRUE(form);
  // Nothing typed: straight back.
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(topScreen(), card);
  EXPECT_EQ(text("cvvTextField"), "");  // empty on every appearance
  EXPECT_EQ(text("cardNumberTextField"), "4012 8888 8888 1881");

  // Something typed: "Save changes?"; "No" leaves and nothing is saved.
  focus("cvvTextField");
  typeKeys("123");
  // The form needs its security code again, as the first trip to the address screen emptied it.
  // This time a city is typed, so going back asks first.
  openBillingFormFromAddTile(*card);
  form = billingForm<QSigninFlowAddressViewController>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver->tap(form->cityTextField));
  driver->type("Springfield");
  ASSERT_TRUE(driver->tapLeftBarButton());
  auto alert = platform::AlertStack::shared().top();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertMessage(), "Save changes?");
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  driver->advance(1);
  EXPECT_EQ(topScreen(), card);
  // Neither the address nor the card may have been sent after "No", and the loading overlay must
  // be free again.
  EXPECT_EQ(addressSaves(), 0u);
  EXPECT_EQ(cardRequests("POST"), 0u);
  EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
}

TEST_F(CardScreenTest, AFailedCardSaveAfterTheBillingAddressKeepsTheAddressChosen) {
  auto card = openFromReview();
  fillForm("4000000000000002", "123");  // the sandbox's refused number
  openBillingFormFromAddTile(*card);
  auto form = billingForm<QSigninFlowAddressViewController>();
  ASSERT_TRUE(form);
  typeAddress(*form, "10 Lake Shore Drive");
  // Continue is tapped without saveBillingForm(), whose settle() would let a full second pass. The
  // moment when the card screen is back and the alert is not yet up could then not be seen.
  ASSERT_TRUE(driver->tap("globalContinueButton"));
  ASSERT_TRUE(waitFor([&] { return topScreen() == card; }));
  EXPECT_EQ(platform::AlertStack::shared().top(), nullptr);  // the error follows 0.1 s later
  settle();
  EXPECT_NE(platform::AlertStack::shared().top(), nullptr);
  EXPECT_EQ(text("cvvTextField"), "");
  EXPECT_EQ(text("cardNumberTextField"), "4000 0000 0000 0002");
  // The saved billing address is a candidate of the carousel, in front and chosen.
  auto saved = card->selectedBillingAddress();
  ASSERT_TRUE(saved);
  // The address was stored before the card was refused. It stays selected under its id, so a
  // second try with another number can use it without adding it again.
  EXPECT_EQ(saved->addressID, "addr-new-1");
  EXPECT_EQ(card->addressListArray().back(), saved);
  EXPECT_EQ(card->addressCarousel()->currentIndex(), 0);
  EXPECT_TRUE(card->validItemInAddressCarousel());
}

// ---------------------------------------------------------------- back paths

TEST_F(CardScreenTest, BackFromTheReviewAsksOnlyAfterAChange) {
  openFromReview();
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");

  auto review = std::dynamic_pointer_cast<QReviewAndContinueViewController>(topScreen());
  review->launchAddPaymentView();
  driver->advance(1);
  typeKeys("4");
  // The form is empty again at this point, yet leaving asks about changes. The screen remembers
  // that something was edited and does not compare the values.
  field("cardNumberTextField")->clearButtonTapped();  // even a clear counts as a change
  driver->advance(0.1);
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(0.5);
  EXPECT_NE(dump().find("Save changes?"), std::string::npos);
  ASSERT_TRUE(driver->chooseAlertButton("No"));
  driver->advance(1);
  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
}

TEST_F(CardScreenTest, BackStraightAfterSignInAsksToCancelThePayment) {
  createIntent();
  // Gives the card screen something below it to go back to. "Yes" does not return there but closes
  // the whole checkout, which the last check reads from the host.
  show<QViewController>();  // the sign-in screen, as after a sign-in without a usable card
  pushCard(Card::kSignedInWithoutCardFlow);
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(0.5);
  EXPECT_NE(dump().find("Are you sure you want to cancel the payment and go back?"), std::string::npos);
  ASSERT_TRUE(driver->chooseAlertButton("Yes"));
  driver->advance(1);
  EXPECT_FALSE(host->presentedViewController());  // the checkout is gone
}

// Going back as a new customer stores the form in the session record, and a new card screen fills
// itself from it. The number is kept as plain digits and the expiry with its slash. The code "987"
// is not restored, so its field is empty and has the focus.
TEST_F(CardScreenTest, NewCustomerBackKeepsTheTypedValuesButNeverTheSecurityCode) {
  createIntent();
  show<QSignUpViewController>();
  pushCard(Card::kNewCustomerFlow);
  payment->setIsShippingAddressRequired(false);
  typeKeys(kQuorNumber);
  typeKeys("1230");
  typeKeys("987");
  typeKeys("Groceries");
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  EXPECT_EQ(topScreenName(), "QSignUpViewController");
  auto record = QDataModel::sharedInstance()->enteredUserInfo();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cardNumber, kQuorNumber);
  EXPECT_EQ(record->expirationDate, "12/30");
  EXPECT_EQ(record->cardNickName, "Groceries");

  pushCard(Card::kNewCustomerFlow);
  EXPECT_EQ(text("cardNumberTextField"), "4111 1111 1111 1111");
  EXPECT_EQ(text("expirationTextField"), "12/30");
  EXPECT_EQ(text("cardNickNameTextField"), "Groceries");
  EXPECT_EQ(text("cvvTextField"), "");
  EXPECT_TRUE(focused("cvvTextField"));
}

TEST_F(CardScreenTest, AfterA3DSRefusalTheAlertOffersANewCardOrTheWayBack) {
  auto review = openReview();
  review->launchAddPaymentViewFor3DSFailedScenario();
  driver->advance(1);
  // Only the first part of the message is compared, up to the point where it is cut in the check.
  EXPECT_NE(dump().find("Sorry, your current cards on file aren't eligible for this transaction. Please add a "),
            std::string::npos);
  ASSERT_TRUE(driver->chooseAlertButton("Continue"));
  driver->advance(1);
  EXPECT_EQ(topScreenName(), "QPaymentInstrumentViewController");
  EXPECT_EQ(text("cardNumberTextField"), "");

  // The second launch puts another card screen on top of the first. "Cancel" takes away just that
  // one, so the review screen and the first card screen make up the two that remain.
  review->launchAddPaymentViewFor3DSFailedScenario();
  driver->advance(1);
  ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
  driver->advance(1);
  EXPECT_EQ(navigation()->viewControllers().size(), 2u);  // the first card screen is still below
}

// ---------------------------------------------------------------- saving

TEST_F(CardScreenTest, AddFromTheReviewPopsBackToItWithTheNewCardSelected) {
  auto card = openFromReview();
  fillForm();
  ASSERT_TRUE(continueButton()->isEnabled());
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
  auto added = sandbox->lastRequestTo(kCardsPath);
  ASSERT_TRUE(added);
  const json sent = added->jsonBody()["paymentInstrument"];
  EXPECT_EQ(sent["accountNumber"], kNewNumber);
  EXPECT_EQ(sent["cvv"], "123");
  // The two typed year digits are sent as four: "1230" is shown as 12/30 and goes out with the
  // year "2030".
  EXPECT_EQ(sent["expirationDate"]["year"], "2030");
  auto selected = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->lastFourDigits, "1881");
  EXPECT_EQ(card->creditCardBufferLength(), 0u);  // the number left with the save
  // Looks for the success step among the recorded events. The lookup with at() throws for a record
  // without STEP, so events are expected to carry that key.
  EXPECT_TRUE(
      std::any_of(records.begin(), records.end(), [](const auto& r) { return r.at("STEP") == "add_card_successful"; }));
}

TEST_F(CardScreenTest, SignedInWithoutACardGoesOnToANewReview) {
  createIntent();
  show<QReviewAndContinueViewController>();
  driver->advance(0.5);
  pushCard(Card::kSignedInWithoutCardFlow);
  fillForm();
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  // This flow moves forward to a new review screen even though one is already in the stack: the
  // old review, the card screen and the new review make three.
  ASSERT_EQ(navigation()->viewControllers().size(), 3u);
  EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
}

// A refused save keeps what the customer typed apart from the security code. With that field empty
// the form is incomplete, so Continue is disabled until the code is typed again.
TEST_F(CardScreenTest, FailureEmptiesOnlyTheSecurityCode) {
  openFromReview();
  fillForm("4000000000000002", "123");  // the sandbox's refused number
  typeKeys("Travel");
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  EXPECT_EQ(topScreenName(), "QPaymentInstrumentViewController");
  EXPECT_EQ(text("cvvTextField"), "");
  EXPECT_EQ(text("cardNumberTextField"), "4000 0000 0000 0002");
  EXPECT_EQ(text("expirationTextField"), "12/30");
  EXPECT_EQ(text("cardNickNameTextField"), "Travel");
  EXPECT_FALSE(continueButton()->isEnabled());
}

// Adds the start of a sign-up: an empty wallet, a required shipping address, and the card screen
// pushed over the sign-up screen in the new customer flow.
class NewCustomerCardTest : public CardScreenTest {
 protected:
  std::shared_ptr<Card> openNewCustomer() {
    createIntent();
    // A new customer has no wallet yet.
    QPaymentInstrumentManager::sharedInstance()->setPaymentInstruments({});
    payment->setIsShippingAddressRequired(true);
    show<QSignUpViewController>();
    return pushCard(Card::kNewCustomerFlow);
  }
};

TEST_F(NewCustomerCardTest, FirstCardGoesOnToCreateAccountAsThePreferredCard) {
  openNewCustomer();
  fillForm();
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  EXPECT_EQ(topScreenName(), "QCreateAccountViewController");
  auto preferred = QPaymentInstrumentManager::sharedInstance()->preferredPaymentInstrument();
  ASSERT_TRUE(preferred);
  EXPECT_TRUE(preferred->isPreferredCard);
  EXPECT_EQ(preferred->lastFourDigits, "1881");
}

// After the first save the card exists on the server, so coming back and continuing must not add
// it twice. Typing only the security code counts as no change and sends nothing; a new expiry
// sends one update. The POST count therefore stays at 1 throughout.
TEST_F(NewCustomerCardTest, SecondContinueSkipsAnUnchangedFormAndUpdatesAChangedOne) {
  openNewCustomer();
  fillForm();
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  ASSERT_EQ(topScreenName(), "QCreateAccountViewController");
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  ASSERT_EQ(topScreenName(), "QPaymentInstrumentViewController");
  // The saved card's row is locked with its mask.
  EXPECT_EQ(text("cardNumberTextField"),
            "\u25CF\u25CF\u25CF\u25CF \u25CF\u25CF\u25CF\u25CF \u25CF\u25CF\u25CF\u25CF 1881");
  EXPECT_EQ(text("cvvTextField"), "");

  focus("cvvTextField");
  typeKeys("123");
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  EXPECT_EQ(topScreenName(), "QCreateAccountViewController");
  EXPECT_EQ(cardRequests("POST"), 1u);
  EXPECT_EQ(cardRequests("PUT"), 0u);

  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  focus("expirationTextField");
  // The old expiry is cleared first. Then "1131" gives 11/31 and the focus moves to the security
  // code, which the next line fills.
  field("expirationTextField")->clearButtonTapped();
  driver->advance(0.1);
  focus("expirationTextField");
  typeKeys("1131");
  typeKeys("123");
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  EXPECT_EQ(topScreenName(), "QCreateAccountViewController");
  EXPECT_EQ(cardRequests("POST"), 1u);
  ASSERT_EQ(cardRequests("PUT"), 1u);
  std::optional<sandbox::RecordedRequest> update;
  // The test does not know the new card's id, so the update is found by its method and path
  // prefix. If several matched, the last would be kept.
  for (const auto& r : sandbox->requests()) {
    if (r.method == "PUT" && r.path.rfind(kCardsPath, 0) == 0) update = r;
  }
  ASSERT_TRUE(update);
  EXPECT_EQ(update->jsonBody()["paymentInstrument"]["expirationDate"]["year"], "2031");
}

// The customer has a saved card, changes its nickname and then arrives by way of the
// billing-address form. The saved card has to be updated with the address handed back, not added
// again.
TEST_F(NewCustomerCardTest, BillingFormRoadWithAChangedSavedCardUpdatesItAndCompletes) {
  auto card = openNewCustomer();
  fillForm();
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  ASSERT_TRUE(driver->tapLeftBarButton());
  driver->advance(1);
  focus("cardNickNameTextField");
  typeKeys("Main");
  focus("cvvTextField");
  typeKeys("123");
  // As the billing-address form hands its saved address back (the form was opened with the
  // create-account screen next).
  card->setNextController(std::make_shared<QCreateAccountViewController>());
  auto address = QAddressManager::sharedInstance()->shippingAddresses().front();
  // Stands for the address form's return call, with an address already on file. The next screen
  // has to be set beforehand, because the card screen goes on to it after the save.
  card->addPIforBillingAddress(address);
  settle();
  // Not left hanging under the overlay: the saved card was updated and the road went on.
  EXPECT_EQ(QLoadingViewController::sharedInstance()->spinnerLoadCount(), 0);
  EXPECT_EQ(cardRequests("POST"), 1u);
  EXPECT_EQ(cardRequests("PUT"), 1u);
  EXPECT_EQ(topScreenName(), "QCreateAccountViewController");
}

// With no address to choose from there is no carousel, so Continue opens the billing form first
// and the card is saved after it. The flow decides where the road ends: create account for a new
// customer, the review screen for one who has signed in.
TEST_F(NewCustomerCardTest, WithoutAnAddressContinueOpensTheSignUpBillingScreenAndGoesOnFromIt) {
  struct Case {
    unsigned long flow;
    const char* next;
    const char* number;
  } cases[] = {
      {Card::kNewCustomerFlow, "QCreateAccountViewController", kNewNumber},
      {Card::kSignedInWithoutCardFlow, "QReviewAndContinueViewController", kOtherNewNumber},
  };
  createIntent();
  payment->setIsShippingAddressRequired(false);
  show<QSignUpViewController>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    // Back to the sign-up screen, then the state left by the previous round is cleared: the stored
    // form would prefill the next card screen, and a known card or address would lead down another
    // path.
    navigation()->popToRootViewControllerAnimated(false);
    driver->advance(1);
    QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
    QPaymentInstrumentManager::sharedInstance()->setPaymentInstruments({});
    QPaymentInstrumentManager::sharedInstance()->setSelectedPaymentInstrument(nullptr);
    QAddressManager::sharedInstance()->setShippingAddresses({});  // nothing to choose from
    QAddressManager::sharedInstance()->setSelectedShippingAddress(nullptr);
    const auto cardsBefore = cardRequests("POST");
    auto card = pushCard(c.flow);
    fillForm(c.number);
    ASSERT_TRUE(continueButton()->isEnabled());  // no carousel: the form alone decides
    ASSERT_TRUE(driver->tap("continueButton"));
    driver->advance(1);
    auto form = billingForm<QSignupFlowAddressViewController>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isBillingAddress());
    EXPECT_EQ(form->currentUserFlow(), c.flow);
    EXPECT_EQ(form->previousController(), card);
    EXPECT_EQ(form->breadcrumbLabel->text(), "Next: You'll create your Quor Riduvori account");
    // The destination is already settled while the address form is open, and the save only follows
    // it.
    EXPECT_EQ(card->nextController()->className(), c.next);
    typeAddress(*form, "10 Lake Shore Drive");
    saveBillingForm();
    EXPECT_EQ(topScreenName(), c.next);
    EXPECT_EQ(navigation()->viewControllers().size(), 4u);  // sign-up, card, address, next
    ASSERT_EQ(cardRequests("POST"), cardsBefore + 1);
    auto added = sandbox->lastRequestTo(kCardsPath);
    ASSERT_TRUE(added);
    ASSERT_TRUE(card->savedBillingAddress());
    EXPECT_EQ(added->jsonBody()["billingAddressId"], *card->savedBillingAddress()->addressID);
    EXPECT_TRUE(card->successfullyAddedPI());
    // The number left with the save, on the screen and in the session record.
    EXPECT_EQ(card->creditCardBufferLength(), 0u);
    ASSERT_TRUE(QDataModel::sharedInstance()->enteredUserInfo());
    // The session record itself stays, but its card number has to be gone once the card is saved.
    EXPECT_FALSE(QDataModel::sharedInstance()->enteredUserInfo()->cardNumber);
    EXPECT_TRUE(QAddressManager::sharedInstance()->shippingAddresses().empty());
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [](const auto& r) { return r.at("STEP") == "add_address_successful"; }));
  }
}

// ---------------------------------------------------------------- VoiceOver toolbar

TEST_F(CardScreenTest, VoiceOverToolbarWalksTheCardFormInOrder) {
  // Switched on before the screen opens, so that the toolbar is there when its fields are built.
  driver->setVoiceOverRunning(true);
  openFromReview();
  const std::vector<std::string> order = {"cardNumberTextField", "expirationTextField", "cvvTextField",
                                          "cardNickNameTextField"};
  auto screen = std::dynamic_pointer_cast<Card>(topScreen());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    auto active = field(order[i])->textField();
    auto next = screen->getNextTextField(active);
    auto previous = screen->getPreviousTextField(active);
    // Each field is checked in both directions against its neighbours in the list. The first has
    // no previous field and the last no next one, and for those null is expected.
    EXPECT_EQ(next, i + 1 < order.size() ? field(order[i + 1])->textField() : nullptr);
    EXPECT_EQ(previous, i > 0 ? field(order[i - 1])->textField() : nullptr);
  }
  // The toolbar's "Next" moves the focus along the same chain.
  focus("cardNumberTextField");
  auto control = screen->nextPreviousControl();
  ASSERT_TRUE(control);
  // Segment 0 goes back and segment 1 goes forward. On the first field there is nothing to go back
  // to, so segment 0 is disabled.
  EXPECT_FALSE(control->isEnabledForSegmentAtIndex(0));
  EXPECT_TRUE(control->chooseSegmentAtIndex(1));
  driver->advance(0.1);
  EXPECT_TRUE(focused("expirationTextField"));

  // Edit mode has no chain.
  auto manager = QPaymentInstrumentManager::sharedInstance();
  manager->setSelectedPaymentInstrument(QPaymentInstrumentManager::getPaymentInstrumentForId(std::string("card-1")));
  auto edit = pushCard(Card::kFromReviewFlow, true);
  for (const auto& outlet : order) {
    SCOPED_TRACE(outlet);
    EXPECT_FALSE(edit->getNextTextField(field(outlet)->textField()));
    EXPECT_FALSE(edit->getPreviousTextField(field(outlet)->textField()));
  }
}

// ---------------------------------------------------------------- secrets

TEST_F(CardScreenTest, NoSecurityCodeOrFullNumberIsKeptAnywhereAfterTheCheckout) {
  // Differs from the code used elsewhere and does not occur within kNewNumber, so a hit can be put
  // down to the one or the other.
  const std::string cvv = "739";
  auto card = openFromReview();
  fillForm(kNewNumber, cvv);
  ASSERT_TRUE(driver->tap("continueButton"));
  settle();
  ASSERT_TRUE(driver->tap("continueButton"));  // "Pay" on the review screen
  settle();
  driver->advance(2);
  // Makes sure the payment was completed. Without it the searches below could pass simply because
  // the checkout had stopped early.
  ASSERT_EQ(merchant->summaries.size(), 1u);

  auto mentions = [&](const std::string& haystack) {
    return haystack.find(kNewNumber) != std::string::npos || haystack.find(cvv) != std::string::npos;
  };
  // The record may be gone altogether, which is fine; if it is there, its number must be empty or
  // free of both secrets.
  if (auto record = QDataModel::sharedInstance()->enteredUserInfo()) {
    EXPECT_FALSE(record->cardNumber && mentions(*record->cardNumber));
  }
  // Files are searched for the full number alone, as three digits can turn up by chance in the
  // bytes of an unrelated file. They are read in binary mode so that the content is compared
  // unchanged.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(appHome)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().find(kNewNumber) != std::string::npos) << entry.path();
  }
  // Goes through every value of every recorded event, and after that through the event log as the
  // sandbox received it, so both ends of the reporting are covered.
  for (const auto& r : records) {
    for (const auto& [key, value] : r) EXPECT_FALSE(mentions(value)) << key;
  }
  EXPECT_FALSE(mentions(sandbox->state()["eventLog"].dump()));
  EXPECT_EQ(card->creditCardBufferLength(), 0u);
}

}  // namespace
}  // namespace quor
