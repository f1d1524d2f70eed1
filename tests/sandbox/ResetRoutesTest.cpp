#include <httplib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

constexpr const char* kLostPassword = "/consumer-api/v1/lostPassword";
using testing::kReturningCustomer;

class ResetRoutesTest : public testing::SandboxClientFixture {
 protected:
  // The link request names no merchant; the code request does.
  std::pair<int, json> ask(const std::string& user, bool code) {
    json context = {{"flowType", "FORGOT_PASSWORD"}};
    if (code) context["merchantApiKey"] = "key";
    auto res = client->Post(kLostPassword, json{{"userName", user}, {"context", context}}.dump(), "application/json");
    if (!res) return {0, json()};
    return {res->status, json::parse(res->body, nullptr, false)};
  }
  json state() {
    json copy;
    sandbox->withState([&](json& s) { copy = s; });
    return copy;
  }
  // A code check's answer as "status code".
  std::string check(const std::string& user, const std::string& code) {
    auto res = client->Post("/consumer-api/v1/account/forgotPassword/verifyToken",
                            json{{"userName", user}, {"activationToken", code}}.dump(), "application/json");
    if (!res) return "no answer";
    return std::to_string(res->status) + " " +
           json::parse(res->body, nullptr, false)["responseStatus"].value("code", std::string());
  }
  std::string mailedCode(const std::string& user) {
    const json s = state();
    return s.contains("oneTimeCodes") && s["oneTimeCodes"]["reset"].contains(user)
               ? s["oneTimeCodes"]["reset"][user].value("code", std::string())
               : std::string();
  }
};

TEST_F(ResetRoutesTest, LinkRequestsAreCountedAndLeaveNoCode) {
  EXPECT_EQ(ask(kReturningCustomer, false).first, 200);
  EXPECT_EQ(ask(kReturningCustomer, false).first, 200);
  const json s = state();
  EXPECT_EQ(s["resetLinks"][kReturningCustomer]["sends"], 2);
  EXPECT_FALSE(s.contains("oneTimeCodes") && s["oneTimeCodes"].contains("reset") &&
               s["oneTimeCodes"]["reset"].contains(kReturningCustomer));

  auto unknown = ask("nobody@example.com", false);
  EXPECT_EQ(unknown.first, 404);
  EXPECT_EQ(unknown.second["responseStatus"]["code"], "QMG-00297");
}

TEST_F(ResetRoutesTest, LockedAndDisabledAccountsAnswerWithTheLinkFlowsCodes) {
  struct Case {
    const char* field;
    json value;
    bool code;
    const char* expected;
  };
  const Case cases[] = {
      {"locked", true, false, "QMG-00202"},
      {"status", "DISABLED", false, "QMG-00203"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    sandbox->reset();
    sandbox->withState([&](json& s) { s["credentials"]["accounts"][kReturningCustomer][c.field] = c.value; });
    auto answer = ask(kReturningCustomer, c.code);
    EXPECT_EQ(answer.first, 403);
    EXPECT_EQ(answer.second["responseStatus"]["code"], c.expected);
  }
}

// An address with no account answers every try exactly as an account does with wrong codes:
// the same codes in the same order, the last try using the code up.
TEST_F(ResetRoutesTest, TheCodeCheckAnswersAnAddressNotOnRecordAsAWrongCode) {
  ASSERT_EQ(ask(kReturningCustomer, true).first, 200);
  std::string code = state()["oneTimeCodes"]["reset"][kReturningCustomer]["code"];
  ASSERT_EQ(ask("nobody@example.com", true).first, 404);
  std::vector<std::string> onRecord, notOnRecord;
  for (int i = 0; i < 5; ++i) {
    onRecord.push_back(check(kReturningCustomer, code == "000000" ? "111111" : "000000"));
    // Even the code just mailed to someone else opens nothing for an address with no account.
    notOnRecord.push_back(check("nobody@example.com", i == 0 ? code : "000000"));
  }
  EXPECT_EQ(notOnRecord, onRecord);
  EXPECT_EQ(onRecord.front(), "403 QMG-00214");
  EXPECT_EQ(onRecord.back(), "403 QMG-00218");
  EXPECT_FALSE(state()["credentials"]["accounts"].contains("nobody@example.com"));
}

// A locked account (wrong passwords, step-up codes or answers) is sent its reset code like any
// other, and the new password unlocks it.
TEST_F(ResetRoutesTest, ALockedAccountIsSentItsCodeAndTheNewPasswordUnlocksIt) {
  sandbox->withState([](json& s) {
    json& account = s["credentials"]["accounts"][kReturningCustomer];
    account["locked"] = true;
    account["failures"] = 5;
    account["answerFailures"] = 3;
  });
  ASSERT_EQ(ask(kReturningCustomer, true).first, 200);
  const std::string code = mailedCode(kReturningCustomer);
  ASSERT_FALSE(code.empty());
  auto checked = client->Post("/consumer-api/v1/account/forgotPassword/verifyToken",
                              json{{"userName", kReturningCustomer}, {"activationToken", code}}.dump(),
                              "application/json");
  ASSERT_TRUE(checked);
  ASSERT_EQ(checked->status, 200);
  httplib::Headers session{{"q-token", checked->get_header_value("q-token")}};
  auto reset = client->Post("/consumer-api/v1/account/ARMGUID/resetPassword", session,
                            json{{"newPassword", "Renewed7!"}}.dump(), "application/json");
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->status, 200);
  const json account = state()["credentials"]["accounts"][kReturningCustomer];
  EXPECT_EQ(account["locked"], false);
  EXPECT_EQ(account["failures"], 0);
  EXPECT_EQ(account["answerFailures"], 0);
  httplib::Params form{{"grant_type", "password"}, {"username", kReturningCustomer}, {"password", "Renewed7!"}};
  EXPECT_EQ(client->Post("/apps/qxo-mobile/oauth2/token", form)->status, 200);
}

// The reset's limits (codes asked for, wrong codes) answer alike for an account and for an
// address with no account, lock the account, and lapse after "resetLimitSeconds": then a code
// goes out again, to a locked account too.
TEST_F(ResetRoutesTest, TheResetLimitsAnswerAlikeForEveryAddressAndLapse) {
  const std::string nobody = "nobody@example.com";
  auto askedAnswer = [&](const std::string& user) {
    auto [status, body] = ask(user, true);
    // The first answer differs by design (404 "not on record" reads as sent on every screen).
    return status == 403 ? "403 " + body["responseStatus"].value("code", std::string()) : std::string("sent");
  };
  for (const std::string& user : {std::string(kReturningCustomer), nobody}) {
    SCOPED_TRACE(user);
    std::vector<std::string> answers;
    for (int i = 0; i < 4; ++i) answers.push_back(askedAnswer(user));
    EXPECT_EQ(answers, (std::vector<std::string>{"sent", "sent", "sent", "403 QMG-00201"}));
    EXPECT_EQ(askedAnswer(user), "403 QMG-00201") << "the limit holds";
  }
  EXPECT_EQ(state()["credentials"]["accounts"][kReturningCustomer]["locked"], true);

  advance(1801);
  EXPECT_EQ(askedAnswer(kReturningCustomer), "sent") << "the limit lapsed";
  EXPECT_FALSE(mailedCode(kReturningCustomer).empty()) << "the locked account has its code";
  EXPECT_EQ(askedAnswer(nobody), "sent");

  // Wrong codes: six over the codes of a reset reach the limit, for either address.
  for (const std::string& user : {std::string(kReturningCustomer), nobody}) {
    SCOPED_TRACE(user);
    std::vector<std::string> answers;
    for (int i = 0; i < 6; ++i) {
      if (i == 3) {
        ASSERT_EQ(askedAnswer(user), "sent");  // the first code is used up: a second one
      }
      answers.push_back(check(user, mailedCode(user) == "000000" ? "111111" : "000000"));
    }
    EXPECT_EQ(answers.back(), "403 QMG-00218");
    EXPECT_EQ(askedAnswer(user), "403 QMG-00201");
  }
}

}  // namespace
}  // namespace quor
