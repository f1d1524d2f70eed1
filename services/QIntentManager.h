#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// The checkout intent of one checkout. Minimal for now: the session'\''s intent identifier and the cancel.
class QIntentManager {
 public:
  static std::shared_ptr<QIntentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();
  using CancelCompletion = std::function<void()>;

  const std::optional<std::string>& intentIdForSession() const { return intentIdForSession_; }
  void setIntentIdForSession(std::optional<std::string> id) { intentIdForSession_ = std::move(id); }
  // Cancels the intent on the service. Minimal for now: answers at once, or through the
  // installed canceller (tests).
  void cancelIntentWithCompletion(CancelCompletion completion, const std::string& intentId);
  void setCanceller(std::function<void(CancelCompletion, const std::string&)> canceller) { canceller_ = std::move(canceller); }

  QIntentManager() = default;
 private:
  std::optional<std::string> intentIdForSession_;
  std::function<void(CancelCompletion, const std::string&)> canceller_;
};

}  // namespace quor
