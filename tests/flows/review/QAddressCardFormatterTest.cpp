/*
 * Turns addresses into carousel tiles and checks the lines, the collapsed heights and the error
 * texts that come out. Each test starts from the complete, accepted address of `address`, changes
 * the fields it is about, passes it to `fill` for a fresh tile, and reads the result directly or
 * through `shown`. The error texts also depend on the payment info in the shared data model, which
 * `requireShipping` replaces.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/review/QAddressCardFormatter.h"
#include "flows/review/QCarouselAddressView.h"
#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"
#include "tests/support/QuorTest.h"

namespace quor::testing {
namespace {

using Lines = std::vector<std::string>;

class QAddressCardFormatterTest : public QuorTest {
 protected:
  // The parts are short and distinct, so an expected line such as "P1, Town" shows both which
  // parts were used and in which order.
  static QAddress address(const std::string& country) {
    QAddress a;
    a.firstName = "Ann";
    a.lastName = "Lee";
    a.line1 = "12 High St";
    a.line2 = "Flat 3";
    a.line3 = std::nullopt;
    a.city = "Town";
    a.stateProvinceCode = "ST";
    a.postalCode = "P1";
    a.countryCode = country;
    a.accepted = true;
    a.billingAccepted = true;
    return a;
  }

  // The lines the tile shows (collapsed ones left out).
  static Lines shown(const QCarouselAddressView& tile) {
    // Goes by height and not by text, and drops the slot number: a French address with an empty
    // second line fills slots 0, 1 and 3 and yields three lines.
    Lines out;
    for (int i = 0; i < 4; ++i)
      if (tile.lineHeight(i) > 0) out.push_back(tile.addressLine(i)->text());
    return out;
  }

  // 124.8 by 95.2 is the item size a 119-point-high carousel gives its address tiles. A new tile
  // per call keeps collapsed lines of one case out of the next.
  std::shared_ptr<QCarouselAddressView> fill(const QAddress& a, bool asShipping = true) {
    auto tile = QCarouselAddressView::initWithFrame(platform::Rect(0, 0, 124.8, 95.2));
    QAddressCardFormatter::formatCarouselAddressView(tile, a, asShipping);
    return tile;
  }

  // Replaces the whole payment info, so call it before the `fill` whose message it is meant to
  // affect.
  void requireShipping(bool required) {
    auto info = std::make_shared<QuorPaymentInfo>();
    info->setIsShippingAddressRequired(required);
    QDataModel::sharedInstance()->setPaymentInfo(info);
  }
};

// The rows fall into groups: US, CA and BR join the street lines and show the state; FR and ES put
// the postal code before the city; GB and IN put it after. IE adds the county between city and
// postal code, unless it is empty or Dublin in whatever case.
TEST_F(QAddressCardFormatterTest, LinesFollowTheCountry) {
  struct Case {
    std::string country;
    std::optional<std::string> county;
    Lines lines;
  } cases[] = {
      {"US", std::nullopt, {"Ann Lee", "12 High St Flat 3", "Town, ST, P1"}},
      {"CA", std::nullopt, {"Ann Lee", "12 High St Flat 3", "Town, ST, P1"}},
      {"FR", std::nullopt, {"Ann Lee", "12 High St", "Flat 3", "P1, Town"}},
      {"ES", std::nullopt, {"Ann Lee", "12 High St", "Flat 3", "P1, Town"}},
      {"GB", std::nullopt, {"Ann Lee", "12 High St", "Flat 3", "Town, P1"}},
      {"IN", std::nullopt, {"Ann Lee", "12 High St", "Flat 3", "Town, P1"}},
      {"IE", "Dublin", {"Ann Lee", "12 High St", "Flat 3", "Town, P1"}},
      {"IE", "dUBLIN", {"Ann Lee", "12 High St", "Flat 3", "Town, P1"}},
      {"IE", "Cork", {"Ann Lee", "12 High St", "Flat 3", "Town, Cork, P1"}},
      {"IE", "", {"Ann Lee", "12 High St", "Flat 3", "Town, P1"}},
      {"BR", std::nullopt, {"Ann Lee", "12 High St Flat 3", "Town, ST, P1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country + " " + c.county.value_or(""));
    auto a = address(c.country);
    // Tests for presence, not for content: the row with "" does overwrite the state, while rows
    // without a county keep "ST".
    if (c.county) a.stateProvinceCode = c.county;
    EXPECT_EQ(shown(*fill(a)), c.lines);
  }
}

TEST_F(QAddressCardFormatterTest, StreetsAndPlacesOfTheEdgeCases) {
  auto us = address("US");
  us.line2 = "";
  us.line3 = "";
  EXPECT_EQ(fill(us)->addressLine(1)->text(), "12 High St") << "no blank for an empty line";
  us.line2 = std::nullopt;
  us.line3 = std::nullopt;
  EXPECT_EQ(fill(us)->addressLine(1)->text(), "12 High St");
  // An empty state takes its comma with it, so no "Town, , P1" appears.
  us.stateProvinceCode = "";
  EXPECT_EQ(fill(us)->addressLine(2)->text(), "Town, P1");

  // A house address as sent: the separators read as blanks, an empty part leaves none.
  auto br = address("BR");
  br.line1 = "1578{SP}Avenida{SP}";
  br.line2 = "Centro";
  // The separator at the end of the first line and the blank that joins the second one together
  // leave a single blank.
  EXPECT_EQ(fill(br)->addressLine(1)->text(), "1578 Avenida Centro");
  auto in = address("IN");
  // Separators at either end are trimmed away.
  in.line1 = "{SP}4 Marine Dr{SP}";
  EXPECT_EQ(fill(in)->addressLine(1)->text(), "4 Marine Dr");

  auto other = address("DE");
  other.stateProvinceCode = "";
  EXPECT_EQ(fill(other)->addressLine(2)->text(), "Town, P1");
  // With state, city and postal code all empty the place line has no text, so both its height and
  // its gap must go to 0.
  other.city = "";
  other.postalCode = "";
  auto collapsed = fill(other);
  EXPECT_DOUBLE_EQ(collapsed->lineHeight(2), 0);
  EXPECT_DOUBLE_EQ(collapsed->lineGap(2), 0);

  auto pl = address("PL");
  // The house number "7" moves in front of the street "Nowa"; neither "m. 2" nor the second line
  // "Flat 3" appears.
  pl.line1 = "Nowa{SP}7{SP}m. 2";
  EXPECT_EQ(shown(*fill(pl)), (Lines{"Ann Lee", "7 Nowa", "P1, Town"}));

  auto fr = address("FR");
  // The place stays in slot 3 and slot 2 collapses. Its gap has to vanish too, or the place would
  // sit lower than 5 points under the street.
  fr.line2 = "";
  auto tile = fill(fr);
  EXPECT_EQ(shown(*tile), (Lines{"Ann Lee", "12 High St", "P1, Town"}));
  EXPECT_DOUBLE_EQ(tile->lineGap(2), 0);
  // The fourth line moves up under the second.
  EXPECT_DOUBLE_EQ(tile->addressLine(3)->frame().y(), tile->addressLine(1)->frame().maxY() + 5);
}

TEST_F(QAddressCardFormatterTest, LongLinesAreCut) {
  // The first line may have 18 characters, the others 20. A longer text keeps one character less
  // than its limit and gets three dots: 19 characters in the first line become 17 plus "...", 21
  // in another become 19 plus "...".
  struct Case {
    std::string text;
    bool first;
    std::string shown;
  } cases[] = {
      {"Eighteen chars abc", true, "Eighteen chars abc"},
      {"Nineteen chars abcd", true, "Nineteen chars ab..."},
      {"Twenty characters ab", false, "Twenty characters ab"},
      {"Twenty-one characters", false, "Twenty-one characte..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QCarouselAddressView::formatTextWith(c.text, c.first).string(), c.shown);
  }
}

TEST_F(QAddressCardFormatterTest, TheThreeErrorTexts) {
  requireShipping(true);
  auto india = address("IN");
  india.accepted = false;
  EXPECT_EQ(fill(india)->errorMessage(), "This merchant does not deliver to India");
  auto spain = address("ES");
  spain.accepted = false;
  EXPECT_EQ(fill(spain)->errorMessage(), "This merchant does not deliver to Spain");
  auto billing = address("US");
  billing.billingAccepted = false;
  // The last argument picks the flag that counts: as a billing address this one is refused, as a
  // shipping address the same data gives no message.
  EXPECT_EQ(fill(billing, false)->errorMessage(), "Billing address not supported by merchant");
  EXPECT_EQ(fill(billing, true)->errorMessage(), "");
  // Without a shipping requirement a shipping tile shows no banner.
  requireShipping(false);
  auto tile = fill(spain);
  EXPECT_EQ(tile->errorMessage(), "");
  EXPECT_EQ(tile->errorView()->bannerDescription(), "");
  // The short text is there even though the banner has nothing to show.
  EXPECT_EQ(tile->shortErrorMessage(), "Not Available");
}

TEST_F(QAddressCardFormatterTest, ANewTileShowsItsPlaceholderLines) {
  auto tile = QCarouselAddressView::init();
  // The four slots have height from the start, so a slot without text has to be collapsed when the
  // tile is filled.
  EXPECT_EQ(shown(*tile), (Lines{"Line 1", "Line 2", "Line 3", "Line 4"}));
  EXPECT_NEAR(tile->errorView()->frame().height(), 100 * 0.6305637982195845, 1e-9);
}

}  // namespace
}  // namespace quor::testing
