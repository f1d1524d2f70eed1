/*
 * Checks fetching the current terms, accepting them, and exchanging the acceptance for tokens, all
 * against the sandbox service. The calls are static and asynchronous; the fixture's helpers start
 * one, wait for its completion and return plain values. The last test needs its order: a password
 * sign-in yields the terms entries, these are accepted, and the same entries then go into the
 * terms grant, which replaces the access token. Failure codes depend on the call, since fetch and
 * accept tell offline from a refusal and the grant does not.
 */
#include <gtest/gtest.h>

#include "platform/http/ReachabilityManager.h"
#include "records/QDataModel.h"
#include "services/QSignInManager.h"
#include "services/QTermsAndConditionsManager.h"
#include "services/QTokenManager.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using testing::kAcceptPath;
using testing::kTermsPath;

using nlohmann::json;

constexpr const char* kGrantPath = "/apps/qxo-mobile/oauth2/token/tnc";

using testing::codeOf;

// terms is the list built for the caller, reply the service's answer as received. Both stay empty
// when the fetch fails.
struct FetchResult {
  bool called = false;
  std::optional<platform::Error> error;
  std::optional<json> terms;
  std::optional<json> reply;
};

class QTermsAndConditionsManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    QDataModel::sharedInstance()->setQuorServer(2);
  }

  // The completion writes into a local by reference, so the function must not return before it has
  // run; the wait takes care of that.
  FetchResult fetch() {
    FetchResult r;
    QTermsAndConditionsManager::getUpdatedTermsAndConditionsWithCompletion(
        [&](const auto& error, const auto& terms, const auto& reply) {
          r.called = true;
          r.error = error;
          r.terms = terms;
          r.reply = reply;
        },
        "zol", "840", "en");
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }

  // Shared by the calls that report nothing but an error. start receives the completion and passes
  // it to the call under test. The result is 0 for success, otherwise the error's code.
  template <typename Start>
  long errorOnly(Start start) {
    // Two levels: the outer one is engaged once the completion has run, the inner one holds the
    // error if there is one. A single optional could not tell success from still waiting.
    std::optional<std::optional<platform::Error>> result;
    start([&](const std::optional<platform::Error>& error) { result = error; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return codeOf(result.value_or(std::nullopt));
  }
  long accept(const json& params) {
    return errorOnly(
        [&](auto done) { QTermsAndConditionsManager::acceptTermsAndConditionsWithCompletion(done, "zol", params); });
  }
  long grant(const json& guids) {
    return errorOnly([&](auto done) {
      QTermsAndConditionsManager::createAccessTokenForGrantTypeUpdatedTermsWithWithCompletion(done, guids);
    });
  }
};

// One single-key entry per element of "TC", in order, extra keys dropped; the reply as received.
TEST_F(QTermsAndConditionsManagerTest, FetchBuildsTheTermsResult) {
  // Nothing is queued yet, so this is the sandbox's own answer; the later fetches use canned ones.
  FetchResult real = fetch();
  EXPECT_EQ(real.error, std::nullopt);
  EXPECT_EQ((*real.terms)["termsGUIDs"], json::parse(R"([{"guid": "tc-2024-terms"}, {"guid": "tc-2024-privacy"}])"));

  const char* three = R"({"TC": [{"guid": "c", "title": "T", "version": "1"}, {"guid": "a", "x": 1},
                                  {"guid": "b", "y": [2]}], "extra": true})";
  sandbox->answerNext(kTermsPath, 200, three);
  FetchResult r = fetch();
  // The order c, a, b shows that the entries follow the answer and are not sorted.
  EXPECT_EQ(*r.terms, json::parse(R"({"termsGUIDs": [{"guid": "c"}, {"guid": "a"}, {"guid": "b"}]})"));
  EXPECT_EQ(*r.reply, json::parse(three));

  // An answer without "TC" is a success with an empty list, not an error.
  sandbox->answerNext(kTermsPath, 200, R"({"other": 1})");
  EXPECT_EQ(*fetch().terms, json::parse(R"({"termsGUIDs": []})"));
}

// Fetch and accept share one table: offline, 400-599, anything else.
TEST_F(QTermsAndConditionsManagerTest, FetchAndAcceptFailures) {
  struct Case {
    int status;
    long expected;
  };
  // 400 and 599 are the edges of the refusal range. 302 lies outside it and gets the general code,
  // 100094.
  const Case cases[] = {{404, 100093}, {400, 100093}, {503, 100093}, {599, 100093}, {302, 100094}};
  for (const auto& c : cases) {
    sandbox->answerNext(kTermsPath, c.status, "{}");
    FetchResult r = fetch();
    EXPECT_EQ(codeOf(r.error), c.expected) << c.status;
    EXPECT_EQ(r.terms, std::nullopt);
    EXPECT_EQ(r.reply, std::nullopt);
    sandbox->answerNext(kAcceptPath, c.status, "{}");
    EXPECT_EQ(accept(json::object()), c.expected) << c.status;
  }
  // A dropped connection brings no status at all and so ends in the same general code as the 302.
  sandbox->dropNext(kTermsPath);
  EXPECT_EQ(codeOf(fetch().error), 100094);
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(codeOf(fetch().error), 100092);
  EXPECT_EQ(accept(json::object()), 100092);
  // The switch is static, so it is put back for whatever runs next.
  platform::ReachabilityManager::setDeviceOffline(false);
}

// The terms customer accepts: the screen's parameters go out unchanged, and the terms grant
// brings the customer's token bag.
TEST_F(QTermsAndConditionsManagerTest, AcceptThenTermsGrant) {
  std::optional<json> tnc;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      "terms.customer@example.com", "Sandbox1!", [&](const auto&, const auto&, bool terms, const auto& info) {
        EXPECT_TRUE(terms);
        // An empty array stands in when no entries arrive. tnc is engaged either way, so the wait
        // ends and the test goes on to report.
        tnc = info.value_or(json::array());
      });
  ASSERT_TRUE(waitFor([&] { return tnc.has_value(); }));
  const auto before = QTokenManager::sharedInstance()->accessToken();

  // The extra "note" key has no meaning to the call; it shows that the parameters are neither
  // filtered nor rebuilt.
  const json params = {{"termsGUIDs", *tnc}, {"note", "as typed"}};
  EXPECT_EQ(accept(params), 0);
  EXPECT_EQ(sandbox->lastRequestTo(kAcceptPath)->jsonBody(), params);

  EXPECT_EQ(grant(*tnc), 0);
  EXPECT_NE(QTokenManager::sharedInstance()->accessToken(), before);
  EXPECT_TRUE(QTokenManager::sharedInstance()->refreshToken());  // stored only for biometric sign-in
  EXPECT_EQ(sandbox->lastRequestTo(kGrantPath)->jsonBody()["termsGUIDs"], *tnc);

  // Any failure of the grant, offline included, is the one grant error.
  sandbox->answerNext(kGrantPath, 500, "{}");
  // Offline gives accept 100092 but the grant 100093, the same as this 500 answer, so callers of
  // the grant cannot tell the two apart.
  EXPECT_EQ(grant(*tnc), 100093);
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(grant(*tnc), 100093);
  platform::ReachabilityManager::setDeviceOffline(false);
}

}  // namespace
}  // namespace quor
