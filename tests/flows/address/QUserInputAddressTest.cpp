/*
 * Checks an address record that keeps a Brazilian house address in three parts (number, street,
 * complement) and joins them with the text {SP} into line1Raw. The first tests work on the record
 * alone: they go through setters, key paths, a stored address or a piece of JSON and then compare
 * the public fields. The last test sends a postal code through the shared data access manager to
 * the sandbox and merges the answer into a record, which ties the lookup to the parsing. Empty
 * parts keep their separators, so a line joined from the parts has two of them even when nothing
 * was entered.
 */
#include <string>

#include <gtest/gtest.h>

#include "flows/address/QUserInputAddress.h"
#include "services/QDataAccessManager.h"
#include "tests/services/AddressLookupFixture.h"

namespace quor {
namespace {

using nlohmann::json;

TEST(QUserInputAddressTest, TheRawLineAlwaysJoinsTheThreeParts) {
  QUserInputAddress address;
  EXPECT_EQ(address.line1Raw, "{SP}{SP}");
  address.setBrazilStreetNumber("12");
  EXPECT_EQ(address.line1Raw, "12{SP}{SP}");
  address.setBrazilStreetName("Rua A");
  address.setBrazilStreetComplementary("apto 3");
  EXPECT_EQ(address.line1Raw, "12{SP}Rua A{SP}apto 3");
  // An equal value changes nothing, not even a raw line edited behind the record's back.
  address.line1Raw = "edited";
  address.setBrazilStreetName("Rua A");
  EXPECT_EQ(address.line1Raw, "edited");
  // A different value joins the line afresh from the three stored parts. The number and the
  // complement therefore come back although the edited line no longer held them.
  address.setBrazilStreetName("Rua B");
  EXPECT_EQ(address.line1Raw, "12{SP}Rua B{SP}apto 3");

  QUserInputAddress copy;
  copy.assignFromUserInputAddress(address);
  EXPECT_EQ(copy.brazilStreetComplementary(), "apto 3");
  EXPECT_EQ(copy.line1Raw, "12{SP}Rua B{SP}apto 3");
  EXPECT_EQ(copy.valueForKeyPath("brazilStreetName"), "Rua B");
  // Writing by key path acts like the setter and joins the raw line again. A key the record does
  // not know is answered with false instead of an exception.
  EXPECT_TRUE(copy.setValueForKeyPath("brazilStreetNumber", "7"));
  EXPECT_EQ(copy.line1Raw, "7{SP}Rua B{SP}apto 3");
  EXPECT_FALSE(copy.setValueForKeyPath("nosuch", "x"));
}

TEST(QUserInputAddressTest, AssigningAStoredAddressSplitsItsHouseAddress) {
  struct Case {
    const char* name;
    // These two are the input; the five strings below are what the record must hold after the
    // assignment.
    std::string line1, line1Raw;
    std::string number, street, complement, line1After, rawAfter;
  };
  const std::vector<Case> cases = {
      {"joined line 1", "12{SP}Rua A{SP}apto 3", "", "12", "Rua A", "apto 3", "Rua A", "12{SP}Rua A{SP}apto 3"},
      {"joined line 1 of two", "12{SP}Rua A", "", "12", "Rua A", "", "Rua A", "12{SP}Rua A{SP}"},
      {"raw line of three", "", "9{SP}Rua C{SP}fundos", "9", "Rua C", "fundos", "", "9{SP}Rua C{SP}fundos"},
      {"raw line of two", "", "9{SP}Rua C", "9", "Rua C", "", "", "9{SP}Rua C{SP}"},
      // A raw line without a separator ends the step before line 1 is looked at.
      {"raw line without separator", "1{SP}Not{SP}read", "Main St", "", "", "", "1{SP}Not{SP}read", "Main St"},
      {"plain address", "1 Main St", "", "", "", "", "1 Main St", "{SP}{SP}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QAddress stored;
    stored.line1 = c.line1;
    stored.line1Raw = c.line1Raw;
    // The city takes no part in the splitting, so it shows that ordinary fields are carried over
    // in every case.
    stored.city = "Cidade";
    QUserInputAddress address;
    address.assignfromAddress(stored);
    EXPECT_EQ(address.brazilStreetNumber(), c.number);
    EXPECT_EQ(address.brazilStreetName(), c.street);
    EXPECT_EQ(address.brazilStreetComplementary(), c.complement);
    EXPECT_EQ(address.line1, c.line1After);
    EXPECT_EQ(address.line1Raw, c.rawAfter);
    EXPECT_EQ(address.city, "Cidade");
  }
}

TEST(QUserInputAddressTest, ACepAnswerReplacesOnlyTheValuesItHas) {
  QUserInputAddress address;
  address.setBrazilStreetName("typed street");
  address.setBrazilStreetNumber("100");
  address.city = "typed city";
  address.line2 = "typed";
  // A neighbourhood without a street name: line 2 filled, the typed street kept.
  address.updateFromBrazilAutoCompletionResponse(
      json::parse(R"({"neighborhood":"Asa Norte","streetName":null,"city":"","postalCode":"70040-010",
                      "stateProvinceCode":"DF","additionalLocation":5})"));
  // Null, an empty string and a number where text is expected (additionalLocation is 5) count as
  // no value. The street, the city and the empty complement therefore stay as they were.
  EXPECT_EQ(address.line2, "Asa Norte");
  EXPECT_EQ(address.brazilStreetName(), "typed street");
  EXPECT_EQ(address.city, "typed city");
  EXPECT_EQ(address.postalCode, "70040-010");
  EXPECT_EQ(address.stateProvinceCode, "DF");
  EXPECT_EQ(address.line1Raw, "100{SP}typed street{SP}");

  address.updateFromBrazilAutoCompletionResponse(
      json::parse(R"({"streetName":"Rua da Assembleia","city":"Rio de Janeiro","additionalLocation":"lado par"})"));
  EXPECT_EQ(address.line1Raw, "100{SP}Rua da Assembleia{SP}lado par");  // the house number is never filled
  EXPECT_EQ(address.city, "Rio de Janeiro");
  // None of these four holds a usable member, not even the array or the bare string. The call must
  // return without throwing and leave the record alone.
  for (const auto& nothing : {json(), json::object(), json::array({1}), json("text")}) {
    address.updateFromBrazilAutoCompletionResponse(nothing);
    EXPECT_EQ(address.city, "Rio de Janeiro");
  }
}

class CEPLookupTest : public testing::AddressLookupFixture {};

TEST_F(CEPLookupTest, OnlyAWellFormedCepIsSentAndItsAnswerFillsTheRecord) {
  std::optional<json> answer;
  std::optional<long> refused;
  // Both results are cleared before each request, so the wait ends on this call's own callback and
  // not on a leftover from the one before. The callbacks capture them by reference, which is why
  // ask waits for one of the two before it returns.
  auto ask = [&](const std::string& cep) {
    answer.reset();
    refused.reset();
    QDataAccessManager::sharedInstance()->getBrazilAddressesFromCEP(
        cep, [&](const auto&, const auto&, const platform::ResponseObject& body) { answer = body.json(); },
        [&](const auto&, const auto&, const platform::Error& error, const auto&) { refused = error.code(); });
    EXPECT_TRUE(waitFor([&] { return answer || refused; }));
  };
  // The accepted shape is five digits, a hyphen and three digits. The list breaks it by a missing
  // hyphen, a short or long tail, a hyphen one place early, letters, trailing text, a full-width
  // first digit and no text at all.
  for (const std::string bad :
       {"01310100", "01310-10", "0131-0100", "01310-1000", "ab310-100", "01310-100&x=1", "０1310-100", ""}) {
    SCOPED_TRACE(bad);
    ask(bad);
    EXPECT_EQ(refused, QDataAccessManager::kInvalidCEPErrorCode);
  }
  // Counted before the first well-formed code is asked for, so zero proves that the refusals came
  // without a request.
  EXPECT_EQ(sandbox->requestCount(), 0u);

  ask("20040-020");
  ASSERT_TRUE(answer);
  auto sent = sandbox->lastRequestTo("/metadata-services/addressLookup/addresses");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->param("postal_code"), "20040-020");
  EXPECT_EQ(sent->param("country"), "BR");
  QUserInputAddress address;
  address.setBrazilStreetNumber("7");
  // The answer wraps its results in a list, while the record takes a single entry. The number set
  // just above has to survive the merge.
  address.updateFromBrazilAutoCompletionResponse((*answer)["addresses"][0]);
  EXPECT_EQ(address.line1Raw, "7{SP}Rua da Assembleia{SP}lado par");
  EXPECT_EQ(address.line2, "Centro");
  EXPECT_EQ(address.stateProvinceCode, "RJ");
}

}  // namespace
}  // namespace quor
