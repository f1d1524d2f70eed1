/*
 * Holds a step-up challenge read from JSON and tells whether its token scopes allow a one-time
 * code. Reading also changes shared state, as it passes the challenge's locale to the locale
 * manager. The scopes are not part of that reading: they come through setScope, which must be
 * called before hasOTPScope can return true.
 */
#include "records/QChallengeInfo.h"

#include <algorithm>

#include "platform/base/Json.h"
#include "records/QLocaleManager.h"

namespace quor {

std::shared_ptr<QChallengeInfo> QChallengeInfo::initWithJSONResponse(const nlohmann::json& dictionary) {
  auto info = std::make_shared<QChallengeInfo>();
  info->readFromJSONDictionary(dictionary);
  return info;
}

void QChallengeInfo::readFromJSONDictionary(const nlohmann::json& dictionary) {
  using platform::q_stringForKey;
  smChallengeToken_ = q_stringForKey(dictionary, "smChallengeToken");
  tmSessionId_ = q_stringForKey(dictionary, "tmSessionId");
  locale_ = q_stringForKey(dictionary, "locale");
  QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(locale_);
  targetURI_ = q_stringForKey(dictionary, "targetURI");
  correlationId_ = q_stringForKey(dictionary, "correlationId");
  eventId_ = q_stringForKey(dictionary, "eventId");
  questionCode_ = q_stringForKey(dictionary, "questionCode");
  questionText_ = q_stringForKey(dictionary, "questionText");
  std::vector<QChallengeQuestion> list;
  // A missing list or one that is not an array leaves `list` empty, and this then replaces any
  // earlier sub-questions.
  if (auto items = platform::q_nilOrObjectForKey(dictionary, "subQuestionList"); items && items->is_array()) {
    for (const auto& element : *items) {
      QChallengeQuestion question;
      question.readFromJSONDictionary(element);
      list.push_back(std::move(question));
    }
  }
  subQuestionList_ = std::move(list);
}

bool QChallengeInfo::hasOTPScope() const {
  // Absent scopes count as not holding it. Whole strings are compared, so a longer path that
  // begins with the scope does not match.
  return scope_ && std::find(scope_->begin(), scope_->end(), kQChallengeOTPScope) != scope_->end();
}

}  // namespace quor
