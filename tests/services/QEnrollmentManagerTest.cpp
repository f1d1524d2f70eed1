/*
 * Runs sign-up and identity lookup against a local sandbox service. Both calls answer through a
 * callback, so the helpers start one, wait until it has fired and hand back the outcome. Failures
 * are produced by queueing an answer for a path or by taking the device offline. The checks then
 * look at two things: the requests the sandbox recorded, and the state left in shared objects such
 * as the SDK status, the refresh token, the names kept for enrollment and the tracking fields.
 */
#include <gtest/gtest.h>

#include "platform/http/ReachabilityManager.h"
#include "platform/http/URLError.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "services/QEnrollmentManager.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "session/QSDKManager.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using testing::kLookupPath;
using testing::kNewCustomer;
using testing::kSignUpPath;
using testing::kTermsPath;

using nlohmann::json;

using testing::codeOf;

// The called flag is needed because an answer of "no error, not present" looks just like the
// default values.
struct LookupResult {
  bool called = false;
  std::optional<platform::Error> error;
  bool present = false;
};

class QEnrollmentManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // Environment 2 selects the sandbox server address.
    QDataModel::sharedInstance()->setQuorServer(2);
  }

  // Runs a whole sign-up with fixed names and password and returns its error code, 0 when there
  // was no error. The country is passed as the numeric "840".
  long signUp(const std::string& user, const std::optional<std::string>& notificationEmail = std::nullopt) {
    // The outer optional tells whether the callback has fired, the inner one whether it brought an
    // error. With a single optional, success could not be told from still waiting.
    std::optional<std::optional<platform::Error>> result;
    QEnrollmentManager::signUpUserWithFirstName(
        std::string("Ada"), std::string("Byron"), user, std::string("Newpass1!"), notificationEmail, "840",
        std::string("en-US"), std::nullopt, [&](const std::optional<platform::Error>& error) { result = error; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    // After a time-out this also reads as no error, so the expectation above is what reports a
    // callback that never came.
    return codeOf(result.value_or(std::nullopt));
  }

  // Returns the raw error and the present flag side by side, since a refused user has an error as
  // well as present = false.
  LookupResult lookup(const std::string& user) {
    LookupResult r;
    QEnrollmentManager::identityLookup(user, std::string("Ada"), std::string("Byron"),
                                       [&](const std::optional<platform::Error>& error, bool present) {
                                         r.called = true;
                                         r.error = error;
                                         r.present = present;
                                       });
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }
};

// The terms in force are fetched first (numeric country, the checkout's language) and their
// identifiers go with the account, which carries the short country name and the language code
// given. The session is active, no refresh token is left, and the new credentials sign in.
TEST_F(QEnrollmentManagerTest, SignUpCreatesTheAccountWithTheTermsInForce) {
  // An old token is planted so that the check for no refresh token below shows that sign-up
  // removed it, not that there never was one.
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-old"));
  ASSERT_EQ(signUp(kNewCustomer), 0);
  ASSERT_TRUE(sandbox->lastRequestTo(kTermsPath));
  const json body = sandbox->lastRequestTo(kSignUpPath)->jsonBody();
  EXPECT_EQ(body["termsGUIDs"], json::parse(R"([{"guid": "tc-2024-terms"}, {"guid": "tc-2024-privacy"}])"));
  // The sign-up was given "840"; the account request carries "US".
  EXPECT_EQ(body["quser"]["countryCode"], "US");
  EXPECT_EQ(body["quser"]["languageCode"], "en-US");
  EXPECT_EQ(body["quser"]["emailAddress"], kNewCustomer);
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
  EXPECT_EQ(QGATracking::sharedInstance()->logintype(), 1);
  EXPECT_EQ(QuorAdTrackingManager::sharedInstance()->lastCampaignEvent(), "ENROLLMENT");

  // Signing in with the new password shows that the service really stored the account. The nested
  // optional works as in signUp.
  std::optional<std::optional<platform::Error>> signedIn;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      kNewCustomer, "Newpass1!", [&](const auto& error, const auto&, bool, const auto&) { signedIn = error; });
  ASSERT_TRUE(waitFor([&] { return signedIn.has_value(); }));
  EXPECT_EQ(*signedIn, std::nullopt);

  // The same user name again: the service knows it, and says so rather than calling it a weak password.
  EXPECT_EQ(signUp(kNewCustomer), kQErrorEnrollmentIdentityInUse);
}

// A failed terms fetch ends the sign-up with its error and sends no account creation.
TEST_F(QEnrollmentManagerTest, FailedTermsFetchCreatesNothing) {
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(signUp(kNewCustomer), 100092);
  // The offline switch is process-wide. Left on, the queued 503 would never be asked for and the
  // next sign-up would give 100092 again instead of 100093.
  platform::ReachabilityManager::setDeviceOffline(false);
  sandbox->answerNext(kTermsPath, 503, "{}");
  EXPECT_EQ(signUp(kNewCustomer), 100093);
  // Holds for both failures above: neither the offline fetch nor the 503 went on to create an
  // account.
  EXPECT_TRUE(sandbox->requestsTo(kSignUpPath).empty());
  EXPECT_NE(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
}

TEST_F(QEnrollmentManagerTest, SignUpRefusals) {
  struct Case {
    int status;
    const char* body;
    long expected;
  };
  // The service code decides, not the HTTP status: three answers share status 400, yet QMG-00302
  // and QMG-00306 give 100090 while QMG-00303 gives 100091. A body without a code also ends at
  // 100091.
  const Case cases[] = {
      {400, R"({"responseStatus": {"code": "QMG-00302", "status": 400}})", 100090},
      {400, R"({"responseStatus": {"code": "QMG-00306"}})", 100090},
      {400, R"({"responseStatus": {"code": "QMG-00303"}})", 100091},
      {404, R"({"responseStatus": {"code": "QMG-00297"}})", 100091},
      {500, "{}", 100091},
      // An empty record: the code is read from the body itself.
      {409, R"({"responseStatus": {}, "code": "QMG-00300"})", 100089},
  };
  for (const auto& c : cases) {
    // Only the account creation gets the queued answer; the terms fetch that comes before it uses
    // another path and succeeds as usual.
    sandbox->answerNext(kSignUpPath, c.status, c.body);
    EXPECT_EQ(signUp(kNewCustomer), c.expected) << c.body;
  }
  // These fields keep the last failure, so the value belongs to the final row of the table. Adding
  // a row after it changes what is expected here.
  EXPECT_EQ(QGATracking::sharedInstance()->error_message(), "QMG-00300");
  EXPECT_TRUE(QGATracking::sharedInstance()->error_code());
  EXPECT_NE(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
  // A transport failure wins over a service code: QMG-00300 alone would give 100089, but with no
  // connection the result is 100084.
  EXPECT_EQ(
      QEnrollmentManager::signUpFailureCode(platform::kURLErrorNotConnectedToInternet, json{{"code", "QMG-00300"}}),
      100084);
}

// Present: nothing kept. Not present: the typed names are kept for the account creation. Not
// allowed: kept too, and refused. Every answered lookup leaves status 2.
TEST_F(QEnrollmentManagerTest, LookupAnswers) {
  // Set before the lookup because the request carries it as dfpSessionId in its context.
  QSecurityManager::sharedInstance()->setThreatMetrixSessionId(std::string("tmx-7"));
  auto signIn = QSignInManager::sharedInstance();

  LookupResult present = lookup("returning.customer@example.com");
  EXPECT_EQ(present.error, std::nullopt);
  EXPECT_TRUE(present.present);
  EXPECT_EQ(signIn->userNameAfterIdentityLookup(), std::nullopt);
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 2);
  const json body = sandbox->lastRequestTo(kLookupPath)->jsonBody();
  EXPECT_EQ(body["userName"], "returning.customer@example.com");
  EXPECT_EQ(body["context"]["dfpSessionId"], "tmx-7");
  // The whole body is searched as text, so the last name would be found under any member. The
  // lookup is given the name but does not send it.
  EXPECT_EQ(body.dump().find("Byron"), std::string::npos);

  LookupResult absent = lookup(kNewCustomer);
  EXPECT_EQ(absent.error, std::nullopt);
  EXPECT_FALSE(absent.present);
  EXPECT_EQ(signIn->userNameAfterIdentityLookup(), kNewCustomer);
  EXPECT_EQ(signIn->usersFirstNameAfterIdentityLookup(), "Ada");
  EXPECT_EQ(signIn->userslastNameAfterIdentityLookup(), "Byron");

  // The earlier lookups already left status 2. Resetting it to 0 shows that a refused lookup sets
  // it as well.
  QSDKManager::sharedInstance()->setCurrentSDKStatus(0);
  LookupResult blocked = lookup("blocked.customer@example.com");
  EXPECT_EQ(codeOf(blocked.error), 100053);
  EXPECT_FALSE(blocked.present);
  EXPECT_EQ(signIn->userNameAfterIdentityLookup(), "blocked.customer@example.com");
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 2);
}

// A failed lookup changes nothing and maps by service code, then HTTP status.
TEST_F(QEnrollmentManagerTest, LookupFailures) {
  struct Case {
    int status;
    const char* body;
    long expected;
  };
  // A known service code is used first: status 409 alone gives 100086, but with QMG-00300 it gives
  // 100089. QMG-00216 comes out as 100085, the same as a bare 404 or 503.
  const Case cases[] = {
      {409, "{}", 100086},
      {500, R"({"responseStatus": {"code": "QMG-00215", "status": 500}})", 100087},
      {500, R"({"responseStatus": {"code": "QMG-00216"}})", 100085},
      {302, "{}", 100088},
      {404, "{}", 100085},
      {503, "{}", 100085},
      {409, R"({"responseStatus": {"code": "QMG-00300"}})", 100089},
      {400, R"({"responseStatus": {"code": "QMG-00306"}})", 100090},
      {409, R"({"responseStatus": {"code": "QMG-00299"}})", 100091},
  };
  QSDKManager::sharedInstance()->setCurrentSDKStatus(0);
  for (const auto& c : cases) {
    sandbox->answerNext(kLookupPath, c.status, c.body);
    LookupResult r = lookup(kNewCustomer);
    EXPECT_EQ(codeOf(r.error), c.expected) << c.status << " " << c.body;
    EXPECT_FALSE(r.present);
  }
  // The last row's record has no status of its own, so the "409" here is the HTTP status of the
  // answer, kept as text.
  EXPECT_EQ(QGATracking::sharedInstance()->error_code(), "409");
  sandbox->answerNext(kLookupPath, 500, R"({"responseStatus": {"code": "QMG-00215", "status": 500}})");
  lookup(kNewCustomer);
  // After a failed lookup the message is the status as text, whereas a failed sign-up leaves the
  // service code there.
  EXPECT_EQ(QGATracking::sharedInstance()->error_message(), "500");

  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(codeOf(lookup(kNewCustomer).error), 100084);
  platform::ReachabilityManager::setDeviceOffline(false);
  // Eleven lookups have failed by now, nine from the table and two after it. The status is still
  // the 0 set before them and no user name was kept.
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 0);
  EXPECT_EQ(QSignInManager::sharedInstance()->userNameAfterIdentityLookup(), std::nullopt);
}

}  // namespace
}  // namespace quor
