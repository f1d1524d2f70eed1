/*
 * Fills a footer from a layout file and turns taps on its three links into delegate calls. Loading
 * goes through addViewFromXib, reached from create() or from awakeFromLayout, with the footer as
 * owner so that bindLayout can offer its outlets and actions by name. Each layout pass then fits
 * the loaded view to the bounds and reapplies font, colours and localized text. The buttons and
 * the delegate are held weakly, so they are checked before each use.
 */
#include "ui/QFooterView.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ViewClassRegistry.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"

namespace quor {

namespace {

// Layout files name the footer by its class; a footer read from one loads its contents as it wakes.
const bool kFooterViewRegistered = [] {
  platform::ViewClassRegistry::registerClass<QFooterView>("QFooterView");
  return true;
}();

}  // namespace

QFooterView::QFooterView() : QFooterView(platform::Rect{}) {}

QFooterView::QFooterView(platform::Rect frame) : platform::View(frame) { (void)kFooterViewRegistered; }

QFooterView::~QFooterView() {
  // Both pointers stay null when no layout was loaded, for instance on a footer made with a
  // constructor alone.
  if (footerTopBorderView_) footerTopBorderView_->removeFromSuperview();
  if (viewFromXib_) viewFromXib_->removeFromSuperview();
}

std::shared_ptr<QFooterView> QFooterView::create(platform::Rect frame) {
  auto footer = std::make_shared<QFooterView>(frame);
  // Loading has to wait until make_shared returns: weak_from_this() is still empty while the
  // constructor runs, and addViewFromXib would then give up without loading.
  footer->addViewFromXib();
  return footer;
}

void QFooterView::awakeFromLayout() {
  platform::View::awakeFromLayout();
  addViewFromXib();
}

void QFooterView::applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) {
  platform::View::applyLayoutProperties(node, context);
  // With any other value, or none, the current delegate stays. An owner that does not implement
  // QFooterViewProtocol casts to null, which leaves the footer without a delegate.
  if (platform::LayoutContext::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<QFooterViewProtocol>(context.owner));
}

void QFooterView::bindLayout(platform::LayoutBinder& binder) {
  // These names must match the ones used in the layout file.
  binder.outlet("termsButton", termsButton_);
  binder.outlet("privacyButton", privacyButton_);
  binder.outlet("cookiesButton", cookiesButton_);
  binder.outlet("footerTopBorderView", footerTopBorderView_);
  // A sender that is not a Button reaches the handler as null, so the delegate can be given a null
  // button.
  binder.action("termsButtonClicked",
                [this](platform::Control& c) { termsButtonClicked(dynamic_cast<platform::Button*>(&c)); });
  binder.action("privacyButtonClicked",
                [this](platform::Control& c) { privacyButtonClicked(dynamic_cast<platform::Button*>(&c)); });
  binder.action("cookiesButtonClicked",
                [this](platform::Control& c) { cookiesButtonClicked(dynamic_cast<platform::Button*>(&c)); });
}

void QFooterView::addViewFromXib() {
  // Makes repeated calls harmless, so create() and a later awakeFromLayout cannot add the contents
  // twice.
  if (viewFromXib_) return;
  auto self = std::static_pointer_cast<QFooterView>(weak_from_this().lock());
  if (!self) return;
  auto loaded = platform::LayoutLoader::loadLayout("QFooterView", self);
  // A failed or empty load leaves viewFromXib_ null, so a later call tries again.
  if (!loaded || loaded->topLevelViews.empty()) return;
  viewFromXib_ = loaded->topLevelViews.front();
  viewFromXib_->setFrame(bounds());
  addSubview(viewFromXib_);
}

void QFooterView::layoutSubviews() {
  platform::View::layoutSubviews();
  // The contents follow the footer's size, as their resizing mask would have them do.
  if (viewFromXib_) viewFromXib_->setFrame(bounds());
  // Styling is repeated on every pass, so a title, hint or colour set on a link from outside lasts
  // only until the next layout.
  setupView();
}

void QFooterView::setupView() {
  const auto link = platform::Color::rgba(0, 62 / 255.0, 169 / 255.0, 1);
  // The link colour at half opacity, shared by the selected and highlighted states.
  const auto pressed = platform::Color::rgba(0, 62 / 255.0, 169 / 255.0, 0.5);
  for (const auto& button : {termsButton(), privacyButton(), cookiesButton()}) {
    if (!button) continue;
    if (auto label = button->titleLabel()) label->setFont(QFontManager::SDKFont(9));
    button->setTitleColor(link, platform::kControlStateNormal);
    button->setTitleColor(pressed, platform::kControlStateSelected);
    button->setTitleColor(pressed, platform::kControlStateHighlighted);
  }
  setupLocalizedText();
}

void QFooterView::setupLocalizedText() {
  struct Link {
    std::shared_ptr<platform::Button> button;
    const char* title;
    const char* hint;
  };
  // The English text is what gets passed to localized(), so rewording it here also changes the
  // lookup.
  const Link links[] = {{termsButton(), "Terms", "Double tap to load terms of service."},
                        {privacyButton(), "Privacy", "Double tap to load privacy policies."},
                        {cookiesButton(), "Cookies", "Double tap to load cookie policies."}};
  for (const auto& l : links) {
    if (!l.button) continue;
    l.button->setTitle(localized(l.title), platform::kControlStateNormal);
    l.button->setAccessibilityHint(localized(l.hint));
  }
}

void QFooterView::termsButtonClicked(platform::Button* button) {
  // With no delegate, or one already destroyed, the tap is dropped.
  if (auto d = delegate()) d->footerViewDidClickTermsButton(*this, button);
}

void QFooterView::privacyButtonClicked(platform::Button* button) {
  if (auto d = delegate()) d->footerViewDidClickPrivacyButton(*this, button);
}

void QFooterView::cookiesButtonClicked(platform::Button* button) {
  if (auto d = delegate()) d->footerViewDidClickCookiesButton(*this, button);
}

}  // namespace quor
