/*
 * Runs the address form as one step between other screens, with a line telling the customer what
 * comes next. viewDidLoad has the base class build the form, then hides the preferred-address
 * views, sets up that line and may show a notice about a password reset. After a successful save
 * the base class calls customizationAfterSuccess, which goes by the next screen if there is one
 * and turns to the previous one only without it.
 */
#include "flows/address/QSignupFlowAddressViewController.h"

#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/NavigationController.h"
#include "records/QSessionController.h"
#include "services/QAddressManager.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QNotificationView.h"

namespace quor {

namespace {

constexpr double kBreadcrumbHeight = 15;
constexpr double kBreadcrumbSpacing = 20;

}  // namespace

QSignupFlowAddressViewController::QSignupFlowAddressViewController(bool asBillingAddress,
                                                                   const std::shared_ptr<QBaseAddress>& address,
                                                                   LocaleList countries,
                                                                   std::shared_ptr<QLocale> selected) {
  initAsBillingAddressWithAddressObj(asBillingAddress, address, std::move(countries), std::move(selected));
}

void QSignupFlowAddressViewController::viewDidLoad() {
  QBaseAddressViewController::viewDidLoad();
  if (displayPreferredAddressView) displayPreferredAddressView->setHidden(true);
  if (assignPreferredAddressView) assignPreferredAddressView->setHidden(true);
  setupBreadCrumbLabelView();
  checktoDisplayBannerMessage();
}

void QSignupFlowAddressViewController::setupBreadCrumbLabelView() {
  if (breadcrumbHeightConstraint) breadcrumbHeightConstraint->setConstant(kBreadcrumbHeight);
  if (continueBreadcrumbVerticalSpacingConstraint)
    continueBreadcrumbVerticalSpacingConstraint->setConstant(kBreadcrumbSpacing);
  if (!breadcrumbLabel) return;
  const auto grey = platform::Color::rgb255(119, 119, 119);
  // Both pieces read in the breadcrumb's own language, re-rendered when it changes.
  std::weak_ptr<QLabel> weakLabel = breadcrumbLabel;
  // The label keeps this function, so a strong pointer to the label inside it would form a cycle
  // and neither would be freed. If the label has gone, the keys are used untranslated.
  breadcrumbLabel->updateAttributeFunction([grey, weakLabel](const std::vector<std::string>& pieces) {
    auto label = weakLabel.lock();
    auto inLabelLanguage = [&label](const std::string& key) { return label ? label->translated(key) : key; };
    platform::TextAttributes bold, plain;
    bold.font = QFontManager::SDKBoldFont(12);
    plain.font = QFontManager::SDKFont(12);
    bold.foregroundColor = plain.foregroundColor = grey;
    // The pieces "Next" and "You'll add your card" give a bold "Next: " followed by the second
    // text in the plain font, each translated on its own.
    platform::AttributedString text((pieces.empty() ? std::string() : inLabelLanguage(pieces[0])) + ": ", bold);
    if (pieces.size() > 1) text.append(platform::AttributedString(inLabelLanguage(pieces[1]), plain));
    return text;
  });
  breadcrumbLabel->setAttributedContents(
      {"Next", isBillingAddress() ? "You'll create your Quor Riduvori account" : "You'll add your card"});
  breadcrumbLabel->setHidden(false);
  addToVisibleFields(breadcrumbLabel);
}

void QSignupFlowAddressViewController::checktoDisplayBannerMessage() {
  // The previous screen has to be set before the view loads, or the notice is not shown.
  auto previous = previous_;
  if (previous && previous->className() == "QOTPCreatePasswordViewController")
    QNotificationView::showNotificationWithText(
        QLocalizedString::localizedStringForKey("Your password has been successfully reset.", std::nullopt), view());
}

void QSignupFlowAddressViewController::customizationAfterSuccess() {
  auto nav = navigationController();
  auto next = nextController();
  if (next) {
    if (auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(next)) {
      QSessionController::logFBEvent("QUC - New User Adds Shipping Address");
      // The shipping address just saved is passed on as the billing address. It and the flow are
      // set before the push, so the card screen has both when it appears.
      card->setBillingAddress(savedAddressForHandOff());
      card->setCurrentUserFlow(currentUserFlow());
      if (nav) nav->pushViewController(card, true);
    } else if (next->className() == "QCreateAccountViewController" ||
               std::dynamic_pointer_cast<QReviewAndContinueViewController>(next)) {
      if (nav) nav->pushViewController(next, true);
    }
  } else if (auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(previous_)) {
    QSessionController::logFBEvent("QUC - New User Adds Billing Address");
    auto manager = QAddressManager::sharedInstance();
    // Comes after saveAddress has put the earlier shipping selection back, which would otherwise
    // overwrite this one.
    manager->setSelectedShippingAddress(manager->preferredShippingAddress());
    // The card screen builds the card from its form, saves it with this address and leads on.
    card->addPIforBillingAddress(savedAddressForHandOff());
  } else if (nav) {
    nav->popViewControllerAnimated(false);
  }
  sendZNTScreenLoad("add_address_successful");
}

}  // namespace quor
