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
      // The code request keeps its own answer.
      {"locked", true, true, "QMG-00201"},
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
  auto check = [&](const std::string& user, const std::string& code) {
    auto res = client->Post("/consumer-api/v1/account/forgotPassword/verifyToken",
                            json{{"userName", user}, {"activationToken", code}}.dump(), "application/json");
    if (!res) return std::string("no answer");
    return std::to_string(res->status) + " " +
           json::parse(res->body, nullptr, false)["responseStatus"].value("code", std::string());
  };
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

}  // namespace
}  // namespace quor
