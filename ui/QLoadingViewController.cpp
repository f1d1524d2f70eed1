#include "ui/QLoadingViewController.h"

#include "platform/base/Singleton.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/Window.h"
#include "records/QSessionController.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

// Main thread only, as every caller is. Never destroyed at exit, so no overlay outlives the
// notification centre it unsubscribes from.
platform::SingletonSlot<QLoadingViewController>& slot() {
  static auto* slot = new platform::SingletonSlot<QLoadingViewController>("QLoadingViewController");
  return *slot;
}

}  // namespace

QLoadingViewController::QLoadingViewController() : QViewController("QLoadingViewController") {}

std::shared_ptr<QLoadingViewController> QLoadingViewController::sharedInstance() {
  return slot().get([] { return std::make_shared<QLoadingViewController>(); });
}

void QLoadingViewController::selfDestruct() { slot().reset(); }

void QLoadingViewController::bindLayout(platform::LayoutBinder& binder) {
  QViewController::bindLayout(binder);
  binder.outlet("containerView", containerView_);
  binder.outlet("activityIndicator", activityIndicator_);
}

void QLoadingViewController::positionView() {
  auto window = platform::Application::sharedApplication().keyWindow();
  auto overlay = view();
  if (QSessionController::isIPad()) {
    auto manager = QSessionController::sharedInstance();
    if (manager->sdkPresented()) {
      platform::Rect f = overlay->frame();
      overlay->setFrame({f.x(), f.y(), QSessionController::sdkWindowWidth(),
                         QSessionController::sdkWindowHeight() + manager->sdkNavBarHeight()});
    } else if (window) {
      overlay->setFrame(window->frame());
    }
  }
  if (window) overlay->setCenter(window->center());
}

void QLoadingViewController::showSpinner() {
  auto window = platform::Application::sharedApplication().keyWindow();
  auto overlay = view();
  if (activityIndicator_) activityIndicator_->startAnimating();
  positionView();
  overlay->setAlpha(0);
  if (window) window->addSubview(overlay);

  std::weak_ptr<QLoadingViewController> weak = std::static_pointer_cast<QLoadingViewController>(shared_from_this());
  platform::View::animateWithDuration(
      0.1,
      [overlay, window] {
        overlay->setAlpha(1);
        if (window) window->setUserInteractionEnabled(false);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self || !self->activityIndicator_) return;
        auto spinner = self->activityIndicator_;
        spinner->setAccessibilityLabel(QLocalizedString::localizedStringForKey("Loading", std::nullopt));
        spinner->setAccessibilityValue("");
        spinner->setAccessibilityHint(
            QLocalizedString::localizedStringForKey("We are processing your request.", std::nullopt));
        spinner->setAccessibilityTraits(platform::kAccessibilityTraitNone);
        self->updateViewForAccessibilityOperation(1, spinner, std::nullopt);
      });
  ++spinnerLoadCount_;
}

void QLoadingViewController::hideSpinner() {
  --spinnerLoadCount_;
  if (spinnerLoadCount_ > 0) return;
  if (activityIndicator_) activityIndicator_->stopAnimating();
  if (auto overlay = viewIfLoaded(); overlay && overlay->superview()) overlay->removeFromSuperview();
  if (auto window = platform::Application::sharedApplication().keyWindow()) window->setUserInteractionEnabled(true);
  spinnerLoadCount_ = 0;
}

}  // namespace quor
