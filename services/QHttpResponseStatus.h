#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor {

// The service's status record, read from a reply body's "responseStatus".
class QHttpResponseStatus {
 public:
  // `json` is the "responseStatus" member (absent when the reply had none). Never fails: a
  // member of the wrong type reads as absent.
  static QHttpResponseStatus initFromJSON(const std::optional<nlohmann::json>& json);

  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& info() const { return info_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::optional<std::string>& severity() const { return severity_; }
  std::int32_t status() const { return status_; }

  void setCode(std::optional<std::string> v) { code_ = std::move(v); }
  void setInfo(std::optional<std::string> v) { info_ = std::move(v); }
  void setMessage(std::optional<std::string> v) { message_ = std::move(v); }
  void setSeverity(std::optional<std::string> v) { severity_ = std::move(v); }
  void setStatus(std::int32_t v) { status_ = v; }

 private:
  std::optional<std::string> code_;
  std::optional<std::string> info_;
  std::optional<std::string> message_;
  std::optional<std::string> severity_;
  std::int32_t status_ = 0;
};

}  // namespace quor
