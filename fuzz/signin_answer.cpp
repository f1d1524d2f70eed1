// Feeds arbitrary bytes as a sign-in family answer: through the JSON response parser, as the REST
// client hands the answer over, then through every ladder and reader of the sign-in family.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/http/JSONResponseSerializer.h"
#include "records/QChallengeInfo.h"
#include "services/QHttpResponseStatus.h"
#include "services/QReply.h"
#include "services/QSignInErrorMap.h"
#include "services/QTokenManager.h"

using namespace quor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The token reading schedules renewals: they run offline and fail without a request.
  fuzzing::prepareOfflineProcess();
  if (size == 0) return 0;
  static const long kStatuses[] = {200, 400, 401, 403, 404, 423, 500, 503};
  const long status = kStatuses[data[0] & 7];
  const long transport = (data[0] & 8) ? -1009 : 0;
  platform::HTTPHeaderFields headers{{"Content-Type", "application/json"}};
  const platform::HTTPURLResponse response("https://api.example/oauth2/token", status, headers);
  std::optional<platform::Error> error;
  const auto body = platform::JSONResponseSerializer::serializer()->responseObjectForResponse(
      response, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), &error);
  const nlohmann::json& answer = reply::json(body);

  const QSignInFailure failure{transport, status, answer};
  QSignInErrorMap::tokenGrantFailure(failure);
  QSignInErrorMap::challengeGrantFailure(failure);
  QSignInErrorMap::answerCheckFailure(failure);
  QSignInErrorMap::resetCodeRequestFailure(failure);
  QSignInErrorMap::resetCodeCheckFailure(failure);
  QSignInErrorMap::stepUpCodeRequestReply(answer, status);
  QSignInErrorMap::stepUpCodeRequestFailure(failure);
  QSignInErrorMap::stepUpCodeCheckReply(answer);
  QSignInErrorMap::stepUpCodeCheckFailure(failure);
  QSignInErrorMap::newPasswordFailure(failure);
  QSignInErrorMap::resetLinkReply(answer);
  QSignInErrorMap::resetLinkFailure(failure);
  QSignInErrorMap::combinedLoginFailure(failure);
  QSignInErrorMap::failureReasonNumber(answer);
  QSignInErrorMap::statusSource(answer);
  QHttpResponseStatus::initFromJSON(platform::q_nilOrObjectForKey(answer, "responseStatus"));
  QChallengeInfo::initWithJSONResponse(answer);
  QTokenManager::sharedInstance()->readFromJSONDictionary(answer);
  // What the token reading posted (its timers) runs now, then every state goes.
  platform::RunLoop::main().drain();
  QTokenManager::selfDestruct();
  return 0;
}
