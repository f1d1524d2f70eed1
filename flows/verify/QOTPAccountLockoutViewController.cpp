/*
 * Ends a code flow on a locked account with a title, an explanation and one button. The
 * constructor fixes the flow name, the screen name and the title's key; bindLayout connects the
 * outlets and the button's action, and viewDidLoad then fills them through viewSetup. Pressing the
 * button runs the same action as the right bar button.
 */
#include "flows/verify/QOTPAccountLockoutViewController.h"

#include "flows/verify/QCodeFlow.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {

QOTPAccountLockoutViewController::QOTPAccountLockoutViewController(const std::string& flowName)
    : QViewController("QOTPAccountLockoutViewController") {
  setFlowName_GA(flowName);
  setScreenName_GA(flowName + " OTP Account Lockout Screen");
  // A virtual call from a constructor reaches this class's version; the subclass calls its own.
  QOTPAccountLockoutViewController::initiateWordings();
}

// Stores the English key, not the translated text. viewSetup localizes it when the view loads, so
// a different key has to be set before then to show up.
void QOTPAccountLockoutViewController::initiateWordings() { titleLabelWording_ = "Could Not Confirm Reset Code"; }

void QOTPAccountLockoutViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("subTitleLabel", subTitleLabel_);
  b.outlet("returnToMerchantButton", returnToMerchantButton_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("goToMerchant", [this] { goToMerchant(); });
}

void QOTPAccountLockoutViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setLastViewAboveFooter(returnToMerchantButton_);
  sendZNTScreenLoad(kStep);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  viewSetup();
}

void QOTPAccountLockoutViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // The end of the flow: nothing to go back to.
  setShowLeftNavBarButton(false);
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

// Each outlet is checked on its own, so a layout that leaves one out still gets the others set up.
void QOTPAccountLockoutViewController::viewSetup() {
  if (titleLabel_) {
    titleLabel_->setFont(QFontManager::SDKFont(17));
    titleLabel_->setTextColor(QCodeFlow::darkText());
    // Zero lines means no limit, so a long translation wraps instead of being cut off. It is set
    // before sizeToFit, which measures the label.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(localized(titleLabelWording_));
    titleLabel_->sizeToFit();
  }
  if (subTitleLabel_) {
    subTitleLabel_->setFont(QFontManager::SDKFont(12));
    subTitleLabel_->setTextColor(QCodeFlow::darkText());
    subTitleLabel_->setText(
        localized("Sorry, we're unable to confirm your code at this time. For your protection, we've temporarily "
                  "locked your account."));
    subTitleLabel_->sizeToFit();
  }
  if (returnToMerchantButton_) {
    QCodeFlow::setButtonTitle(returnToMerchantButton_, "Return to Merchant");
    returnToMerchantButton_->setAccessibilityHint(
        returnToMerchantButton_->isEnabled() ? localized("Double tap to Return to Merchant.") : std::string());
    returnToMerchantButton_->setEnabled(true);
  }
}

void QOTPAccountLockoutViewController::goToMerchant() {
  rightBarButtonAction();
  sendZNTButtonClick(kStep);
}

}  // namespace quor
