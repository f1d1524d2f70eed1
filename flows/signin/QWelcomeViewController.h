#pragma once

#include <memory>

#include "ui/QViewController.h"

namespace quor {

// The merchant's welcome screen in front of sign-in or sign-up. Minimal for now: the screen it
// leads to; the screen itself comes with the welcome work.
class QWelcomeViewController : public QViewController {
 public:
  QWelcomeViewController();
  std::string className() const override { return "QWelcomeViewController"; }

  std::shared_ptr<QViewController> nextController() const { return nextController_; }
  void setNextController(std::shared_ptr<QViewController> next) { nextController_ = std::move(next); }

 private:
  std::shared_ptr<QViewController> nextController_;
};

}  // namespace quor
