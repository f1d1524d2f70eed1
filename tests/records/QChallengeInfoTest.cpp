/*
 * Checks that a challenge is read from JSON, both on creation and by a second read into the same
 * object, and that answers turn back into JSON. Reading also changes the locale held by the shared
 * QLocaleManager, so it reaches beyond the object itself. The scope takes no part in reading; it
 * is set separately and decides hasOTPScope.
 */
#include <gtest/gtest.h>

#include "records/QChallengeAnswer.h"
#include "records/QChallengeInfo.h"
#include "records/QLocaleManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QChallengeInfoTest : public testing::QuorTest {};

// The first sub-question has no answerOptions and the second has two, so one read covers both the
// absent and the filled case.
const nlohmann::json kChallenge = nlohmann::json::parse(R"({
  "smChallengeToken": "sm-1", "tmSessionId": "tm-1", "locale": "fr-CA", "targetURI": "/t",
  "correlationId": "c-1", "eventId": "e-1", "questionCode": "Q7", "questionText": "Who?",
  "subQuestionList": [
    {"questionLabel": "Pet", "answerType": "TYPE_IN", "subQuestionId": "s1"},
    {"questionLabel": "Street", "answerType": "SELECT", "answerOptions": ["A", "B"], "subQuestionId": "s2"}
  ]
})");

TEST_F(QChallengeInfoTest, ReadsEveryFieldAndSwitchesToTheChallengeLocale) {
  auto info = QChallengeInfo::initWithJSONResponse(kChallenge);
  EXPECT_EQ(info->smChallengeToken(), "sm-1");
  EXPECT_EQ(info->tmSessionId(), "tm-1");
  EXPECT_EQ(info->locale(), "fr-CA");
  EXPECT_EQ(info->targetURI(), "/t");
  EXPECT_EQ(info->correlationId(), "c-1");
  EXPECT_EQ(info->eventId(), "e-1");
  EXPECT_EQ(info->questionCode(), "Q7");
  EXPECT_EQ(info->questionText(), "Who?");
  ASSERT_EQ(info->subQuestionList().size(), 2u);
  EXPECT_EQ(info->subQuestionList()[0].subQuestionId(), "s1");
  EXPECT_EQ(info->subQuestionList()[0].answerOptions(), std::nullopt);
  EXPECT_EQ(info->subQuestionList()[1].answerType(), "SELECT");
  // Two plain texts in braces build a JSON array; the library makes an object only from a list of
  // pairs.
  EXPECT_EQ(info->subQuestionList()[1].answerOptions(), nlohmann::json({"A", "B"}));
  // Nothing here sets the locale directly. It follows from reading "fr-CA", whose language part is
  // "fr".
  auto locale = QLocaleManager::sharedInstance()->userLocale();
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->languageCode, "fr");
}

TEST_F(QChallengeInfoTest, ASecondReadReplacesEverythingButTheScope) {
  auto info = QChallengeInfo::initWithJSONResponse(kChallenge);
  info->setScope(std::vector<std::string>{"a"});
  // Only the token has a value in this answer, so whatever else survives the read would be left
  // over from the first challenge.
  info->readFromJSONDictionary(nlohmann::json::parse(R"({"smChallengeToken": "sm-2", "questionText": null})"));
  EXPECT_EQ(info->smChallengeToken(), "sm-2");
  EXPECT_EQ(info->tmSessionId(), std::nullopt);
  EXPECT_EQ(info->questionText(), std::nullopt);  // JSON null reads as absent
  EXPECT_EQ(info->locale(), std::nullopt);
  EXPECT_TRUE(info->subQuestionList().empty());  // empty, not absent
  EXPECT_EQ(info->scope(), std::vector<std::string>{"a"});
}

TEST_F(QChallengeInfoTest, OneTimeCodeScopeMustMatchExactly) {
  QChallengeInfo info;
  EXPECT_FALSE(info.hasOTPScope());
  // Both entries are shorter than the required path, so a prefix match would wrongly accept them.
  // The list further down has the full path in second place, so looking at the first entry alone
  // is not enough either.
  info.setScope(std::vector<std::string>{"/apps/qxo-mobile/oauth2/token/2fa", "/apps/qxo-mobile/oauth2/token"});
  EXPECT_FALSE(info.hasOTPScope());
  info.setScope(std::vector<std::string>{"x", "/apps/qxo-mobile/oauth2/token/2fa/challenge"});
  EXPECT_TRUE(info.hasOTPScope());
}

TEST_F(QChallengeInfoTest, AnswerDictionaryAlwaysHasBothKeys) {
  struct Case {
    std::optional<std::string> id, answer;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"s1", "Rex", {{"answer", "Rex"}, {"subQuestionId", "s1"}}},
      {"s1", "", {{"answer", ""}, {"subQuestionId", "s1"}}},
      {"s1", std::nullopt, {{"answer", ""}, {"subQuestionId", "s1"}}},
      {std::nullopt, "Rex", {{"answer", "Rex"}, {"subQuestionId", ""}}},
  };
  // An absent id or answer becomes empty text instead of dropping its key, so the result looks the
  // same for an absent answer as for an empty one.
  for (const auto& c : cases) EXPECT_EQ(QChallengeAnswer(c.id, c.answer).convertToDictionary(), c.expected);
}

}  // namespace
}  // namespace quor
