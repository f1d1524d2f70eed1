#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/QViewController.h"

namespace quor {

// The updated-terms screen a sign-in leads to when the service asks for new terms. Minimal for
// now: the terms entries it is given; the screen itself comes with the updated-terms work.
class QUpdatedTCViewController : public QViewController {
 public:
  explicit QUpdatedTCViewController(std::optional<nlohmann::json> guidsArray)
      : QViewController("QUpdatedTCViewController"), guidsArray_(std::move(guidsArray)) {
    setTitle("Terms");
  }
  std::string className() const override { return "QUpdatedTCViewController"; }

  const std::optional<nlohmann::json>& guidsArray() const { return guidsArray_; }

 private:
  std::optional<nlohmann::json> guidsArray_;
};

}  // namespace quor
