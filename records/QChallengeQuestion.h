#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor {

// One sub-question of a step-up challenge.
class QChallengeQuestion {
 public:
  using Text = std::optional<std::string>;

  // Sets each field from its key; an absent key (or JSON null) clears the field.
  void readFromJSONDictionary(const nlohmann::json& dictionary);

  const Text& questionLabel() const { return questionLabel_; }
  void setQuestionLabel(Text v) { questionLabel_ = std::move(v); }
  // "TYPE_IN", "TYPE_DATE_IN", "SELECT" or "MULTIPLE_CHOICE".
  const Text& answerType() const { return answerType_; }
  void setAnswerType(Text v) { answerType_ = std::move(v); }
  // The offered choices, as received.
  const std::optional<nlohmann::json>& answerOptions() const { return answerOptions_; }
  void setAnswerOptions(std::optional<nlohmann::json> v) { answerOptions_ = std::move(v); }
  const Text& subQuestionId() const { return subQuestionId_; }
  void setSubQuestionId(Text v) { subQuestionId_ = std::move(v); }

 private:
  Text questionLabel_;
  Text answerType_;
  std::optional<nlohmann::json> answerOptions_;
  Text subQuestionId_;
};

}  // namespace quor
