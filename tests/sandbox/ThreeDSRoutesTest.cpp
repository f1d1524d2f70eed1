// The issuer stand-in on its own, spoken to with a plain HTTP client.
#include <httplib.h>

#include <gmock/gmock.h>

#include "sandbox/lib/SandboxRoutes.h"
#include "tests/support/SandboxFixture.h"

namespace quor::sandbox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Every post goes through a new client to the sandbox on the loopback address, so a challenge and
// its answer share no connection and are tied together by the transaction id in the form.
class ThreeDSRoutesTest : public testing::SandboxFixture {
 protected:
  // The result is empty when no answer came back, which is why callers assert it before they read
  // status or body.
  httplib::Result post(const std::string& path, const httplib::Params& form) {
    httplib::Client c("127.0.0.1", sandbox->port());
    return c.Post(path, form);
  }
};

TEST_F(ThreeDSRoutesTest, TheIssuerAnswersItsChallengeOnceWithTheScriptedOutcome) {
  // Values from the request are written into the pages escaped.
  const std::string term = "https://term.example/\"><script>x()</script>";
  // The three values hold quotes, angle brackets and an ampersand, so a page that wrote them raw
  // would break out of its attributes.
  auto challenge = post("/acs", {{"TermUrl", term}, {"PaReq", "req<1>"}, {"MD", "m&d"}});
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->status, 200);
  // A fresh sandbox numbers its first challenge 1, and later ids follow the count of stored
  // transactions.
  EXPECT_THAT(challenge->body, HasSubstr("name=\"transaction\" value=\"acs-1\""));
  EXPECT_THAT(challenge->body, Not(HasSubstr("req<1>")));

  auto passed = post("/acs/answer", {{"transaction", "acs-1"}, {"code", "1"}});
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->status, 200);
  EXPECT_THAT(passed->body, HasSubstr("<body onload=\"document.forms[0].submit()\">"));
  EXPECT_THAT(passed->body, HasSubstr("action=\"https://term.example/&quot;&gt;&lt;script&gt;x()&lt;/script&gt;\""));
  // The helper gets the request in its escaped form because the page, and not the bare value, is
  // being compared.
  EXPECT_THAT(passed->body, HasSubstr("name=\"PaRes\" value=\"" + routes::threeDSPassResult("req&lt;1&gt;") + "\""));
  EXPECT_THAT(passed->body, HasSubstr("name=\"MD\" value=\"m&amp;d\""));
  EXPECT_THAT(passed->body, Not(HasSubstr("<script>")));
  // Answered once only.
  auto again = post("/acs/answer", {{"transaction", "acs-1"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 409);

  struct Case {
    const char* outcome;
    const char* paRes;
  };
  for (const Case& c : {Case{routes::kThreeDSOutcomeFail, "name=\"PaRes\" value=\"fail\""},
                        Case{routes::kThreeDSOutcomeAbandon, nullptr}}) {
    SCOPED_TRACE(c.outcome);
    // The outcome goes into the sandbox's state before the challenge opens, and the answer below
    // sends no code, so the script alone decides.
    sandbox->withState([&](nlohmann::json& s) { s[routes::kThreeDSStateKey]["outcome"] = c.outcome; });
    ASSERT_TRUE(post("/acs", {{"TermUrl", "https://term.example"}, {"PaReq", "r"}, {"MD", ""}}));
    // An answered transaction stays in the list, so after acs-1 above the two cases get acs-2 and
    // acs-3.
    const std::string id = "acs-" + std::to_string(sandbox->state()[routes::kThreeDSStateKey]["transactions"].size());
    auto answer = post("/acs/answer", {{"transaction", id}});
    ASSERT_TRUE(answer);
    // A null paRes means that the page must not mention the field at all, while MD comes back in
    // both cases, even when empty.
    if (c.paRes) {
      EXPECT_THAT(answer->body, HasSubstr(c.paRes));
    } else {
      EXPECT_THAT(answer->body, Not(HasSubstr("PaRes")));
    }
    EXPECT_THAT(answer->body, HasSubstr("name=\"MD\" value=\"\""));
  }
}

// A merchant's developer sees each answer by the code typed: one that refuses, one that hands back
// no result, and any other (the texted one) passes.
TEST_F(ThreeDSRoutesTest, TheTypedCodeChoosesARefusalOrNoResult) {
  struct Case {
    const char* code;
    const char* paRes;
  };
  // The last row stands for a code with no special meaning: request "r" then passes with "Y+r/=".
  for (const Case& c : {Case{routes::kThreeDSRefusingCode, "name=\"PaRes\" value=\"fail\""},
                        Case{routes::kThreeDSNoResultCode, nullptr},
                        Case{"123456", "name=\"PaRes\" value=\"Y+r/=\""}}) {
    SCOPED_TRACE(c.code);
    auto page = post("/acs", {{"TermUrl", "https://term.example"}, {"PaReq", "r"}, {"MD", ""}});
    ASSERT_TRUE(page);
    const std::string id = "acs-" + std::to_string(sandbox->state()[routes::kThreeDSStateKey]["transactions"].size());
    auto answer = post("/acs/answer", {{"transaction", id}, {"code", c.code}});
    ASSERT_TRUE(answer);
    if (c.paRes) {
      EXPECT_THAT(answer->body, HasSubstr(c.paRes));
    } else {
      EXPECT_THAT(answer->body, Not(HasSubstr("PaRes")));
    }
  }
  // The special codes are for developers, so no message to the customer may contain them.
  for (const auto& message : sandbox->outbox()) {
    EXPECT_THAT(message.text, Not(HasSubstr(routes::kThreeDSRefusingCode)));
    EXPECT_THAT(message.text, Not(HasSubstr(routes::kThreeDSNoResultCode)));
  }
}

TEST_F(ThreeDSRoutesTest, IncompleteRequestsAndUnknownTransactionsAreRefused) {
  // Either missing field gives 400. An id that was not handed out gives 404, unlike the 409 for
  // one already answered.
  auto noRequest = post("/acs", {{"TermUrl", "https://term.example"}});
  ASSERT_TRUE(noRequest);
  EXPECT_EQ(noRequest->status, 400);
  auto noTerm = post("/acs", {{"PaReq", "r"}});
  ASSERT_TRUE(noTerm);
  EXPECT_EQ(noTerm->status, 400);
  auto unknown = post("/acs/answer", {{"transaction", "acs-9"}});
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

}  // namespace
}  // namespace quor::sandbox
