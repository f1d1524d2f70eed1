#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace quor::platform {
class Label;
}

namespace quor {

class QGlobalFormTextField;

// One answer row of the security-question screen: a label and the answer field,
// loaded from the layout "QChallengeTypeInView" (the view is the layout's
// owner).
class QChallengeTypeInView : public platform::View {
 public:
  static constexpr double kHeight = 67;

  QChallengeTypeInView() = default;
  explicit QChallengeTypeInView(platform::Rect frame) : platform::View(frame) {}
  // A view with its layout loaded.
  static std::shared_ptr<QChallengeTypeInView> create();

  void bindLayout(platform::LayoutBinder &binder) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label> &questionLabel() const { return questionLabel_; }
  const std::shared_ptr<QGlobalFormTextField> &answerTextField() const { return answerTextField_; }

 private:
  std::shared_ptr<platform::View> content_;
  std::shared_ptr<platform::Label> questionLabel_;
  std::shared_ptr<QGlobalFormTextField> answerTextField_;
};

}  // namespace quor
