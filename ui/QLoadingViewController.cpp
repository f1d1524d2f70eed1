/*
 * Raises and lowers one shared spinner overlay over the key window by counting shows and hides.
 * One count keeps the overlay up, a second tells how many of those shows also block touches, and
 * the window's interaction flag follows the second. Each show must be paired with the hide of the
 * same kind, or the two counts drift apart until the last hide clears both.
 */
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
platform::SingletonSlot<QLoadingViewController>& loadingScreenSlot() {
  static auto* loadingScreenSlot = new platform::SingletonSlot<QLoadingViewController>("QLoadingViewController");
  return *loadingScreenSlot;
}

}  // namespace

QLoadingViewController::QLoadingViewController() : QViewController("QLoadingViewController") {}

std::shared_ptr<QLoadingViewController> QLoadingViewController::sharedInstance() {
  return loadingScreenSlot().get([] { return std::make_shared<QLoadingViewController>(); });
}

// The counts live in the instance, so a fresh overlay starts at zero. A caller that kept the old
// pointer goes on counting on the old overlay, so fetch sharedInstance for each use.
void QLoadingViewController::selfDestruct() { loadingScreenSlot().reset(); }

void QLoadingViewController::bindLayout(platform::LayoutBinder& binder) {
  QViewController::bindLayout(binder);
  binder.outlet("containerView", containerView_);
  binder.outlet("activityIndicator", activityIndicator_);
}

void QLoadingViewController::positionView() {
  auto window = platform::Application::sharedApplication().keyWindow();
  auto overlay = view();
  // On a tablet the overlay covers the SDK's own window plus its navigation bar while that is
  // presented, else the whole key window. On other devices the size is left alone and only the
  // centre is set.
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

void QLoadingViewController::showSpinner() { raise(true); }

void QLoadingViewController::showSpinnerKeepingTouches() { raise(false); }

void QLoadingViewController::hideSpinner() {
  // The guard keeps an unmatched hide from taking the count below zero, which would cancel out a
  // later blocking show.
  if (touchBlockingCount_ > 0) --touchBlockingCount_;
  lower();
}

void QLoadingViewController::hideSpinnerKeepingTouches() { lower(); }

void QLoadingViewController::raise(bool blocksTouches) {
  auto window = platform::Application::sharedApplication().keyWindow();
  // Loading the view binds the outlets, so this comes before the spinner is used.
  auto overlay = view();
  if (activityIndicator_) activityIndicator_->startAnimating();
  positionView();
  // Every show restarts the fade from clear, also when the overlay is already up.
  overlay->setAlpha(0);
  if (window) window->addSubview(overlay);
  // Counted before the animation starts, because its block reads this count through
  // applyTouchBlocking.
  if (blocksTouches) ++touchBlockingCount_;

  // The blocks hold the controller weakly, so a running fade does not keep it alive after
  // selfDestruct.
  std::weak_ptr<QLoadingViewController> weak = std::static_pointer_cast<QLoadingViewController>(shared_from_this());
  platform::View::animateWithDuration(
      0.1,
      [overlay, weak] {
        overlay->setAlpha(1);
        if (auto self = weak.lock()) self->applyTouchBlocking();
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

void QLoadingViewController::lower() {
  --spinnerLoadCount_;
  // With one plain and one touch-keeping show up, the counts are 2 and 1. A hideSpinner makes them
  // 1 and 0: the spinner stays, but touches pass again. The next hide takes the overlay down.
  if (spinnerLoadCount_ > 0) {
    applyTouchBlocking();
    return;
  }
  if (activityIndicator_) activityIndicator_->stopAnimating();
  if (auto overlay = viewIfLoaded(); overlay && overlay->superview()) overlay->removeFromSuperview();
  // The window outlives the overlay, so its touches must be given back here.
  if (auto window = platform::Application::sharedApplication().keyWindow()) window->setUserInteractionEnabled(true);
  // A hide without a show brings the count to -1 and also ends here; the reset stops that debt
  // from swallowing the next show.
  spinnerLoadCount_ = 0;
  touchBlockingCount_ = 0;
}

void QLoadingViewController::applyTouchBlocking() {
  const bool blocks = touchBlockingCount_ > 0;
  // A non-blocking overlay lets every touch through to what lies under it.
  if (auto overlay = viewIfLoaded()) overlay->setUserInteractionEnabled(blocks);
  if (auto window = platform::Application::sharedApplication().keyWindow()) window->setUserInteractionEnabled(!blocks);
}

}  // namespace quor
