/*
 * Loads the answer row from its layout and, on each layout pass, stretches the content and the
 * field to the row's width and sets the label again.
 */
#include "flows/verify/QChallengeTypeInView.h"

#include "flows/verify/QCodeFlow.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TextField.h"
#include "ui/QGlobalFormTextField.h"

namespace quor {

std::shared_ptr<QChallengeTypeInView> QChallengeTypeInView::create() {
  auto view = std::make_shared<QChallengeTypeInView>(platform::Rect{0, 0, 375, kHeight});
  auto loaded = platform::LayoutLoader::loadLayout("QChallengeTypeInView", view);
  if (loaded && !loaded->topLevelViews.empty()) {
    // Only the first top-level view is used. When nothing loads, the row is returned without
    // content, so users of answerTextField() check it for null.
    view->content_ = loaded->topLevelViews.front();
    view->content_->setFrame(view->bounds());
    view->addSubview(view->content_);
  }
  return view;
}

void QChallengeTypeInView::bindLayout(platform::LayoutBinder &b) {
  b.outlet("questionLabel", questionLabel_);
  b.outlet("answerTextField", answerTextField_);
}

void QChallengeTypeInView::layoutSubviews() {
  platform::View::layoutSubviews();
  if (content_) content_->setFrame(bounds());
  if (answerTextField_) {
    platform::Rect f = answerTextField_->frame();
    // Only the width follows the row; position and height stay as the layout set them.
    answerTextField_->setFrame({f.x(), f.y(), bounds().width(), f.height()});
    answerTextField_->textField()->setAutocorrectionType(platform::AutocorrectionType::No);
  }
  if (questionLabel_) questionLabel_->setText(localized("Answer"));
}

}  // namespace quor
