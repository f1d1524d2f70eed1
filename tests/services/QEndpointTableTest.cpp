/*
 * Checks the endpoint table and the way a request address is made from it. A key finds a row, the
 * row's template is filled with encoded literals, and the path is then resolved against the base
 * address of the selected environment. The later cases cover service and legal page addresses,
 * which follow the same environment setting and, for the legal pages, the country and locale.
 * Server addresses and the environment are process-wide, so each case sets them before it asks for
 * an address.
 */
#include <set>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "services/QARMSessionManager.h"
#include "services/QEndpointConstants.h"
#include "services/QUrls.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;

class QEndpointTableTest : public testing::QuorTest {
 protected:
  std::shared_ptr<QARMSessionManager> client = QARMSessionManager::sharedInstance();
  // The result is null for a key the table lacks, so check it before reading a field.
  std::shared_ptr<QEndpoint> row(const char* key) { return client->endpointForString(key); }
};

TEST_F(QEndpointTableTest, KeysPathsMethodsAndEncodings) {
  // body, auth and image are compared with serializerType, authType and the presence of a
  // responseSerializer. The raw numbers pin the stored values, so renumbering either enumeration
  // shows up here.
  struct Row {
    const char* key;
    const char* path;
    const char* method;
    int body;
    int auth;
    bool image;
  };
  // A sample, not the whole table: it covers auth types 0 to 4, body encodings 0 and 1, four
  // request methods, and paths with and without a leading slash. The size check after it catches
  // rows added or removed elsewhere.
  const Row rows[] = {
      {kGetSupportedSDKForSandboxOrProd, "mobile-sdk-version", "GET", 0, 0, false},
      {kIdentityLookup, "/consumer-api/v1/lookupUserName?apikey=%@", "POST", 0, 2, false},
      {kSetIntent, "wallet-services-web/xo/account/ARMGUID/intent?apikey=%@", "POST", 0, 3, false},
      {kDeleteShippingAddress, "/wallet-services-web/account/ARMGUID/address/%@?apikey=%@", "DELETE", 0, 1, false},
      {kUpdatePaymentInstrument, "/wallet-services-web/pi/account/%@/paymentinstrument/%@?apikey=%@", "PUT", 0, 1,
       false},
      {kFetchCheckoutButton, "wallet-services-web/xo/button.png", "GET", 0, 2, true},
      {kFetchMerchantHeaderImage, "%@", "GET", 0, 0, true},
      {kCreateOAuthAccessToken, "/apps/qxo-mobile/oauth2/token", "POST", 1, 2, false},
      {kChallengeOTPWithAccessToken, "/apps/qxo-mobile/oauth2/token/2fa/challenge", "POST", 1, 1, false},
      {kLogoutV2Token, "consumer-api/v2/logout", "POST", 0, 4, false},
      {kGetBrazilAddressFromCEP, "metadata-services/addressLookup/addresses?postal_code=%@&country=BR", "GET", 0, 0,
       false},
  };
  EXPECT_EQ(client->endpointDictionary().size(), 39u);
  for (const auto& r : rows) {
    auto e = row(r.key);
    // Stops before the null pointer is read and names the key that is gone.
    ASSERT_TRUE(e) << r.key;
    EXPECT_EQ(e->endpoint, r.path) << r.key;
    EXPECT_EQ(QBaseSessionManager::requestTypeForEndpoint(*e), r.method) << r.key;
    EXPECT_EQ(e->serializerType, r.body) << r.key;
    EXPECT_EQ(e->authType, r.auth) << r.key;
    EXPECT_EQ(e->responseSerializer != nullptr, r.image) << r.key;
  }
  EXPECT_EQ(row(kSetIntent), row(kSetIntent)) << "the stored record, not a copy";
  // Keys are matched exactly, and this one begins with a blank. Trimming it on one side only would
  // lose the row.
  EXPECT_FALSE(row("SetIntent"));
  EXPECT_TRUE(row(" SetIntent"));
}

TEST_F(QEndpointTableTest, OnlyTheFiveTokenRowsNeedTheProfilingId) {
  const std::set<std::string> tokenRows = {kCreateOAuthAccessToken, kChallengeOTPWithAccessToken,
                                           kChallengeOTPVerificationWithAccessToken,
                                           kCreateOAuthAccessTokenWithTermsAndConditions, kRenewOAuthAccessToken};
  // Walks the whole table, not just the five rows, so a row that gains the requirement by mistake
  // fails too, under its own key.
  for (const auto& [key, endpoint] : client->endpointDictionary()) {
    EXPECT_EQ(endpoint->requiresSessionId(), tokenRows.count(key) == 1) << key;
  }
}

TEST_F(QEndpointTableTest, EntryDictionaryReading) {
  // Reading is lenient: request type 7 is unknown, authType is null, serializerType is missing,
  // and "unrelated" is ignored. Numbers fall back to 0 and none of this raises an error.
  auto e = QEndpoint::initWithEndPointWithDictionary({{"endpoint", "x/%@"},
                                                      {"requestType", 7},
                                                      {"authType", nullptr},
                                                      {"requestHeaders", {{"A", "1"}, {"B", nullptr}}},
                                                      {"unrelated", true}});
  EXPECT_EQ(QBaseSessionManager::requestTypeForEndpoint(e), "GET") << "an unknown request type is sent as GET";
  EXPECT_EQ(e.authType, 0);
  EXPECT_EQ(e.serializerType, 0);
  EXPECT_EQ(e.requestHeadersDictionary.at("A"), "1");
  // A null header keeps its key with no value; had the key been dropped, at() would throw.
  EXPECT_FALSE(e.requestHeadersDictionary.at("B"));
  EXPECT_FALSE(e.responseSerializer);
  EXPECT_FALSE(e.requiresSessionId());
}

TEST_F(QEndpointTableTest, PathFilling) {
  // Fills a bare endpoint that has only its template set, so the result depends on nothing but the
  // template and the literals.
  auto path = [](const std::string& tmpl, QBaseSessionManager::Literals literals) {
    QEndpoint e;
    e.endpoint = tmpl;
    return QARMSessionManager::pathForEndpoint(e, literals);
  };
  using V = std::vector<std::string>;
  const std::string intent = kUpdateIntentURL;
  // The number of literals must equal the number of %@ slots. One literal for two slots, or one
  // for a template with no slot, gives an empty path, while an absent or empty list returns the
  // template untouched.
  EXPECT_EQ(path(intent, V{"I1", "K"}), "wallet-services-web/xo/intent/I1?apikey=K");
  EXPECT_EQ(path(intent, V{"I1"}), "");
  EXPECT_EQ(path("a/b", V{"x"}), "");
  EXPECT_EQ(path("%@", std::nullopt), "%@");
  EXPECT_EQ(path("%@", V{}), "%@");
  EXPECT_EQ(path("%@/%@/%@/%@", V{"a", "b", "c", "d"}), "") << "four literals are never filled";
  // A template that is nothing but one slot takes the literal as it is, slashes and colon
  // included. The merchant header image row relies on this, as its whole address is the literal.
  EXPECT_EQ(path("%@", V{"https://cdn.example/h.png"}), "https://cdn.example/h.png");
  // Every literal stays inside its slot.
  EXPECT_EQ(path(intent, V{"I1/../../admin", "K&country=US#x"}),
            "wallet-services-web/xo/intent/I1%2F..%2F..%2Fadmin?apikey=K%26country%3DUS%23x");
  // A literal that is just ".." would form a parent segment, so its dots are encoded too. In the
  // longer value above the slashes are encoded and the dots stay.
  EXPECT_EQ(path(intent, V{"..", "K?"}), "wallet-services-web/xo/intent/%2E%2E?apikey=K%3F");
  // The & and = inside the postal code are encoded, so its "country=US" stays part of that value
  // and the template's own country=BR remains the only country parameter.
  EXPECT_EQ(path(kBrazilAddressFromCEPURL, V{"01310 100&country=US"}),
            "metadata-services/addressLookup/addresses?postal_code=01310%20100%26country%3DUS&country=BR");
}

TEST_F(QEndpointTableTest, Resolution) {
  const std::string base = "https://api.example";
  // Base and path are joined by exactly one slash whether or not the path brings its own, and an
  // empty path adds none. A full address replaces the base, and one that starts with // takes the
  // https scheme.
  EXPECT_EQ(QARMSessionManager::resolveURL(base, "/a/b"), "https://api.example/a/b");
  EXPECT_EQ(QARMSessionManager::resolveURL(base, "a/b"), "https://api.example/a/b");
  EXPECT_EQ(QARMSessionManager::resolveURL(base, ""), "https://api.example");
  EXPECT_EQ(QARMSessionManager::resolveURL(base, "https://cdn.example/x.png"), "https://cdn.example/x.png");
  EXPECT_EQ(QARMSessionManager::resolveURL(base, "//cdn.example/x.png"), "https://cdn.example/x.png");
}

TEST_F(QEndpointTableTest, BaseAddressFollowsTheEnvironment) {
  // The trailing slash is deliberate: the base address read back below must not have it, or joined
  // paths would get two.
  platform::Settings::set(kSettingProductionServerURL, "https://prod.example/");
  platform::Settings::set(kSettingSandboxServerURL, "https://sand.example");
  // With no environment selected the base address is already the sandbox one, the same as for
  // environment 2.
  EXPECT_FALSE(client->urlFromEnvironmentSelected());
  EXPECT_EQ(client->effectiveBaseURL(), "https://sand.example");
  QDataModel::sharedInstance()->setQuorServer(2);
  EXPECT_EQ(client->effectiveBaseURL(), "https://sand.example");
  QDataModel::sharedInstance()->setQuorServer(1);
  EXPECT_EQ(client->effectiveBaseURL(), "https://prod.example");
  int posts = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, kEnvironmentChanged,
                                                            [&](const platform::Notification&) { ++posts; });
  QDataModel::sharedInstance()->setQuorServer(1);
  EXPECT_EQ(posts, 1) << "an unchanged value still posts";
  // The observer counts through a reference to a local variable, so it has to be removed before
  // the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(QEndpointTableTest, ServiceAddressesByEnvironment) {
  platform::Settings::set(kSettingProductionServerURL, "https://prod.example");
  platform::Settings::set(kSettingSandboxServerURL, "http://127.0.0.1:4444");
  struct Case {
    int env;
    std::string api;
    std::optional<std::string> web, target;
  };
  // Environment 1 is production and 2 is sandbox. For other numbers, such as 0 and 7, the API
  // address falls back to the sandbox, but the web and target addresses are absent, so callers
  // must handle nullopt.
  const Case cases[] = {
      {1, "https://prod.example", "https://prod.example", "https://prod.example/personal/payment_instruments"},
      {2, "http://127.0.0.1:4444", "http://127.0.0.1:4444", "http://127.0.0.1:4444/personal/payment_instruments"},
      {0, "http://127.0.0.1:4444", std::nullopt, std::nullopt},
      {7, "http://127.0.0.1:4444", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    QDataModel::sharedInstance()->setQuorServer(c.env);
    EXPECT_EQ(QUrls::apiEndpoint(), c.api) << c.env;
    EXPECT_EQ(QUrls::webAgentEndpoint(), c.web) << c.env;
    EXPECT_EQ(QUrls::targetPath(), c.target) << c.env;
  }
}

}  // namespace
}  // namespace quor

#include "records/QLocaleManager.h"
#include "services/QConstants.h"

namespace quor {
namespace {

// The unnamed namespace reopened here is the same one as above within this translation unit, which
// is why the fixture can be used again.
TEST_F(QEndpointTableTest, LegalPageAddressesFollowEnvironmentAndLocale) {
  platform::Settings::set(kSettingProductionServerURL, "https://prod.example");
  platform::Settings::set(kSettingSandboxServerURL, "https://sand.example");
  QDataModel::sharedInstance()->setQuorServer(1);
  auto locale = QLocaleManager::sharedInstance();
  locale->setUserEnrolledCountry(std::string("US"));
  locale->setUserSelectedLocale(std::string("en-US"));
  EXPECT_EQ(QConstants::termsURL(), "https://prod.example/US/pages/terms?country=US&locale=en-US&display=widget");
  EXPECT_EQ(QConstants::privacyURL(), "https://prod.example/US/pages/privacy?country=US&locale=en-US&display=widget");
  EXPECT_EQ(QConstants::orbelinicCommunicationURL(),
            "https://prod.example/US/pages/orbelinic_communication?country=US&locale=en-US&display=widget");
  // The cookie page differs from the other three: it has no country segment in its path, and its
  // query begins with "?&".
  EXPECT_EQ(QConstants::cookieURL(),
            "https://prod.example/pages/cookie_policy?&country=US&locale=en-US&display=widget");

  QDataModel::sharedInstance()->setQuorServer(2);
  // The locale goes into the query encoded, so "fr-CA&x=1" becomes fr-CA%26x%3D1 and adds no
  // parameter. With no enrolled country, "(null)" is written both in the path and in the query.
  locale->setUserSelectedLocale(std::string("fr-CA&x=1"));
  locale->setUserEnrolledCountry(std::nullopt);
  EXPECT_EQ(QConstants::termsURL(),
            "https://sand.example/(null)/pages/terms?country=(null)&locale=fr-CA%26x%3D1&display=widget");
}

}  // namespace
}  // namespace quor
