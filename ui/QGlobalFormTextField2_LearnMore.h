#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "ui/QGlobalFormTextField_GA.h"

namespace quor {

// A form field with a "(?)" button at its right edge that runs the owner's block; the owner may
// keep its errors from being drawn.
class QGlobalFormTextField2_LearnMore : public QGlobalFormTextField_GA {
 public:
  void setCompletionBlock(std::function<void()> block) { tapLearnMoreButtonBlock_ = std::move(block); }
  void suppressError() { setCustomSupressErrorShowing(true); }
  void allowErrorShowing() { setCustomSupressErrorShowing(false); }
  void tapLearnMoreButton();
  const std::shared_ptr<platform::Button>& learnMoreButton() const { return learnMoreButton_; }

  void setupView() override;
  // Pins the button 20 points inside the trailing edge and 13 points above the bottom (20 x 20).
  void updateConstraints();
  void layoutSubviews() override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::shared_ptr<platform::Button> learnMoreButton_;
  std::function<void()> tapLearnMoreButtonBlock_;
};

}  // namespace quor
