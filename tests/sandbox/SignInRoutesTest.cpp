/*
 * Takes accounts through sign-up, sign-in, token renewal and logout against the sandbox, and
 * checks which wallet each caller reaches. Two kinds of token are at work: the access token a
 * password grant returns, and the "q-token" of a server session, which also serves a customer who
 * has no account yet. Tests read or change the sandbox's state directly where HTTP does not show
 * it, such as the wallet in use or the token lifetime. Most tests depend on the order of their
 * calls, because each sign-in, sign-up or renewal changes what the next request meets.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include "sandbox/lib/WalletRoutes.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

class SignInRoutesTest : public testing::SandboxClientFixture {
 protected:
  // Status 0 with a null value means that no reply came. A body that is not JSON gives a discarded
  // value instead of an exception.
  std::pair<int, json> post(const std::string& path, const json& body) {
    auto res = client->Post(path, body.dump(), "application/json");
    if (!res) return {0, json()};
    return {res->status, json::parse(res->body, nullptr, false)};
  }
  // The token route takes form fields and not JSON. The client encodes them, so a password may
  // contain "&" or "=".
  std::pair<int, json> grant(const std::string& user, const std::string& password) {
    httplib::Params form{{"grant_type", "password"}, {"username", user}, {"password", password}};
    auto res = client->Post("/apps/qxo-mobile/oauth2/token", form);
    if (!res) return {0, json()};
    return {res->status, json::parse(res->body, nullptr, false)};
  }
};

TEST_F(SignInRoutesTest, SignUpLookupAndSignInWithTheNewAccount) {
  const std::string lookup = "/consumer-api/v1/lookupUserName";
  EXPECT_EQ(post(lookup, {{"userName", "new@example.com"}}).second["lookupStatus"], "NOT_PRESENT");
  EXPECT_EQ(post(lookup, {{"userName", "returning.customer@example.com"}}).second["lookupStatus"], "PRESENT");
  EXPECT_EQ(post(lookup, {{"userName", "blocked.customer@example.com"}}).second["lookupStatus"], "USERNOTALLOWED");

  const json signUp = {{"quser", {{"firstName", "Ana"}, {"password", "Fresh1!x"}, {"emailAddress", "new@example.com"}}},
                       {"termsGUIDs", json::array()}};
  EXPECT_EQ(post("/consumer-api/v1/account/ARMGUID", signUp).first, 200);
  // The same request a second time must be refused as a duplicate, with the account from the first
  // left in place.
  auto again = post("/consumer-api/v1/account/ARMGUID", signUp);
  EXPECT_EQ(again.first, 409);
  EXPECT_EQ(again.second["responseStatus"]["code"], "QMG-00302");
  EXPECT_EQ(post(lookup, {{"userName", "new@example.com"}}).second["lookupStatus"], "PRESENT");

  auto signedIn = grant("new@example.com", "Fresh1!x");
  EXPECT_EQ(signedIn.first, 200);
  EXPECT_EQ(signedIn.second["status"], "LOGIN_SUCCESS");
  EXPECT_TRUE(signedIn.second.contains("refresh_token"));
  EXPECT_EQ(signedIn.second["expires_in"], 900);
}

TEST_F(SignInRoutesTest, EachCustomerSignsInToTheirOwnWalletAndLanguage) {
  // Asks for the wallet without naming a caller, which gives that of the last customer to sign in,
  // or the returning customer's when nobody has. The country is copied out inside the callback,
  // where the state is at hand.
  auto walletCountry = [&] {
    std::string country;
    sandbox->withState([&](json& s) {
      country = sandbox::routes::walletCustomer(s)["addresses"][0].value("countryCode", "");
    });
    return country;
  };
  EXPECT_EQ(walletCountry(), "US");  // nobody signed in yet: the returning customer's
  const std::pair<const char*, const char*> customers[] = {
      {"camille.dubois@example.com", "fr-FR"}, {"lucas.almeida@example.com", "pt-BR"},
      {"lucia.garcia@example.com", "es-ES"},   {"anna.kowalska@example.com", "pl-PL"},
      {"wang.fang@example.com", "zh-CN"},      {"chan.taiman@example.com", "zh-HK"}};
  for (const auto& [user, locale] : customers) {
    SCOPED_TRACE(user);
    auto signedIn = grant(user, "Sandbox1!");
    EXPECT_EQ(signedIn.second["locale"], locale);
    // Dropping the first three characters of the locale leaves the country: "fr-FR" gives "FR".
    // This needs a two-letter language in each row above.
    EXPECT_EQ(walletCountry(), std::string(locale).substr(3));
  }
  // Signing in once more as the returning customer has to switch the wallet back.
  grant("returning.customer@example.com", "Sandbox1!");
  EXPECT_EQ(walletCountry(), "US");
}

// Wallet requests act on the wallet of the account they come from (its access token, or the
// server session enrolling a new customer), not on the last one to sign in: a card one account
// adds is in no other account's wallet.
TEST_F(SignInRoutesTest, EachAccountKeepsItsOwnWallet) {
  // Counts the cards by posting a new intent as the given caller, whose headers hold either an
  // access token or a session token.
  auto cardsOf = [&](const httplib::Headers& who) {
    const json intent = {{"currencyCode", "USD"}, {"merchantConfig", json::object()}};
    const std::string path =
        std::string("/wallet-services-web/xo/account/ARMGUID/intent?apikey=") + testing::kMerchantKey;
    auto res = client->Post(path, who, intent.dump(), "application/json");
    return res ? json::parse(res->body, nullptr, false)["paymentInstrument"].size() : 0u;
  };
  auto addCard = [&](const httplib::Headers& who) {
    // The expiry has to be sent, as the sandbox answers 400 to a card without one.
    const json card = {{"paymentInstrument",
                        {{"accountNumber", "4111111111111111"},
                         {"cvv", "123"},
                         {"expirationDate", {{"month", "11"}, {"year", "2030"}}}}}};
    auto res = client->Post("/wallet-services-web/pi/account/ARMGUID/paymentinstrument", who, card.dump(),
                            "application/json");
    return res ? res->status : 0;
  };
  auto tokenOf = [&](const std::string& user, const std::string& password) {
    return httplib::Headers{{"access_token", grant(user, password).second.value("access_token", "")}};
  };
  // This customer signs in first and the others follow, so the last check of the test would fail
  // if the wallet went with the latest sign-in.
  const auto returning = tokenOf("returning.customer@example.com", "Sandbox1!");
  const std::size_t returningCards = cardsOf(returning);
  // An account of the fixture that names no wallet starts with a copy of the returning customer's.
  const auto symbols = tokenOf("symbols.customer@example.com", "p&=x");
  ASSERT_EQ(addCard(symbols), 200);
  EXPECT_EQ(cardsOf(symbols), returningCards + 1);

  // A new customer's card, added while enrolling (its server session looked the name up).
  httplib::Headers enrolling{{"q-token", "qt-enrol"}};
  ASSERT_EQ(client->Post("/consumer-api/v1/lookupUserName", enrolling, json{{"userName", "new@example.com"}}.dump(),
                         "application/json")->status,
            200);
  EXPECT_EQ(cardsOf(enrolling), 0u);
  ASSERT_EQ(addCard(enrolling), 200);
  EXPECT_EQ(cardsOf(enrolling), 1u);
  // Its account (here one that signs in with a mobile number) holds that card.
  const json signUp = {
      {"quser", {{"phoneNumber", "5550100"}, {"emailAddress", "new@example.com"}, {"password", "Fresh1!x"}}}};
  ASSERT_EQ(client->Post("/consumer-api/v1/account/ARMGUID", enrolling, signUp.dump(), "application/json")->status,
            200);
  // The name looked up was the e-mail address, but the account signs in with its phone number. The
  // card must still be found, so the wallet passes from the session to the account whichever name
  // is used.
  EXPECT_EQ(cardsOf(tokenOf("5550100", "Fresh1!x")), 1u);

  EXPECT_EQ(cardsOf(returning), returningCards) << "the last account to sign in keeps its own wallet";
}

TEST_F(SignInRoutesTest, TokenExpiryIsSettableAndRenewalNeedsAKnownToken) {
  sandbox->withState([](json& s) { s["credentials"]["settings"]["accessTokenExpiresIn"] = 120; });
  auto signedIn = grant("returning.customer@example.com", "Sandbox1!");
  EXPECT_EQ(signedIn.second["expires_in"], 120);
  // A null setting leaves "expires_in" out of the reply altogether. Both changes work on the
  // running sandbox, as each grant reads the setting anew.
  sandbox->withState([](json& s) { s["credentials"]["settings"]["accessTokenExpiresIn"] = nullptr; });
  EXPECT_FALSE(grant("returning.customer@example.com", "Sandbox1!").second.contains("expires_in"));

  // Renewal is asked for with the access token itself, sent as a bearer token. It still works
  // after the second sign-in above, but only once.
  httplib::Headers auth{{"Authorization", "Bearer " + signedIn.second["access_token"].get<std::string>()}};
  auto renewed = client->Post("/apps/qxo-mobile/oauth2/token/renewal", auth, "{}", "application/json");
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->status, 200);
  auto replayed = client->Post("/apps/qxo-mobile/oauth2/token/renewal", auth, "{}", "application/json");
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->status, 401);  // the renewed token is spent
}

TEST_F(SignInRoutesTest, ServerSessionRenewalAndLogout) {
  httplib::Headers none;
  auto refused = client->Post("/consumer-api/v1/renewal", none, "", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  EXPECT_EQ(json::parse(refused->body)["responseStatus"]["code"], "9101");

  // This token was not issued by the sandbox, yet it is renewed; the refusal above was for sending
  // none.
  httplib::Headers token{{"q-token", "qt-a"}};
  auto renewed = client->Post("/consumer-api/v1/renewal", token, "", "application/json");
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->status, 200);
  const std::string next = renewed->get_header_value("q-token");
  EXPECT_FALSE(next.empty());
  // The renewed token comes back in a header and has to be used from then on. The first logout
  // ends its session, so the second gets 401.
  httplib::Headers nextToken{{"q-token", next}};
  EXPECT_EQ(client->Post("/consumer-api/v2/logout", nextToken, "", "application/json")->status, 200);
  EXPECT_EQ(client->Post("/consumer-api/v2/logout", nextToken, "", "application/json")->status, 401);
}

TEST_F(SignInRoutesTest, TermsAndLostPassword) {
  // The country may be given in letters, as here, or as a number, as the enrolment tests do.
  auto terms = client->Get("/consumer-api/v1/termsAndConditions/service/zol/country/US/language/en");
  ASSERT_TRUE(terms);
  EXPECT_EQ(json::parse(terms->body)["TC"].size(), 2u);
  EXPECT_EQ(post("/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/zol", json::object()).first, 200);

  // These requests carry only the user name, with no flow named; an address not on record is still
  // told apart by its 404.
  auto unknown = post("/consumer-api/v1/lostPassword", {{"userName", "nobody@example.com"}});
  EXPECT_EQ(unknown.first, 404);
  EXPECT_EQ(unknown.second["responseStatus"]["code"], "QMG-00297");
  EXPECT_EQ(post("/consumer-api/v1/lostPassword", {{"userName", "returning.customer@example.com"}}).first, 200);
}

}  // namespace
}  // namespace quor
