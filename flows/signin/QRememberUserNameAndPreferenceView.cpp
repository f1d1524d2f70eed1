/*
 * Shows a small panel explaining what remembering the user name means. On waking from its layout
 * the panel looks up its labels and close button by layout name and wires the button to itself.
 * Showing it builds a new backdrop, places both views on the key window and requests a layout
 * pass, which fills in the texts. The button, the backdrop tap and the accessibility call all end
 * in removeBackdropAndPanel. The panel owns its backdrop but holds its labels and button weakly,
 * since they belong to the view tree.
 */
#include "flows/signin/QRememberUserNameAndPreferenceView.h"

#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewClassRegistry.h"
#include "platform/ui/Window.h"
#include "services/analytics/QGATracking.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

// Registration happens while static objects are initialized, so the class can be found by its name
// when a layout is loaded. The lambda returns true merely to give the constant a value.
const bool kRememberViewRegistered = [] {
  platform::ViewClassRegistry::registerClass<QRememberUserNameAndPreferenceView>("QRememberUserNameAndPreferenceView");
  return true;
}();

// The view of the subtree named `name` in its layout, if it has the wanted class.
template <typename T>
std::shared_ptr<T> findNamed(const std::shared_ptr<platform::View>& root, const std::string& name) {
  // A std::function is used because a lambda needs a name to call itself. The search goes depth
  // first and does not test the root itself. A view with the right name but the wrong class does
  // not end it: a label named "closeButton" is passed over when a button is wanted, and its own
  // subviews are still searched. The root must not be null.
  std::function<std::shared_ptr<T>(const std::shared_ptr<platform::View>&)> walk =
      [&](const std::shared_ptr<platform::View>& v) -> std::shared_ptr<T> {
    for (const auto& sub : v->subviews()) {
      if (sub->layoutName() == name) {
        if (auto typed = std::dynamic_pointer_cast<T>(sub)) return typed;
      }
      if (auto found = walk(sub)) return found;
    }
    return nullptr;
  };
  return walk(root);
}

}  // namespace

// Starts with an empty frame, as the real size and position are set when the panel is shown.
QRememberUserNameAndPreferenceView::QRememberUserNameAndPreferenceView()
    : QRememberUserNameAndPreferenceView(platform::Rect{}) {}

QRememberUserNameAndPreferenceView::QRememberUserNameAndPreferenceView(platform::Rect frame) : platform::View(frame) {
  (void)kRememberViewRegistered;
}

// This text and the two below serve both the labels and the accessibility label, so what is read
// aloud matches what is on screen.
std::string QRememberUserNameAndPreferenceView::titleText() {
  return localized("Personalize your experience with Quor Riduvori");
}

std::string QRememberUserNameAndPreferenceView::firstParagraphText() {
  return localized("Your username will be remembered on this device. Enter only your password when signing in.");
}

std::string QRememberUserNameAndPreferenceView::secondParagraphText() {
  return localized(
      "Quor Riduvori will display your credit or debit card design providing you with a more personalized shopping "
      "experience.");
}

void QRememberUserNameAndPreferenceView::awakeFromLayout() {
  // shared_from_this needs the panel to be owned by a shared_ptr already, so waking cannot be done
  // from the constructor.
  auto self = shared_from_this();
  titleLabel_ = findNamed<platform::Label>(self, "userNameAndPreferenceTitleLabel");
  description1_ = findNamed<platform::Label>(self, "userNameAndPreferenceDescriptionLabel1");
  description2_ = findNamed<platform::Label>(self, "userNameAndPreferenceDescriptionLabel2");
  auto close = findNamed<platform::Button>(self, "closeButton");
  closeButton_ = close;
  if (close) {
    // The panel, not the screen that loaded it, answers its button.
    std::weak_ptr<platform::View> weak = self;
    // The handler captures a weak pointer because the panel's view tree holds the button: a strong
    // one would make the panel keep itself alive.
    close->addTarget(
        this,
        [weak](platform::Control&) {
          if (auto panel = std::static_pointer_cast<QRememberUserNameAndPreferenceView>(weak.lock())) {
            panel->closeRememberPreferenceView();
          }
        },
        platform::kControlEventTouchUpInside);
  }
}

void QRememberUserNameAndPreferenceView::showRememberUserNameAndPreferencesView() {
  auto window = platform::Application::sharedApplication().keyWindow();
  // Without a key window nothing is built or changed.
  if (!window) return;
  backGroundOverlay_ = std::make_shared<platform::View>(window->frame());
  backGroundOverlay_->setBackgroundColor(platform::Color::blackColor());
  backGroundOverlay_->layer().opacity = kBackdropOpacity;
  backGroundOverlay_->setIsAccessibilityElement(true);
  std::weak_ptr<platform::View> weak = shared_from_this();
  // The panel owns the backdrop, which owns the recognizer, so a strong capture here would close a
  // cycle and neither view would be released.
  backGroundOverlay_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& recognizer) {
        if (auto panel = std::static_pointer_cast<QRememberUserNameAndPreferenceView>(weak.lock())) {
          panel->handleSingleTap(recognizer);
        }
      }));

  const platform::Rect windowFrame = window->frame();
  // The size is set first and the centre afterwards, which moves the panel without resizing it. In
  // a 390 x 844 window at the origin the centre is (195, 422), so the panel spans x 55 to 335 and
  // y 282 to 562. The window's own origin is added for windows that do not start at 0.
  setFrame({0, 0, kPanelSide, kPanelSide});
  setCenter({windowFrame.x() + windowFrame.width() / 2, windowFrame.y() + windowFrame.height() / 2});
  // Over everything, the navigation bar included.
  window->addSubview(backGroundOverlay_);
  // Added after the backdrop so that it lies above it and its button receives touches.
  window->addSubview(shared_from_this());
  layer().cornerRadius = kCornerRadius;
  QGATracking::sharedInstance()->loadModalwithEvent(std::nullopt, std::nullopt, std::nullopt,
                                                    std::string("Remember Me"), std::nullopt);
  // Requests the layout pass in which layoutSubviews writes the texts.
  setNeedsLayout();
}

void QRememberUserNameAndPreferenceView::handleSingleTap(platform::GestureRecognizer& recognizer) {
  // The null test covers a call made before the panel was first shown.
  if (backGroundOverlay_ && recognizer.view() == backGroundOverlay_) removeBackdropAndPanel();
}

void QRememberUserNameAndPreferenceView::removeUserNameAndPreferencesForAccessbility() { removeBackdropAndPanel(); }

void QRememberUserNameAndPreferenceView::closeRememberPreferenceView() { removeBackdropAndPanel(); }

void QRememberUserNameAndPreferenceView::removeBackdropAndPanel() {
  // The window holds the panel while shown: keep it alive until this call returns.
  auto keep = shared_from_this();
  // The pointer is not cleared, so backGroundOverlay() still returns the removed view until the
  // next showing replaces it.
  if (backGroundOverlay_) backGroundOverlay_->removeFromSuperview();
  removeFromSuperview();
}

void QRememberUserNameAndPreferenceView::layoutSubviews() {
  platform::View::layoutSubviews();
  // The texts are written on each layout pass, and a label that was not found or is already gone
  // gives a null pointer and is skipped.
  if (auto label = userNameAndPreferenceTitleLabel()) label->setText(titleText());
  if (auto label = userNameAndPreferenceDescriptionLabel1()) label->setText(firstParagraphText());
  if (auto label = userNameAndPreferenceDescriptionLabel2()) label->setText(secondParagraphText());
  if (auto button = closeButton()) button->setTitle(localized("Close"));
}

std::string QRememberUserNameAndPreferenceView::accessibilityLabel() const {
  // Built from the text functions instead of the labels, so it is complete even before the first
  // layout pass.
  return titleText() + firstParagraphText() + secondParagraphText();
}

}  // namespace quor
