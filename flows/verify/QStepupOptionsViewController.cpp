/*
 * Shows two ways to confirm an identity and opens the screen for the chosen one. The Table adapter
 * forwards row counts and taps to the screen, and didSelectRow turns the row into either a
 * security-question screen or a code request. The flow flags, challenge, user name, next
 * controller and pending action are read at the tap, so the opener must have set them by then. For
 * the code path they are folded into a user name and a QStepupContinuation; the question path
 * receives them directly.
 */
#include "flows/verify/QStepupOptionsViewController.h"

#include "flows/verify/QChallengeViewController.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QReauthorizeChallengeViewController.h"
#include "flows/verify/QStepupRequestCodeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QChallengeInfo.h"
#include "records/QSessionController.h"
#include "services/QOTPManager.h"
#include "services/QTokenManager.h"
#include "text/SDKImage.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"

namespace quor {

// The table's data source and delegate: it asks the screen, which owns it.
class QStepupOptionsViewController::Table : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  explicit Table(QStepupOptionsViewController &screen) : screen_(screen) {}

  long tableViewNumberOfRowsInSection(platform::TableView &, long) override { return screen_.numberOfRows(); }

  std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
      platform::TableView &tableView, const platform::IndexPath &indexPath) override {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Reused cells already carry a label text, so the row tests below must cover each row that
    // numberOfRows reports, or an old title would remain.
    if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
    auto label = cell->textLabel();
    if (indexPath.row == kQuestionsRow) label->setText(localized("Confirm Account Details"));
    if (indexPath.row == kCodeRow) label->setText(localized("Receive a Verification Code"));
    label->setTextColor(platform::Color::rgb255(25, 71, 157));
    label->setFont(QFontManager::SDKFont(16));
    auto disclosure = std::make_shared<platform::ImageView>(platform::Rect{0, 0, 5, 10});
    disclosure->setImage(SDKImage::sdkImageNamed("detail_disclosure.png"));
    cell->setAccessoryView(disclosure);
    return cell;
  }

  void tableViewDidSelectRowAtIndexPath(platform::TableView &tableView, const platform::IndexPath &indexPath) override {
    // Removes the highlight first, so the row is not still selected when the customer comes back
    // from the pushed screen.
    tableView.deselectRowAtIndexPath(indexPath, true);
    screen_.didSelectRow(indexPath.row);
  }

 private:
  QStepupOptionsViewController &screen_;  // owns this table adapter
};

// The adapter gets a reference to a screen still under construction. That works because its
// constructor only stores the reference and calls nothing on it.
QStepupOptionsViewController::QStepupOptionsViewController()
    : QViewController("QStepupOptionsViewController"), table_(std::make_shared<Table>(*this)) {}

// The adapter refers to the screen by plain reference. Detaching it here keeps a table view that
// outlives the screen from calling into a destroyed object.
QStepupOptionsViewController::~QStepupOptionsViewController() {
  if (optionsTableVIew_) {
    optionsTableVIew_->setDataSource({});
    optionsTableVIew_->setDelegate({});
  }
}

void QStepupOptionsViewController::bindLayout(platform::LayoutBinder &b) {
  QViewController::bindLayout(b);
  b.outlet("viewHeaderTitleLabel", viewHeaderTitleLabel_);
  b.outlet("viewSubtitleLabel", viewSubtitleLabel_);
  b.outlet("optionsTableVIew", optionsTableVIew_);
  b.outlet("signInLabel", signInLabel_);
  b.outlet("signInLinkView", signInLinkView_);
  b.outlet("separatorView", separatorView_);
  b.outlet("separatorViewHeightConstraint", separatorViewHeightConstraint_);
}

void QStepupOptionsViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  sendZNTScreenLoad(kLoadStep);
  // Outlets can be null when the layout lacks them, which is why this and the setup methods test
  // each one before use.
  if (optionsTableVIew_) {
    optionsTableVIew_->setDataSource(table_);
    optionsTableVIew_->setDelegate(table_);
  }
  customizeView();
}

void QStepupOptionsViewController::customizeView() {
  setUpHeaderTitleLabel();
  setupSubTitleLabel();
  if (separatorViewHeightConstraint_) {
    // Gives a line one physical pixel thick: at a screen scale of 2 the height is 0.5 points, at 3
    // about 0.33.
    separatorViewHeightConstraint_->setConstant(1.0 / platform::Screen::mainScreen().scale());
  }
  if (separatorView_ && optionsTableVIew_) separatorView_->setBackgroundColor(optionsTableVIew_->separatorColor());
  setUpSignInLinkView();
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QStepupOptionsViewController::setUpHeaderTitleLabel() {
  if (!viewHeaderTitleLabel_) return;
  viewHeaderTitleLabel_->setText(localized("Let's confirm your identity"));
  viewHeaderTitleLabel_->setFont(QFontManager::SDKFont(17));
  viewHeaderTitleLabel_->setTextColor(QCodeFlow::darkText());
}

void QStepupOptionsViewController::setupSubTitleLabel() {
  if (!viewSubtitleLabel_) return;
  viewSubtitleLabel_->setText(
      localized("For security purposes, we'll need to verify your identity. "
                "There's a couple of different ways we can "
                "do this."));
  viewSubtitleLabel_->setFont(QFontManager::SDKFont(12));
  viewSubtitleLabel_->setTextColor(QCodeFlow::greyText());
  viewSubtitleLabel_->setNumberOfLines(0);
}

void QStepupOptionsViewController::setUpSignInLinkView() {
  if (signInLabel_) {
    signInLabel_->setFont(QFontManager::SDKFont(11));
    signInLabel_->setTextColor(QCodeFlow::greyText());
    signInLabel_->setAttributedText(
        QCodeFlow::styled(" " + localized("Sign in as a different user") + " ", 14, QCodeFlow::greyText()));
    signInLabel_->setTextAlignment(platform::TextAlignment::Center);
    signInLabel_->sizeToFit();
  }
  if (signInLinkView_) {
    std::weak_ptr<QStepupOptionsViewController> weak =
        std::static_pointer_cast<QStepupOptionsViewController>(selfPointer());
    // Each call adds another recognizer, so this setup should run once per screen; a second run
    // would make one tap sign out twice. The weak capture avoids a cycle in which the link view
    // keeps its own screen alive.
    signInLinkView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer &recognizer) {
          if (auto self = weak.lock()) self->switchToSignIn(recognizer);
        }));
  }
}

// An empty name counts as missing at the first two steps. In the reset flow, a given name of ""
// with "pat" kept by QOTPManager yields "pat"; if the kept name is empty too, the search moves on.
// The re-authorisation step returns the remembered name as it is, even when there is none.
std::optional<std::string> QStepupOptionsViewController::userNameForCode() const {
  if (emailUserName_ && !emailUserName_->empty()) return emailUserName_;
  if (otpFlow_) {
    if (const auto &kept = QOTPManager::sharedInstance()->userName(); kept && !kept->empty()) return kept;
  }
  if (reAuthorizeFlow_) return QSessionController::sharedInstance()->getRememberedUserName();
  // Reached with a null or empty name only. The request screen refuses to send for either, so the
  // caller need not test the result.
  return emailUserName_;
}

QStepupContinuation QStepupOptionsViewController::continuationForCode() const {
  QStepupContinuation continuation;
  // Re-authorisation is tested first and wins if both flags are set. A plain sign-in keeps the
  // default purpose and leaves the next controller and action empty, even when this screen has a
  // next controller.
  if (reAuthorizeFlow_) {
    continuation.purpose = QStepupContinuation::Purpose::ReAuthorization;
    continuation.pendingAction = delegateFunctionActivity_;
    continuation.nextController = nextController();
  } else if (otpFlow_) {
    continuation.purpose = QStepupContinuation::Purpose::PasswordReset;
    continuation.nextController = nextController();
  }
  return continuation;
}

void QStepupOptionsViewController::didSelectRow(long row) {
  auto nav = navigationController();
  if (row == kQuestionsRow) {
    sendZNTButtonClick(kChallengeStep);
    std::shared_ptr<QChallengeViewController> challenge;
    // The re-authorisation variant takes the pending action instead of the reset flag, because its
    // way of finishing differs. Both variants then share the challenge and next controller set
    // below.
    if (reAuthorizeFlow_) {
      auto reauthorize = std::make_shared<QReauthorizeChallengeViewController>();
      reauthorize->setDelegateFunctionActivity(delegateFunctionActivity_);
      challenge = reauthorize;
    } else {
      challenge = std::make_shared<QChallengeViewController>();
      challenge->setOtpFlow(otpFlow_);
    }
    challenge->setChallengeInfo(challengeInfo_);
    challenge->setNextController(nextController());
    if (nav) nav->pushViewController(challenge, true);
  } else if (row == kCodeRow) {
    sendZNTButtonClick(kCodeStep);
    auto request = std::make_shared<QStepupRequestCodeViewController>();
    request->setUserEmailName(userNameForCode());
    // The locale is known only through the challenge, so without one the request screen gets no
    // value.
    request->setUserLocaleStr(challengeInfo_ ? challengeInfo_->locale() : std::nullopt);
    request->setContinuation(continuationForCode());
    if (nav) nav->pushViewController(request, true);
  }
}

// The re-authentication's grant left the challenge's token in place; back on the screen below, the
// session must work with the token it had before.
void QStepupOptionsViewController::leftBarButtonAction() {
  // Restored before the base class handles Back, so the earlier token is in place when the screen
  // below takes over.
  if (reAuthorizeFlow_) QTokenManager::sharedInstance()->restoreAccessTokenSnapshot();
  QViewController::leftBarButtonAction();
}

void QStepupOptionsViewController::switchToSignIn(platform::GestureRecognizer &) {
  QSessionController::sharedInstance()->logoutAndGoToSignIn();
}

}  // namespace quor
