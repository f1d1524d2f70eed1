/*
 * Signs sandbox customers in and checks both what the completion received and what the sign-in
 * left in the shared security, token and SDK managers. A test picks an account with known
 * behaviour or queues a canned answer with answerNext, starts a grant with recorder() as its
 * completion, and waits until the GrantResult is marked as called. A queued answer serves one
 * request, after which the sandbox answers by account again. The managers are shared singletons,
 * so steps within a test build on what earlier steps left, and several tests seed values opposite
 * to the expected outcome to make a change visible. Renewal timing runs on a virtual clock moved
 * by advance().
 */
#include <gtest/gtest.h>

#include "platform/http/ReachabilityManager.h"
#include "records/QChallengeAnswer.h"
#include "records/QChallengeInfo.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "records/QuorCheckoutButtonDelegate.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/support/BiometricContext.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using testing::kReturningCustomer;
using testing::kSandboxPassword;

using nlohmann::json;

// The password grant and the refresh-token grant both post here, which is why the refresh test
// compares request counts instead of expecting an empty list.
constexpr const char* kTokenPath = "/apps/qxo-mobile/oauth2/token";
constexpr const char* kRenewalPath = "/apps/qxo-mobile/oauth2/token/renewal";

// What one completion delivered. An untouched instance reads as "not called, no error", so a test
// has to wait for called before an empty error means success.
struct GrantResult {
  bool called = false;
  // Counted apart from called, so that a completion running twice shows up as 2.
  int calls = 0;
  std::optional<platform::Error> error;
  std::shared_ptr<QChallengeInfo> challenge;
  bool acceptNewTerms = false;
  // Expected together with acceptNewTerms: the terms customer gets the flag and the entries to
  // accept in the same answer.
  std::optional<json> tncEntryInfo;
};

class QSignInManagerTest : public testing::SandboxFixture {
 protected:
  // The base fixture is set up first, then the server choice is written into the shared data model
  // before any test body sends a request.
  void SetUp() override {
    SandboxFixture::SetUp();
    QDataModel::sharedInstance()->setQuorServer(2);
  }

  // The returned completion holds r by reference. The GrantResult must therefore stay alive until
  // the completion has run, so callers declare it before starting the grant and wait on it before
  // leaving the scope.
  QSignInManager::GrantCompletion recorder(GrantResult& r) {
    return [&r](const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge,
                bool terms, const std::optional<json>& tnc) {
      r.called = true;
      ++r.calls;
      r.error = error;
      r.challenge = challenge;
      r.acceptNewTerms = terms;
      r.tncEntryInfo = tnc;
    };
  }

  // Turns the asynchronous password grant into a blocking call. The session and tokens it creates
  // stay in the singletons afterwards, and tests use it for that effect as well as for the result.
  GrantResult signIn(const std::string& user, const std::string& password) {
    GrantResult r;
    QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(user, password, recorder(r));
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }

  // Maps "no error" to 0. A challenge or a request to accept new terms also gives 0, because
  // neither is reported as an error; those need their own checks.
  long errorCode(const GrantResult& r) const { return r.error ? r.error->code() : 0; }
};

// The whole password sign-in through the real HTTP client: grant, tokens stored, session
// active, the access-token renewal armed on the virtual clock and sent once when it falls due.
TEST_F(QSignInManagerTest, PasswordSignInOpensTheSessionAndArmsTheRenewal) {
  // Stale state on purpose: an old session id, an old refresh token and restricted access. A
  // successful password grant has to clear or replace all three, and each has its own check below.
  // The biometric flag is needed too, since without it the new refresh token would not be stored.
  QSecurityManager::sharedInstance()->setSessionId("q-old");
  QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(true);
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-stale"));
  auto sdk = QSDKManager::sharedInstance();
  sdk->setRestrictedAccess(true);

  GrantResult r = signIn(kReturningCustomer, kSandboxPassword);
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.challenge, nullptr);
  EXPECT_FALSE(r.acceptNewTerms);
  EXPECT_EQ(r.calls, 1);

  EXPECT_EQ(sdk->currentSDKStatus(), 1);
  EXPECT_TRUE(sdk->oAuthFlowEnabled());
  EXPECT_FALSE(sdk->restrictedAccess());
  auto tokens = QTokenManager::sharedInstance();
  ASSERT_TRUE(tokens->accessToken());
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), std::nullopt);  // the access token takes over
  ASSERT_TRUE(tokens->hasRefreshToken());
  // Reading the stored refresh token takes a passed biometric context, while refreshToken()
  // returns the session's copy without one. After a grant with biometric sign-in allowed, both
  // must hold the same new value.
  const auto stored = tokens->fetchRefreshToken(testing::passedBiometricContext());
  EXPECT_NE(stored, "rt-stale");
  EXPECT_EQ(stored, tokens->refreshToken());
  EXPECT_EQ(QLocaleManager::sharedInstance()->userLocale()->languageCode, "en");

  auto sent = sandbox->lastRequestTo(kTokenPath);
  ASSERT_TRUE(sent);
  auto form = sent->formBody();
  EXPECT_EQ(form["grant_type"], "password");
  EXPECT_EQ(form["username"], kReturningCustomer);
  // The form carries the context as JSON text inside one field. It is checked as raw text,
  // including the run of spaces before "channel", so serialising the same data with other spacing
  // would fail here.
  EXPECT_EQ(form["context"].front(), '{');
  EXPECT_NE(form["context"].find(",                   \"channel\""), std::string::npos);

  // One renewal, 785 s after the answer ("expires_in" 900).
  drain();
  // Copied by value before the clock moves, because the renewal replaces the token in the manager
  // and the wait below needs the old one to compare with.
  const std::string first = *tokens->accessToken();
  // The lead is 900 - 785 = 115 s. Stopping at 784.5 s shows that nothing leaves early, and the
  // last 0.5 s reaches exactly 785.
  advance(784.5);
  EXPECT_TRUE(sandbox->requestsTo(kRenewalPath).empty());
  advance(0.5);
  // Waits for the token to change, not for the request to arrive, so the renewal's answer has been
  // processed before the requests are counted.
  ASSERT_TRUE(waitFor([&] { return tokens->accessToken() != first; }));
  auto renewal = sandbox->requestsTo(kRenewalPath);
  ASSERT_EQ(renewal.size(), 1u);
  // deviceInfo is copied from the request itself, so its content is not checked, yet comparing the
  // whole object still fails on any additional key.
  EXPECT_EQ(renewal[0].jsonBody(),
            (json{{"grant_type", "access_token_renewal"}, {"deviceInfo", renewal[0].jsonBody()["deviceInfo"]}}));
}

// Runs the account-driven outcomes of one and the same call: refused, challenged, or asked to
// accept new terms.
TEST_F(QSignInManagerTest, PasswordGrantOutcomes) {
  // A code of 0 means no error is expected. otpScope is looked at only when a challenge arrives,
  // so its value in the other rows has no effect.
  struct Case {
    const char* user;
    const char* password;
    long code;
    bool challenge;
    bool otpScope;
    bool terms;
  };
  // A wrong password and an unknown user share 100046, so the caller cannot tell from the code
  // whether the account exists. A locked account has its own code even with the right password.
  const Case cases[] = {
      {kReturningCustomer, "wrong-1", 100046, false, false, false},
      {"nobody@example.com", kSandboxPassword, 100046, false, false, false},
      {"locked.customer@example.com", kSandboxPassword, 100050, false, false, false},
      {"questions.customer@example.com", kSandboxPassword, 0, true, false, false},
      {"code.customer@example.com", kSandboxPassword, 0, true, true, false},
      {"terms.customer@example.com", kSandboxPassword, 0, false, false, true},
  };
  for (const auto& c : cases) {
    GrantResult r = signIn(c.user, c.password);
    EXPECT_EQ(errorCode(r), c.code) << c.user;
    if (r.error) {
      EXPECT_EQ(r.error->domain(), "QErrorDomain");
    }
    EXPECT_EQ(r.challenge != nullptr, c.challenge) << c.user;
    if (r.challenge) {
      // The scope separates the two kinds of challenge: the code customer's has the OTP scope, the
      // questions customer's does not. Both still list two questions.
      EXPECT_EQ(r.challenge->hasOTPScope(), c.otpScope) << c.user;
      EXPECT_EQ(r.challenge->subQuestionList().size(), 2u);  // read from the nested challenge information
      EXPECT_TRUE(r.challenge->smChallengeToken());
    }
    EXPECT_EQ(r.acceptNewTerms, c.terms) << c.user;
    if (c.terms) {
      // Must be an ASSERT, because the next line dereferences the optional.
      ASSERT_TRUE(r.tncEntryInfo);
      EXPECT_EQ(r.tncEntryInfo->size(), 2u);
    }
  }
}

TEST_F(QSignInManagerTest, FailedOrOddGrantsChangeNoState) {
  auto sdk = QSDKManager::sharedInstance();
  // HTTP 200, a SUCCESS status and an access token are not enough for this answer to count as a
  // grant; it ends as 100044.
  sandbox->answerNext(kTokenPath, 200, R"({"status": "SUCCESS", "access_token": "x"})");
  EXPECT_EQ(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 100044);

  // Set to the reverse of what a successful password grant leaves (unrestricted, OAuth flow
  // enabled). If either failure below ran the success steps, the final checks would show it.
  sdk->setRestrictedAccess(true);
  sdk->setOAuthFlowEnabled(false);
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-kept"));
  // The service's own code travels in the "location" of the first detail, inside a 400 answer.
  sandbox->answerNext(kTokenPath, 400,
                      R"({"errorResponse": {"reason": "invalid_grant", "details": [{"location": "QMG-00216"}]}})");
  EXPECT_EQ(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 100047);
  // The offline switch is static and outlives the call, so it is turned back off before the
  // remaining checks. Offline has its own code, 100043, distinct from a refusal by the service.
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 100043);
  platform::ReachabilityManager::setDeviceOffline(false);
  EXPECT_TRUE(sdk->restrictedAccess());
  EXPECT_FALSE(sdk->oAuthFlowEnabled());
  EXPECT_EQ(QTokenManager::sharedInstance()->fetchRefreshToken(testing::passedBiometricContext()), "rt-kept");
}

// The refresh token lives in two places: the session's copy, which any successful grant fills
// here, and the stored one, which depends on the customer's choices. With biometric sign-in not
// allowed, the grant even removes the older stored token.
TEST_F(QSignInManagerTest, AGrantKeepsNoRefreshTokenUnlessBiometricSignInIsAllowed) {
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-stale"));
  ASSERT_EQ(signIn(kReturningCustomer, kSandboxPassword).error, std::nullopt);
  EXPECT_TRUE(QTokenManager::sharedInstance()->refreshToken());  // the session's copy only
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());

  // Kept while allowed and remembered; forgetting the name or withdrawing the choice drops it.
  auto manager = QSignInManager::sharedInstance();
  // Two conditions decide whether the stored token survives the discard call. At first the flag is
  // set but no address is remembered, so the token goes. After another sign-in and
  // rememberUserEmailAddress both hold, and the same call keeps it.
  manager->setTouchIDFeatureAllowedFlag(true);
  ASSERT_EQ(signIn(kReturningCustomer, kSandboxPassword).error, std::nullopt);
  manager->discardRefreshTokenUnlessKeptForBiometricSignIn();
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
  // Signs in again because the discard above removed the stored token, and the next check needs
  // one to keep.
  ASSERT_EQ(signIn(kReturningCustomer, kSandboxPassword).error, std::nullopt);
  manager->rememberUserEmailAddress(std::string(kReturningCustomer));
  manager->discardRefreshTokenUnlessKeptForBiometricSignIn();
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
  manager->resetKeyChainList();
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());
}

// The answer is one million opening and one million closing brackets. Handling it with one stack
// frame per level, while reading or freeing it, could exhaust the stack and end the process. The
// exact error code is left open; it just must not be 0.
TEST_F(QSignInManagerTest, AnswerNestedAMillionDeepFailsAndTheProcessLives) {
  sandbox->answerNext(kTokenPath, 200, std::string(1000000, '[') + std::string(1000000, ']'));
  EXPECT_NE(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 0);
  EXPECT_EQ(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 0);  // the next answer reads as usual
}

TEST_F(QSignInManagerTest, FiveWrongPasswordsLockTheAccount) {
  // Three plain refusals, a different code (100047) on the fourth attempt, then locked from the
  // fifth on. The sixth entry shows that the lock persists, and the right password afterwards is
  // refused with the same 100050.
  const long expected[] = {100046, 100046, 100046, 100047, 100050, 100050};
  for (long code : expected) EXPECT_EQ(errorCode(signIn(kReturningCustomer, "nope-nope")), code);
  EXPECT_EQ(errorCode(signIn(kReturningCustomer, kSandboxPassword)), 100050);
}

// Covers the three ends of a refresh grant: refused on the device, accepted, and refused by the
// service. The opening password sign-in, with the biometric flag set, supplies the stored token.
TEST_F(QSignInManagerTest, RefreshGrantRestrictsAccessAndKeepsTheStoredToken) {
  QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(true);
  ASSERT_EQ(signIn(kReturningCustomer, kSandboxPassword).error, std::nullopt);
  const auto stored = QTokenManager::sharedInstance()->fetchRefreshToken(testing::passedBiometricContext());
  ASSERT_TRUE(stored);

  // Without a passed evaluation the keychain gives nothing and nothing is sent.
  const auto sentBefore = sandbox->requestsTo(kTokenPath).size();
  GrantResult refused;
  // A default-constructed context, on which no biometric evaluation has been passed.
  platform::AuthenticationContext untried;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeRefreshTokenWithCompletion(recorder(refused), untried);
  // Even a failure decided on the device is delivered later, so callers can rely on the completion
  // not running before the call returns.
  EXPECT_FALSE(refused.called);  // never inside the call
  ASSERT_TRUE(waitFor([&] { return refused.called; }));
  EXPECT_EQ(errorCode(refused), 100059);
  EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), sentBefore);

  GrantResult r;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeRefreshTokenWithCompletion(
      recorder(r), testing::passedBiometricContext());
  ASSERT_TRUE(waitFor([&] { return r.called; }));
  EXPECT_EQ(r.error, std::nullopt);
  // The opposite of a password grant, which lifts the restriction. The session is open either way:
  // the status is 1 in both cases.
  EXPECT_TRUE(QSDKManager::sharedInstance()->restrictedAccess());
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
  // The stored token stays as it was through a refresh grant, so the same one can be used for the
  // next biometric sign-in.
  EXPECT_EQ(QTokenManager::sharedInstance()->fetchRefreshToken(testing::passedBiometricContext()), stored);
  EXPECT_EQ(sandbox->lastRequestTo(kTokenPath)->formBody()["refresh_token"], *stored);

  // A refresh token the service does not know.
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-unknown"));
  // This time the token can be read and is sent, so the refusal is the service's: 100052 instead
  // of the 100059 given when nothing could be read.
  GrantResult bad;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeRefreshTokenWithCompletion(
      recorder(bad), testing::passedBiometricContext());
  ASSERT_TRUE(waitFor([&] { return bad.called; }));
  EXPECT_EQ(errorCode(bad), 100052);
}

// Sends the same kind of answers through two calls: one exchanges them for a grant, the other
// checks them.
TEST_F(QSignInManagerTest, ChallengeAnswersAsGrantAndAsCheck) {
  GrantResult challenged = signIn("questions.customer@example.com", kSandboxPassword);
  ASSERT_TRUE(challenged.challenge);
  auto info = challenged.challenge;
  auto wrong = std::make_shared<QChallengeAnswer>(std::string("sq-1"), std::string("Max"));
  auto pet = std::make_shared<QChallengeAnswer>(std::string("sq-1"), std::string("Rex"));
  auto city = std::make_shared<QChallengeAnswer>(std::string("sq-2"), std::string("Oslo"));
  auto manager = QSignInManager::sharedInstance();
  // Restricted in advance, so that the accepted challenge grant can be seen to lift it.
  QSDKManager::sharedInstance()->setRestrictedAccess(true);

  GrantResult refused;
  // One wrong answer out of two is enough for a refusal. The challenge survives it: the same info
  // is used again below and then succeeds.
  manager->createAccessTokenForGrantTypeChallengeWithInfo(info, wrong, city, recorder(refused));
  ASSERT_TRUE(waitFor([&] { return refused.called; }));
  EXPECT_EQ(errorCode(refused), 100063);
  auto body = sandbox->lastRequestTo("/apps/qxo-mobile/oauth2/token/2fa")->jsonBody();
  EXPECT_EQ(body["grant_type"], "two_factor_auth");
  EXPECT_EQ(body["smChallengeToken"], *info->smChallengeToken());
  EXPECT_EQ(body["answerList"], json::parse(R"([{"answer": "Max", "subQuestionId": "sq-1"},
                                                {"answer": "Oslo", "subQuestionId": "sq-2"}])"));
  // Here the context is a JSON object inside a JSON body, unlike the password grant, where it is
  // text in a form field.
  EXPECT_FALSE(body["context"].contains("dfpSessionId"));

  GrantResult granted;
  manager->createAccessTokenForGrantTypeChallengeWithInfo(info, pet, city, recorder(granted));
  ASSERT_TRUE(waitFor([&] { return granted.called; }));
  EXPECT_EQ(granted.error, std::nullopt);
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());

  // The answer check: a new challenge, the session length from the reply header.
  GrantResult again = signIn("questions.customer@example.com", kSandboxPassword);
  ASSERT_TRUE(again.challenge);
  GrantResult checked;
  // Needs the fresh challenge requested just above, not the info already spent on the grant.
  manager->verifyChallengerAnswer(again.challenge, pet, city, recorder(checked));
  ASSERT_TRUE(waitFor([&] { return checked.called; }));
  EXPECT_EQ(checked.error, std::nullopt);
  EXPECT_EQ(QTokenManager::sharedInstance()->v2TokenExpireTime(), 600);
  auto check = sandbox->lastRequest()->jsonBody();
  // The request carries this literal text as the user id, not the customer's name.
  EXPECT_EQ(check["userId"], "ARMGUID");

  GrantResult reused;
  // A null second answer is left out of the list instead of being sent as an empty entry, hence
  // the size of 1 below.
  manager->verifyChallengerAnswer(again.challenge, pet, nullptr, recorder(reused));
  ASSERT_TRUE(waitFor([&] { return reused.called; }));
  EXPECT_EQ(errorCode(reused), 100062);  // the challenge was used up
  EXPECT_EQ(sandbox->lastRequest()->jsonBody()["answerList"].size(), 1u);
}

// A manager dropped while the password grant is out: nothing of the dropped manager runs (no
// session, no token bag), and the caller still hears the end, as an error.
TEST_F(QSignInManagerTest, DroppedManagerSkipsItsOwnStepsAndStillAnswers) {
  // Declared here and not through signIn(), because the manager has to be dropped between the call
  // and the wait.
  GrantResult r;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(kReturningCustomer,
                                                                                     kSandboxPassword, recorder(r));
  // Dropped straight after the call, before the test waits for anything, so the answer finds its
  // manager gone.
  QSignInManager::selfDestruct();
  ASSERT_TRUE(waitFor([&] { return r.called; }));
  // Exactly one answer: the drop and the late reply must not both report to the caller.
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(errorCode(r), 100059);
  EXPECT_FALSE(r.challenge);
  EXPECT_NE(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
}

TEST_F(QSignInManagerTest, OlderCombinedSignIn) {
  constexpr const char* kPath = "/consumer-api/v2/login/authenticate";
  auto run = [&] {
    // The outer optional says whether the completion ran, the inner one whether it brought an
    // error. Assigning an error-free optional still engages the outer one, so a success ends the
    // wait too.
    std::optional<std::optional<platform::Error>> result;
    QSignInManager::sharedInstance()->loginAndAuthenticateWithCompletion(
        [&](const std::optional<platform::Error>& error) { result = error; }, kReturningCustomer, kSandboxPassword);
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    // Flattens the two levels. After a timed-out wait this also returns "no error", but the EXPECT
    // above has already failed the test.
    return result.value_or(std::nullopt);
  };
  sandbox->answerNext(kPath, 200, R"({"status": "LOGIN_SUCCESS"})");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 1);
  EXPECT_EQ(sandbox->lastRequestTo(kPath)->jsonBody()["login"]["userName"], kReturningCustomer);

  // Seeded to show that a refused combined sign-in drops the session id.
  QSecurityManager::sharedInstance()->setSessionId("qt-x");
  // The same service code in a password grant's error details gives 100047; in this call's answer
  // it gives 100051.
  sandbox->answerNext(kPath, 403, R"({"responseStatus": {"status": 403, "code": "QMG-00216"}})");
  auto refused = run();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code(), 100051);
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), std::nullopt);
}

// Counts the resets asked of the checkout button and ignores image updates, so a test can tell
// whether a change of the remembered address reached the button.
class RecordingButton : public QuorCheckoutButtonDelegate {
 public:
  void resetCheckoutButtonImage() override { ++resets; }
  void updateCheckoutButton(const std::shared_ptr<platform::Image>&) override {}
  int resets = 0;
};

TEST_F(QSignInManagerTest, ReturningCustomerChoices) {
  auto manager = QSignInManager::sharedInstance();
  // Kept in a local variable because the test reads its counter after handing it to the SDK
  // manager.
  auto button = std::make_shared<RecordingButton>();
  QSDKManager::sharedInstance()->setCheckoutButtonDelegate(button);

  EXPECT_TRUE(manager->isUserRememberedByDefault());
  manager->setRememberMeDefaultBehaviourForUser(false);
  EXPECT_FALSE(manager->isUserRememberedByDefault());
  // Declining is stored as this text and not as a boolean, so code reading the key directly has to
  // compare strings.
  EXPECT_EQ(QDataStorageManager::retrieveObjectForKey(kQSDKUserRememberedByDefault), json("userDeclinedRememberMe"));

  EXPECT_FALSE(manager->hasUserRememberedEmailAddress());
  manager->rememberUserEmailAddress(std::string("a@b.co"));
  EXPECT_EQ(button->resets, 1);
  manager->rememberUserEmailAddress(std::string("a@b.co"));  // unchanged: the button is left alone
  EXPECT_EQ(button->resets, 1);
  manager->rememberUserEmailAddress(std::nullopt);  // stores nothing, still resets
  EXPECT_EQ(button->resets, 2);
  // The call with no address left the remembered one in place; forgetting it takes
  // resetKeyChainList, which causes the third reset.
  EXPECT_EQ(manager->showEmailAddressForReturnedUser(), "a@b.co");
  EXPECT_TRUE(manager->hasUserRememberedEmailAddress());
  manager->resetKeyChainList();
  EXPECT_EQ(manager->showEmailAddressForReturnedUser(), std::nullopt);
  EXPECT_EQ(button->resets, 3);

  // Withdrawing the biometric choice removes the refresh token; allowing it keeps it.
  auto tokens = QTokenManager::sharedInstance();
  // Stored directly, before the flag is set: storeRefreshToken does not depend on the biometric
  // choice. The same holds for "rt-2" below, stored after the choice was withdrawn.
  tokens->storeRefreshToken(std::string("rt-1"));
  manager->setTouchIDFeatureAllowedFlag(true);
  EXPECT_TRUE(QSignInManager::didUserAcceptTouchID());
  EXPECT_TRUE(tokens->hasRefreshToken());
  manager->setTouchIDFeatureAllowedFlag(false);
  EXPECT_FALSE(manager->getTouchIDFeatureAllowedFlag());
  EXPECT_FALSE(tokens->hasRefreshToken());
  tokens->storeRefreshToken(std::string("rt-2"));
  manager->setTouchIDFeatureDecisionMadeFlag(true);
  EXPECT_TRUE(manager->getTouchIDFeatureDecisionMadeFlag());
  // Clears the "decision made" flag and the refresh token together, so no token outlives the
  // choice that justified keeping it.
  manager->resetTouchIDChoicesInKeychain();
  EXPECT_FALSE(manager->getTouchIDFeatureDecisionMadeFlag());
  EXPECT_FALSE(tokens->hasRefreshToken());

  EXPECT_FALSE(manager->hasUserEverDoneCheckoutWithZol());
  // Called for its lasting effect: it records that a checkout has been done, which the check
  // before it shows was not yet the case.
  manager->showReturningUserSignInPageOnSuccessCheckout();
  EXPECT_TRUE(manager->hasUserEverDoneCheckoutWithZol());

  EXPECT_TRUE(QSignInManager::isEmailFormatValid(std::string("a@b.co")));
  EXPECT_FALSE(QSignInManager::isPasswordFormatValid(std::string("aaa123")));
}

TEST_F(QSignInManagerTest, ChallengeRecordOfAReply) {
  auto manager = QSignInManager::sharedInstance();
  // The token sits in the nested object while the scope is beside it, so the record draws on both
  // levels. The scope is split at every single space: "a  b" has two, which gives an empty middle
  // entry.
  auto nested = manager->getChallengeInfoFromDictionary(json::parse(R"({
      "status": "CHALLENGE", "questionText": "", "questionCode": "",
      "scope": "a  b", "challengeInfo": {"smChallengeToken": "inner", "questionCode": "Q"}})"));
  EXPECT_EQ(nested->smChallengeToken(), "inner");
  EXPECT_EQ(nested->scope(), (std::vector<std::string>{"a", "", "b"}));

  // With no nested object, the token is read from the top level.
  auto flat = manager->getChallengeInfoFromDictionary(
      json::parse(R"({"questionCode": "Q1", "smChallengeToken": "outer", "scope": "one"})"));
  EXPECT_EQ(flat->smChallengeToken(), "outer");
  EXPECT_EQ(flat->scope(), std::vector<std::string>{"one"});
  // A reply without a scope gives no list at all, which differs from an empty list.
  EXPECT_EQ(manager->getChallengeInfoFromDictionary(json::object())->scope(), std::nullopt);
}

}  // namespace
}  // namespace quor
