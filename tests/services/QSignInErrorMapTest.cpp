/*
 * Pins down how server replies become the numeric error codes of sign-in. Each ladder is a
 * function that tests its conditions in a fixed order, so many rows hold two competing hints and
 * show which one wins. Failure ladders take a transport error, an HTTP status and a body, and
 * return a code in every row; reply ladders read the body of a successful request and may return
 * nothing, meaning no error. The last test covers the lookup tables and the values that the grant
 * ladders leave in the shared analytics tracker.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/http/URLError.h"
#include "services/QSignInErrorMap.h"
#include "services/analytics/QGATracking.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;

class QSignInErrorMapTest : public testing::QuorTest {};

// Builds the input of a ladder. The defaults describe a plain HTTP 400 with no transport error, so
// a row names these only when they matter. The body has to be valid JSON, since parse throws
// otherwise.
QSignInFailure failure(const char* body, long http = 400, long transport = 0) {
  return QSignInFailure{transport, http, json::parse(body)};
}

struct Case {
  const char* name;
  // Holds any of the failure ladders, which share one signature, so a single loop can run the
  // whole table.
  std::function<long(const QSignInFailure&)> ladder;
  QSignInFailure input;
  long code;
};

TEST_F(QSignInErrorMapTest, FailureLadders) {
  // Being offline is decided first, even if the body holds a reason. Next come the details, where
  // the first element with a location counts: QMG-00201 before QMG-00216 gives 100050, not 100047.
  // A location that is not known falls through to the reason, so QMG-1 with a lockout reason still
  // gives 100050.
  const auto token = QSignInErrorMap::tokenGrantFailure;
  // Unlike the token ladder, this one stops at the details: an unknown location gives 100060 even
  // when the reason is invalid_grant, which would give 100063 on its own.
  const auto challenge = QSignInErrorMap::challengeGrantFailure;
  // Reads the code from the responseStatus record and, if that is empty, from the top level of the
  // body: an empty record beside the code QMG-00297 still gives 100067.
  const auto answer = QSignInErrorMap::answerCheckFailure;
  // The remaining ladders weigh status against code differently. In the step-up request, 9101
  // gives 100073 with HTTP 401 but 100072 with HTTP 400. In the combined sign-in, status 403 wins
  // over the code, so QMG-00216 gives 100051 there and 100047 with status 500. For a new password,
  // 406 gives 100077 unless the code is QMG-00218, which gives 100075.
  const Case cases[] = {
      // Password and refresh-token grants.
      {"offline first", token,
       failure(R"({"errorResponse": {"reason": "invalid_grant"}})", 0, platform::kURLErrorNotConnectedToInternet),
       100043},
      {"no token error", token, failure(R"({"responseStatus": {"code": "QMG-00216"}})"), 100059},
      {"details win over reason", token, failure(R"({"errorResponse": {"status": 400, "reason": "invalid_grant",
                   "details": [{"location": "QMG-00216"}]}})"),
       100047},
      {"unknown location falls through", token,
       failure(R"({"errorResponse": {"reason": "invalid_grant_loginlockout", "details": [{"location": "QMG-1"}]}})"),
       100050},
      {"first element with a location", token,
       failure(R"({"errorResponse": {"details": [{"x": 1}, {"location": "QMG-00201"}, {"location": "QMG-00216"}]}})"),
       100050},
      {"refresh_token location", token, failure(R"({"errorResponse": {"details": [{"location": "refresh_token"}]}})"),
       100052},
      {"invalid_grant", token, failure(R"({"errorResponse": {"reason": "invalid_grant"}})"), 100046},
      {"other reason", token, failure(R"({"errorResponse": {"reason": "x"}})"), 100059},
      // Challenge grant.
      {"challenge offline", challenge,
       failure(R"({"errorResponse": {"details": [{"location": "QMG-00201"}]}})", 0,
               platform::kURLErrorNotConnectedToInternet),
       100043},
      {"challenge empty body", challenge, failure("{}"), 100060},
      {"challenge unknown location ignores reason", challenge,
       failure(R"({"errorResponse": {"reason": "invalid_grant", "details": [{"location": "QMG-77777"}]}})"), 100060},
      {"challenge location", challenge, failure(R"({"errorResponse": {"details": [{"location": "QMG-00208"}]}})"),
       100062},
      {"challenge invalid_grant", challenge, failure(R"({"errorResponse": {"reason": "invalid_grant"}})"), 100063},
      {"challenge lockout", challenge, failure(R"({"errorResponse": {"reason": "invalid_grant_loginlockout"}})"),
       100061},
      // Answer check.
      {"answer offline", answer, failure("{}", 0, platform::kURLErrorNotConnectedToInternet), 100043},
      {"answer status record", answer, failure(R"({"responseStatus": {"code": "QMG-00209", "status": 403}})"), 100064},
      {"answer empty record reads body", answer, failure(R"({"responseStatus": {}, "code": "QMG-00297"})"), 100067},
      {"answer unknown", answer, failure(R"({"responseStatus": {"code": "QMG-1"}})"), 100060},
      // Reset code request.
      {"reset 404", QSignInErrorMap::resetCodeRequestFailure,
       failure(R"({"responseStatus": {"code": "QMG-00297", "status": 404}})"), 100069},
      {"reset 412", QSignInErrorMap::resetCodeRequestFailure,
       failure(R"({"responseStatus": {"code": "QMG-00299", "status": 412}})"), 100070},
      {"reset 403", QSignInErrorMap::resetCodeRequestFailure,
       failure(R"({"responseStatus": {"code": "QMG-00201", "status": 403}})"), 100070},
      {"reset 9101", QSignInErrorMap::resetCodeRequestFailure,
       failure(R"({"responseStatus": {"code": "9101", "status": 401}})"), 100073},
      {"reset other", QSignInErrorMap::resetCodeRequestFailure, failure("{}"), 100072},
      // Reset code check.
      {"check 403 214", QSignInErrorMap::resetCodeCheckFailure,
       failure(R"({"responseStatus": {"code": "QMG-00214", "status": 403}})"), 100074},
      {"check 403 218", QSignInErrorMap::resetCodeCheckFailure,
       failure(R"({"responseStatus": {"code": "QMG-00218", "status": 403}})"), 100075},
      {"check 403 no code", QSignInErrorMap::resetCodeCheckFailure, failure(R"({"responseStatus": {"status": 403}})"),
       100072},
      {"check 9101", QSignInErrorMap::resetCodeCheckFailure,
       failure(R"({"responseStatus": {"code": "9101", "status": 401}})"), 100073},
      // Step-up code request and check, failure path.
      {"stepup 297", QSignInErrorMap::stepUpCodeRequestFailure, failure(R"({"responseStatus": {"code": "QMG-00297"}})"),
       100069},
      {"stepup 289", QSignInErrorMap::stepUpCodeRequestFailure, failure(R"({"code": "QMG-00289"})"), 100070},
      {"stepup 204", QSignInErrorMap::stepUpCodeRequestFailure, failure(R"({"code": "QMG-00204"})"), 100071},
      {"stepup 9101 on 401", QSignInErrorMap::stepUpCodeRequestFailure, failure(R"({"code": "9101"})", 401), 100073},
      {"stepup 9101 on 400", QSignInErrorMap::stepUpCodeRequestFailure, failure(R"({"code": "9101"})", 400), 100072},
      {"stepup check 423", QSignInErrorMap::stepUpCodeCheckFailure, failure(R"({"responseStatus": {"status": 423}})"),
       100070},
      {"stepup check other", QSignInErrorMap::stepUpCodeCheckFailure, failure("{}"), 100072},
      // New password.
      {"new 403", QSignInErrorMap::newPasswordFailure, failure(R"({"responseStatus": {"status": 403}})"), 100076},
      {"new 406 218", QSignInErrorMap::newPasswordFailure,
       failure(R"({"responseStatus": {"status": 406, "code": "QMG-00218"}})"), 100075},
      {"new 406", QSignInErrorMap::newPasswordFailure, failure(R"({"responseStatus": {"status": 406}})"), 100077},
      // Reset link.
      {"link 202", QSignInErrorMap::resetLinkFailure, failure(R"({"responseStatus": {"code": "QMG-00202"}})"), 100070},
      {"link 205", QSignInErrorMap::resetLinkFailure, failure(R"({"code": "QMG-00205"})"), 100071},
      // Older combined sign-in.
      {"combined 9101", QSignInErrorMap::combinedLoginFailure,
       failure(R"({"responseStatus": {"status": 401, "code": "9101"}})"), 100045},
      {"combined 403", QSignInErrorMap::combinedLoginFailure,
       failure(R"({"responseStatus": {"status": 403, "code": "QMG-00216"}})"), 100051},
      {"combined code", QSignInErrorMap::combinedLoginFailure,
       failure(R"({"responseStatus": {"status": 500, "code": "QMG-00216"}})"), 100047},
      {"combined 404", QSignInErrorMap::combinedLoginFailure, failure(R"({"responseStatus": {"status": 404}})"),
       100044},
      {"combined 500", QSignInErrorMap::combinedLoginFailure, failure(R"({"responseStatus": {"status": 500}})"),
       100059},
      {"combined 401 other", QSignInErrorMap::combinedLoginFailure,
       failure(R"({"responseStatus": {"status": 401, "code": "1"}})"), 100059},
  };
  // A mismatch does not end the loop, so one run reports all the wrong rows, each by its name.
  for (const auto& c : cases) EXPECT_EQ(c.ladder(c.input), c.code) << c.name;
}

TEST_F(QSignInErrorMapTest, SuccessPathReplies) {
  struct ReplyCase {
    const char* name;
    // Takes no arguments, because the reply ladders differ in theirs; each row binds its own input
    // beforehand.
    std::function<std::optional<long>()> ladder;
    // Empty means that the reply is accepted and no error is to be shown.
    std::optional<long> code;
  };
  auto request = [](const char* body, long http) {
    // Captures by value, since the inner function is called long after request has returned. The
    // copied pointer stays valid because the rows pass string literals.
    return [=] { return QSignInErrorMap::stepUpCodeRequestReply(json::parse(body), http); };
  };
  auto check = [](const char* body) {
    return [=] { return QSignInErrorMap::stepUpCodeCheckReply(json::parse(body)); };
  };
  // The same reason can mean different codes in the two steps: QMG-00209 gives 100104 for the
  // request and 100070 for the check. A request reply without a status is an error with HTTP 200
  // but accepted with 201. A failure without a reason gives 100045 in the request, a reason the
  // check does not know gives 100072, and new terms to accept are no error.
  const ReplyCase cases[] = {
      {"request no status 200", request("{}", 200), 100045},
      {"request no status 201", request("{}", 201), std::nullopt},
      {"request success", request(R"({"challengeStatus": "SUCCESS"})", 200), std::nullopt},
      {"request 209", request(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00209"})", 200), 100104},
      {"request 289", request(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00289"})", 200), 100106},
      {"request 297", request(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00297"})", 200), 100105},
      {"request no reason", request(R"({"challengeStatus": "FAILURE"})", 200), 100045},
      {"check 209", check(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00209"})"), 100070},
      {"check 214", check(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "QMG-00214"})"), 100074},
      {"check other reason", check(R"({"challengeStatus": "FAILURE", "challengeFailureReason": "x"})"), 100072},
      {"check terms", check(R"({"challengeStatus": "ACCEPT_NEW_TERMS"})"), std::nullopt},
      {"check unknown", check(R"({"challengeStatus": "PENDING"})"), 100045},
      {"link 297",
       [] { return QSignInErrorMap::resetLinkReply(json::parse(R"({"responseStatus": {"code": "QMG-00297"}})")); },
       100069},
      {"link fine", [] { return QSignInErrorMap::resetLinkReply(json::parse("{}")); }, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ladder(), c.code) << c.name;
}

TEST_F(QSignInErrorMapTest, TablesAndAnalytics) {
  EXPECT_EQ(QSignInErrorMap::determineSignInErrorForCode("QMG-00209"), 100056);
  // The sign-in table has no entry for this code, although the challenge ladder maps it to 100062,
  // so the two tables cannot stand in for each other. Without a code the sign-in table gives
  // nothing, while the challenge table falls back to 100060.
  EXPECT_EQ(QSignInErrorMap::determineSignInErrorForCode("QMG-00208"), std::nullopt);
  EXPECT_EQ(QSignInErrorMap::determineSignInErrorForCode(std::nullopt), std::nullopt);
  EXPECT_EQ(QSignInErrorMap::determineChallengeErrorForCode(std::nullopt), 100060);

  auto tracker = QGATracking::sharedInstance();
  // Called for its side effect: the ladder reports to the shared tracker, and the returned code is
  // of no interest here.
  QSignInErrorMap::tokenGrantFailure(
      failure(R"({"errorResponse": {"status": 401, "details": [{"location": "QMG-00215"}]}})"));
  // The status inside the token error wins over the HTTP status, which is 400 by default in this
  // input.
  EXPECT_EQ(tracker->error_code(), "401");
  EXPECT_EQ(tracker->error_message(), "QMG-00215");

  // The challenge grant reports the HTTP status when the token error has none, and "" without location.
  QSignInErrorMap::challengeGrantFailure(failure(R"({"errorResponse": {"reason": "invalid_grant"}})", 403));
  EXPECT_EQ(tracker->error_code(), "403");
  // The earlier call left QMG-00215 here, so the empty text shows that a report without a location
  // overwrites the old message.
  EXPECT_EQ(tracker->error_message(), "");
}

}  // namespace
}  // namespace quor
