/*
 * Checks how a payment card record is turned into a carousel tile: its title, expiry line, refusal
 * message and card art. Tests typically start from usableCard(), change what the case is about,
 * run the card through fill() and read the tile. Picture requests go to a recording transport that
 * holds them until answer() is called, so a test decides when a picture arrives and can act in
 * between. The formatter, the instrument manager and the data model are shared instances, so SetUp
 * puts the clock, the image host and the accepted brands in place before a test body runs.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentCardFormatter.h"
#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"
#include "services/QImageFetcher.h"
#include "services/QPaymentInstrumentManager.h"
#include "tests/support/QuorTest.h"

namespace quor::testing {
namespace {

// 2027-01-22 12:00 UTC.
constexpr double kToday = 1800619200;

class QPaymentCardFormatterTest : public QuorTest {
 protected:
  // The base SetUp goes first and these settings follow it, so they are the ones in force when the
  // test body starts. The accepted list holds two-letter codes while cards carry names such as
  // MASTERCARD; the refusal cases rely on "di" being absent.
  void SetUp() override {
    QuorTest::SetUp();
    // The cast gives null when the current clock is not a virtual one, and the time is then left
    // alone. The expiry test needs this fixed day to count from.
    if (auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::Clock::current())) clock->setWallTime(kToday);
    // The test's card art comes from its own image host; picture fetches wait here until the
    // test answers them.
    platform::Settings::set(QImageFetcher::kSettingCardArtHosts, "images.example");
    // Only notes the address and keeps the completion; nothing is called back from here. One
    // address can gather several completions, so the map holds a list for it.
    QImageFetcher::setTransportForTests([this](const std::string& url, QImageFetcher::Completion completion) {
      fetches.push_back(url);
      pending[url].push_back(std::move(completion));
    });
    QPaymentInstrumentManager::sharedInstance()->setAcceptedCardTypesByMerchant({"qu", "mc", "am"});
  }

  // Answers every waiting fetch of the address with a picture of that name (or a failure).
  void answer(const std::string& url, bool withPicture) {
    // The waiting list is moved out and its entry erased before a completion runs. A completion
    // that asks for the same address again then starts a new list instead of changing the one
    // being looped over.
    auto completions = std::move(pending[url]);
    pending.erase(url);
    for (auto& c : completions) {
      // The picture is named after the last part of its address, so one ending in art/gold.png
      // yields "gold.png". Tests tell by that name which picture a tile shows.
      if (withPicture)
        c(std::make_shared<platform::Image>(url.substr(url.rfind('/') + 1), platform::Size{300, 190}, 1), "png",
          std::nullopt);
      else
        c(nullptr, "", platform::Error("NSURLErrorDomain", -1001));
    }
    // Runs the work the completions queued, so a tile can be checked as soon as answer() returns.
    drain();
  }

  // A card with nothing against it: its brand is on the accepted list, it is verified, and
  // September 2029 lies well after kToday. The billing address keeps its default, which counts as
  // not accepted; that shows only once a case sets accepted to false.
  static QPaymentInstrument usableCard() {
    QPaymentInstrument card;
    card.cardBrand = "MASTERCARD";
    card.lastFourDigits = "4444";
    card.expirationMonth = "09";
    card.expirationYear = "2029";
    card.accepted = true;
    card.verificationStatus = "VERIFIED";
    return card;
  }

  // Returns the tile without draining, so what a test reads straight after fill() is what the
  // formatter set at once, before a fetched picture could arrive.
  std::shared_ptr<QCarouselPIView> fill(const QPaymentInstrument& card) {
    auto tile = QCarouselPIView::init();
    QPaymentCardFormatter::formatCarouselPaymentInstrumentView(tile, card);
    return tile;
  }

  // Grows with every request the transport receives and is not reduced by answer(), so its size
  // tells a repeated request from a shared one. The map below it holds just the unanswered ones.
  std::vector<std::string> fetches;
  std::map<std::string, std::vector<QImageFetcher::Completion>> pending;
};

TEST_F(QPaymentCardFormatterTest, ANewTileShowsItsDefaults) {
  auto tile = QCarouselPIView::init();
  EXPECT_EQ(tile->cardTitleLabel()->text(), "QUOR (x-XXXX)");
  EXPECT_EQ(tile->cardDescriptionLabel()->text(), "Expires 00/00");
  EXPECT_EQ(tile->cardArtImage()->name(), "card_generic_infocus.png");
  tile->setDelegate({});
  tile->setIsComboCard(true);
  tile->comboDropDownButton()->sendActionsForControlEvents(platform::kControlEventTouchUpInside);  // no delegate
  // The drop-down button is shown and hidden by its width: 20 for a combination card, 0 otherwise.
  // Switching back and forth must leave the default title as it was.
  EXPECT_DOUBLE_EQ(tile->comboDropDownButtonWidthConstraint()->constant(), 20);
  tile->setIsComboCard(false);
  EXPECT_DOUBLE_EQ(tile->comboDropDownButtonWidthConstraint()->constant(), 0);
  EXPECT_EQ(tile->cardTitleLabel()->text(), "QUOR (x-XXXX)");
}

// Nicknames of up to 21 characters are shown whole. From 22 on, the first 18 are kept and "..." is
// added, which makes 21 again: "Exactly twenty-two cha" becomes "Exactly twenty-two...". Trimming
// comes before the count and also removes the no-break and ideographic spaces of the last case.
TEST_F(QPaymentCardFormatterTest, NicknamesAreTrimmedAndCutFromTwentyTwoCharacters) {
  struct Case {
    std::string nickName, title;
  } cases[] = {
      {"  Twenty-one chars ok!\t", "Twenty-one chars ok! (x-4444)"},  // 20 after trimming
      {"Exactly twenty-one ch", "Exactly twenty-one ch (x-4444)"},
      {"Exactly twenty-two cha", "Exactly twenty-two... (x-4444)"},
      {"\u00a0Caf\u00e9 card\u3000", "Caf\u00e9 card (x-4444)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nickName);
    auto card = usableCard();
    card.nickName = c.nickName;
    EXPECT_EQ(fill(card)->cardTitleLabel()->text(), c.title);
  }
  // Without a nickname the title falls back to the brand's display name, so MASTERCARD is shown as
  // "MasterCard".
  EXPECT_EQ(fill(usableCard())->cardTitleLabel()->text(), "MasterCard (x-4444)");
}

// Until a funding choice is made, a prompt takes the nickname's place and the combo type stays
// empty. Afterwards the type follows the nickname, and the joined text is cut to 10 characters
// plus "...". The brand name used without a nickname is not cut: "MasterCard Orbelin" has 18
// characters and appears whole.
TEST_F(QPaymentCardFormatterTest, CombinationCardsShowTheirFundingChoice) {
  struct Case {
    std::optional<std::string> nickName;
    bool choiceSet;
    std::string cardType, title;
    std::string comboType;
  } cases[] = {
      {"Travel", false, "CREDIT", "Select Fun... (x-4444)", ""},
      {std::nullopt, true, "DEBIT", "MasterCard Orbelin (x-4444)", "Orbelin"},
      {"Travel", true, "CREDIT", "Travel Cre... (x-4444)", "Credit"},  // 13 characters cut to 10
      {"Trip", true, "PREPAID", "Trip PREPA... (x-4444)", "PREPAID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto card = usableCard();
    card.nickName = c.nickName;
    card.isCombinationCard = true;
    card.isComboCardSet = c.choiceSet;
    card.cardType = c.cardType;
    auto tile = fill(card);
    EXPECT_TRUE(tile->isComboCard());
    EXPECT_EQ(tile->comboCardType(), c.comboType);
    EXPECT_EQ(tile->cardTitleLabel()->text(), c.title);
  }
  // Here the tile is filled through its own setters, with the combination flag set last. "Blue
  // Debit" has exactly 10 characters, the longest joined text that is not cut.
  auto tile = QCarouselPIView::init();
  tile->setCardNickName("Blue");
  tile->setComboCardType("Debit");
  tile->setIsComboCard(true);
  EXPECT_EQ(tile->cardTitleLabel()->text(), "Blue Debit (x-XXXX)");  // exactly 10, shown whole
}

// The days are counted from kToday to the first day of the expiry month. On 22 January, February
// is 10 days off and gets the four-digit year, while March is 38 days off and gets two digits. A
// month that has begun or cannot be read also gets the full year, and none of these cases raises
// an error message.
TEST_F(QPaymentCardFormatterTest, TheExpiryLineShowsTheFullYearWithinThirtyDays) {
  struct Case {
    std::string month, year, line;
  } cases[] = {
      {"02", "2027", "Expires 02/2027"},  // begins in 10 days
      {"03", "2027", "Expires 03/27"},    // begins in 38 days
      {"01", "2027", "Expires 01/2027"},  // already begun
      {"xx", "2027", "Expires xx/2027"},  // unreadable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto card = usableCard();
    card.expirationMonth = c.month;
    card.expirationYear = c.year;
    auto tile = fill(card);
    EXPECT_EQ(tile->cardExpirationString(), c.line);
    EXPECT_EQ(tile->errorMessage(), "");
  }
}

// When accepted is false, the message depends on what else is known. A brand missing from the
// merchant's list is named, an empty brand becomes "this card", and for a listed brand the billing
// address decides between the billing message and the general one.
TEST_F(QPaymentCardFormatterTest, EachStateHasItsMessage) {
  struct Case {
    std::string name;
    std::function<void(QPaymentInstrument&)> change;
    std::string message;
  } cases[] = {
      {"usable", [](QPaymentInstrument&) {}, ""},
      {"expired", [](QPaymentInstrument& c) { c.expired = true; }, "Expired 09/29"},
      {"unverified", [](QPaymentInstrument& c) { c.verificationStatus = "PENDING"; },
       "Additional card information required before continuing."},
      {"3-D Secure failed", [](QPaymentInstrument& c) { c.disabledFor3DS = true; }, "Not available to use."},
      {"brand refused",
       [](QPaymentInstrument& c) {
         c.accepted = false;
         c.cardBrand = "DISCOVER";
       },
       "This merchant does not accept DISCOVER"},
      {"unknown brand",
       [](QPaymentInstrument& c) {
         c.accepted = false;
         c.cardBrand = "VISA";
       },
       "This merchant does not accept VISA"},
      {"no brand",
       [](QPaymentInstrument& c) {
         c.accepted = false;
         c.cardBrand = "";
       },
       "This merchant does not accept this card"},
      {"refused otherwise",
       [](QPaymentInstrument& c) {
         c.accepted = false;
         // MASTERCARD is on the merchant's list and the billing address is now accepted too, so
         // neither reason applies and the general message is left. The last case differs only in
         // leaving this flag unset.
         c.billingAddress->billingAccepted = true;
       },
       "This merchant does not accept this card"},
      {"billing refused", [](QPaymentInstrument& c) { c.accepted = false; },
       "Billing address not supported by the merchant."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = usableCard();
    c.change(card);
    auto tile = fill(card);
    EXPECT_EQ(tile->errorMessage(), c.message);
    // The short message is the same even for the usable card, so it cannot serve to tell whether a
    // card is refused; errorMessage() can.
    EXPECT_EQ(tile->shortErrorMessage(), "Not Available");
    EXPECT_EQ(tile->errorView()->bannerDescription().empty(), c.message.empty());
  }
}

// With an empty list, the check builds the codes from the payment information and stores them in
// the manager. Entries are trimmed and matched without regard to case, so " amex " gives "am" and
// "Discover" gives "di"; "VISA" gives no code and is dropped.
TEST_F(QPaymentCardFormatterTest, AnEmptyAcceptedListIsFilledFromThePaymentInformation) {
  auto manager = QPaymentInstrumentManager::sharedInstance();
  manager->setAcceptedCardTypesByMerchant({});
  auto info = std::make_shared<QuorPaymentInfo>();
  info->setAcceptedPaymentTypesAndBrands(std::vector<std::string>{" amex ", "Discover", "VISA"});
  QDataModel::sharedInstance()->setPaymentInfo(info);
  QPaymentInstrument card;
  card.cardBrand = "DISCOVER";
  EXPECT_TRUE(QPaymentCardFormatter::isCardTypeAcceptedByMerchant(card));
  EXPECT_EQ(manager->acceptedCardTypesByMerchant(), (std::vector<std::string>{"am", "di"}));
  card.cardBrand = "discover";  // brands compare exactly
  EXPECT_FALSE(QPaymentCardFormatter::isCardTypeAcceptedByMerchant(card));
}

// Two tiles asking for the same address share one request, and its single answer fills both. Until
// then they show the placeholder for the QUOR brand.
TEST_F(QPaymentCardFormatterTest, CardArtIsFetchedOnceAndThenShownFromMemory) {
  auto card = usableCard();
  card.cardBrand = "QUOR";
  card.cardArts.push_back(QCardArt{});
  card.cardArts.front().url = "https://images.example/art/gold.png";
  auto first = fill(card);
  auto second = fill(card);
  EXPECT_EQ(first->cardArtImage()->name(), "card_quor-infocus");
  EXPECT_EQ(fetches.size(), 1u);  // the second tile waits for the same fetch
  answer(card.cardArts.front().url.value(), true);
  EXPECT_EQ(first->cardArtImage()->name(), "gold.png");
  EXPECT_EQ(second->cardArtImage()->name(), "gold.png");
  EXPECT_EQ(fill(card)->cardArtImage()->name(), "gold.png");  // at once, from memory
  EXPECT_EQ(fetches.size(), 1u);
}

TEST_F(QPaymentCardFormatterTest, AFailedFetchKeepsThePlaceholderAndIsTriedAgain) {
  auto card = usableCard();
  card.cardArts.push_back(QCardArt{});
  card.cardArts.front().url = "https://images.example/art/blue.png";
  auto tile = fill(card);
  answer("https://images.example/art/blue.png", false);
  EXPECT_EQ(tile->cardArtImage()->name(), "card_generic_infocus");
  // A failure is neither stored as a result nor left marked as under way, so filling a tile again
  // sends a second request.
  fill(card);
  EXPECT_EQ(fetches.size(), 2u);
}

// The request made for the gold card is still open when the tile is refilled with a card that has
// no art. Its answer must then leave the tile alone, or the customer would see one card's picture
// over another card's details.
TEST_F(QPaymentCardFormatterTest, ALatePictureFillsOnlyATileStillShowingThatCard) {
  auto gold = usableCard();
  gold.cardArts.push_back(QCardArt{});
  gold.cardArts.front().url = "https://images.example/art/gold.png";
  auto plain = usableCard();
  auto tile = fill(gold);
  QPaymentCardFormatter::formatCarouselPaymentInstrumentView(tile, plain);  // refilled meanwhile
  answer("https://images.example/art/gold.png", true);
  EXPECT_EQ(tile->cardArtImage()->name(), "card_generic_infocus");
}

TEST_F(QPaymentCardFormatterTest, TheArtCacheIsBounded) {
  auto formatter = QPaymentCardFormatter::sharedInstance();
  std::vector<std::shared_ptr<QCarouselPIView>> tiles;
  // The loop runs to the limit inclusive, so one picture more than fits is stored. The surplus
  // pushes out number 0, the first one stored, and number 1 stays.
  for (std::size_t i = 0; i <= QPaymentCardFormatter::kCardArtCacheLimit; ++i) {
    auto card = usableCard();
    card.cardArts.push_back(QCardArt{});
    card.cardArts.front().url = "https://images.example/art/" + std::to_string(i) + ".png";
    tiles.push_back(fill(card));
    answer(*card.cardArts.front().url, true);
  }
  EXPECT_EQ(formatter->cachedCardArtCount(), QPaymentCardFormatter::kCardArtCacheLimit);
  EXPECT_FALSE(formatter->cachedCardArt("https://images.example/art/0.png"));
  EXPECT_TRUE(formatter->cachedCardArt("https://images.example/art/1.png"));
}

TEST_F(QPaymentCardFormatterTest, AnInsecureArtAddressIsNeverAsked) {
  // Takes the recording transport away, so the result is read from the tile and the cache count
  // instead of from fetches. The host is the one set in SetUp; the address differs from the other
  // tests' in its http scheme.
  QImageFetcher::setTransportForTests(nullptr);
  auto card = usableCard();
  card.cardArts.push_back(QCardArt{});
  card.cardArts.front().url = "http://images.example/art/gold.png";
  auto tile = fill(card);
  drain();
  EXPECT_EQ(tile->cardArtImage()->name(), "card_generic_infocus");
  EXPECT_EQ(QPaymentCardFormatter::sharedInstance()->cachedCardArtCount(), 0u);
}

}  // namespace
}  // namespace quor::testing
