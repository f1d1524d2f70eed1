/*
 * Checks how address records are filled from JSON, compared and copied. The reading tests pass a
 * dictionary to readFromJSONDictionary and then inspect the public fields, while the equality
 * tests start both sides from plainAddress, alter them and call isEqualTo. Empty text and absent
 * text are different outcomes throughout, so an expectation of one is not met by the other.
 * kStoredAddress feeds several tests, so changing a value in it moves expectations in more than
 * one place.
 */
#include "records/QAddress.h"
#include "records/QSuggestedShippingAddress.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;

class QAddressTest : public testing::QuorTest {};

// The three flags deliberately come in three shapes, the boolean true, the text "Y" and the number
// 1, and all of them must read as true. line1raw carries the same first line as line1, but with
// {SP} between its parts.
const json kStoredAddress = {{"id", "A-1"},
                             {"nickName", "Home"},
                             {"firstName", "Ana"},
                             {"lastName", "Lima"},
                             {"line1", "1 Main"},
                             {"line2", "Flat 2"},
                             {"line3", "Centre"},
                             {"line1raw", "1{SP}Main"},
                             {"city", "Sao Paulo"},
                             {"stateProvinceCode", "SP"},
                             {"postalCode", "01000-000"},
                             {"countryCode", "BR"},
                             {"phone", "5511"},
                             {"verificationStatus", "VERIFIED"},
                             {"accepted", true},
                             {"billingAccepted", "Y"},
                             {"default", 1}};

TEST_F(QAddressTest, ReadsFullMinimalNullAndWronglyTypedAnswers) {
  // A text written as {} in a row expects an absent value, because Text is an optional; an empty
  // string would fail the comparison.
  struct Case {
    const char* what;
    json answer;
    Text id, first, line1, line2, line1Raw, status;
    bool accepted, billingAccepted, preferred;
  };
  // Values of the wrong type are not converted to text: the id 7 and the id 18446744073709551615
  // both read as absent. Flags are more lenient. A non-zero number such as -9223372036854775807
  // reads as true, while 0, the text "no" and an object read as false. An address may stand at the
  // top level or under an "address" key with the same result.
  const Case cases[] = {
      {"full", kStoredAddress, "A-1", "Ana", "1 Main", "Flat 2", "1{SP}Main", "VERIFIED", true, true, true},
      {"wrapped in address",
       {{"address", kStoredAddress}},
       "A-1",
       "Ana",
       "1 Main",
       "Flat 2",
       "1{SP}Main",
       "VERIFIED",
       true,
       true,
       true},
      {"minimal", json::object(), {}, {}, {}, {}, {}, {}, false, false, false},
      {"nulls",
       {{"id", nullptr}, {"firstName", nullptr}, {"line2", nullptr}, {"accepted", nullptr}, {"default", nullptr}},
       {},
       {},
       {},
       {},
       {},
       {},
       false,
       false,
       false},
      {"wrong types",
       {{"id", 7},
        {"firstName", json::array()},
        {"line1", 1e308},
        {"line2", {{"a", 1}}},
        {"accepted", "no"},
        {"billingAccepted", 0},
        {"default", json::object()},
        {"verificationStatus", false}},
       {},
       {},
       {},
       {},
       {},
       {},
       false,
       false,
       false},
      {"not an object", json::array({1, 2}), {}, {}, {}, {}, {}, {}, false, false, false},
      {"huge numbers",
       {{"id", 18446744073709551615u}, {"accepted", -9223372036854775807LL}, {"line1", "x"}},
       {},
       {},
       "x",
       {},
       {},
       {},
       true,
       false,
       false},
  };
  for (const auto& c : cases) {
    // A new record starts with empty text in addressID and line1, so the rows expecting absent
    // values prove that reading overwrites these fields even when the key is missing or the answer
    // is not an object.
    QAddress address;
    address.readFromJSONDictionary(c.answer);
    EXPECT_EQ(address.addressID, c.id) << c.what;
    EXPECT_EQ(address.firstName, c.first) << c.what;
    EXPECT_EQ(address.line1, c.line1) << c.what;
    EXPECT_EQ(address.line2, c.line2) << c.what;
    EXPECT_EQ(address.line1Raw, c.line1Raw) << c.what;
    EXPECT_EQ(address.verificationStatus, c.status) << c.what;
    EXPECT_EQ(address.accepted, c.accepted) << c.what;
    EXPECT_EQ(address.billingAccepted, c.billingAccepted) << c.what;
    EXPECT_EQ(address.isPreferredAddress, c.preferred) << c.what;
    // No row carries suggestions, and the list must then stay absent rather than become an empty
    // list.
    EXPECT_FALSE(address.suggestedShippingAddressList) << c.what;
  }
}

// Code that tests only for presence sees addressID and line1 as set on a new QAddress, since they
// hold empty text. In a new suggestion addressID is absent instead.
TEST_F(QAddressTest, NewRecordsStartAsDocumented) {
  QAddress address;
  EXPECT_EQ(address.addressID, std::string());
  EXPECT_EQ(address.line1, std::string());
  EXPECT_FALSE(address.nickName);
  EXPECT_FALSE(address.verificationStatus);
  EXPECT_FALSE(address.suggestedShippingAddressList);
  QSuggestedShippingAddress suggestion;
  EXPECT_FALSE(suggestion.addressID);
  EXPECT_FALSE(suggestion.phone);
}

TEST_F(QAddressTest, AnswerWithSuggestionsFillsListAndFields) {
  // The suggestions sit beside the address, not inside it, and one read has to pick up both. The
  // bad entries, the number 3 among the changes and a text among the suggestions, are placed in
  // the middle so that skipping them shows in the order of what remains.
  const json answer = {{"suggestions",
                        {{"address",
                          {{{"changed", {"line1", 3, "postalCode"}},
                            {"personName", "Ana Lima"},
                            {"line1", "1 Main St"},
                            {"line2", nullptr},
                            {"city", "Springfield"},
                            {"stateProvinceCode", "IL"},
                            {"postalCode", "62701"},
                            {"countryCode", "US"},
                            {"phone", "555"}},
                           "not an object",
                           {{"line1", "2 Main St"}}}}}},
                       {"address", kStoredAddress}};
  QAddress address;
  address.readFromJSONDictionary(answer);
  EXPECT_EQ(address.addressID, "A-1");
  ASSERT_TRUE(address.suggestedShippingAddressList);
  const auto& list = *address.suggestedShippingAddressList;
  // Three entries go in and two come out. The text entry leaves no blank slot, so the third
  // suggestion moves up to index 1, and the checks on list[1] depend on that.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, "Ana Lima");
  EXPECT_EQ(list[0]->suggestedLine1, "1 Main St");
  EXPECT_FALSE(list[0]->suggestedLine2);
  EXPECT_EQ(list[0]->suggestedCity, "Springfield");
  EXPECT_EQ(list[0]->suggestedStateProvinceCode, "IL");
  EXPECT_EQ(list[0]->suggestedPostalCode, "62701");
  EXPECT_EQ(list[0]->suggestedCountryCode, "US");
  EXPECT_EQ(list[0]->phone, "555");
  // The number 3 is dropped and the texts around it keep their order; one bad element does not
  // discard the whole list.
  EXPECT_EQ(list[0]->changesBetweenAddresses, (std::vector<std::string>{"line1", "postalCode"}));
  EXPECT_FALSE(list[0]->addressID);
  EXPECT_EQ(list[1]->suggestedLine1, "2 Main St");
  // Without a "changed" key the list of changes is absent, not empty.
  EXPECT_FALSE(list[1]->changesBetweenAddresses);

  // A suggestion list of the wrong type leaves the list as it was.
  address.readFromJSONDictionary({{"suggestions", {{"address", "x"}}}, {"address", kStoredAddress}});
  EXPECT_EQ(address.suggestedShippingAddressList->size(), 2u);
}

// An id counts as missing when it is empty or holds only spaces, so "   " gives way to "B-9". A
// filled id wins over the billing one, and when neither has text the result is absent rather than
// "".
TEST_F(QAddressTest, IdentifierFallsBackToBillingAddressId) {
  const struct {
    json answer;
    Text id;
  } cases[] = {
      {{{"billingAddressId", "B-9"}}, "B-9"},
      {{{"id", "   "}, {"billingAddressId", "B-9"}}, "B-9"},
      {{{"id", ""}, {"billingAddressId", nullptr}}, {}},
      {{{"id", "A-1"}, {"billingAddressId", "B-9"}}, "A-1"},
  };
  for (const auto& c : cases) {
    QAddress address;
    address.readFromJSONDictionary(c.answer);
    EXPECT_EQ(address.addressID, c.id) << c.answer.dump();
  }
}

// Both sides of a comparison start from these values, so each row states only what differs. The
// hyphen in the postal code is there for the row that compares K1A-0B1 with K1A0B1.
QAddress plainAddress() {
  QAddress a;
  a.firstName = "Ana";
  a.lastName = "Lima";
  a.line1 = "1 Main";
  a.line2 = "Flat 2";
  a.city = "Town";
  a.stateProvinceCode = "ON";
  a.postalCode = "K1A-0B1";
  a.countryCode = "CA";
  a.phone = "555";
  return a;
}

TEST_F(QAddressTest, EqualityComparesThePostalAddress) {
  // The first function edits the record that isEqualTo is called on and the second edits its
  // argument. Plain function pointers suffice because the lambdas capture nothing.
  struct Case {
    const char* what;
    void (*receiver)(QAddress&);
    void (*other)(QAddress&);
    bool equal;
  };
  // Absence is not treated alike for all fields: an absent line2 equals an empty one, but a first
  // name or first line absent on both sides makes the records unequal. A difference in state is
  // ignored, while city, country and the preferred flag count.
  const Case cases[] = {
      {"identical", [](QAddress&) {}, [](QAddress&) {}, true},
      {"hyphen in postal code", [](QAddress&) {}, [](QAddress& o) { o.postalCode = "K1A0B1"; }, true},
      {"state differs", [](QAddress&) {}, [](QAddress& o) { o.stateProvinceCode = "QC"; }, true},
      {"id, nickname, status differ", [](QAddress&) {},
       [](QAddress& o) {
         // These three describe the stored record rather than the place, so they must not affect
         // the result.
         o.addressID = "X";
         o.nickName = "Work";
         o.verificationStatus = "VERIFIED";
       },
       true},
      {"preferred differs", [](QAddress&) {}, [](QAddress& o) { o.isPreferredAddress = true; }, false},
      {"absent line2 equals empty", [](QAddress& r) { r.line2.reset(); }, [](QAddress& o) { o.line2 = ""; }, true},
      {"absent first name", [](QAddress& r) { r.firstName.reset(); }, [](QAddress& o) { o.firstName.reset(); }, false},
      {"city differs", [](QAddress&) {}, [](QAddress& o) { o.city = "City"; }, false},
      {"country differs", [](QAddress&) {}, [](QAddress& o) { o.countryCode = "US"; }, false},
      {"raw parts equal", [](QAddress& r) { r.line1Raw = "1{SP}Main{SP}"; },
       [](QAddress& o) {
         // Matching parts with real text settle the first line, so the different line1 below is
         // not held against the record.
         o.line1Raw = "1{SP}Main{SP}";
         o.line1 = "other";
       },
       true},
      {"raw parts differ", [](QAddress& r) { r.line1Raw = "1{SP}Main{SP}"; },
       [](QAddress& o) { o.line1Raw = "2{SP}Main{SP}"; }, false},
      {"plain against raw parts", [](QAddress&) {}, [](QAddress& o) { o.line1Raw = "1{SP}Main"; }, false},
      {"plain against empty parts", [](QAddress&) {}, [](QAddress& o) { o.line1Raw = "{SP}{SP}"; }, true},
      {"empty parts on both, first lines differ", [](QAddress& r) { r.line1Raw = "{SP}{SP}"; },
       [](QAddress& o) {
         // Parts made only of {SP} hold no text and settle nothing. The comparison falls back to
         // line1, where "1 Main" against "2 Other Street" is unequal.
         o.line1Raw = "{SP}{SP}";
         o.line1 = "2 Other Street";
       },
       false},
      {"empty parts on both, first lines equal", [](QAddress& r) { r.line1Raw = "{SP}{SP}"; },
       [](QAddress& o) { o.line1Raw = "{SP}{SP}"; }, true},
      {"both first lines absent", [](QAddress& r) { r.line1.reset(); }, [](QAddress& o) { o.line1.reset(); }, false},
  };
  for (const auto& c : cases) {
    // Both records are rebuilt for each row because isEqualTo can change its receiver, and edits
    // from one row would otherwise leak into the next.
    QAddress receiver = plainAddress();
    QAddress other = plainAddress();
    c.receiver(receiver);
    c.other(other);
    EXPECT_EQ(receiver.isEqualTo(other), c.equal) << c.what;
  }
}

TEST_F(QAddressTest, EqualityMakesTheReceiversBlankTextsEmpty) {
  QAddress receiver = plainAddress();
  receiver.line2.reset();
  receiver.phone.reset();
  // The result is ignored because the call is made for its side effect: absent texts in the
  // receiver turn into empty ones. After a comparison the receiver can no longer tell the two
  // apart.
  receiver.isEqualTo(plainAddress());
  EXPECT_EQ(receiver.line2, std::string());
  EXPECT_EQ(receiver.phone, std::string());
}

TEST_F(QAddressTest, CopyAndAssignCarryOnlyTheirFields) {
  QSuggestedShippingAddress suggestion;
  suggestion.readFromJSONDictionary({{"line1", "9 Road"}, {"personName", "Bo"}, {"phone", "1"}});
  // Reading put "9 Road" into suggestedLine1, so the record's own line1 is set by hand. The two
  // values differ to show which of them the copy takes.
  suggestion.line1 = "1 Main";
  suggestion.nickName = "Nick";
  suggestion.accepted = true;
  suggestion.verificationStatus = "CONSUMER_OVERRIDE";
  suggestion.saved = true;
  const std::shared_ptr<QAddress> copy = suggestion.copyWithZone();
  // The copy is a plain address even when made from a suggestion, so the suggested fields do not
  // travel with it.
  EXPECT_EQ(dynamic_cast<QSuggestedShippingAddress*>(copy.get()), nullptr);
  EXPECT_EQ(copy->line1, "1 Main");
  EXPECT_EQ(copy->phone, "1");
  EXPECT_EQ(copy->verificationStatus, QAddressOverrideSuggestion);
  EXPECT_TRUE(copy->saved);
  // The nickname and the accepted flag stay behind; a caller that needs them on the copy has to
  // set them itself.
  EXPECT_FALSE(copy->nickName);
  EXPECT_FALSE(copy->accepted);

  QAddress target;
  target.nickName = "Keep";
  target.verificationStatus = "VERIFIED";
  target.billingAccepted = true;
  QBaseAddress base;
  base.firstName = "Ana";
  base.lastName.reset();
  base.isPreferredAddress = true;
  // Assignment takes over the base fields and leaves the ones that only the target has, so the
  // nickname, status and billing flag set above must survive.
  target.assignQBaseAddress(base);
  EXPECT_EQ(target.firstName, "Ana");
  EXPECT_TRUE(target.isPreferredAddress);
  EXPECT_EQ(target.nickName, "Keep");
  EXPECT_EQ(target.verificationStatus, "VERIFIED");
  EXPECT_TRUE(target.billingAccepted);
  // The joining space stays even with no last name: "Ana", a space and nothing give "Ana ".
  EXPECT_EQ(target.getPersonName(), "Ana ");
}

}  // namespace
}  // namespace quor
