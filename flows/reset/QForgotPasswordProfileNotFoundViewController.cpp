/*
 * Tells the user that an e-mail address is not on record and offers two ways on: back to the root
 * of the navigation stack or forward to a new sign-up screen. bindLayout connects the outlets and
 * actions, viewDidLoad fills the texts, and each layout pass recomputes the space above the
 * footer. The actions work through the navigation controller and do nothing without one.
 */
#include "flows/reset/QForgotPasswordProfileNotFoundViewController.h"

#include <algorithm>

#include "flows/reset/QResetScreenParts.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "text/QLocalizedString.h"
#include "ui/QFooterView.h"

namespace quor {

namespace {

constexpr const char* kResetPasswordTitle = "Reset Password";
constexpr const char* kExplanation = "We don’t have this email on record. Try again or create a new account.";

}  // namespace

QForgotPasswordProfileNotFoundViewController::QForgotPasswordProfileNotFoundViewController()
    : QViewController("QForgotPasswordProfileNotFoundViewController") {
  setTitle(QLocalizedString::localizedStringForKey("Reset Password"));
}

// The strings must match the outlet and action names in the layout. The callbacks hold a plain
// `this`, so they must not be run after the controller is gone.
void QForgotPasswordProfileNotFoundViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("headerLabel", headerLabel_);
  b.outlet("informationDescription", informationDescription_);
  b.outlet("returnToSignInButton", returnToSignInButton_);
  b.outlet("createNewAccountButton", createNewAccountButton_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("returnToSignInAction", [this] { returnToSignInAction(); });
  b.action("createNewAccountAction", [this] { createNewAccountAction(); });
  b.action("backAction", [this] { backAction(); });
}

void QForgotPasswordProfileNotFoundViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  QResetScreenParts::styleLabel(headerLabel_, localized(kResetPasswordTitle), 17, QResetScreenParts::darkGrey(), 1);
  QResetScreenParts::styleLabel(informationDescription_, localized(kExplanation), 12, QResetScreenParts::lightGrey(),
                                0);
  if (returnToSignInButton_) {
    returnToSignInButton_->setTitle(localized("Return to Sign In"));
    returnToSignInButton_->setAccessibilityHint(localized("Double tap to return to sign in."));
  }
  if (createNewAccountButton_) {
    createNewAccountButton_->setTitle(localized("Create a New Account"));
    createNewAccountButton_->setAccessibilityHint(localized("Double tap to create a new account."));
  }
  setLastViewAboveFooter(createNewAccountButton_);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QForgotPasswordProfileNotFoundViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // Returning to the screen starts it at the top; the check skips the reset when the offset is
  // already zero.
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
}

void QForgotPasswordProfileNotFoundViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  if (auto scroll = scrollView(); scroll && spacingBeforeFooter_ && createNewAccountButton_ && footerView()) {
    const platform::Rect button = createNewAccountButton_->frame();
    // With a scroll height of 600, a button ending at 350 and a footer of 80, the gap is 170,
    // which puts the footer at the bottom edge. At a height of 440 it would be 10, so the minimum
    // of 30 applies and the content scrolls.
    const double spacing = scroll->frame().height() - (button.y() + button.height()) - footerView()->frame().height();
    spacingBeforeFooter_->setConstant(std::max(spacing, 30.0));
  }
}

std::optional<std::string> QForgotPasswordProfileNotFoundViewController::accessibilityScreenName() {
  return localized(kResetPasswordTitle) + ", " + localized(kExplanation);
}

void QForgotPasswordProfileNotFoundViewController::returnToSignInAction() {
  // Unwinds to the controller at the bottom of the stack instead of building a sign-in screen, so
  // the flow relies on that root being the sign-in screen.
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void QForgotPasswordProfileNotFoundViewController::createNewAccountAction() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QSignUpViewController>(), true);
}

void QForgotPasswordProfileNotFoundViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace quor
