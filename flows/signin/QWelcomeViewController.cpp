/*
 * Fills the welcome page once at load; after that it only reacts to taps. The dynamic class of
 * nextController() decides in setupView() which of the two lower areas stays, and the other is
 * hidden with no height. viewDidLoad() then reads those hidden flags to choose the view the footer
 * is placed under, so setupView() has to run before that choice. The main button pushes the stored
 * next screen, while a tap on a lower area pushes a newly made sign-in or sign-up screen.
 */
#include "flows/signin/QWelcomeViewController.h"

#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QLocaleManager.h"
#include "records/QMerchantConfig.h"
#include "records/QSessionController.h"
#include "services/QSignInManager.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLabel.h"

namespace quor {

namespace {

// The main button's title may shrink to fit down to this size.
constexpr double kSmallestTitleSize = 14;

// The key goes in before the locale, so that the locale update works on the new content. A null
// label, as when the layout has no such outlet, is skipped.
void showKey(const std::shared_ptr<QLabel>& label, const std::string& key) {
  if (!label) return;
  label->setContent(key);
  label->updateWithNewLocale(QLocaleManager::sharedInstance()->sdkLocale());
}

}  // namespace

QWelcomeViewController::QWelcomeViewController() : QViewController("QWelcomeViewController") {
  setTitle(QLocalizedString::localizedStringForKey("Welcome"));
}

// A null `next` is accepted: setupView() then takes its last branch with the plain "Continue"
// title, and globalButtonClicked() does nothing.
QWelcomeViewController::QWelcomeViewController(std::shared_ptr<QViewController> next) : QWelcomeViewController() {
  setNextController(std::move(next));
}

void QWelcomeViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("descriptionLabel", descriptionLabel_);
  b.outlet("backgroundImage", backgroundImage_);
  b.outlet("globalButton", globalButton_);
  b.outlet("signInContainerView", signInContainerView_);
  // This outlet name starts with a capital S, unlike its neighbours. It is the name handed to the
  // binder and not the field's, so renaming the field must not change it.
  b.outlet("SignInDescriptionLabel", signInDescriptionLabel_);
  b.outlet("signinLabel", signinLabel_);
  b.outlet("signUpContainerView", signUpContainerView_);
  b.outlet("signUpDescriptionLabel", signUpDescriptionLabel_);
  b.outlet("signUpLabel", signUpLabel_);
  b.outlet("signInContainerHeight", signInContainerHeight_);
  b.outlet("signUpContainerHeight", signUpContainerHeight_);
  b.outlet("interspaceBetween2Labels", interspaceBetween2Labels_);
  b.action("globalButtonClicked", [this] { globalButtonClicked(); });
}

void QWelcomeViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setupFormat();
  setupGlobalButton();
  setupView();
  QSessionController::sharedInstance()->modifyNavBarForSandbox();

  auto config = QMerchantConfig::sharedInstance();
  if (backgroundImage_) backgroundImage_->setImage(config->getLogoImage());
  const bool remembered = QSignInManager::sharedInstance()->hasUserRememberedEmailAddress();
  // Only the title depends on whether an address is remembered. The description has a single text,
  // so a returning user sees the returning title above the same description as a new one.
  const std::string title =
      (remembered ? config->returningUserWelcomeMessage() : config->naiveUserWelcomeMessage()).value_or("");
  const std::string description = config->naiveUserWelcomeMessageDescription().value_or("");
  if (titleLabel_) titleLabel_->setText(title);
  if (descriptionLabel_) descriptionLabel_->setText(description);
  // The gap separates two texts; with either of them empty there is nothing to separate and it
  // would remain as blank space.
  if ((title.empty() || description.empty()) && interspaceBetween2Labels_) interspaceBetween2Labels_->setConstant(0);

  // Relies on setupView() having collapsed at least one area. In the plain "Continue" case both
  // are hidden and the main button becomes the last view.
  if (signUpContainerView_ && !signUpContainerView_->isHidden()) {
    setLastViewAboveFooter(signUpContainerView_);
  } else if (signInContainerView_ && !signInContainerView_->isHidden()) {
    setLastViewAboveFooter(signInContainerView_);
  } else {
    setLastViewAboveFooter(globalButton_);
  }
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QWelcomeViewController::setupFormat() {
  if (titleLabel_) {
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(QFontManager::SDKFont(24));
  }
  if (descriptionLabel_) {
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setFont(QFontManager::SDKFont(16));
  }
}

void QWelcomeViewController::setupGlobalButton() {
  if (globalButton_) globalButton_->setEnabled(true);
}

// The frame takes the zero height at once, and the constraint keeps the next layout pass from
// giving the height back. Either pointer may be null, and the other is still handled.
void QWelcomeViewController::collapse(const std::shared_ptr<platform::View>& area,
                                      const std::shared_ptr<platform::LayoutConstraint>& height) {
  if (area) {
    area->setHidden(true);
    platform::Rect f = area->frame();
    area->setFrame({f.x(), f.y(), f.width(), 0});
  }
  if (height) height->setConstant(0);
}

// Without the main button nothing here runs: no area is collapsed and none gets its tap.
void QWelcomeViewController::setupView() {
  if (!globalButton_) return;
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  const auto& next = nextController();
  // The casts also match subclasses of the two screens. A null next screen fails both and ends in
  // the last branch.
  if (std::dynamic_pointer_cast<QSignUpViewController>(next)) {
    globalButton_->setTitleContent(std::string("Continue as New Customer"));
    globalButton_->setLocale(locale);
    if (auto title = globalButton_->titleLabel()) {
      title->setAdjustsFontSizeToFitWidth(true);
      // The scale is a ratio to the title's current font, so the font must be set before this
      // line. A 20-point title would give 14 / 20 = 0.7.
      title->setMinimumScaleFactor(kSmallestTitleSize / title->font().pointSize());
    }
    collapse(signUpContainerView_, signUpContainerHeight_);
    setupSignInContainerView();
  } else if (std::dynamic_pointer_cast<QSignInViewController>(next)) {
    globalButton_->setTitleContent(std::string("Continue To Sign In"));
    globalButton_->setLocale(locale);
    collapse(signInContainerView_, signInContainerHeight_);
    setupSignUpContainerView();
  } else {
    globalButton_->setTitleContent(std::string("Continue"));
    globalButton_->setLocale(locale);
    collapse(signInContainerView_, signInContainerHeight_);
    collapse(signUpContainerView_, signUpContainerHeight_);
  }
}

// The recognizer is stored in a view that this screen owns, so its closure holds the screen
// weakly; a strong pointer would form a cycle and keep both alive.
void QWelcomeViewController::addTap(const std::shared_ptr<platform::View>& area,
                                    void (QWelcomeViewController::*action)(platform::GestureRecognizer&)) {
  if (!area) return;
  std::weak_ptr<QWelcomeViewController> weak = std::static_pointer_cast<QWelcomeViewController>(selfPointer());
  area->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, [weak, action](platform::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) ((*self).*action)(recognizer);
      }));
}

void QWelcomeViewController::setupSignInContainerView() {
  showKey(signInDescriptionLabel_, "Already have a Quor Riduvori account?");
  showKey(signinLabel_, "Sign In");
  addTap(signInContainerView_, &QWelcomeViewController::switchToSignIn);
}

void QWelcomeViewController::setupSignUpContainerView() {
  showKey(signUpDescriptionLabel_, "Don't have a Quor Riduvori account?");
  showKey(signUpLabel_, "Continue as New Customer");
  addTap(signUpContainerView_, &QWelcomeViewController::switchToSignUp);
}

// Pushes the same stored instance on each tap, and does nothing without a navigation controller or
// a next screen.
void QWelcomeViewController::globalButtonClicked() {
  if (auto nav = navigationController(); nav && nextController()) nav->pushViewController(nextController(), true);
}

// Makes a new screen for each tap and leaves nextController() as it is, so the main button still
// leads to its own screen after the user comes back.
void QWelcomeViewController::switchToSignIn(platform::GestureRecognizer&) {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QSignInViewController>(), true);
}

void QWelcomeViewController::switchToSignUp(platform::GestureRecognizer&) {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QSignUpViewController>(), true);
}

}  // namespace quor
