#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor {

// The customer's answer to one sub-question of a challenge.
class QChallengeAnswer {
 public:
  using Text = std::optional<std::string>;

  QChallengeAnswer() = default;
  QChallengeAnswer(Text subQuestionId, Text answer)
      : subQuestionId_(std::move(subQuestionId)), answer_(std::move(answer)) {}

  const Text& subQuestionId() const { return subQuestionId_; }
  void setSubQuestionId(Text v) { subQuestionId_ = std::move(v); }
  const Text& answer() const { return answer_; }
  void setAnswer(Text v) { answer_ = std::move(v); }

  // {"answer": ..., "subQuestionId": ...}; an absent or empty field is sent as "".
  nlohmann::json convertToDictionary() const;

 private:
  Text subQuestionId_;
  Text answer_;
};

}  // namespace quor
