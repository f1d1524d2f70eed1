/*
 * Builds the JSON object for one answer, with empty strings replacing absent fields.
 */
#include "records/QChallengeAnswer.h"

namespace quor {

nlohmann::json QChallengeAnswer::convertToDictionary() const {
  return nlohmann::json{{"answer", answer_.value_or("")}, {"subQuestionId", subQuestionId_.value_or("")}};
}

}  // namespace quor
