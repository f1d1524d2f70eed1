/*
 * Asks a remembered customer for the password again, on top of the shared sign-in form. The
 * loading and localization hooks let the base class build the form, then strip it down to the
 * name, the password and an explanation. viewDidLoad saves the access token and the token flow
 * flag, and the way out settles them: going back restores both, while a plain success discards the
 * snapshot. The button's request returns through grantAnswered, which reports an error, hands over
 * to a step-up or terms screen, or finishes the job here. Those two screens receive the pending
 * action and the next screen, and the snapshot is left in place for them.
 */
#include "flows/signin/QReauthorizeSignInViewController.h"

#include <cmath>

#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "records/QChallengeInfo.h"
#include "records/QSessionController.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr double kSignInButtonSpacing = 30;
constexpr double kExplanationGap = 8;

}  // namespace

// Set in the constructor, so the flag already holds when viewDidLoad and the later hooks run.
QReauthorizeSignInViewController::QReauthorizeSignInViewController()
    : QBaseSignInViewController("QBaseSignInViewController") {
  // The prompt offers no way to sign up or to be forgotten.
  suppressEnrollment_ = true;
}

void QReauthorizeSignInViewController::viewDidLoad() {
  QBaseSignInViewController::viewDidLoad();
  // A height of 0 closes the gap the enrollment area would leave, while hiding the sign-up view
  // alone would not change that constraint. Each pointer is tested first, so a view absent from
  // the layout is skipped.
  if (enrollmentContainerHeightConstraint_) enrollmentContainerHeightConstraint_->setConstant(0);
  if (signUpContainerView_) signUpContainerView_->setHidden(true);
  hideRememberMeArea();
  if (userNameFieldAboveDistance_) userNameFieldAboveDistance_->setConstant(0);
  // The token from before the prompt is kept by the token manager, never by a screen; what follows
  // puts it back or drops it.
  QTokenManager::sharedInstance()->saveAccessTokenSnapshot();
  // Read before anything on this screen can change the flow, because leftBarButtonAction writes
  // this value back.
  oAuthFlowEnabledBefore_ = QSessionController::sharedInstance()->oAuthFlowEnabled();
}

// Repeated after the base class has loaded, filled or localized the form, so the area ends up
// hidden whatever that step did to it. The form is stacked again afterwards because the collapsed
// row changes where the others belong.
void QReauthorizeSignInViewController::hideRememberMeArea() {
  if (rememberMeContainerViewHeightConstraint_) rememberMeContainerViewHeightConstraint_->setConstant(0);
  if (rememberMeContainerView_) rememberMeContainerView_->setHidden(true);
  stackFormViews();
}

// Goes straight to the password form for the remembered user, with none of the biometric checks
// QSignInViewController makes. The work waits for a later turn of the main queue, and the weak
// pointer lets the screen be released in the meantime.
void QReauthorizeSignInViewController::setUpAuthenticationMethod() {
  std::weak_ptr<QReauthorizeSignInViewController> weak =
      std::static_pointer_cast<QReauthorizeSignInViewController>(selfPointer());
  platform::DispatchQueue::main().async([weak] {
    if (auto self = weak.lock()) self->setUpPasswordBasedAuthenticationForRememberedUser();
  });
}

void QReauthorizeSignInViewController::loadDataIntoView() {
  QBaseSignInViewController::loadDataIntoView();
  // The remembered customer cannot be forgotten from here.
  if (usernameField_) usernameField_->hideClearButton();
  hideRememberMeArea();
}

void QReauthorizeSignInViewController::setupLocalizationOnView() {
  QBaseSignInViewController::setupLocalizationOnView();
  if (returningSigninHeader_) returningSigninHeader_->setText(localized("Please sign in to continue"));
  // No error notice is shown on this screen, so its height is dropped along with its visibility.
  if (returningSignInErrorViewHeight_) returningSignInErrorViewHeight_->setConstant(0);
  if (userPresentErrorView_) userPresentErrorView_->setHidden(true);
  if (subtitleLabel_) {
    subtitleLabel_->setText(localized("For your security, please sign in to your Quor Riduvori account to continue"));
    subtitleLabel_->setFont(QFontManager::SDKFont(12));
    subtitleLabel_->setTextColor(platform::Color::rgb255(119, 119, 119));
    // Zero lines means no limit, so a long translation wraps instead of being cut. The label must
    // also be made visible here, since placeExplanationUnderHeading returns early while it is
    // hidden.
    subtitleLabel_->setNumberOfLines(0);
    subtitleLabel_->setHidden(false);
  }
  if (signInButtonForNewUserTopConstraint_) signInButtonForNewUserTopConstraint_->setConstant(kSignInButtonSpacing);
  if (usernameField_) {
    usernameField_->hideClearButton();
    usernameField_->showHideHeaderBorder(0);
    usernameField_->textField()->setTextColor(platform::Color::rgb255(119, 119, 119));
  }
  hideRememberMeArea();
}

void QReauthorizeSignInViewController::viewDidLayoutSubviews() {
  // The base layout has to come first: the explanation is placed from the heading's frame and the
  // rows are moved from the frames that pass leaves behind.
  QBaseSignInViewController::viewDidLayoutSubviews();
  placeExplanationUnderHeading();
}

// The layout file keeps the explanation at no height (the sign-in screen has none); here it shows
// under the heading, and the rows from the user name down move when its text needs more room than
// they leave, in any language.
void QReauthorizeSignInViewController::placeExplanationUnderHeading() {
  if (!subtitleLabel_ || !returningSigninHeader_ || subtitleLabel_->isHidden()) return;
  const platform::Rect heading = returningSigninHeader_->frame();
  const platform::Rect f = subtitleLabel_->frame();
  // Rounded up so a fractional text height never loses its last line: 28.3 becomes 29.
  const double height = std::ceil(sizeOfMultiLineLabel(subtitleLabel_, f.width()).height);
  const double top = heading.y() + heading.height() + kExplanationGap;
  subtitleLabel_->setFrame({f.x(), top, f.width(), height});
  if (subtitleViewHeightConstraint_) subtitleViewHeightConstraint_->setConstant(height);
  if (!usernameField_) return;
  // How far the text, with a gap below it, reaches past the top of the user name row. With a
  // heading at y 20 and height 30, top is 58; text 31 high needs 58 + 31 + 8 = 97, so a user name
  // at 80 gives an overflow of 17. At 100 the result is -3 and nothing moves. Once the row has
  // been moved to 97 the overflow is 0, so running again on the same frames shifts nothing twice.
  const double overflow = top + height + kExplanationGap - usernameField_->frame().y();
  if (overflow <= 0) return;
  // The rows all move by the same amount, which keeps the distances between them. A row missing
  // from the layout is passed over.
  for (const std::shared_ptr<platform::View>& row : std::initializer_list<std::shared_ptr<platform::View>>{
           usernameField_, passwordField_, rememberMeContainerView_, signInButtonForNewUser_,
           signinForgotPasswordButton_, signUpContainerView_}) {
    if (!row) continue;
    const platform::Rect r = row->frame();
    row->setFrame({r.x(), r.y() + overflow, r.width(), r.height()});
  }
  if (auto scroll = scrollView()) {
    // The content grows by the distance the rows moved, so the lowest one can still be scrolled
    // into view.
    const platform::Size content = scroll->contentSize();
    scroll->setContentSize({content.width, content.height + overflow});
  }
  // Last, because the footer has to follow the rows and the content size just changed.
  adjustFooterView();
}

void QReauthorizeSignInViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField& field,
                                                                      platform::TextField& textField) {
  QBaseSignInViewController::globalTextFieldDidBeginEditing(field, textField);
  // Set again after the base handler, so that the header border stays at 0 while a field is being
  // edited.
  if (usernameField_) usernameField_->showHideHeaderBorder(0);
}

void QReauthorizeSignInViewController::leftBarButtonAction() {
  clearTextFields();
  // Every way out puts the session back as the prompt found it: a reset begun from here and
  // abandoned has dropped the access token and lifted the restriction.
  QTokenManager::sharedInstance()->restoreAccessTokenSnapshot();
  auto sdk = QSessionController::sharedInstance();
  sdk->setRestrictedAccess(true);
  sdk->setOAuthFlowEnabled(oAuthFlowEnabledBefore_);
  // With only this screen on the stack there is nothing to pop to, so the right button's action
  // closes instead. From a count of 2 upwards the screen below is shown again.
  if (stackCount() < 2) {
    rightBarButtonAction();
    return;
  }
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---------------------------------------------------------------- re-authentication

void QReauthorizeSignInViewController::signInButtonClicked() {
  QLoadingViewController::sharedInstance()->showSpinner();
  view()->endEditing(true);
  // Both texts are copied before the request starts, and a missing field counts as an empty
  // string.
  const std::string user = usernameField_ ? usernameField_->textField()->storedText() : std::string();
  const std::string password = passwordField_ ? passwordField_->textField()->storedText() : std::string();
  std::weak_ptr<QReauthorizeSignInViewController> weak =
      std::static_pointer_cast<QReauthorizeSignInViewController>(selfPointer());
  signInManager_->createAccessTokenForGrantTypeCredentialsWithUser(
      user, password, [weak](const auto& error, const auto& challenge, bool acceptNewTerms, const auto& guids) {
        // The spinner is hidden before the weak pointer is tried, so it goes away even if this
        // screen was released while the request ran.
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (auto self = weak.lock()) self->grantAnswered(error, challenge, acceptNewTerms, guids);
      });
}

void QReauthorizeSignInViewController::grantAnswered(const std::optional<platform::Error>& error,
                                                     const std::shared_ptr<QChallengeInfo>& challenge,
                                                     bool acceptNewTerms, const std::optional<nlohmann::json>& guids) {
  // popSelf at the end may drop the last reference to this screen, so one is held until the method
  // returns.
  auto keep = selfPointer();
  // An error ends here: the screen stays, the user name is kept, and neither the snapshot nor the
  // restriction is touched, so the customer can try again. The button is disabled because the
  // password field has just been emptied.
  if (error) {
    clearPasswordField();
    if (signInButtonForNewUser_) {
      signInButtonForNewUser_->setEnabled(false);
      signInButtonForNewUser_->setAccessibilityHint("");
    }
    handleError(error);
    return;
  }
  clearTextFields();
  auto sdk = QSessionController::sharedInstance();
  // A challenge is tested first, so it wins if new terms are reported as well. In both cases the
  // restriction stays on, since the customer has not finished proving who they are, and the
  // pending action is passed on without being run.
  if (challenge) {
    sdk->setRestrictedAccess(true);
    loadChallengeVCForObject(challenge);
  } else if (acceptNewTerms) {
    sdk->setRestrictedAccess(true);
    loadUpdatedTCVCForObject(guids);
  } else {
    // The restriction is lifted before the pending action runs, so the action already finds full
    // access. Dropping the snapshot makes the new access token the one to keep. An empty action or
    // a missing next screen is simply skipped.
    sdk->setRestrictedAccess(false);
    QTokenManager::sharedInstance()->discardAccessTokenSnapshot();
    if (delegateFunctionActivity_) delegateFunctionActivity_();
    if (auto next = nextController()) {
      if (auto nav = navigationController()) nav->pushViewController(next, true);
    }
  }
  // Going back from what follows returns to the screen below the prompt.
  popSelf();
}

// The step-up screen needs the whole context before it is pushed: the action to run, the screen to
// follow, and the flag marking a re-authorization, because this prompt leaves the stack straight
// afterwards.
void QReauthorizeSignInViewController::loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info) {
  auto stepUp = std::make_shared<QStepupOptionsViewController>();
  stepUp->setChallengeInfo(info);
  stepUp->setDelegateFunctionActivity(delegateFunctionActivity_);
  stepUp->setNextController(nextController());
  stepUp->setReAuthorizeFlow(true);
  if (auto nav = navigationController()) nav->pushViewController(stepUp, true);
}

// The terms screen gets the same action and next screen as the step-up screen, plus the
// identifiers from the answer, which it takes through its constructor.
void QReauthorizeSignInViewController::loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids) {
  auto terms = std::make_shared<QReauthorizeUpdatedTCViewController>(guids);
  terms->setDelegateFunctionActivity(delegateFunctionActivity_);
  terms->setNextController(nextController());
  if (auto nav = navigationController()) nav->pushViewController(terms, true);
}

}  // namespace quor
