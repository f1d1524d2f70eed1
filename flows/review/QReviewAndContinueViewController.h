#pragma once

#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor {

// The review screen. Minimal for now: the banner it is opened with; the screen itself comes with
// the review work.
class QReviewAndContinueViewController : public QViewController {
 public:
  QReviewAndContinueViewController() : QViewController("QReviewAndContinueViewController") { setTitle("Review"); }
  std::string className() const override { return "QReviewAndContinueViewController"; }

  const std::optional<std::string>& bannerMessage() const { return bannerMessage_; }
  void setBannerMessage(std::optional<std::string> message) { bannerMessage_ = std::move(message); }

 private:
  std::optional<std::string> bannerMessage_;
};

}  // namespace quor
