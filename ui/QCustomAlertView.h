#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/ui/AttributedLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace quor {

// An in-screen consent panel: a title, a scrollable body whose words can be links, and the
// buttons "Agree" and "Disagree", over a dimmed backdrop covering the screen. The owner adds it to
// its view and removes it in its blocks; the panel never removes itself. Its content comes from
// the layout "QCustomAlertView" with the panel as owner.
class QCustomAlertView : public platform::View {
 public:
  using Block = std::function<void()>;
  using Content = std::variant<std::string, platform::AttributedString>;

  // The body is fitted this long after filling, once the owner has added and laid out the panel.
  static constexpr double kFitDelay = 0.01;

  // The platform's initialiser only; create() also loads the content.
  QCustomAlertView() = default;
  explicit QCustomAlertView(platform::Rect frame) : platform::View(frame) {}
  // The panel at `frame` (the owner's whole view), its content loaded.
  static std::shared_ptr<QCustomAlertView> create(platform::Rect frame);

  // Fills the panel: backdrop at alpha 0.2, title, body, link delegate, blocks, a scroll view
  // without bounce or indicators, the buttons' translated titles; the body is fitted 0.01 s later.
  void initializeWithTitle(const std::string& title, const Content& content, Block agreeAction, Block disagreeAction,
                           std::weak_ptr<platform::AttributedLabelDelegate> delegate);
  // Each runs its own block and nothing else.
  void agreeAction();
  void disagreeAction();

  std::shared_ptr<platform::AttributedLabel> contentLabel() const { return contentLabel_.lock(); }
  std::shared_ptr<platform::View> backgroundView() const { return backgroundView_.lock(); }
  std::shared_ptr<platform::Label> headerLabel() const { return headerLabel_.lock(); }
  std::shared_ptr<platform::Button> disagreeButton() const { return disagreeButton_.lock(); }
  std::shared_ptr<platform::Button> agreeButton() const { return agreeButton_.lock(); }
  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<platform::View> contentView() const { return contentView_.lock(); }
  const Block& agreeActionCallBack() const { return agreeActionCallBack_; }
  const Block& disagreeActionCallBack() const { return disagreeActionCallBack_; }
  std::shared_ptr<platform::AttributedLabelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<platform::AttributedLabelDelegate> delegate) { delegate_ = std::move(delegate); }

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override { loadContent(); }

 private:
  void fitBody();
  void loadContent();

  std::weak_ptr<platform::AttributedLabel> contentLabel_;
  std::weak_ptr<platform::View> backgroundView_;
  std::weak_ptr<platform::Label> headerLabel_;
  std::weak_ptr<platform::Button> disagreeButton_;
  std::weak_ptr<platform::Button> agreeButton_;
  std::weak_ptr<platform::ScrollView> scrollView_;
  std::weak_ptr<platform::View> contentView_;
  Block agreeActionCallBack_;
  Block disagreeActionCallBack_;
  std::weak_ptr<platform::AttributedLabelDelegate> delegate_;
  std::shared_ptr<platform::View> content_;
};

}  // namespace quor
