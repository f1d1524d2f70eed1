/*
 * Offers a fresh reset code after the old one became unusable, and replaces itself with a new code
 * screen once the request is answered. The wordings are fixed in the constructor and looked up in
 * viewSetup, so a variant changes the texts without touching the layout code. The user name and
 * flow name given at construction are handed on to the screen that follows. Back and the link in
 * the last label share one exit, the sign-in screen.
 */
#include "flows/verify/QOTPGetNewCodeViewController.h"

#include "flows/signin/QSignInViewController.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QOTPAccountLockoutViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "records/QErrorCodes.h"
#include "services/QSignInManager.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"

namespace quor {

// A virtual call from a constructor does not reach a subclass's override, and the qualified name
// makes that plain. A subclass with other texts has to set them in its own constructor, before the
// view loads.
QOTPGetNewCodeViewController::QOTPGetNewCodeViewController(std::optional<std::string> userName,
                                                           const std::string& flowName)
    : QViewController("QOTPGetNewCodeViewController"), userName_(std::move(userName)) {
  QOTPGetNewCodeViewController::initializeWordings();
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardDidShowNotification, [this](const platform::Notification& n) { keyboardWasShown(n); });
  setFlowName_GA(flowName);
  // The flow name comes first: "Forgot_Password_Flow" gives "Forgot_Password_Flow OTP Get New Code
  // Screen".
  setScreenName_GA(flowName + " OTP Get New Code Screen");
}

// The observer's lambda holds a bare this, so it has to be gone before the object is.
QOTPGetNewCodeViewController::~QOTPGetNewCodeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
}

// These are the untranslated wordings, used as lookup keys by viewSetup. The EMAIL placeholder in
// the third must survive translation, because the address is filled in afterwards.
void QOTPGetNewCodeViewController::initializeWordings() {
  setWordings("Get A New Reset Code",
              "Sorry, you've exceeded the max allowed attempts with your reset code. To continue, please request a "
              "new code and try again.",
              "We’ll send another password reset code to <EMAIL>.", "Get New Reset Code");
}

void QOTPGetNewCodeViewController::setWordings(std::string title, std::string error, std::string willSend,
                                               std::string button) {
  titleLabelWording_ = std::move(title);
  errorLabelWording_ = std::move(error);
  willSendEmailLabelWording_ = std::move(willSend);
  globalButtonWording_ = std::move(button);
}

void QOTPGetNewCodeViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("errorLabel", errorLabel_);
  b.outlet("willSendEmailLabel", willSendEmailLabel_);
  b.outlet("getNewCodeButton", getNewCodeButton_);
  b.outlet("gotoSigninLabel", gotoSigninLabel_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("sendEmailAction", [this] { sendEmailAction(); });
}

void QOTPGetNewCodeViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setLastViewAboveFooter(gotoSigninLabel_);
  sendZNTScreenLoad(kStep);
  setCurrentAbondonScreenForZNT(std::string(kStep));
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  viewSetup();
}

void QOTPGetNewCodeViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  if (auto root = view()) root->layoutIfNeeded();
}

// Runs once from viewDidLoad, after the outlets are bound; an outlet that is null is skipped with
// its whole block. Wordings changed after this point do not reach the labels.
void QOTPGetNewCodeViewController::viewSetup() {
  if (titleLabel_) {
    titleLabel_->setFont(QFontManager::SDKFont(17));
    titleLabel_->setTextColor(QCodeFlow::darkText());
    titleLabel_->setText(localized(titleLabelWording_));
    titleLabel_->sizeToFit();
  }
  if (errorLabel_) {
    errorLabel_->setFont(QFontManager::SDKFont(12));
    errorLabel_->setTextColor(QCodeFlow::errorText());
    errorLabel_->setNumberOfLines(0);
    errorLabel_->setText(localized(errorLabelWording_));
    errorLabel_->sizeToFit();
  }
  if (willSendEmailLabel_) {
    const std::string name = userName_.value_or("");
    // The fallback is not looked up here, as the line has always shown it.
    const std::string text = QCodeFlow::withEmail(
        localized(willSendEmailLabelWording_),
        name.empty() ? std::string("the email address associated with your Quor Riduvori account") : name);
    // The name is passed a second time so that it can be styled within the line. With no name,
    // nullopt is passed and the fallback phrase is styled like the rest.
    willSendEmailLabel_->setAttributedText(QCodeFlow::styled(
        text, 14, QCodeFlow::darkText(), name.empty() ? std::nullopt : std::optional<std::string>(name)));
    willSendEmailLabel_->sizeToFit();
  }
  if (getNewCodeButton_) {
    QCodeFlow::setButtonTitle(getNewCodeButton_, globalButtonWording_);
    getNewCodeButton_->setAccessibilityHint(getNewCodeButton_->isEnabled() ? localized(globalButtonWording_)
                                                                           : std::string());
  }
  if (gotoSigninLabel_) {
    const std::string text = localized("Or you may sign in using another Quor Riduvori account.");
    gotoSigninLabel_->setNumberOfLines(0);
    gotoSigninLabel_->setAttributedText(QCodeFlow::styled(text, 14, QCodeFlow::darkText()));
    // The link's range is searched in the translated sentence with the translated phrase, so both
    // translations have to agree. If the phrase does not occur, the length is 0 and the sentence
    // stays without a link; Back still leads to the sign-in screen.
    const auto range = platform::rangeOf(text, localized("sign in"));
    if (range.length > 0) gotoSigninLabel_->addLinkToURL(std::string(kSignInURL), range);
    // The delegate interface is a second base class next to QViewController, so the pointer has to
    // be cast across the hierarchy, which takes a dynamic cast.
    gotoSigninLabel_->setDelegate(std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
    gotoSigninLabel_->sizeToFit();
  }
}

void QOTPGetNewCodeViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // Back always shows here: it leaves the code flow for the sign-in screen.
  if (!showLeftNavBarButton()) setShowLeftNavBarButton(true);
  if (getNewCodeButton_) getNewCodeButton_->setEnabled(true);
}

// The next screen goes on top before this one is taken out, so the screen below is not uncovered
// in between. Without a navigation controller nothing is pushed, but popSelf still runs.
void QOTPGetNewCodeViewController::replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated) {
  setNextController(next);
  if (auto nav = navigationController()) nav->pushViewController(next, animated);
  popSelf();
}

void QOTPGetNewCodeViewController::sendEmailAction() {
  QLoadingViewController::sharedInstance()->showSpinner();
  // Held weakly: if the customer leaves while the request is running, the late answer must not
  // push a screen onto a stack that has moved on. A missing user name is sent as an empty string.
  std::weak_ptr<QOTPGetNewCodeViewController> weak =
      std::static_pointer_cast<QOTPGetNewCodeViewController>(selfPointer());
  QSignInManager::sharedInstance()->sendOTPForgotPasswordEmail(
      userName_.value_or(""), [weak](const std::optional<platform::Error>& error) {
        // Comes before the check on the screen, because the spinner is shared and would otherwise
        // stay up after this screen is gone.
        QLoadingViewController::sharedInstance()->hideSpinner();
        auto self = weak.lock();
        if (!self) return;
        // An address not on record answers exactly like a sent code: the reset never tells
        // whether an account exists.
        if (!error || error->code() == kQErrorRecoveryAccountNotFound) {
          auto code = std::make_shared<QOTPEnterCodeViewController>(self->userName(), self->flowName_GA());
          // Marked before it is pushed, so the code screen knows about the resend when it sets
          // itself up.
          code->setResentEmailFlow(true);
          self->replaceSelfWith(code, false);
        } else if (error->code() == kQErrorRecoveryAccountLocked) {
          self->replaceSelfWith(std::make_shared<QOTPAccountLockoutViewController>(self->flowName_GA()), true);
        } else {
          // Other errors leave this screen in place, and the customer can press the button again.
          self->handleError(error);
        }
      });
  sendZNTButtonClick(kStep);
}

void QOTPGetNewCodeViewController::leftBarButtonAction() { goToSginInPage(); }

void QOTPGetNewCodeViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&,
                                                                       const std::optional<std::string>& url) {
  // kSignInURL is just a marker compared here, not an address to open. A link without a URL
  // compares as an empty string and is ignored.
  if (url.value_or("") == kSignInURL) goToSginInPage();
}

void QOTPGetNewCodeViewController::goToSginInPage() { goToPage<QSignInViewController>(); }

}  // namespace quor
