/*
 * Loads the panel's views from a layout, fills them with the caller's texts and blocks, and sizes
 * the scrolling body a moment later. The content has to be loaded before it is filled, since
 * filling skips a view that isn't there. The layout's button actions lead through agreeAction()
 * and disagreeAction() to the stored blocks. The outlets are weak, so their users lock and test
 * them first.
 */
#include "ui/QCustomAlertView.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "text/QLocalizedString.h"

namespace quor {

std::shared_ptr<QCustomAlertView> QCustomAlertView::create(platform::Rect frame) {
  auto panel = std::make_shared<QCustomAlertView>(frame);
  panel->loadContent();
  return panel;
}

void QCustomAlertView::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("contentLabel", contentLabel_);
  binder.outlet("backgroundView", backgroundView_);
  binder.outlet("headerLabel", headerLabel_);
  binder.outlet("disagreeButton", disagreeButton_);
  binder.outlet("agreeButton", agreeButton_);
  binder.outlet("scrollView", scrollView_);
  binder.outlet("contentView", contentView_);
  binder.action("agreeAction", [this] { agreeAction(); });
  binder.action("disagreeAction", [this] { disagreeAction(); });
}

void QCustomAlertView::loadContent() {
  // Reached from create() and from awakeFromLayout(); whichever comes second finds the content in
  // place and leaves it.
  if (content_) return;
  auto loaded = platform::LayoutLoader::loadLayout("QCustomAlertView", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) content_ = loaded->topLevelViews.front();
  // An empty view stands in when the layout gives none, so the lines below can rely on content_.
  if (!content_) content_ = std::make_shared<platform::View>();
  content_->setFrame(bounds());
  if (auto backdrop = backgroundView()) backdrop->setFrame(bounds());
  addSubview(content_);
}

void QCustomAlertView::initializeWithTitle(const std::string& title, const Content& content, Block agreeAction,
                                           Block disagreeAction,
                                           std::weak_ptr<platform::AttributedLabelDelegate> delegate) {
  if (auto backdrop = backgroundView()) backdrop->setAlpha(0.2);
  if (auto header = headerLabel()) header->setText(title);
  if (auto body = contentLabel()) {
    if (const auto* plain = std::get_if<std::string>(&content))
      body->setText(*plain);
    else
      body->setAttributedText(std::get<platform::AttributedString>(content));
    body->setDelegate(delegate);
  }
  delegate_ = delegate;
  agreeActionCallBack_ = std::move(agreeAction);
  disagreeActionCallBack_ = std::move(disagreeAction);
  if (auto scroll = scrollView()) {
    scroll->setBounces(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
  }
  if (auto agree = agreeButton())
    agree->setTitle(QLocalizedString::localizedStringForKey("Agree", std::nullopt), platform::kControlStateNormal);
  if (auto disagree = disagreeButton())
    disagree->setTitle(QLocalizedString::localizedStringForKey("Disagree", std::nullopt),
                       platform::kControlStateNormal);
  // The delayed call must neither keep the panel alive nor touch it once the owner has dropped it;
  // in that case the lock fails and nothing is fitted.
  std::weak_ptr<platform::View> weak = weak_from_this();
  platform::DispatchQueue::main().after(kFitDelay, [weak] {
    if (auto self = std::static_pointer_cast<QCustomAlertView>(weak.lock())) self->fitBody();
  });
}

void QCustomAlertView::fitBody() {
  auto scroll = scrollView();
  auto body = contentLabel();
  if (!scroll || !body) return;
  // The height the body's text needs at its width (what the layout solver would give it).
  platform::Rect f = body->frame();
  double needed = body->sizeThatFits({f.width(), 0}).height;
  body->setFrame({f.x(), f.y(), f.width(), needed});
  f = body->frame();
  double visible = scroll->frame().height();
  // A short body is stretched to the visible height: text needing 120 in a scroll view of 300 gets
  // 300 and no indicator. Text needing 500 keeps 500, so it scrolls and the indicator switched off
  // during filling comes back.
  if (visible > f.height()) body->setFrame({f.x(), f.y(), f.width(), visible});
  scroll->setContentSize(body->frame().size);
  if (scroll->contentSize().height > visible) scroll->setShowsVerticalScrollIndicator(true);
}

void QCustomAlertView::agreeAction() {
  // An empty block is allowed and makes the button do nothing; calling an empty std::function
  // would throw.
  if (agreeActionCallBack_) agreeActionCallBack_();
}

void QCustomAlertView::disagreeAction() {
  if (disagreeActionCallBack_) disagreeActionCallBack_();
}

}  // namespace quor
