#include "services/QSignInErrorMap.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/base/Json.h"
#include "services/QHttpResponseStatus.h"
#include "services/analytics/QGATracking.h"

namespace quor {

namespace {

constexpr long kOffline = -1009;

using platform::q_nilOrObjectForKey;
using platform::q_stringForKey;

// A text's leading integer, as the platform's intValue read it (0 when there is none).
long leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value > 100000000000L) break;  // far beyond any status or reason
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A member read as an integer: a number, or a text's leading integer.
std::optional<long> integerForKey(const nlohmann::json& object, const char* key) {
  auto value = q_nilOrObjectForKey(object, key);
  if (!value) return std::nullopt;
  if (value->is_number()) {
    double d = value->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e12) return 0;
    return static_cast<long>(d);
  }
  if (value->is_string()) return leadingInteger(value->get<std::string>());
  return std::nullopt;
}

// A member read as text: a text as it is, a number in decimal.
std::optional<std::string> textForKey(const nlohmann::json& object, const char* key) {
  auto value = q_nilOrObjectForKey(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_integer()) return std::to_string(value->get<long long>());
  if (value->is_number()) return value->dump();
  return std::nullopt;
}

std::optional<nlohmann::json> tokenError(const nlohmann::json& body) {
  auto error = q_nilOrObjectForKey(body, "errorResponse");
  if (error && error->is_object()) return error;
  return std::nullopt;
}

// The location of the first element of "details" that has one.
std::optional<std::string> firstLocation(const nlohmann::json& tokenError) {
  auto details = q_nilOrObjectForKey(tokenError, "details");
  if (!details || !details->is_array()) return std::nullopt;
  for (const auto& element : *details) {
    if (auto location = q_nilOrObjectForKey(element, "location")) {
      if (location->is_string()) return location->get<std::string>();
      return textForKey(element, "location");
    }
  }
  return std::nullopt;
}

QHttpResponseStatus statusRecord(const nlohmann::json& body) {
  return QHttpResponseStatus::initFromJSON(q_nilOrObjectForKey(body, "responseStatus"));
}

bool codeIs(const QHttpResponseStatus& record, const char* code) { return record.code() && *record.code() == code; }

std::shared_ptr<QGATracking> tracker() { return QGATracking::sharedInstance(); }

}  // namespace

std::optional<long> QSignInErrorMap::determineSignInErrorForCode(const std::optional<std::string>& code) {
  static const std::map<std::string, long> table = {
      {"QMG-00215", 100046}, {"QMG-00216", 100047},     {"QMG-00201", 100050}, {"QMG-00202", 100051},
      {"QMG-00203", 100053}, {"QMG-00204", 100054},     {"QMG-00205", 100055}, {"QMG-00209", 100056},
      {"QMG-00299", 100057}, {"refresh_token", 100052},
  };
  if (!code) return std::nullopt;
  auto it = table.find(*code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

long QSignInErrorMap::determineChallengeErrorForCode(const std::optional<std::string>& code) {
  static const std::map<std::string, long> table = {
      {"QMG-00201", 100050}, {"QMG-00208", 100062}, {"QMG-00202", 100051}, {"QMG-00203", 100053},
      {"QMG-00204", 100054}, {"QMG-00205", 100055}, {"QMG-00207", 100063}, {"QMG-00209", 100064},
      {"QMG-00210", 100065}, {"QMG-00211", 100066}, {"QMG-00297", 100067}, {"QMG-00299", 100068},
  };
  if (!code) return 100060;
  auto it = table.find(*code);
  return it == table.end() ? 100060 : it->second;
}

nlohmann::json QSignInErrorMap::statusSource(const nlohmann::json& body) {
  auto status = q_nilOrObjectForKey(body, "responseStatus");
  if (status && status->is_object() && !status->empty()) return *status;
  return body;
}

long QSignInErrorMap::failureReasonNumber(const nlohmann::json& body) {
  auto reason = textForKey(body, "challengeFailureReason");
  if (!reason) return 0;
  std::string text = *reason;
  for (std::size_t pos = text.find("QMG-"); pos != std::string::npos; pos = text.find("QMG-", pos)) {
    text.erase(pos, 4);
  }
  return leadingInteger(text);
}

long QSignInErrorMap::tokenGrantFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  auto error = tokenError(failure.body);
  if (!error) return 100059;
  tracker()->setError_code(textForKey(*error, "status"));
  if (auto location = firstLocation(*error)) {
    tracker()->setError_message(location);
    if (auto code = determineSignInErrorForCode(location)) return *code;
  }
  auto reason = q_stringForKey(*error, "reason");
  if (reason == "invalid_grant") return 100046;
  if (reason == "invalid_grant_loginlockout") return 100050;
  return 100059;
}

long QSignInErrorMap::challengeGrantFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  auto error = tokenError(failure.body);
  if (!error) return 100060;
  auto location = firstLocation(*error);
  tracker()->setError_code(std::to_string(integerForKey(*error, "status").value_or(failure.httpStatus)));
  tracker()->setError_message(location.value_or(""));
  if (location) return determineChallengeErrorForCode(location);
  auto reason = q_stringForKey(*error, "reason");
  if (reason == "invalid_grant") return 100063;
  if (reason == "invalid_grant_loginlockout") return 100061;
  return 100060;
}

long QSignInErrorMap::answerCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const nlohmann::json source = statusSource(failure.body);
  auto code = textForKey(source, "code");
  tracker()->setError_code(std::to_string(integerForKey(source, "status").value_or(failure.httpStatus)));
  tracker()->setError_message(code);
  return determineChallengeErrorForCode(code);
}

long QSignInErrorMap::resetCodeRequestFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 404 && codeIs(record, "QMG-00297")) return 100069;
  if (status == 412 && codeIs(record, "QMG-00299")) return 100070;
  if (status == 403 && codeIs(record, "QMG-00201")) return 100070;
  if (status == 401 && codeIs(record, "9101")) return 100073;
  return 100072;
}

long QSignInErrorMap::resetCodeCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 403 && codeIs(record, "QMG-00214")) return 100074;
  if (status == 403 && codeIs(record, "QMG-00218")) return 100075;
  if (status == 403) return 100072;
  if (status == 401 && codeIs(record, "9101")) return 100073;
  return 100072;
}

std::optional<long> QSignInErrorMap::stepUpCodeRequestReply(const nlohmann::json& body, long httpStatus) {
  auto status = q_stringForKey(body, "challengeStatus");
  if (!status && httpStatus == 201) status = "SUCCESS";
  if (status == "SUCCESS") return std::nullopt;
  if (status == "FAILURE") {
    switch (failureReasonNumber(body)) {
      case 208:
      case 209:
        return 100104;
      case 289:
        return 100106;
      case 297:
        return 100105;
      default:
        return 100045;
    }
  }
  return 100045;
}

long QSignInErrorMap::stepUpCodeRequestFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  auto code = textForKey(statusSource(failure.body), "code");
  if (code == "QMG-00297") return 100069;
  if (code == "QMG-00289") return 100070;
  if (code == "QMG-00203" || code == "QMG-00204" || code == "QMG-00205") return 100071;
  if (failure.httpStatus == 401 && code == "9101") return 100073;
  return 100072;
}

std::optional<long> QSignInErrorMap::stepUpCodeCheckReply(const nlohmann::json& body) {
  auto status = q_stringForKey(body, "challengeStatus");
  if (status == "SUCCESS" || status == "ACCEPT_NEW_TERMS") return std::nullopt;
  if (status == "FAILURE") {
    switch (failureReasonNumber(body)) {
      case 208:
      case 209:
        return 100070;
      case 214:
        return 100074;
      case 218:
        return 100075;
      default:
        return 100072;
    }
  }
  return 100045;
}

long QSignInErrorMap::stepUpCodeCheckFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const QHttpResponseStatus record = statusRecord(failure.body);
  if (record.status() == 403 || record.status() == 423) return 100070;
  if (record.status() == 401 && codeIs(record, "9101")) return 100073;
  return 100072;
}

long QSignInErrorMap::newPasswordFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 403) return 100076;
  if (status == 406 && codeIs(record, "QMG-00218")) return 100075;
  if (status == 406) return 100077;
  if (status == 401 && codeIs(record, "9101")) return 100073;
  return 100072;
}

std::optional<long> QSignInErrorMap::resetLinkReply(const nlohmann::json& body) {
  if (statusRecord(body).code() == std::optional<std::string>("QMG-00297")) return 100069;
  return std::nullopt;
}

long QSignInErrorMap::resetLinkFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  auto code = textForKey(statusSource(failure.body), "code");
  if (code == "QMG-00297") return 100069;
  if (code == "QMG-00202") return 100070;
  if (code == "QMG-00203" || code == "QMG-00204" || code == "QMG-00205") return 100071;
  if (failure.httpStatus == 401 && code == "9101") return 100073;
  return 100072;
}

long QSignInErrorMap::combinedLoginFailure(const QSignInFailure& failure) {
  if (failure.transportErrorCode == kOffline) return 100043;
  const QHttpResponseStatus record = statusRecord(failure.body);
  const long status = record.status();
  if (status == 401 && codeIs(record, "9101")) return 100045;
  if (status == 403) return 100051;
  static const std::map<std::string, long> codes = {
      {"QMG-00215", 100046}, {"QMG-00216", 100047}, {"QMG-00201", 100050}, {"QMG-00202", 100051},
      {"QMG-00203", 100053}, {"QMG-00204", 100054}, {"QMG-00205", 100055}, {"QMG-00299", 100057},
  };
  if (record.code()) {
    if (auto it = codes.find(*record.code()); it != codes.end()) return it->second;
  }
  if (status == 400 || (status >= 402 && status <= 499) || (status >= 501 && status <= 599)) return 100044;
  return 100059;
}

}  // namespace quor
