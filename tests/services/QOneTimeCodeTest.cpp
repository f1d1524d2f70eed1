/*
 * Drives password reset and step-up sign-in by one-time code through the sign-in manager against a
 * sandbox service, checking error numbers, request bodies and the session state left behind. The
 * fixture turns each asynchronous manager call into a blocking helper that returns an error number
 * or a CheckResult. A code is read out of the sandbox's state, so it has to be requested first;
 * step-up cases that rely on the sandbox's own replies also start with a challenged password
 * grant. Where a case needs a particular reply, it is queued with answerNext just before the call
 * that consumes it. The managers are shared instances, so what one step stores is seen by the
 * next.
 */
#include <gtest/gtest.h>

#include "platform/http/ReachabilityManager.h"
#include "records/QChallengeInfo.h"
#include "records/QDataModel.h"
#include "records/QLocalSessionMonitor.h"
#include "services/QOTPManager.h"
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

// These strings serve both to look up recorded requests and to queue scripted replies, so they
// must equal the paths the client really requests. ARMGUID is a literal part of the path here.
constexpr const char* kLostPasswordPath = "/consumer-api/v1/lostPassword";
constexpr const char* kVerifyTokenPath = "/consumer-api/v1/account/forgotPassword/verifyToken";
constexpr const char* kResetPasswordPath = "/consumer-api/v1/account/ARMGUID/resetPassword";
constexpr const char* kCodeRequestPath = "/apps/qxo-mobile/oauth2/token/2fa/challenge";
// This path is a prefix of kCodeRequestPath, so telling the two apart takes a comparison of the
// whole string.
constexpr const char* kCodeCheckPath = "/apps/qxo-mobile/oauth2/token/2fa";
// The reset-code check of this account ends in a challenge, while kCodeCustomer is the account
// whose password grant does.
constexpr const char* kQuestions = "questions.customer@example.com";
constexpr const char* kCodeCustomer = "code.customer@example.com";

using testing::codeOf;

// Holds the outcome of either kind of check. The reset check fills challenge, the step-up check
// fills acceptNewTerms and tncEntryInfo, and the fields of the other kind keep their defaults.
struct CheckResult {
  // Needed beside error, because an empty error alone could mean success or a completion that has
  // not run yet.
  bool called = false;
  std::optional<platform::Error> error;
  std::shared_ptr<QChallengeInfo> challenge;
  bool acceptNewTerms = false;
  std::optional<json> tncEntryInfo;
};

class QOneTimeCodeTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    // Applied to the shared data model after the base set-up, so this choice is in force when the
    // test body starts.
    QDataModel::sharedInstance()->setQuorServer(2);
  }

  // Looked up on each call and not kept in a member: a strong reference held by the fixture would
  // keep the manager alive after selfDestruct.
  std::shared_ptr<QSignInManager> manager() { return QSignInManager::sharedInstance(); }

  // Runs one operation whose completion takes only an error.
  template <typename Start>
  long errorOnly(Start start) {
    // The outer optional says whether the completion ran, the inner one whether it brought an
    // error. Assigning an empty error still engages the outer one, which is what ends the wait.
    // After a timeout value_or yields no error, so the returned number looks like success and the
    // EXPECT_TRUE is what reports the failure.
    std::optional<std::optional<platform::Error>> result;
    start([&](const std::optional<platform::Error>& error) { result = error; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return codeOf(result.value_or(std::nullopt));
  }

  // Returns 0 when the request is accepted, otherwise the client's error number, as do the other
  // helpers built on errorOnly.
  long requestResetCode(const std::string& user) {
    return errorOnly([&](auto done) { manager()->sendOTPForgotPasswordEmail(user, done); });
  }
  // Returns the whole result and not just a number, since a check without an error may still carry
  // a challenge.
  CheckResult checkResetCode(const std::string& user, const std::string& code) {
    CheckResult r;
    manager()->verifyOTPCodeWithUsername(user, code, [&](const auto& error, const auto& challenge) {
      r.called = true;
      r.error = error;
      r.challenge = challenge;
    });
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }
  // Takes no user name: the call depends on the session that a passed reset check left behind, and
  // without one it ends in 100073.
  long newPassword(const std::string& password) {
    return errorOnly([&](auto done) { manager()->resetPasswordWithNewPassword(password, done); });
  }
  long requestStepUpCode(const std::string& user) {
    return errorOnly([&](auto done) { manager()->generateStepupOTPWithUserName(user, done); });
  }
  // The code comes first and the user second, the reverse of checkResetCode. Both are strings, so
  // swapped arguments would still compile.
  CheckResult checkStepUpCode(const std::string& code, const std::string& user) {
    CheckResult r;
    manager()->verifyStepupOTPWithToken(code, user, [&](const auto& error, bool terms, const auto& tnc) {
      r.called = true;
      r.error = error;
      r.acceptNewTerms = terms;
      r.tncEntryInfo = tnc;
    });
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }
  long resetLink(const std::string& user) {
    return errorOnly([&](auto done) { manager()->sendForgotPasswordEmail(user, done); });
  }

  // The code the sandbox e-mailed last.
  std::string sentCode(const char* kind, const std::string& user) {
    // Takes a fresh snapshot on each call. The state is const, so indexing adds no missing keys
    // and a code of this kind ("reset" or "stepUp") must already have been requested for the user.
    const json state = sandbox->state();
    return state["oneTimeCodes"][kind][user]["code"].get<std::string>();
  }

  // A password grant that leaves the customer challenged with the code scope.
  void signInChallenged(const std::string& user) {
    bool done = false;
    manager()->createAccessTokenForGrantTypeCredentialsWithUser(
        user, kSandboxPassword, [&](const auto& error, const auto& challenge, bool, const auto&) {
          EXPECT_EQ(error, std::nullopt);
          EXPECT_TRUE(challenge);
          done = true;
        });
    // A fatal assertion needs a void function and leaves just this helper; the calling test
    // carries on after it.
    ASSERT_TRUE(waitFor([&] { return done; }));
  }

  // Looks at the error alone, so a sign-in that ends in a challenge returns 0 as well.
  long signInCode(const std::string& user, const std::string& password) {
    std::optional<std::optional<platform::Error>> result;
    manager()->createAccessTokenForGrantTypeCredentialsWithUser(
        user, password, [&](const auto& error, const auto&, bool, const auto&) { result = error; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return codeOf(result.value_or(std::nullopt));
  }
};

// The whole reset by code through the real client: code e-mailed, a wrong code refused, the
// right one opens a session on the server session token (no token bag), the new password is
// refused when unchanged, then set, and signs the customer in.
TEST_F(QOneTimeCodeTest, PasswordResetByCode) {
  // Set before the request, because the request's context carries this value as dfpSessionId.
  QSecurityManager::sharedInstance()->setThreatMetrixSessionId(std::string("tmx-1"));
  ASSERT_EQ(requestResetCode(kReturningCustomer), 0);
  // Stored here so that the passing check below can read the user name back from the manager, as a
  // later screen would.
  QOTPManager::sharedInstance()->setupUserName(std::string(kReturningCustomer));
  const json request = sandbox->lastRequestTo(kLostPasswordPath)->jsonBody();
  EXPECT_EQ(request["userName"], kReturningCustomer);
  EXPECT_EQ(request["context"]["dfpSessionId"], "tmx-1");
  EXPECT_TRUE(request["context"].contains("merchantApiKey"));

  const std::string code = sentCode("reset", kReturningCustomer);
  // The wrong code must differ from the random one: if "000000" was sent, "111111" is tried, in
  // any other case "000000".
  EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, code == "000000" ? "111111" : "000000").error), 100074);

  auto sdk = QSDKManager::sharedInstance();
  // Both flags are raised first, so finding them false afterwards shows that the passed check
  // cleared them and not that they were never set.
  sdk->setRestrictedAccess(true);
  sdk->setOAuthFlowEnabled(true);
  CheckResult passed = checkResetCode(*QOTPManager::sharedInstance()->userName(), code);
  EXPECT_EQ(passed.error, std::nullopt);
  EXPECT_EQ(passed.challenge, nullptr);
  EXPECT_EQ(sandbox->lastRequestTo(kVerifyTokenPath)->jsonBody()["activationToken"], code);
  EXPECT_EQ(sdk->currentSDKStatus(), 0) << "a passed code signs nobody in";
  EXPECT_FALSE(sdk->restrictedAccess());
  EXPECT_FALSE(sdk->oAuthFlowEnabled());
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
  EXPECT_TRUE(QSecurityManager::sharedInstance()->sessionId());

  // The refused attempt must leave the session usable, since the next call succeeds without
  // another code check.
  EXPECT_EQ(newPassword(kSandboxPassword), 100077);
  EXPECT_EQ(newPassword("Renewed2!"), 0);
  EXPECT_EQ(sandbox->lastRequestTo(kResetPasswordPath)->jsonBody()["newPassword"], "Renewed2!");
  // Signing in with the new password shows that the service took it over, beyond having answered
  // without an error.
  EXPECT_EQ(signInCode(kReturningCustomer, "Renewed2!"), 0);
}

// A code typed wrongly three times is void: the customer is sent for a new code.
TEST_F(QOneTimeCodeTest, ResetCodeVoidAfterThreeWrongAttempts) {
  ASSERT_EQ(requestResetCode(kReturningCustomer), 0);
  const std::string code = sentCode("reset", kReturningCustomer);
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // The first two misses leave the code open to another try (100074); the third gives 100075,
  // which tells the customer to ask for a new one.
  const long expected[] = {100074, 100074, 100075};
  for (long e : expected) EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, wrong).error), e);
  // The right code now gets the same 100075, so the attempt count is tested before the code
  // itself.
  EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, code).error), 100075);
  // A new code works again.
  ASSERT_EQ(requestResetCode(kReturningCustomer), 0);
  // The code is read again after the second request, as the local variable still holds the void
  // one.
  EXPECT_EQ(checkResetCode(kReturningCustomer, sentCode("reset", kReturningCustomer)).error, std::nullopt);
}

// An account that still owes its security questions: the check yields the challenge record with
// the reply's scope split at blanks, and the token bag of the reply is not read.
TEST_F(QOneTimeCodeTest, ResetCodeCheckThatChallenges) {
  ASSERT_EQ(requestResetCode(kQuestions), 0);
  // The first check runs on the sandbox's own reply, the second on a scripted one whose exact
  // scope and token can be compared.
  CheckResult real = checkResetCode(kQuestions, sentCode("reset", kQuestions));
  ASSERT_TRUE(real.challenge);
  EXPECT_TRUE(real.challenge->smChallengeToken());

  sandbox->answerNext(kVerifyTokenPath, 200, R"({"status": "CHALLENGE", "scope": "first/scope second third",
      "access_token": "at-must-not-be-read", "challengeInfo": {"smChallengeToken": "sm-9", "questionText": "Q"}})");
  // The code typed here does not matter, because the queued reply answers the call whatever it
  // contains.
  CheckResult scripted = checkResetCode(kQuestions, "123456");
  ASSERT_TRUE(scripted.challenge);
  // "first/scope second third" becomes three entries: the blank separates, the slash does not.
  EXPECT_EQ(scripted.challenge->scope(), std::optional(std::vector<std::string>{"first/scope", "second", "third"}));
  EXPECT_EQ(scripted.challenge->smChallengeToken(), "sm-9");
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
}

// Outcomes of the reset-code check that are not a pass, and of the code request.
TEST_F(QOneTimeCodeTest, ResetCodeFailures) {
  // A reply status other than SUCCESS or CHALLENGE fails and opens no session.
  QSDKManager::sharedInstance()->setOAuthFlowEnabled(true);
  // LOGIN_SUCCESS contains the word SUCCESS but is not equal to it, so even with HTTP 200 the
  // check ends in 100045.
  sandbox->answerNext(kVerifyTokenPath, 200, R"({"status": "LOGIN_SUCCESS", "locale": "fr_CA"})");
  EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, "1").error), 100045);
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), 0);
  EXPECT_FALSE(QSDKManager::sharedInstance()->localSessionMonitor()->expireBlock());  // no monitor running
  // A failed check leaves the flag raised, whereas a passed one clears it.
  EXPECT_TRUE(QSDKManager::sharedInstance()->oAuthFlowEnabled());

  struct Case {
    int status;
    const char* body;
    long expected;
  };
  // The service's own code takes precedence over the HTTP status: a bare 403 gives the general
  // 100072, and the same 403 with QMG-00218 gives 100075. An empty 500 falls back to 100072 too.
  const Case checks[] = {
      {403, R"({"responseStatus": {"status": 403}})", 100072},
      {403, R"({"responseStatus": {"status": 403, "code": "QMG-00218"}})", 100075},
      {401, R"({"responseStatus": {"status": 401, "code": "9101"}})", 100073},
      {500, "{}", 100072},
  };
  for (const auto& c : checks) {
    sandbox->answerNext(kVerifyTokenPath, c.status, c.body);
    EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, "1").error), c.expected) << c.body;
  }

  // No reply is queued for these two, so the sandbox decides from its accounts.
  EXPECT_EQ(requestResetCode("nobody@example.com"), 100069);
  EXPECT_EQ(requestResetCode("locked.customer@example.com"), 0) << "a locked account is sent its code";
  sandbox->answerNext(kLostPasswordPath, 403, R"({"responseStatus": {"status": 403, "code": "QMG-00201"}})");
  EXPECT_EQ(requestResetCode(kReturningCustomer), 100070);
  sandbox->answerNext(kLostPasswordPath, 412, R"({"responseStatus": {"status": 412, "code": "QMG-00299"}})");
  EXPECT_EQ(requestResetCode(kReturningCustomer), 100070);

  // The switch is static and outlives the call, so it must be turned back before the next cases,
  // which would otherwise all end in 100043.
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(requestResetCode(kReturningCustomer), 100043);
  EXPECT_EQ(codeOf(checkResetCode(kReturningCustomer, "1").error), 100043);
  EXPECT_EQ(newPassword("Renewed2!"), 100043);
  platform::ReachabilityManager::setDeviceOffline(false);

  // Without a session from a passed check the service refuses the new password.
  EXPECT_EQ(newPassword("Renewed2!"), 100073);
  // The fallback depends on the operation: a bare 403 is 100076 here but 100072 for the code
  // check. QMG-00218 maps to 100075 in both.
  sandbox->answerNext(kResetPasswordPath, 403, R"({"responseStatus": {"status": 403}})");
  EXPECT_EQ(newPassword("Renewed2!"), 100076);
  sandbox->answerNext(kResetPasswordPath, 406, R"({"responseStatus": {"status": 406, "code": "QMG-00218"}})");
  EXPECT_EQ(newPassword("Renewed2!"), 100075);
}

// The step-up by code after a challenged password grant: request, a wrong code, the right code
// (new token bag, the reply's locale), with the bodies the service expects.
TEST_F(QOneTimeCodeTest, StepUpByCode) {
  signInChallenged(kCodeCustomer);
  QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(true);
  // Planted so that the comparison at the end can show that the passed check replaced the stored
  // refresh token.
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-stale"));
  ASSERT_EQ(requestStepUpCode(kCodeCustomer), 0);
  // The code request travels as a form, while the check further down sends JSON.
  const auto form = sandbox->lastRequestTo(kCodeRequestPath)->formBody();
  EXPECT_EQ(form.at("grant_type"), "two_factor_auth_challenge");
  EXPECT_EQ(form.at("2faContextKey"), kCodeCustomer);

  const std::string code = sentCode("stepUp", kCodeCustomer);
  EXPECT_EQ(codeOf(checkStepUpCode(code == "000000" ? "111111" : "000000", kCodeCustomer).error), 100074);
  CheckResult passed = checkStepUpCode(code, kCodeCustomer);
  EXPECT_EQ(passed.error, std::nullopt);
  EXPECT_FALSE(passed.acceptNewTerms);
  EXPECT_EQ(passed.tncEntryInfo, std::nullopt);
  EXPECT_EQ(sandbox->lastRequestTo(kCodeCheckPath)->jsonBody()["2faValue"], code);
  const auto stored = QTokenManager::sharedInstance()->fetchRefreshToken(testing::passedBiometricContext());
  ASSERT_TRUE(stored);
  EXPECT_NE(*stored, "rt-stale");
  EXPECT_TRUE(QTokenManager::sharedInstance()->accessToken());
}

// Three wrong step-up codes lock the account; a further code request is refused as locked. A
// fourth request for a code in one challenge is refused too.
TEST_F(QOneTimeCodeTest, StepUpLockOutAndRequestLimit) {
  signInChallenged(kCodeCustomer);
  ASSERT_EQ(requestStepUpCode(kCodeCustomer), 0);
  const std::string code = sentCode("stepUp", kCodeCustomer);
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // The third miss gives 100070, not the 100075 of the reset flow, because here the account is
  // locked and not just the code voided.
  const long expected[] = {100074, 100074, 100070};
  for (long e : expected) EXPECT_EQ(codeOf(checkStepUpCode(wrong, kCodeCustomer).error), e);
  // The lock outranks a correct code, and it also reaches the password grant, which answers
  // 100050.
  EXPECT_EQ(codeOf(checkStepUpCode(code, kCodeCustomer).error), 100070);
  EXPECT_EQ(requestStepUpCode(kCodeCustomer), 100070);
  EXPECT_EQ(signInCode(kCodeCustomer, kSandboxPassword), 100050);

  // Clears the lock, so the request limit is counted on a fresh account; that in turn needs a new
  // challenged sign-in.
  sandbox->reset();
  signInChallenged(kCodeCustomer);
  const long sends[] = {0, 0, 0, 100106};
  for (long e : sends) EXPECT_EQ(requestStepUpCode(kCodeCustomer), e);
}

// New terms owed after the code: the screen receives the reply's "tncEntryInfo" as it came.
TEST_F(QOneTimeCodeTest, StepUpCodeThatOwesNewTerms) {
  // Changed before the sign-in, so the sandbox's own check reply then asks for the terms.
  sandbox->withState([](json& s) { s["credentials"]["accounts"][kCodeCustomer]["afterCode"] = "ACCEPT_NEW_TERMS"; });
  signInChallenged(kCodeCustomer);
  ASSERT_EQ(requestStepUpCode(kCodeCustomer), 0);
  CheckResult r = checkStepUpCode(sentCode("stepUp", kCodeCustomer), kCodeCustomer);
  // Owed terms are not an error: the completion reports success and raises the flag beside it.
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_TRUE(r.acceptNewTerms);
  EXPECT_EQ(r.tncEntryInfo, json::parse(R"([{"guid": "tc-2024-terms"}, {"guid": "tc-2024-privacy"}])"));

  // The sandbox sends a list of records; this object with a number, a string and a null shows that
  // no particular shape is required.
  sandbox->answerNext(kCodeCheckPath, 200,
                      R"({"challengeStatus": "ACCEPT_NEW_TERMS", "tncEntryInfo": {"odd": [1, "x", null]}})");
  CheckResult odd = checkStepUpCode("1", kCodeCustomer);
  EXPECT_TRUE(odd.acceptNewTerms);
  EXPECT_EQ(odd.tncEntryInfo, json::parse(R"({"odd": [1, "x", null]})"));
}

// Replies of the step-up request and check on both paths, and the refresh token a passed check
// without one leaves (none).
TEST_F(QOneTimeCodeTest, StepUpRepliesAndFailures) {
  struct Case {
    const char* path;
    int status;
    const char* body;
    long expected;
  };
  // The same reason means different things by path and status. QMG-00209 is 100104 for a request
  // but 100070 for a check, and QMG-00297 is 100105 in a 200 reply but 100069 in a 400. An empty
  // body passes with 201 and fails with 200. A check reply that says SUCCESS under "status" fails
  // with 100045, since the outcome is expected under "challengeStatus".
  const Case cases[] = {
      {kCodeRequestPath, 201, "", 0},
      {kCodeRequestPath, 200, "", 100045},
      {kCodeRequestPath, 200, R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00209"})", 100104},
      {kCodeRequestPath, 200, R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00297"})", 100105},
      {kCodeRequestPath, 200, R"({"challengeStatus": "PENDING"})", 100045},
      {kCodeRequestPath, 400, R"({"responseStatus": {"code": "QMG-00297"}})", 100069},
      {kCodeRequestPath, 400, R"({"code": "QMG-00204"})", 100071},
      {kCodeRequestPath, 401, R"({"responseStatus": {"status": 401, "code": "9101"}})", 100073},
      {kCodeCheckPath, 200, R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00209"})", 100070},
      {kCodeCheckPath, 200, R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00218"})", 100075},
      {kCodeCheckPath, 200, R"({"challengeStatus": "FAILURE"})", 100072},
      {kCodeCheckPath, 200, R"({"status": "SUCCESS"})", 100045},
      {kCodeCheckPath, 423, R"({"responseStatus": {"status": 423}})", 100070},
      {kCodeCheckPath, 500, "{}", 100072},
  };
  // No sign-in comes first: each call consumes the reply queued for it, so the sandbox needs no
  // open challenge.
  for (const auto& c : cases) {
    sandbox->answerNext(c.path, c.status, c.body);
    // Wrapped in std::string to compare the text; comparing two const char* values would compare
    // addresses.
    const long got = std::string(c.path) == kCodeRequestPath ? requestStepUpCode(kCodeCustomer)
                                                             : codeOf(checkStepUpCode("1", kCodeCustomer).error);
    EXPECT_EQ(got, c.expected) << c.path << " " << c.status << " " << c.body;
  }

  // An old token has to be present, or its absence after the check would prove nothing.
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-old"));
  sandbox->answerNext(kCodeCheckPath, 200, R"({"challengeStatus": "SUCCESS", "locale": "fr-FR"})");
  EXPECT_EQ(checkStepUpCode("1", kCodeCustomer).error, std::nullopt);
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasRefreshToken());

  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(requestStepUpCode(kCodeCustomer), 100043);
  EXPECT_EQ(codeOf(checkStepUpCode("1", kCodeCustomer).error), 100043);
  platform::ReachabilityManager::setDeviceOffline(false);
}

// The code request holds the manager weakly: dropped meanwhile, the reply's token bag is not
// read, but the screen still hears back.
TEST_F(QOneTimeCodeTest, DroppedManagerStillCompletesTheCodeRequest) {
  std::optional<std::optional<platform::Error>> result;
  sandbox->answerNext(kCodeRequestPath, 201, R"({"challengeStatus": "SUCCESS", "access_token": "at-late"})");
  // Called directly and not through requestStepUpCode, which would wait for the reply before the
  // manager could be dropped.
  manager()->generateStepupOTPWithUserName(kCodeCustomer, [&](const auto& error) { result = error; });
  // Runs while the reply is still pending; the temporary reference from manager() ended with the
  // statement above.
  QSignInManager::selfDestruct();
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
  // If the reply had been read, "at-late" would be stored here.
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
}

// The older reset by e-mail link.
TEST_F(QOneTimeCodeTest, ResetLink) {
  EXPECT_EQ(resetLink(kReturningCustomer), 0);
  // The link and the code request share one path; the merchantApiKey in the context is what sets
  // the code request apart.
  EXPECT_FALSE(sandbox->lastRequestTo(kLostPasswordPath)->jsonBody()["context"].contains("merchantApiKey"));
  // HTTP 200 is not enough for success: an error code in the body still fails the request.
  sandbox->answerNext(kLostPasswordPath, 200, R"({"responseStatus": {"code": "QMG-00297"}})");
  EXPECT_EQ(resetLink(kReturningCustomer), 100069);
  EXPECT_EQ(resetLink("nobody@example.com"), 100069);
  sandbox->answerNext(kLostPasswordPath, 403, R"({"responseStatus": {"code": "QMG-00202"}})");
  EXPECT_EQ(resetLink(kReturningCustomer), 100070);
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(resetLink(kReturningCustomer), 100043);
  platform::ReachabilityManager::setDeviceOffline(false);
}

}  // namespace
}  // namespace quor
