/*
 * Sends enrolment and wallet requests to the sandbox over HTTP and checks what the caller's token
 * or session entitles it to. The first test gets one access token by refresh and one by password,
 * then tries the same card and address changes with each. The second follows a new customer from
 * the name lookup, whose reply carries a session token, to an intent posted with that token. It
 * also checks that the terms on offer depend on the country in the path.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using testing::kReturningCustomer;

using nlohmann::json;

class EnrolmentRoutesTest : public testing::SandboxClientFixture {
 protected:
  // Gives a null value when no reply came and a discarded one when the body is not JSON, since
  // parsing runs without exceptions. Either way, reading "access_token" as text then throws and
  // fails the test.
  json tokenFor(const httplib::Params& form) {
    auto res = client->Post("/apps/qxo-mobile/oauth2/token", form);
    return res ? json::parse(res->body, nullptr, false) : json();
  }
  // The token travels in a header named "access_token", and an empty one adds no header. Methods
  // other than DELETE and PUT go out as POST, and DELETE leaves the body unsent. A result of 0
  // means no reply.
  int send(const std::string& method, const std::string& path, const std::string& token,
           const json& body = json::object()) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("access_token", token);
    httplib::Result res = method == "DELETE" ? client->Delete(path, headers)
                          : method == "PUT"  ? client->Put(path, headers, body.dump(), "application/json")
                                             : client->Post(path, headers, body.dump(), "application/json");
    return res ? res->status : 0;
  }
};

TEST_F(EnrolmentRoutesTest, CardAndAddressChangesRefuseATokenNoPasswordRenewed) {
  // Plants a refresh token for the customer, so that an access token can be had without a password
  // being sent.
  sandbox->withState([](json& state) { state["credentials"]["issued"]["refresh"]["rt-seed"] = kReturningCustomer; });
  const std::string fromRefresh =
      tokenFor({{"grant_type", "refresh_token"}, {"refresh_token", "rt-seed"}})["access_token"].get<std::string>();
  const std::string fromPassword =
      tokenFor(
          {{"grant_type", "password"}, {"username", kReturningCustomer}, {"password", "Sandbox1!"}})["access_token"]
          .get<std::string>();
  const json address = {{"address", {{"line1", "1 Elm St"}, {"countryCode", "US"}}}};
  struct Change {
    const char* method;
    const char* path;
  };
  const Change changes[] = {
      {"DELETE", "/wallet-services-web/pi/account/ARMGUID/paymentinstrument/card-2"},
      {"PUT", "/wallet-services-web/pi/account/ARMGUID/paymentinstrument/card-3"},
      {"POST", "/wallet-services-web/account/ARMGUID/address"},
      {"PUT", "/wallet-services-web/account/ARMGUID/address/addr-2"},
      {"DELETE", "/wallet-services-web/account/ARMGUID/address/addr-4"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(std::string(change.method) + " " + change.path);
    // The refused try goes first, while the card or address is still in place. The same request
    // then passes, so only the token explains the 403.
    EXPECT_EQ(send(change.method, change.path, fromRefresh, address), 403);
    EXPECT_EQ(send(change.method, change.path, fromPassword, address), 200);
  }
  // Reading the wallet is no change: the refreshed token still sets an intent.
  EXPECT_EQ(send("POST", "/wallet-services-web/xo/account/ARMGUID/intent?apikey=sandbox-demo-merchant-key", fromRefresh,
                 {{"currencyCode", "USD"}, {"merchantConfig", json::object()}}),
            200);
}

TEST_F(EnrolmentRoutesTest, TermsFollowTheCountryAndANewCustomersIntentHoldsAnEmptyWallet) {
  auto guidsFor = [&](const std::string& country) {
    auto res = client->Get("/consumer-api/v1/termsAndConditions/service/zol/country/" + country + "/language/en");
    const json reply = res ? json::parse(res->body, nullptr, false) : json();
    std::vector<std::string> guids;
    for (const auto& t : reply.value("TC", json::array())) guids.push_back(t.value("guid", ""));
    return guids;
  };
  EXPECT_EQ(guidsFor("840"), (std::vector<std::string>{"tc-2024-terms", "tc-2024-privacy"}));
  EXPECT_EQ(guidsFor("250"), (std::vector<std::string>{"tc-fr-2024-terms", "tc-fr-2024-privacy"}));

  auto res =
      client->Post("/consumer-api/v1/lookupUserName", json{{"userName", "new@example.com"}}.dump(), "application/json");
  ASSERT_TRUE(res);
  const std::string session = res->get_header_value("q-token");
  ASSERT_FALSE(session.empty());
  const std::string intent = json{{"currencyCode", "USD"}, {"merchantConfig", json::object()}}.dump();
  const std::string path = "/wallet-services-web/xo/account/ARMGUID/intent?apikey=sandbox-demo-merchant-key";
  auto fresh = client->Post(path, httplib::Headers{{"q-token", session}}, intent, "application/json");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(json::parse(fresh->body)["paymentInstrument"].empty());
  // A session token that no lookup handed out gets a wallet with cards, so the empty one above
  // comes from the looked-up name.
  auto other = client->Post(path, httplib::Headers{{"q-token", "qt-unrelated"}}, intent, "application/json");
  ASSERT_TRUE(other);
  EXPECT_FALSE(json::parse(other->body)["paymentInstrument"].empty());
}

}  // namespace
}  // namespace quor
