/*
 * Shows tips for a missing code and turns three phrases in its texts into links. viewSetup
 * attaches a marker string to each phrase, and attributedLabelDidSelectLinkWithURL compares the
 * marker it gets back to choose between resending, signing up and signing in. A resend that
 * succeeds marks the code screen below and pops back to it; a locked account replaces this screen
 * with the lockout screen. The two sign-in paths search the navigation stack for the sign-in
 * screen and pop to it.
 */
#include "flows/verify/QOTPEmailResendViewController.h"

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
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Gives a label the localized text of the key in the dark colour. Sizing comes last because it
// depends on both the font and the text, and a label the layout didn't bind is skipped.
void setPlain(const std::shared_ptr<platform::Label>& label, const std::string& key, double size) {
  if (!label) return;
  label->setFont(QFontManager::SDKFont(size));
  label->setTextColor(QCodeFlow::darkText());
  label->setText(localized(key));
  label->sizeToFit();
}

}  // namespace

QOTPEmailResendViewController::QOTPEmailResendViewController(std::optional<std::string> userName,
                                                             const std::string& flowName)
    : QViewController("QOTPEmailResendViewController"), userName_(std::move(userName)) {
  // The handler captures a bare this, so the registration must not outlive the screen; the
  // destructor removes it.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardDidShowNotification, [this](const platform::Notification& n) { keyboardWasShown(n); });
  setFlowName_GA(flowName);
  setScreenName_GA(flowName + " OTP Email Resend Screen");
}

QOTPEmailResendViewController::~QOTPEmailResendViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
}

void QOTPEmailResendViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("youCanLabel", youCanLabel_);
  b.outlet("checkSpamFolderLabel", checkSpamFolderLabel_);
  b.outlet("waitForEmailLabel", waitForEmailLabel_);
  b.outlet("reSendEmailLabel", reSendEmailLabel_);
  b.outlet("alternativeChoicesLabel", alternativeChoicesLabel_);
  b.outlet("viewContainer", viewContainer_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("backAction", [this] { backAction(); });
}

void QOTPEmailResendViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setLastViewAboveFooter(viewContainer_);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  viewSetup();
  sendZNTScreenLoad(kStep);
}

void QOTPEmailResendViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  if (auto root = view()) root->layoutIfNeeded();
}

void QOTPEmailResendViewController::viewSetup() {
  // The title's key contains a line break, so the line limit is lifted before setPlain measures
  // the label.
  if (titleLabel_) titleLabel_->setNumberOfLines(0);
  setPlain(titleLabel_, "If you don't see the email yet,\nhere are a few tips:", 17);
  setPlain(youCanLabel_, "You can:", 12);
  setPlain(checkSpamFolderLabel_, "Check your SPAM folder", 12);
  setPlain(waitForEmailLabel_,
           "Wait for a few more minutes - your internet connection speed or email provider may need more time", 12);
  // The labels need this object as their link delegate, an interface it inherits beside the view
  // controller base, hence the cast from the screen's own pointer.
  auto delegate = std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer());
  if (reSendEmailLabel_) {
    const std::string text = localized("Re-send code");
    reSendEmailLabel_->setAttributedText(QCodeFlow::styled(text, 12, QCodeFlow::darkText()));
    // Searching the text for itself yields a range over the whole of it, so all of "Re-send code"
    // is tappable.
    reSendEmailLabel_->addLinkToURL(std::string(kResendEmailURL), platform::rangeOf(text, text));
    reSendEmailLabel_->setDelegate(delegate);
    reSendEmailLabel_->sizeToFit();
  }
  if (alternativeChoicesLabel_) {
    const std::string text = localized(
        "If you still have not received it, check your email address. The one you entered may not be associated with "
        "this Quor Riduvori account. Try signing in again, or continue as a new customer.");
    alternativeChoicesLabel_->setAttributedText(QCodeFlow::styled(text, 10, QCodeFlow::darkText()));
    // The sentence and its linked phrases are translated separately, so a link appears only where
    // the translated phrase occurs word for word in the translated sentence. If it doesn't, the
    // range has length 0 and that phrase stays plain text. Whoever changes one of these
    // translations has to keep the other in step.
    const auto newCustomer = platform::rangeOf(text, localized("new customer"));
    if (newCustomer.length > 0)
      alternativeChoicesLabel_->addLinkToURL(std::string(kNewCustomerContinueURL), newCustomer);
    const auto signingIn = platform::rangeOf(text, localized("signing in"));
    if (signingIn.length > 0) alternativeChoicesLabel_->addLinkToURL(std::string(kSignInURL), signingIn);
    alternativeChoicesLabel_->setDelegate(delegate);
    alternativeChoicesLabel_->sizeToFit();
  }
}

void QOTPEmailResendViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QOTPEmailResendViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&,
                                                                        const std::optional<std::string>& url) {
  // The URLs are internal markers, not addresses to open. A missing URL becomes an empty string,
  // which equals none of the three, so the tap does nothing.
  const std::string marker = url.value_or("");
  if (marker == kResendEmailURL) {
    resendEmail();
  } else if (marker == kNewCustomerContinueURL) {
    goToSignupPage();
    QCodeFlow::sendLinkClick("not_you");
  } else if (marker == kSignInURL) {
    goToSginInPage();
    QCodeFlow::sendLinkClick("return_to_sign_in");
    sendZNTScreenLoad("return_to_sign_in");
  }
}

void QOTPEmailResendViewController::resendEmail() {
  QLoadingViewController::sharedInstance()->showSpinner();
  // The request holds the screen only weakly, so a customer can leave before the answer comes
  // without the callback keeping the screen alive.
  std::weak_ptr<QOTPEmailResendViewController> weak =
      std::static_pointer_cast<QOTPEmailResendViewController>(selfPointer());
  QSignInManager::sharedInstance()->sendOTPForgotPasswordEmail(
      userName_.value_or(""), [weak](const std::optional<platform::Error>& error) {
        // The spinner is shared by the whole app and is hidden before the check for a live screen;
        // otherwise it would stay up when this screen is already gone.
        QLoadingViewController::sharedInstance()->hideSpinner();
        auto self = weak.lock();
        if (!self) return;
        // An address not on record answers exactly like a sent code: the reset never tells
        // whether an account exists.
        if (!error || error->code() == kQErrorRecoveryAccountNotFound) {
          // The mark has to be set before the pop, because the code screen reads it as it appears
          // and then clears it.
          self->markPreviousAsResent();
          if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
        } else if (error->code() == kQErrorRecoveryAccountLocked) {
          // The flow name is passed on, so the lockout screen's own name is built for the same
          // flow.
          self->replaceSelfWith(std::make_shared<QOTPAccountLockoutViewController>(self->flowName_GA()), true);
        } else {
          self->handleError(error);
        }
      });
  sendZNTButtonClick(kStep);
}

// The previous controller is the code screen that opened this one and set itself there. If it is
// absent or of another type, the cast gives null and nothing is marked.
void QOTPEmailResendViewController::markPreviousAsResent() {
  if (auto code = std::dynamic_pointer_cast<QOTPEnterCodeViewController>(previousController())) {
    code->setResentEmailFlow(true);
  }
}

// The next screen is pushed first and this one is removed afterwards, so the customer goes
// straight to the new screen and going back from it does not lead here.
void QOTPEmailResendViewController::replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated) {
  setNextController(next);
  if (auto nav = navigationController()) nav->pushViewController(next, animated);
  popSelf();
}

void QOTPEmailResendViewController::goToSignupPage() {
  // Popping takes this screen off the stack, which may drop the last reference to it. The local
  // copy keeps it alive until the click record at the end is sent.
  auto keep = selfPointer();
  if (auto nav = navigationController()) {
    // This is a copy of the stack, so popping inside the loop doesn't disturb the iteration.
    const auto stack = nav->viewControllers();
    for (const auto& screen : stack) {
      auto signIn = std::dynamic_pointer_cast<QSignInViewController>(screen);
      if (!signIn) continue;
      nav->popToViewController(signIn, false);
      signIn->pushToSignUpPage();
    }
  }
  sendZNTButtonClick(kStep);
}

// Works like goToSignupPage, but stops at the sign-in screen instead of going on to sign-up.
// Without a sign-in screen in the stack nothing is popped, and the click is still logged.
void QOTPEmailResendViewController::goToSginInPage() {
  auto keep = selfPointer();
  if (auto nav = navigationController()) {
    const auto stack = nav->viewControllers();
    for (const auto& screen : stack) {
      if (std::dynamic_pointer_cast<QSignInViewController>(screen)) nav->popToViewController(screen, false);
    }
  }
  sendZNTButtonClick(kStep);
}

void QOTPEmailResendViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace quor
