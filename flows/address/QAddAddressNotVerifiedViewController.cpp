#include "flows/address/QAddAddressNotVerifiedViewController.h"

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/NavigationController.h"
#include "services/analytics/QGATracking.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr const char* kNoSuggestionsScreenName = "Verify Your Address - No Suggestions";

// The tracker's click report for one of the screen's two buttons (it sends nothing).
void reportClick(const char* title) {
  auto tracker = QGATracking::sharedInstance();
  tracker->buttonClickwithLabel(std::string(title), std::string(kNoSuggestionsScreenName), std::string(title),
                                std::string(title), tracker->buttonType(), 0, false);
}

}  // namespace

// The methods below test each outlet for null before using it, so a layout without one of these
// views loses that part and nothing else.
void QAddAddressNotVerifiedViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("headerLabel", headerLabel);
  b.outlet("addressNotVerifiedReasonLabel", addressNotVerifiedReasonLabel);
  b.outlet("name", name);
  b.outlet("line1", line1);
  b.outlet("line2", line2);
  b.outlet("cityStatePostalCode", cityStatePostalCode);
  b.outlet("phoneNumber", phoneNumber);
  b.outlet("saveThisAddressButton", saveThisAddressButton);
  b.outlet("editThisAddressButton", editThisAddressButton);
  b.outlet("addressLine2HeightConstraint", addressLine2HeightConstraint);
  b.outlet("footerSpaceLeadingSpaceConstraint", footerSpaceLeadingSpaceConstraint);
  b.outlet("saveAddressBtnWidthConstraint", saveAddressBtnWidthConstraint);
  b.outlet("editAddressBtnWidthConstraint", editAddressBtnWidthConstraint);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter);
  b.action("saveThisAddressAction", [this] { saveThisAddressAction(); });
  b.action("editThisAddressAction", [this] { editThisAddressAction(); });
}

void QAddAddressNotVerifiedViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  tagScreenLoadGAEvent();
  viewSetUp();
}

void QAddAddressNotVerifiedViewController::tagScreenLoadGAEvent() {
  const QGATracking::Text screen = std::string(kNoSuggestionsScreenName);
  const QGATracking::Text undefined = std::string(kGAUndefined);
  QGATracking::sharedInstance()->loadScreenWithEvent(screen, screen, screen, screen, screen, undefined, undefined, 0,
                                                     undefined, undefined, undefined, undefined, undefined, undefined,
                                                     undefined, undefined, undefined);
}

void QAddAddressNotVerifiedViewController::viewSetUp() {
  setLeftNavButtonTitle(localized("Back"));
  if (headerLabel) {
    headerLabel->setFont(QFontManager::SDKFont(17));
    headerLabel->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2, 1));
  }
  if (addressNotVerifiedReasonLabel) {
    addressNotVerifiedReasonLabel->setFont(QFontManager::SDKFont(12));
    addressNotVerifiedReasonLabel->setTextColor(platform::Color::rgb255(119, 119, 119));
  }
}

void QAddAddressNotVerifiedViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setScreenName_GA(kNoSuggestionsScreenName);
  // A screen that appears again starts at the top. The offset is written only when it isn't
  // already zero, and without animation.
  if (auto scroll = scrollView()) {
    const auto offset = scroll->contentOffset();
    if (offset.x != 0 || offset.y != 0) scroll->setContentOffset({0, 0}, false);
  }
}

void QAddAddressNotVerifiedViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Back"));
  // Without a record an empty one stands in: the labels go blank, but the city line still shows
  // its bare separators, ", -".
  const QAddress empty;
  const QAddress& a = addressObj_ ? *addressObj_ : empty;
  if (name) {
    // Mended: the name the form holds (the nickname the screen was to show is never set).
    std::string person = a.firstName.value_or("");
    // The space goes in only between two non-empty parts, so a first name alone gets no trailing
    // space and a last name alone no leading one.
    const std::string last = a.lastName.value_or("");
    if (!person.empty() && !last.empty()) person += " ";
    name->setText(person + last);
    name->setFont(QFontManager::SDKBoldFont(17));
  }
  if (line1) line1->setText(a.line1.value_or(""));
  const std::string second = a.line2.value_or("");
  if (line2) line2->setText(second);
  // The constraint carries 20 or 0 over to viewDidLayoutSubviews, which uses it as the label's
  // frame height. Hiding the label alone would leave a gap.
  if (addressLine2HeightConstraint) addressLine2HeightConstraint->setConstant(second.empty() ? 0 : kLine2Height);
  if (line2) line2->setHidden(second.empty());
  // City "Austin", state "TX" and postal code "78701" give "Austin, TX-78701".
  if (cityStatePostalCode)
    cityStatePostalCode->setText(a.city.value_or("") + ", " + a.stateProvinceCode.value_or("") + "-" +
                                 a.postalCode.value_or(""));
  if (phoneNumber) phoneNumber->setText(a.phone.value_or(""));
  if (addressNotVerifiedReasonLabel)
    addressNotVerifiedReasonLabel->setText(
        localized("We couldn't verify the address you entered with postal service. Would you like to save it anyway?"));
  if (headerLabel) headerLabel->setText(localized("Please verify your address"));
}

void QAddAddressNotVerifiedViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  // On a view 320 points wide both buttons become 290 wide. The width is taken anew on each layout
  // pass, so it follows a change of the view's size.
  const double width = view()->frame().width() - 30;
  if (saveAddressBtnWidthConstraint) saveAddressBtnWidthConstraint->setConstant(width);
  if (editAddressBtnWidthConstraint) editAddressBtnWidthConstraint->setConstant(width);
  if (footerSpaceLeadingSpaceConstraint) footerSpaceLeadingSpaceConstraint->setConstant(0);
  // No layout solver: the address lines stack, line 2 taking no room when empty.
  double y = line1 ? line1->frame().y() + line1->frame().height() : 0;
  if (line2) {
    auto f = line2->frame();
    f.origin.y = y;
    f.size.height = addressLine2HeightConstraint ? addressLine2HeightConstraint->constant() : f.height();
    line2->setFrame(f);
    y += f.height();
  }
  // The order in this list is the order on screen. Each label starts where the one before it
  // ended, and an absent one takes no space.
  for (const auto& label : {cityStatePostalCode, phoneNumber}) {
    if (!label) continue;
    auto f = label->frame();
    f.origin.y = y;
    label->setFrame(f);
    y += f.height();
  }
  // With the labels ending at 200 and buttons 44 high, the first button starts at 220 and the
  // second at 279 (220 + 44 + 15), leaving y at 338.
  y += 20;
  for (const auto& button : {saveThisAddressButton, editThisAddressButton}) {
    if (!button) continue;
    auto f = button->frame();
    f.origin.y = y;
    f.size.width = width;
    button->setFrame(f);
    button->setTitle(localized(button == saveThisAddressButton ? "Save This Address" : "Edit This Address"));
    y += f.height() + 15;
  }
  auto scroll = scrollView();
  auto footer = footerView();
  if (scroll && footer && saveThisAddressButton) {
    // The space is what remains under the save button when the footer rests on the scroll view's
    // bottom edge. If that edge is at 500 and the footer is 60 high, the footer goes to 440.
    const auto save = saveThisAddressButton->frame();
    const double space =
        (scroll->frame().y() + scroll->frame().height()) - (save.y() + save.height()) - footer->frame().height();
    if (spacingBeforeFooter) spacingBeforeFooter->setConstant(space);
    auto f = footer->frame();
    // On a short screen the buttons win: with the bottom edge at 380 the footer would start at
    // 320, over the edit button, so y, here 338, is used and the content grows to 398 and scrolls.
    f.origin.y = std::max(y, save.y() + save.height() + space);
    footer->setFrame(f);
    scroll->setContentSize({scroll->bounds().width(), f.y() + f.height()});
  }
}

void QAddAddressNotVerifiedViewController::setupAccessibilityOnView() {
  if (saveThisAddressButton) saveThisAddressButton->setAccessibilityHint(localized("Double tap to Save this address."));
  if (editThisAddressButton) editThisAddressButton->setAccessibilityHint(localized("Double tap to Edit this address."));
}

// The explanation shown on screen doubles as the spoken name, so it is empty until
// setupLocalizationOnView has filled the label.
std::optional<std::string> QAddAddressNotVerifiedViewController::accessibilityScreenName() {
  return addressNotVerifiedReasonLabel ? addressNotVerifiedReasonLabel->text() : std::string();
}

void QAddAddressNotVerifiedViewController::saveThisAddressAction() {
  // Keeps the screen alive to the end of the method, in case the delegate's work drops its last
  // other owner.
  auto keep = selfPointer();
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  // The spinner covers just what the delegate does before it returns. If the delegate is gone
  // nothing is saved, yet the click is still reported.
  if (auto delegate = qAddShippingAddressDelegate()) delegate->getUserVerification();
  spinner->hideSpinner();
  reportClick("Save This Address");
}

void QAddAddressNotVerifiedViewController::editThisAddressAction() {
  auto keep = selfPointer();
  // The pop can end the navigation stack's hold on this screen, which is why keep is taken first.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  reportClick("Edit This Address");
}

}  // namespace quor
