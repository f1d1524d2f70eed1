#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "flows/signin/QUpdatedTCViewController.h"

namespace quor {

// The re-authorisation variant of the updated-terms screen. Minimal for now: it keeps the pending
// action of the re-authentication and the screen to follow; the old access token is the token
// manager's snapshot, never held here.
class QReauthorizeUpdatedTCViewController : public QUpdatedTCViewController {
 public:
  explicit QReauthorizeUpdatedTCViewController(std::optional<nlohmann::json> guidsArray)
      : QUpdatedTCViewController(std::move(guidsArray)) {}
  std::string className() const override { return "QReauthorizeUpdatedTCViewController"; }

  const std::function<void()>& delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(std::function<void()> activity) { delegateFunctionActivity_ = std::move(activity); }

 private:
  std::function<void()> delegateFunctionActivity_;
};

}  // namespace quor
