/*
 * Confirms that a reset e-mail was requested and lets the user ask again, create an account or
 * return to sign-in. The three links carry marker strings; a tap comes back through
 * attributedLabelDidSelectLinkWithURL, which picks the action by marker. A resend goes to
 * QSignInManager with the spinner up, and the answer either opens the notice strip or goes to
 * handleError. Opening or closing that strip changes its height, so stackViews then places the
 * panel and the footer space again. The address must be set before the view loads.
 */
#include "flows/reset/QForgotPasswordSuccessViewController.h"

#include <cstdio>

#include "flows/reset/QResetScreenParts.h"
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/base/MainThread.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QErrorCodes.h"
#include "services/QSignInManager.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr const char* kEmailSentTitle = "You Should Receive an Email Shortly";
// Neutral: the same words whether or not the address has an account.
constexpr const char* kSentTemplate =
    "If a Quor Riduvori account uses %@, we've sent it an email, it might take a few moments to arrive.";
constexpr const char* kFollowInstructions = "To reset your password, simply follow the instructions in the email.";
constexpr const char* kResend = "Re-send email instructions";
// The words in kCreateAccountWords must appear letter for letter in this sentence, in the
// translations too, since the link range is found by searching for them.
constexpr const char* kCreateAccountSentence = "If you still don't receive it you can always create an account.";
constexpr const char* kCreateAccountWords = "create an account";
constexpr const char* kReturnToSignIn = "Return to Sign In";
constexpr const char* kAnotherEmailSent = "Another email has been sent";
constexpr double kPanelGap = 8;

std::string fill(const std::string& format, const std::string& value) {
  std::string text = format;
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Makes the complete text one link whose URL is `marker`, the value the delegate later compares.
// The range counts UTF-16 units, not bytes: "é" is two bytes in UTF-8 but has length 1.
void linkWhole(const std::shared_ptr<platform::AttributedLabel>& label, const std::string& text, const char* marker) {
  if (!label) return;
  label->setText(text);
  label->addLinkToURL(std::string(marker), {0, platform::Utf16::length(text)});
}

}  // namespace

QForgotPasswordSuccessViewController::QForgotPasswordSuccessViewController()
    : QViewController("QForgotPasswordSuccessViewController") {
  setTitle(QLocalizedString::localizedStringForKey("Reset Password"));
}

// ---------------------------------------------------------------- life cycle

void QForgotPasswordSuccessViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("headerLabel", headerLabel_);
  b.outlet("informationDescription", informationDescription_);
  b.outlet("dontSeeEmailLabel", dontSeeEmailLabel_);
  b.outlet("youCanEmailLabel", youCanEmailLabel_);
  b.outlet("checkForSPAMLabel", checkForSPAMLabel_);
  b.outlet("waitForFewMinsLabel", waitForFewMinsLabel_);
  b.outlet("emailSentSuccessLabel", emailSentSuccessLabel_);
  b.outlet("resendEmailInstructionsLabel", resendEmailInstructionsLabel_);
  b.outlet("ifYouStillDontReceiveLabel", ifYouStillDontReceiveLabel_);
  b.outlet("returnToSignInAttributedLabel", returnToSignInAttributedLabel_);
  b.outlet("attributedLabelContainerView", attributedLabelContainerView_);
  b.outlet("resendEmailContainerView", resendEmailContainerView_);
  b.outlet("anotherEmailConfirmatonMessageViewHeigtConstraint", anotherEmailConfirmatonMessageViewHeigtConstraint_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("backAction", [this] { backAction(); });
}

// Builds the sentence with the address once, so a later setUsername changes where a resend goes
// but not what is shown. Without an address the placeholder is filled with empty text.
void QForgotPasswordSuccessViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  sendZNTScreenLoad(kStep);
  const auto dark = QResetScreenParts::darkGrey();
  QResetScreenParts::styleLabel(headerLabel_, localized(kEmailSentTitle), 17, dark, 1);
  // The two sentences are joined with nothing between them.
  QResetScreenParts::styleLabel(informationDescription_,
                                fill(localized(kSentTemplate), username_.value_or("")) + localized(kFollowInstructions),
                                12, QResetScreenParts::lightGrey(), 0);
  QResetScreenParts::styleLabel(dontSeeEmailLabel_, localized("Don't see the email?"), 16, dark, 0);
  QResetScreenParts::styleLabel(youCanEmailLabel_, localized("You can:"), 12, dark, 0);
  QResetScreenParts::styleLabel(checkForSPAMLabel_, localized("Check your SPAM folder"), 12, dark, 0);
  QResetScreenParts::styleLabel(
      waitForFewMinsLabel_,
      localized("Wait for a few more minutes - your internet connection speed or email provider may need more time"),
      12, dark, 0);

  // The delegate interface is a second base class beside QViewController, so the shared pointer
  // has to be cast across; it still shares ownership with the controller.
  auto delegate = std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer());
  for (const auto& label :
       {resendEmailInstructionsLabel_, ifYouStillDontReceiveLabel_, returnToSignInAttributedLabel_}) {
    if (!label) continue;
    label->setFont(QFontManager::SDKFont(12));
    label->setTextColor(dark);
    label->setNumberOfLines(0);
    label->setDelegate(delegate);
  }
  linkWhole(resendEmailInstructionsLabel_, localized(kResend), kResendMarker);
  if (ifYouStillDontReceiveLabel_) {
    const std::string sentence = localized(kCreateAccountSentence);
    ifYouStillDontReceiveLabel_->setText(sentence);
    const auto range = platform::rangeOf(sentence, localized(kCreateAccountWords));
    // A range of length 0 adds no link, so the sentence then stays plain text.
    if (range.length > 0) ifYouStillDontReceiveLabel_->addLinkToURL(std::string(kCreateAccountMarker), range);
  }
  linkWhole(returnToSignInAttributedLabel_, localized(kReturnToSignIn), kReturnToSignInMarker);
  QResetScreenParts::styleLabel(emailSentSuccessLabel_, localized(kAnotherEmailSent), 12, dark, 1);
  setNoticeShown(false);
  setLastViewAboveFooter(attributedLabelContainerView_);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QForgotPasswordSuccessViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QForgotPasswordSuccessViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  stackViews();
}

std::optional<std::string> QForgotPasswordSuccessViewController::accessibilityScreenName() {
  return localized(kEmailSentTitle) + ", " +
         (informationDescription_ ? informationDescription_->text() : std::string());
}

void QForgotPasswordSuccessViewController::setupAccessibilityOnView() {
  if (returnToSignInAttributedLabel_) {
    returnToSignInAttributedLabel_->setAccessibilityHint(localized("Double tap to return to SignIn screen."));
  }
  if (ifYouStillDontReceiveLabel_) {
    ifYouStillDontReceiveLabel_->setAccessibilityHint(localized("Double tap to return to Create Account screen."));
  }
  if (resendEmailInstructionsLabel_) {
    resendEmailInstructionsLabel_->setAccessibilityHint(localized("Double tap to send email again."));
  }
  // Under VoiceOver the whole label is the control (one action per tap); otherwise only its link.
  auto detach = [](const std::shared_ptr<platform::View>& label, std::shared_ptr<platform::GestureRecognizer>& tap) {
    if (tap && label) label->removeGestureRecognizer(tap);
    tap.reset();
  };
  detach(resendEmailInstructionsLabel_, resendTap_);
  detach(ifYouStillDontReceiveLabel_, createAccountTap_);
  // Must come after the two detach calls. They keep recognisers from piling up when this method
  // runs again, and they clear those of an earlier VoiceOver session once it is off.
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  // Weak, because this controller owns the recogniser, which owns the callback; a strong pointer
  // would form a ring and keep the controller alive. A tap after its release does nothing.
  std::weak_ptr<QForgotPasswordSuccessViewController> weak =
      std::static_pointer_cast<QForgotPasswordSuccessViewController>(selfPointer());
  if (resendEmailInstructionsLabel_) {
    resendTap_ = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& r) {
      if (auto self = weak.lock()) self->sendAgainForAccessibility(r);
    });
    resendEmailInstructionsLabel_->addGestureRecognizer(resendTap_);
  }
  if (ifYouStillDontReceiveLabel_) {
    createAccountTap_ = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& r) {
      if (auto self = weak.lock()) self->createAccountForAccessibility(r);
    });
    ifYouStillDontReceiveLabel_->addGestureRecognizer(createAccountTap_);
  }
}

// Works from the top down: the panel first, then the footer, then the gap measured from the
// panel's new place. Runs on layout passes and when the notice opens or closes.
void QForgotPasswordSuccessViewController::stackViews() {
  if (resendEmailContainerView_ && attributedLabelContainerView_) {
    const platform::Rect notice = resendEmailContainerView_->frame();
    const platform::Rect panel = attributedLabelContainerView_->frame();
    // With the notice at y 200 and height 30 the panel starts at 200 + 30 + 8 = 238; collapsed to
    // 0 it starts at 200, as the gap is dropped too.
    const double top = notice.y() + notice.height() + (notice.height() > 0 ? kPanelGap : 0);
    attributedLabelContainerView_->setFrame({panel.x(), top, panel.width(), panel.height()});
  }
  adjustFooterView();
  if (auto scroll = scrollView(); scroll && spacingBeforeFooter_ && attributedLabelContainerView_ && footerView()) {
    // The panel's frame is read again because it was just moved. A scroll height of 640, a panel
    // ending at 400 and a footer of 90 give 150; results below 30 are raised to 30, so the footer
    // keeps its distance.
    const platform::Rect panel = attributedLabelContainerView_->frame();
    const double spacing = scroll->frame().height() - (panel.y() + panel.height()) - footerView()->frame().height();
    spacingBeforeFooter_->setConstant(std::max(spacing, 30.0));
  }
}

// Hiding alone would keep the strip's place, so the height goes to 0 as well. The height must be
// set before stackViews, which works from it.
void QForgotPasswordSuccessViewController::setNoticeShown(bool shown) {
  if (resendEmailContainerView_) resendEmailContainerView_->setHidden(!shown);
  QResetScreenParts::setHeight(resendEmailContainerView_, anotherEmailConfirmatonMessageViewHeigtConstraint_,
                               shown ? kNoticeHeight : 0);
  stackViews();
}

// ---------------------------------------------------------------- actions

void QForgotPasswordSuccessViewController::sendAgainAction() {
  QUOR_ASSERT_MAIN_THREAD();
  // Stays up until resendAnswered hides it, so the answer callback has to be called in every
  // outcome.
  QLoadingViewController::sharedInstance()->showSpinner();
  // The strong pointer in the callback keeps the screen alive until the answer comes, even if the
  // user has gone back in the meantime.
  auto self = std::static_pointer_cast<QForgotPasswordSuccessViewController>(selfPointer());
  QSignInManager::sharedInstance()->sendForgotPasswordEmail(
      username_.value_or(""), [self](const std::optional<platform::Error>& error) { self->resendAnswered(error); });
  sendZNTButtonClick(kStep);
}

void QForgotPasswordSuccessViewController::resendAnswered(const std::optional<platform::Error>& error) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  // Not on record reads as sent here too.
  if (error && error->code() != kQErrorRecoveryAccountNotFound) {
    // The early return leaves the notice as it was, so one from an earlier resend stays visible.
    handleError(error);
    return;
  }
  if (emailSentSuccessLabel_) emailSentSuccessLabel_->setText(localized(kAnotherEmailSent));
  setNoticeShown(true);
}

// Does nothing without a navigation controller. The push is unanimated because the flip supplies
// the motion; replacing the stack afterwards makes `screen` its sole entry, so back cannot lead to
// the reset screens.
void QForgotPasswordSuccessViewController::flipTo(const std::shared_ptr<QViewController>& screen) {
  auto nav = navigationController();
  if (!nav) return;
  nav->pushViewController(screen, false);
  platform::View::transitionWithView(nav->view(), kFlipDuration, platform::kAnimationOptionTransitionFlipFromLeft,
                                     nullptr, nullptr);
  nav->setViewControllers({screen}, false);
}

void QForgotPasswordSuccessViewController::pushCreateAccountScreen() {
  auto signUp = std::make_shared<QSignUpViewController>();
  // The address typed here may belong to no account yet: the sign-up screen looks it up again.
  signUp->setIsUserLookupRequiredFromFPScreen(true);
  flipTo(signUp);
}

// Builds a new sign-in screen rather than popping to an existing one. Both events are sent even
// when flipTo found no navigation controller.
void QForgotPasswordSuccessViewController::returnToSignIn() {
  flipTo(std::make_shared<QSignInViewController>());
  sendZNTScreenLoad(kReturnToSignInStep);
  sendZNTLinkClick(kReturnToSignInStep);
}

void QForgotPasswordSuccessViewController::sendAgainForAccessibility(platform::GestureRecognizer&) {
  sendAgainAction();
}

void QForgotPasswordSuccessViewController::createAccountForAccessibility(platform::GestureRecognizer&) {
  pushCreateAccountScreen();
}

void QForgotPasswordSuccessViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The URL is a marker, not an address to open. No URL or an unknown one is ignored, so a link
// added with a new marker needs its own branch here.
void QForgotPasswordSuccessViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel&,
                                                                               const std::optional<std::string>& url) {
  if (!url) return;
  if (*url == kReturnToSignInMarker) {
    returnToSignIn();
  } else if (*url == kResendMarker) {
    sendAgainAction();
  } else if (*url == kCreateAccountMarker) {
    pushCreateAccountScreen();
  }
}

void QForgotPasswordSuccessViewController::sendZNTLinkClick(const std::string& step) {
  QResetScreenParts::sendLinkClick(step);
}

}  // namespace quor
