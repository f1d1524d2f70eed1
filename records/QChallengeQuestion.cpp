/*
 * Fills one sub-question from its JSON object; the answer options stay raw JSON, while the other
 * fields are read as text.
 */
#include "records/QChallengeQuestion.h"

#include "platform/base/Json.h"

namespace quor {

void QChallengeQuestion::readFromJSONDictionary(const nlohmann::json& dictionary) {
  questionLabel_ = platform::q_stringForKey(dictionary, "questionLabel");
  answerType_ = platform::q_stringForKey(dictionary, "answerType");
  answerOptions_ = platform::q_nilOrObjectForKey(dictionary, "answerOptions");
  subQuestionId_ = platform::q_stringForKey(dictionary, "subQuestionId");
}

}  // namespace quor
