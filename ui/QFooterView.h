#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "ui/QFooterViewProtocol.h"

namespace quor {

// The legal footer under a form: three links (Terms, Privacy, Cookies) that tell the screen
// showing it, which opens the matching page. Its contents come from the layout file
// "QFooterView", loaded once, with the footer as owner.
class QFooterView : public platform::View {
 public:
  // The platform's initialiser alone: a footer made with create() or read from a layout file
  // also loads its contents.
  QFooterView();
  explicit QFooterView(platform::Rect frame);
  ~QFooterView() override;
  static std::shared_ptr<QFooterView> create(platform::Rect frame = {});

  std::shared_ptr<QFooterViewProtocol> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QFooterViewProtocol> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<platform::Button> termsButton() const { return termsButton_.lock(); }
  std::shared_ptr<platform::Button> privacyButton() const { return privacyButton_.lock(); }
  std::shared_ptr<platform::Button> cookiesButton() const { return cookiesButton_.lock(); }
  const std::shared_ptr<platform::View>& footerTopBorderView() const { return footerTopBorderView_; }
  const std::shared_ptr<platform::View>& viewFromXib() const { return viewFromXib_; }

  void addViewFromXib();
  void layoutSubviews() override;
  virtual void setupLocalizedText();
  void setupView();

  void termsButtonClicked(platform::Button* button);
  void privacyButtonClicked(platform::Button* button);
  void cookiesButtonClicked(platform::Button* button);

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  // "delegate": "owner" in a layout file makes the screen that owns it answer its links.
  void applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) override;

 private:
  std::weak_ptr<QFooterViewProtocol> delegate_;
  std::weak_ptr<platform::Button> termsButton_;
  std::weak_ptr<platform::Button> privacyButton_;
  std::weak_ptr<platform::Button> cookiesButton_;
  std::shared_ptr<platform::View> footerTopBorderView_;
  std::shared_ptr<platform::View> viewFromXib_;
};

}  // namespace quor
