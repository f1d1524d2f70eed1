#include <httplib.h>

#include <gtest/gtest.h>

#include "sandbox/lib/Sandbox.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;

constexpr const char* kLostPassword = "/consumer-api/v1/lostPassword";
constexpr const char* kCustomer = "returning.customer@example.com";

class ResetRoutesTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    ASSERT_TRUE(sandbox.start());
    client = std::make_unique<httplib::Client>("127.0.0.1", sandbox.port());
  }
  void TearDown() override {
    client.reset();
    sandbox.stop();
    QuorTest::TearDown();
  }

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
    sandbox.withState([&](json& s) { copy = s; });
    return copy;
  }

  sandbox::Sandbox sandbox;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(ResetRoutesTest, LinkRequestsAreCountedAndLeaveNoCode) {
  EXPECT_EQ(ask(kCustomer, false).first, 200);
  EXPECT_EQ(ask(kCustomer, false).first, 200);
  const json s = state();
  EXPECT_EQ(s["resetLinks"][kCustomer]["sends"], 2);
  EXPECT_FALSE(s.contains("oneTimeCodes") && s["oneTimeCodes"].contains("reset") &&
               s["oneTimeCodes"]["reset"].contains(kCustomer));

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
    sandbox.reset();
    sandbox.withState([&](json& s) { s["credentials"]["accounts"][kCustomer][c.field] = c.value; });
    auto answer = ask(kCustomer, c.code);
    EXPECT_EQ(answer.first, 403);
    EXPECT_EQ(answer.second["responseStatus"]["code"], c.expected);
  }
}

}  // namespace
}  // namespace quor
