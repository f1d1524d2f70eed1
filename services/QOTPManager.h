#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor {

// Holds the user name a one-time code was last requested for, while the code screens (entry,
// resend, new code, new password) follow each other. Process-wide; never dropped.
class QOTPManager {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QOTPManager> sharedInstance();

  // Called by the code request screens after a successful request.
  void setupUserName(const Text& userName) { userName_ = userName; }
  const Text& userName() const { return userName_; }
  void setUserName(Text userName) { userName_ = std::move(userName); }

  // The session status before a reset by code began (none while no reset is under way): a reset
  // abandoned before any sign-in puts it back.
  std::optional<std::int32_t> statusBeforeReset() const { return statusBeforeReset_; }
  void setStatusBeforeReset(std::optional<std::int32_t> status) { statusBeforeReset_ = status; }

 private:
  QOTPManager() = default;
  Text userName_;
  std::optional<std::int32_t> statusBeforeReset_;
};

}  // namespace quor
