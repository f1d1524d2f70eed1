/*
 * Checks which headers the client puts on a request for a given endpoint, and which replies may
 * replace the stored session token. The tests call the header builder and the reply parser
 * directly, with requests and responses made by hand. Credentials come from the shared security
 * and token managers, so a test changes those first and then builds the request again. The backend
 * address in the settings decides which URLs may carry credentials.
 */
#include "platform/base/Md5.h"
#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "records/QLocalSessionMonitor.h"
#include "services/QARMSessionManager.h"
#include "services/QEndpointConstants.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "services/QUrls.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;
using platform::HTTPURLResponse;
using platform::URLRequest;

// An https origin without a port; the URLs that must get no credentials are variations of it.
constexpr const char* kBackend = "https://api.test.example";

class QRequestHeadersTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    // Must be set before the first request is built, because the builder compares the request's
    // URL with this address.
    platform::Settings::set(kSettingSandboxServerURL, kBackend);
    security = QSecurityManager::sharedInstance();
    tokens = QTokenManager::sharedInstance();
  }
  // The endpoint lookup is dereferenced unchecked, so the key must name a known endpoint. Some
  // endpoints derive a header from the values in params.
  URLRequest headersFor(const char* key, const std::string& url, std::optional<json> params = std::nullopt) {
    return client->setAdditionalHeadersForRequest(URLRequest(url), *client->endpointForString(key), params);
  }
  std::string at(const std::string& path) { return std::string(kBackend) + path; }

  // Fetched when the fixture is constructed, before SetUp runs; the other two managers are fetched
  // after the base set-up.
  std::shared_ptr<QARMSessionManager> client = QARMSessionManager::sharedInstance();
  std::shared_ptr<QSecurityManager> security;
  std::shared_ptr<QTokenManager> tokens;
};

// The same endpoint is built four times while the managers change in between, so each difference
// in the headers comes from the credential just set.
TEST_F(QRequestHeadersTest, StandardSetAndTheSessionCredential) {
  auto r = headersFor(kGetSupportedSDKForSandboxOrProd, at("/mobile-sdk-version"));
  EXPECT_EQ(r.valueForHTTPHeaderField("Accept"), "application/json");
  EXPECT_EQ(r.valueForHTTPHeaderField("x-sdk-version"), "3.8");
  EXPECT_EQ(r.valueForHTTPHeaderField("Content-Type"), "application/json");
  EXPECT_TRUE(r.valueForHTTPHeaderField("X-CORRELATION-ID"));
  EXPECT_EQ(r.valueForHTTPHeaderField("X-CORRELATION-ID"), QDataModel::sharedInstance()->xCorrelationID());
  EXPECT_FALSE(r.valueForHTTPHeaderField("X-THMID")) << "no profiling id yet";
  EXPECT_FALSE(r.valueForHTTPHeaderField("q-token"));
  EXPECT_FALSE(r.valueForHTTPHeaderField("access_token"));

  security->setSessionId("T1");
  security->setThreatMetrixSessionId("P1");
  r = headersFor(kGetSupportedSDKForSandboxOrProd, at("/mobile-sdk-version"));
  EXPECT_EQ(r.valueForHTTPHeaderField("q-token"), "T1");
  EXPECT_EQ(r.valueForHTTPHeaderField("X-THMID"), "P1");

  tokens->setAccessToken("A1");
  r = headersFor(kGetSupportedSDKForSandboxOrProd, at("/mobile-sdk-version"));
  EXPECT_EQ(r.valueForHTTPHeaderField("access_token"), "A1");
  EXPECT_FALSE(r.valueForHTTPHeaderField("q-token")) << "an access token replaces the session token";

  // The session token T1 was never removed, so it comes back once the access token no longer
  // counts.
  tokens->setAccessToken("");
  r = headersFor(kGetSupportedSDKForSandboxOrProd, at("/mobile-sdk-version"));
  EXPECT_EQ(r.valueForHTTPHeaderField("q-token"), "T1") << "an empty access token counts as none";
}

// The same profiling id travels under different names: dfpSessionId for the token grant, X-THMID
// for the one-time code request.
TEST_F(QRequestHeadersTest, ComputedHeadersOfTheTokenAndOneTimeCodeSets) {
  security->setThreatMetrixSessionId("P1");
  tokens->setAccessToken("A1");
  tokens->setDeviceId("D1");
  auto grant = headersFor(kCreateOAuthAccessToken, at("/apps/qxo-mobile/oauth2/token"));
  EXPECT_EQ(grant.valueForHTTPHeaderField("dfpSessionId"), "P1");
  EXPECT_FALSE(grant.valueForHTTPHeaderField("X-CORRELATION-ID"));
  EXPECT_FALSE(grant.valueForHTTPHeaderField("Accept"));

  auto otp = headersFor(kChallengeOTPWithAccessToken, at("/apps/qxo-mobile/oauth2/token/2fa/challenge"));
  EXPECT_EQ(otp.valueForHTTPHeaderField("Authorization"), "Bearer A1");
  EXPECT_EQ(otp.valueForHTTPHeaderField("deviceID"), "D1");
  EXPECT_EQ(otp.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(otp.valueForHTTPHeaderField("X-THMID"), "P1");
}

TEST_F(QRequestHeadersTest, MerchantKeyAndRateLimitHeader) {
  // The carriage return and line feed are dropped from the user name and the rest is kept, so the
  // value stays on one line and cannot begin a header of its own.
  auto lookup = headersFor(kIdentityLookup, at("/consumer-api/v1/lookupUserName?apikey=K"),
                           json{{"userName", "robin@example.com\r\nX-Evil: 1"}});
  EXPECT_EQ(lookup.valueForHTTPHeaderField("X-MERCHANT-API-KEY"), "") << "present and empty with no merchant key";
  EXPECT_EQ(lookup.valueForHTTPHeaderField("RATE_LIMITED_HDR"), "robin@example.comX-Evil: 1");

  testing::setMerchantKey("MK");
  auto address = headersFor(kAddShippingAddress, at("/wallet-services-web/account/ARMGUID/address?apikey=MK"),
                            json{{"line1", "1 Main St"}, {"postalCode", "62701"}, {"userName", "x"}});
  // The street line is hashed, then a semicolon and the postal code follow in clear text. The
  // userName in the same params plays no part for this endpoint.
  EXPECT_EQ(address.valueForHTTPHeaderField("RATE_LIMITED_HDR"), platform::Md5::hex("1 Main St") + ";62701");
  EXPECT_FALSE(address.valueForHTTPHeaderField("X-MERCHANT-API-KEY")) << "not in this row's template";

  // The fields are looked up at the top level of the params. Nested under "address" they are not
  // found, and the header is left out instead of being sent empty.
  auto none = headersFor(kAddShippingAddress, at("/wallet-services-web/account/ARMGUID/address?apikey=MK"),
                         json{{"address", {{"line1", "1 Main St"}, {"postalCode", "62701"}}}});
  EXPECT_FALSE(none.valueForHTTPHeaderField("RATE_LIMITED_HDR"));
  lookup = headersFor(kIdentityLookup, at("/consumer-api/v1/lookupUserName?apikey=MK"), json{{"userName", "u"}});
  EXPECT_EQ(lookup.valueForHTTPHeaderField("X-MERCHANT-API-KEY"), "MK");
}

TEST_F(QRequestHeadersTest, CredentialsGoOnlyToTheBackend) {
  security->setSessionId("T1");
  security->setThreatMetrixSessionId("P1");
  tokens->setAccessToken("A1");
  URLRequest withContentType("https://cdn.elsewhere.example/header.png");
  // Preset by the caller, so its absence from the result shows that the builder removed it.
  withContentType.setValue("text/plain", "Content-Type");
  auto image = client->setAdditionalHeadersForRequest(withContentType,
                                                      *client->endpointForString(kFetchMerchantHeaderImage), {});
  EXPECT_EQ(image.valueForHTTPHeaderField("Accept"), "image/png");
  EXPECT_EQ(image.valueForHTTPHeaderField("Accept-Encoding"), "gzip");
  EXPECT_FALSE(image.valueForHTTPHeaderField("Content-Type"));
  for (const char* h : {"access_token", "q-token", "X-THMID", "X-CORRELATION-ID", "Authorization"}) {
    EXPECT_FALSE(image.valueForHTTPHeaderField(h)) << h;
  }
  // Same host over plain http, another port, or a look-alike host: no credentials either.
  for (const char* url : {"http://api.test.example/mobile-sdk-version", "https://api.test.example:8443/x",
                          "https://api.test.example.evil.example/x", "https://user@api.test.example/x"}) {
    // The third URL begins with the full backend address, so a plain prefix comparison would let
    // it through. A user name in front of the right host disqualifies the URL as well.
    auto r = headersFor(kGetSupportedSDKForSandboxOrProd, url);
    EXPECT_FALSE(r.valueForHTTPHeaderField("access_token")) << url;
    EXPECT_FALSE(r.valueForHTTPHeaderField("X-THMID")) << url;
  }
  // The image endpoint does get the access token on the backend's own address, so the URL decides
  // and not the kind of endpoint.
  auto own = headersFor(kFetchMerchantHeaderImage, at("/images/merchant_header.png"));
  EXPECT_EQ(own.valueForHTTPHeaderField("access_token"), "A1");
}

class QTokenRotationTest : public QRequestHeadersTest {
 protected:
  // Feeds one exchange to the parser. No value means that the header is missing, while an empty
  // string means that it is present but empty.
  void reply(const std::string& path, std::optional<std::string> sent, std::optional<std::string> received,
             std::string host = kBackend) {
    URLRequest request(host + path);
    if (sent) request.setValue(*sent, "q-token");
    platform::HTTPHeaderFields headers;
    if (received) headers["q-token"] = *received;
    auto response = std::make_shared<HTTPURLResponse>(host + path, 200, headers);
    QBaseSessionManager::extendSessionAndParseTokenForRequest(request, response);
  }
};

TEST_F(QTokenRotationTest, WhichRepliesRotateTheToken) {
  // With no token stored yet, the first one received is adopted and starts the timeout monitor.
  reply("/consumer-api/v1/renewal", std::nullopt, "T1");
  EXPECT_EQ(security->sessionId(), "T1");
  auto monitor = security->qTokenTimeoutMonitor();
  ASSERT_TRUE(monitor);

  // Time has to move before the next reply; otherwise a restarted deadline would equal the old one
  // and the comparison could not tell them apart.
  advance(100);
  double deadline = monitor->expireTime();
  reply("/consumer-api/v1/renewal", "T1", "T1");
  EXPECT_EQ(monitor->expireTime(), deadline) << "the same token changes nothing";

  reply("/consumer-api/v1/renewal", "T1", "T2");
  EXPECT_EQ(security->sessionId(), "T2");
  // The new token pushes the deadline out, counted from the later time.
  EXPECT_GT(monitor->expireTime(), deadline);
  EXPECT_EQ(security->qTokenTimeoutMonitor(), monitor) << "a changed token keeps the monitor";

  // Each row must leave T2 in place. The rows cover two excluded paths, a blank, an empty and a
  // missing token, a foreign host and the ad host; a T9 appearing in the check would name the row
  // that leaked.
  const struct {
    std::string path;
    std::optional<std::string> token;
    std::string host;
  } ignored[] = {
      {"/consumer-api/v1/termsAndConditions/service/zol/country/US/language/en", "T9", kBackend},
      {"/wallet-services-web/xo/button.png", "T9", kBackend},
      {"/x", "   ", kBackend},
      {"/x", "", kBackend},
      {"/x", std::nullopt, kBackend},
      {"/x", "T9", "https://elsewhere.example"},
      {"/ddm/activity/x", "T9", std::string("https://") + kDefaultAdHost},
  };
  for (const auto& c : ignored) {
    reply(c.path, "T2", c.token, c.host);
    EXPECT_EQ(security->sessionId(), "T2") << c.host << c.path;
  }

  // A local stand-in may serve the ad pings on the backend's own origin: its ad replies are still
  // ignored, and the backend's replies still rotate the token.
  platform::Settings::set(kSettingAdHost, kBackend);
  // Host and origin now match the backend, so the path is what marks this as an ad reply; the
  // lookup reply after it rotates T2 to T3.
  reply("/ddm/activity/x", "T2", "T8");
  EXPECT_EQ(security->sessionId(), "T2");
  reply("/consumer-api/v1/lookupUserName", "T2", "T3");
  EXPECT_EQ(security->sessionId(), "T3");
}

}  // namespace
}  // namespace quor
