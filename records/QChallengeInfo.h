#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QChallengeQuestion.h"

namespace quor {

// The token scope that lets a challenged customer ask for a one-time code instead.
inline constexpr const char* kQChallengeOTPScope = "/apps/qxo-mobile/oauth2/token/2fa/challenge";

// A step-up challenge: what must come back with the answers, the question and its sub-questions,
// and the token scopes of the reply.
class QChallengeInfo {
 public:
  using Text = std::optional<std::string>;

  QChallengeInfo() = default;
  // A record filled by readFromJSONDictionary.
  static std::shared_ptr<QChallengeInfo> initWithJSONResponse(const nlohmann::json& dictionary);

  // Replaces every field but `scope` (an absent key clears its field) and switches the checkout's
  // texts to the challenge's locale.
  void readFromJSONDictionary(const nlohmann::json& dictionary);

  // Whether `scope` holds the one-time-code scope exactly.
  bool hasOTPScope() const;

  const Text& smChallengeToken() const { return smChallengeToken_; }
  void setSmChallengeToken(Text v) { smChallengeToken_ = std::move(v); }
  const Text& tmSessionId() const { return tmSessionId_; }
  void setTmSessionId(Text v) { tmSessionId_ = std::move(v); }
  const Text& locale() const { return locale_; }
  void setLocale(Text v) { locale_ = std::move(v); }
  const Text& targetURI() const { return targetURI_; }
  void setTargetURI(Text v) { targetURI_ = std::move(v); }
  const Text& correlationId() const { return correlationId_; }
  void setCorrelationId(Text v) { correlationId_ = std::move(v); }
  const Text& eventId() const { return eventId_; }
  void setEventId(Text v) { eventId_ = std::move(v); }
  const Text& questionCode() const { return questionCode_; }
  void setQuestionCode(Text v) { questionCode_ = std::move(v); }
  const Text& questionText() const { return questionText_; }
  void setQuestionText(Text v) { questionText_ = std::move(v); }
  const std::vector<QChallengeQuestion>& subQuestionList() const { return subQuestionList_; }
  void setSubQuestionList(std::vector<QChallengeQuestion> v) { subQuestionList_ = std::move(v); }
  const std::optional<std::vector<std::string>>& scope() const { return scope_; }
  void setScope(std::optional<std::vector<std::string>> v) { scope_ = std::move(v); }

 private:
  Text smChallengeToken_;
  Text tmSessionId_;
  Text locale_;
  Text targetURI_;
  Text correlationId_;
  Text eventId_;
  Text questionCode_;
  Text questionText_;
  std::vector<QChallengeQuestion> subQuestionList_;
  std::optional<std::vector<std::string>> scope_;
};

}  // namespace quor
