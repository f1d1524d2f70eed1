#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor {

class QReviewAndContinueViewController;

// Stand-in for the 3-D Secure screen: it keeps what the review screen hands it and never
// reports a result (the issuer's pages are not shown yet).
class QThreeDSAuthenticationViewController : public QViewController {
 public:
  QThreeDSAuthenticationViewController() : QViewController("QThreeDSAuthenticationViewController") {}

  const std::optional<std::string>& acsURL() const { return acsURL_; }
  void setAcsURL(std::optional<std::string> v) { acsURL_ = std::move(v); }
  const std::optional<std::string>& payload() const { return payload_; }
  void setPayload(std::optional<std::string> v) { payload_ = std::move(v); }
  const std::optional<std::string>& cardBrand() const { return cardBrand_; }
  void setCardBrand(std::optional<std::string> v) { cardBrand_ = std::move(v); }
  std::shared_ptr<QReviewAndContinueViewController> parentVC() const { return parentVC_.lock(); }
  void setParentVC(const std::shared_ptr<QReviewAndContinueViewController>& v) { parentVC_ = v; }

 private:
  std::optional<std::string> acsURL_, payload_, cardBrand_;
  std::weak_ptr<QReviewAndContinueViewController> parentVC_;
};

}  // namespace quor
