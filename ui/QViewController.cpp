/*
 * Gives checkout screens their shared behaviour: answering the navigation bar, moving through the
 * stack, asking before cancelling, opening legal pages, VoiceOver support, form fields with their
 * keyboard, footer placement and event logging. A screen keeps its own bar flags and titles; the
 * bar asks for them through the delegate, which is set when the screen appears or lays out on top
 * of the stack. Form fields are kept in page order, and both the next button and the go action
 * work from that list. Alerts and sheets are held one at a time and released through their dismiss
 * methods. Callbacks that outlive a call hold the screen strongly or weakly as their purpose
 * needs, except the notification observers, which the destructor removes.
 */
#include "ui/QViewController.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "records/QSessionController.h"
#include "services/QConstants.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QLocalizedString.h"
#include "ui/QActionSheet.h"
#include "ui/QCustomNavBar.h"
#include "ui/QFooterView.h"
#include "ui/QFormFieldClasses.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QNavigationController.h"
#include "ui/QWebViewController.h"

namespace quor {

// Runs before any shared_ptr owns the screen, so nothing reached from baseInit() may call
// selfPointer().
QViewController::QViewController(std::string nibName) : platform::ViewController(std::move(nibName)) { baseInit(); }

QViewController::~QViewController() {
  footerView_.reset();
  // The alert and sheet lose their delegate before they are dismissed, so neither calls back into
  // a screen that is being destroyed.
  dismissSharedAlertView();
  dismissSharedActionSheet();
  // Needed because the observers registered at construction capture a raw this; a notification
  // after destruction would otherwise call into freed memory.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<QNavigationController> QViewController::baseNavigationController() {
  return std::make_shared<QNavigationController>();
}

std::shared_ptr<QViewController> QViewController::selfPointer() {
  return std::static_pointer_cast<QViewController>(shared_from_this());
}

std::shared_ptr<QNavigationController> QViewController::qNavigationController() const {
  // Null both when the screen has no navigation controller and when it sits in a plain platform
  // one. Callers treat the two alike and skip the work on the bar.
  return std::dynamic_pointer_cast<QNavigationController>(navigationController());
}

bool QViewController::isOnTopOfStack() const {
  auto nav = navigationController();
  // Compares identity, not type: another screen of the same class on top doesn't count.
  return nav && nav->topViewController().get() == this;
}

// The flags of a screen under the top one (or leaving) are kept for when it is on top again; the
// bar shows the top screen's.
std::shared_ptr<QNavigationController> QViewController::barOwnedNavigationController() const {
  return isOnTopOfStack() ? qNavigationController() : nullptr;
}

std::size_t QViewController::stackCount() const {
  auto nav = navigationController();
  return nav ? nav->viewControllers().size() : 0;
}

// ---------------------------------------------------------------- set-up and life cycle

void QViewController::baseInit() {
  // The form fields a screen's layout may hold.
  registerFormFieldClasses();
  observeForNotifications();
  visibleTextFields_.clear();
}

void QViewController::observeForNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removed first, so a screen never holds two subscriptions.
  center.removeObserver(this, QNotificationLogout);
  // The handler captures this without owning it, so the subscription doesn't keep the screen
  // alive.
  center.addObserver(this, QNotificationLogout,
                     [this](const platform::Notification&) { resignSelfFromAnyDelegation(); });
  center.removeObserver(this, platform::kAccessibilityVoiceOverStatusChanged);
  center.addObserver(this, platform::kAccessibilityVoiceOverStatusChanged,
                     [this](const platform::Notification&) { voiceOverStatusChangedNotification(); });
}

void QViewController::voiceOverStatusChangedNotification() { setupAccessibilityOnView(); }

void QViewController::bindLayout(platform::LayoutBinder& binder) {
  platform::ViewController::bindLayout(binder);
  binder.outlet("dismissKeyboardTapGestureRecognizer", dismissKeyboardTapGestureRecognizer_);
  binder.outlet("footerView", footerView_);
  binder.outlet("scrollView", scrollView_);
  // Makes the recogniser ask gestureRecognizerShouldReceiveTouch() before it takes a touch, which
  // is how taps on text inputs are kept from closing the keyboard.
  if (dismissKeyboardTapGestureRecognizer_) dismissKeyboardTapGestureRecognizer_->setDelegate(selfPointer());
}

void QViewController::viewDidLoad() {
  QUOR_ASSERT_MAIN_THREAD();
  platform::ViewController::viewDidLoad();
  viewsWithInvalidInput_.clear();
  visibleTextFields_.clear();
  // The setters are used instead of the fields so that the bar changes too when this screen is
  // already on top.
  setEnableRightNavBarButton(true);
  setShowRightNavBarButton(true);
  setEnableLeftNavBarButton(true);
  // Decided from the stack as it is at load: a lone first screen hides the button, a second or
  // later one shows it.
  setShowLeftNavBarButton(stackCount() >= 2);
  leftNavButtonTitle_ = localized("Back");
  leftNavButtonAccessibilityHint_ = localized("Double tap to go back to previous screen.");
  rightNavButtonAccessibilityHint_ = localized("Double tap to cancel checkout.");
  setupAccessibilityOnView();
  // A tap that closes the keyboard still reaches the view under it, so a button can be pressed
  // while the keyboard is up.
  if (dismissKeyboardTapGestureRecognizer_) dismissKeyboardTapGestureRecognizer_->setCancelsTouchesInView(false);
  platform::Application::sharedApplication().setStatusBarOrientation(platform::InterfaceOrientation::Portrait, false);
}

void QViewController::viewWillAppear(bool animated) {
  QUOR_ASSERT_MAIN_THREAD();
  platform::ViewController::viewWillAppear(animated);
  // The delegate is set before the bar is updated, so that the bar asks this screen and not the
  // one shown before it.
  if (isOnTopOfStack()) updateCustomNavigationDelegate(selfPointer());
  updateNavBar();
  setupLocalizationOnView();
}

void QViewController::viewDidAppear(bool animated) {
  QUOR_ASSERT_MAIN_THREAD();
  platform::ViewController::viewDidAppear(animated);
  if (auto nav = navigationController()) nav->navigationBar()->setNeedsDisplay();
  // The delayed announcement keeps the screen alive until it runs.
  auto self = selfPointer();
  // Operation 2 falls back to the screen's title when accessibilityScreenName() gives no text.
  // VoiceOver is checked when the block runs, not when it is queued.
  platform::DispatchQueue::main().after(
      0.2, [self] { self->updateViewForAccessibilityOperation(2, nullptr, self->accessibilityScreenName()); });
}

void QViewController::viewWillDisappear(bool animated) {
  QUOR_ASSERT_MAIN_THREAD();
  platform::ViewController::viewWillDisappear(animated);
  setupLocalizationOnView();
}

void QViewController::viewWillLayoutSubviews() {
  platform::ViewController::viewWillLayoutSubviews();
  // A screen leaving (laid out during its pop) or kept by another screen (a form held for its
  // answer) lays out too; only the screen on top answers and acts for the bar.
  if (isOnTopOfStack()) updateCustomNavigationDelegate(selfPointer());
}

void QViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // The footer is placed after layout because its position depends on the final frames of the
  // scroll view and the last view above it.
  adjustFooterView();
}

platform::InterfaceOrientationMask QViewController::supportedInterfaceOrientations() const {
  return platform::kInterfaceOrientationMaskPortrait;
}

bool QViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const {
  // Agrees with supportedInterfaceOrientations(): upright portrait only, so upside-down portrait
  // is refused as well.
  return orientation == platform::InterfaceOrientation::Portrait;
}

void QViewController::setupLocalizationOnView() {
  if (footerView_) footerView_->setupLocalizedText();
}

// ---------------------------------------------------------------- navigation-bar answers

std::optional<std::string> QViewController::navigationBarTitleOfLeftItem(QCustomNavBar&, platform::BarButtonItem*) {
  // An unset title is answered with an empty string, so the bar gets a definite text and not the
  // missing value. The other title and hint answers follow the same rule.
  return leftNavButtonTitle_.value_or("");
}

std::optional<std::string> QViewController::navigationBarTitleOfRightItem(QCustomNavBar&, platform::BarButtonItem*) {
  return rightNavButtonTitle_.value_or("");
}

void QViewController::navigationBarDidTapLeftItem(QCustomNavBar&, platform::BarButtonItem*) { leftBarButtonAction(); }

void QViewController::navigationBarDidTapRightItem(QCustomNavBar&, platform::BarButtonItem*) { rightBarButtonAction(); }

std::optional<std::string> QViewController::navigationBarAccessibilityHintOfLeftItem(QCustomNavBar&,
                                                                                     platform::BarButtonItem*) {
  return leftNavButtonAccessibilityHint_.value_or("");
}

std::optional<std::string> QViewController::navigationBarAccessibilityHintOfRightItem(QCustomNavBar&,
                                                                                      platform::BarButtonItem*) {
  return rightNavButtonAccessibilityHint_.value_or("");
}

std::optional<bool> QViewController::navigationBarShowHideLeftButtonForItem(QCustomNavBar&, platform::BarButtonItem*) {
  return showLeftNavBarButton_;
}

std::optional<bool> QViewController::navigationBarShowHideRightButtonForItem(QCustomNavBar&, platform::BarButtonItem*) {
  return showRightNavBarButton_;
}

std::optional<bool> QViewController::navigationBarEnableDisableLeftButtonForItem(QCustomNavBar&,
                                                                                 platform::BarButtonItem*) {
  return enableLeftNavBarButton_;
}

std::optional<bool> QViewController::navigationBarEnableDisableRightButtonForItem(QCustomNavBar&,
                                                                                  platform::BarButtonItem*) {
  return enableRightNavBarButton_;
}

std::optional<bool> QViewController::navigationBarShowBackImage(QCustomNavBar&, platform::BarButtonItem*) {
  // Worked out from the stack at each call, unlike the stored flags, so it follows screens being
  // pushed or removed.
  return showBackImage();
}

// ---------------------------------------------------------------- bar control

void QViewController::setShowLeftNavBarButton(bool show) {
  // Stored first and whatever the screen's place in the stack, so a change made while another
  // screen covers this one is there when the bar asks later. The three setters below work the same
  // way.
  showLeftNavBarButton_ = show;
  if (auto nav = barOwnedNavigationController()) nav->showHideLeftBarButton(show);
}

void QViewController::setShowRightNavBarButton(bool show) {
  showRightNavBarButton_ = show;
  if (auto nav = barOwnedNavigationController()) nav->showHideRightBarButton(show);
}

void QViewController::setEnableLeftNavBarButton(bool enable) {
  enableLeftNavBarButton_ = enable;
  if (auto nav = barOwnedNavigationController()) nav->enableDisableLeftBarButtonState(enable);
}

void QViewController::setEnableRightNavBarButton(bool enable) {
  enableRightNavBarButton_ = enable;
  if (auto nav = barOwnedNavigationController()) nav->enableDisableRightBarButtonState(enable);
}

bool QViewController::showBackImage() const { return stackCount() > 1; }

void QViewController::updateNavBar() {
  if (auto nav = qNavigationController()) nav->updateNavBar();
}

// Sends both of the navigation controller's delegate roles to the same screen, so bar questions
// and pop announcements reach one place. Does nothing outside a QNavigationController.
void QViewController::updateCustomNavigationDelegate(const std::shared_ptr<QViewController>& controller) {
  if (auto nav = qNavigationController()) {
    nav->setCustomNavigationDelegate(controller);
    nav->setNavigationControllerDelegate(controller);
  }
}

void QViewController::leftBarButtonAction() {
  QUOR_ASSERT_MAIN_THREAD();
  // The first screen has nothing beneath it to return to, so a tap there is ignored.
  if (stackCount() >= 2) navigationController()->popViewControllerAnimated(true);
}

void QViewController::rightBarButtonAction() {
  QUOR_ASSERT_MAIN_THREAD();
  // Leaving isn't immediate: this only raises the question, and alertViewClickedButtonAtIndex()
  // carries out the answer.
  dismissSDK();
}

// ---------------------------------------------------------------- navigation

void QViewController::popSelf() {
  QUOR_ASSERT_MAIN_THREAD();
  // Removes this screen wherever it stands, not just from the top. A screen that is not in the
  // stack is left alone.
  if (auto index = getSelfIndex()) popSelf(*index);
}

std::optional<std::size_t> QViewController::getSelfIndex() const {
  auto nav = navigationController();
  if (!nav) return std::nullopt;
  const auto& stack = nav->viewControllers();
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (stack[i].get() == this) return i;
  }
  return std::nullopt;
}

void QViewController::popSelf(std::size_t index) {
  QUOR_ASSERT_MAIN_THREAD();
  auto nav = navigationController();
  if (!nav) return;
  // Edits a copy and hands back the whole stack, as a screen in the middle can't be popped on its
  // own. For screens A, B and C, index 1 leaves A and C, without animation.
  auto stack = nav->viewControllers();
  // An index outside the stack removes nothing.
  if (index >= stack.size()) return;
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
  nav->setViewControllers(std::move(stack), false);
}

void QViewController::goToPage(const std::function<bool(const platform::ViewController&)>& isOfClass) {
  QUOR_ASSERT_MAIN_THREAD();
  auto nav = navigationController();
  if (!nav) return;
  // Searches from the bottom of the stack, so with two matching screens the one nearest the root
  // wins. If none matches, nothing moves.
  for (const auto& vc : nav->viewControllers()) {
    if (isOfClass(*vc)) {
      nav->popToViewController(vc, false);
      // Leaves the loop at once, since the pop changes the list being walked.
      return;
    }
  }
}

void QViewController::navigationControllerWillPopOutOfViewController(
    platform::NavigationController& navigationController, platform::ViewController&) {
  // Popping and dismissing both end in this one hook, so clean-up for a departing screen has a
  // single place.
  willPopOrDismissFromNavigationController(&navigationController);
}

void QViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  // Called before the base class starts the dismissal, while the screen is still in place. The
  // pointer is null for a screen without a navigation controller.
  willPopOrDismissFromNavigationController(navigationController().get());
  platform::ViewController::dismissViewControllerAnimated(animated, std::move(completion));
}

// ---------------------------------------------------------------- alerts, errors and logout

void QViewController::dismissSDK() {
  QUOR_ASSERT_MAIN_THREAD();
  auto alert = std::make_shared<platform::AlertView>(
      "", localized("Are you sure you want to cancel the payment and go back?"), selfPointer(), localized("Cancel"),
      std::vector<std::string>{localized("OK")});
  // Held before it is shown, so the click handler can recognise it by address and the destructor
  // can dismiss it if the screen goes first.
  sharedAlertView_ = alert;
  // The tag lets the click handler tell this question from other alerts that report to the same
  // screen.
  alert->setTag(kCancelConfirmationAlertTag);
  alert->show();
}

void QViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  QUOR_ASSERT_MAIN_THREAD();
  // Cancelling the checkout may drop the last other reference to this screen, and members are
  // still used after it.
  auto keep = selfPointer();
  // Index 1 is OK and index 0 is Cancel, so declining only takes the alert down.
  if (buttonIndex == 1 && alertView.tag() == kCancelConfirmationAlertTag) {
    // Logged before the checkout is cancelled, while the screen's name for the event is still at
    // hand.
    sendZNTAbondonment();
    QSessionController::sharedInstance()->cancelCheckout();
  }
  // Compared by address, so a click in some other alert leaves the shared one up.
  if (&alertView == sharedAlertView_.get()) dismissSharedAlertView();
}

void QViewController::handleError(const std::optional<platform::Error>& error) {
  QUOR_ASSERT_MAIN_THREAD();
  QSessionController::sharedInstance()->handleError(error);
}

void QViewController::dismissSharedAlertView() {
  if (!sharedAlertView_) return;
  // Taken out of the member first, so a nested call finds it empty and returns. Clearing the
  // delegate before dismissing keeps the dismissal from being reported as a button click.
  auto alert = std::move(sharedAlertView_);
  sharedAlertView_.reset();
  alert->setDelegate({});
  alert->dismissWithClickedButtonIndex(0, true);
}

void QViewController::dismissSharedActionSheet() {
  if (!sharedActionSheet_) return;
  auto sheet = std::move(sharedActionSheet_);
  sharedActionSheet_.reset();
  sheet->setDelegate({});
  // Uses the sheet's own cancel index, where the alert above uses 0, because cancel isn't the
  // first button of the sheets made here.
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), true);
}

// The response to logout: takes down whatever question is open and cuts its link to this screen,
// so a late answer can't act on an ended session.
void QViewController::resignSelfFromAnyDelegation() {
  dismissSharedAlertView();
  dismissSharedActionSheet();
}

// ---------------------------------------------------------------- legal pages and VoiceOver

void QViewController::showWebViewWithURL(const std::string& url) {
  QUOR_ASSERT_MAIN_THREAD();
  auto page = std::make_shared<QWebViewController>();
  page->setUrl(url);
  auto nav = qNavigationController();
  if (!nav) return;
  // The page about to be pushed needs a way back, and the button may be hidden if this is the
  // first screen of the stack.
  if (auto bar = nav->customNavBar(); bar && bar->leftNavButton()) bar->leftNavButton()->setHidden(false);
  nav->pushViewController(page, true);
}

// Leaves the view argument unused and works in any navigation controller, whereas
// showWebViewWithURL() needs a QNavigationController and also unhides its left button.
void QViewController::showWebViewWithURLAndFooterView(const std::string& url, const std::shared_ptr<platform::View>&) {
  auto page = std::make_shared<QWebViewController>();
  page->setUrl(url);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QViewController::footerViewDidClickTermsButton(QFooterView&, platform::Button*) {
  showWebViewWithURL(QConstants::termsURL());
}

void QViewController::footerViewDidClickPrivacyButton(QFooterView&, platform::Button*) {
  showWebViewWithURL(QConstants::privacyURL());
}

void QViewController::footerViewDidClickCookiesButton(QFooterView&, platform::Button*) {
  showWebViewWithURL(QConstants::cookieURL());
}

namespace {

// Builds the sheet that both VoiceOver methods show. handleActionSheet() relies on this order of
// buttons: index 0 is the terms, index 1 the privacy policy.
std::shared_ptr<platform::ActionSheet> termsSheet(const std::shared_ptr<QViewController>& delegate) {
  return std::make_shared<QActionSheet>("", delegate, localized("Cancel"), localized("Terms of Service"),
                                        std::vector<std::string>{localized("Privacy Policy")});
}

}  // namespace

void QViewController::showTermsAndConditionsOptionsForAccessibility() {
  // The sheet is offered just to VoiceOver users; for others the call has no effect.
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  auto sheet = termsSheet(selfPointer());
  sharedActionSheet_ = sheet;
  sheet->setTag(kAccessibilityActionSheet);
  sheet->showInView(view());
}

void QViewController::showTermsAndPrivacyOptionsForAccessibility() {
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  auto sheet = termsSheet(selfPointer());
  sharedActionSheet_ = sheet;
  // A tag of its own tells the two sheets apart; handleActionSheet() here answers both in the same
  // way.
  sheet->setTag(kTermsAccessibilityActionSheet);
  sheet->showInView(view());
}

void QViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet& actionSheet, long buttonIndex) {
  handleActionSheet(actionSheet, buttonIndex);
}

void QViewController::handleActionSheet(platform::ActionSheet& actionSheet, long buttonIndex) {
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  // Pushing a page or dismissing the sheet may release other owners of the screen, and the shared
  // sheet is compared afterwards.
  auto keep = selfPointer();
  if (actionSheet.tag() == kAccessibilityActionSheet || actionSheet.tag() == kTermsAccessibilityActionSheet) {
    // Indexes other than 0 and 1, such as cancel, open nothing and go on to the dismissal.
    if (buttonIndex == 0) showWebViewWithURL(QConstants::termsURL());
    if (buttonIndex == 1) showWebViewWithURL(QConstants::privacyURL());
  }
  if (&actionSheet == sharedActionSheet_.get()) dismissSharedActionSheet();
}

// Tells VoiceOver about a change. A non-empty message is spoken and overrides the operation;
// otherwise 0 reports a changed layout, 1 a changed screen and 2 speaks the title. The view is
// passed along for 0 and 1 and not used for 2. Unknown operations are ignored.
void QViewController::updateViewForAccessibilityOperation(int operation, const std::shared_ptr<platform::View>& view,
                                                          const std::optional<std::string>& announcementMessage) {
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  if (announcementMessage && !announcementMessage->empty()) {
    platform::Accessibility::postAnnouncement(*announcementMessage);
    return;
  }
  switch (operation) {
    case 2:
      platform::Accessibility::postAnnouncement(title());
      break;
    case 1:
      platform::Accessibility::postNotification(platform::AccessibilityNotification::ScreenChanged, view);
      break;
    case 0:
      platform::Accessibility::postNotification(platform::AccessibilityNotification::LayoutChanged, view);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- form fields and keyboard

std::shared_ptr<QGlobalFormTextField2> QViewController::getTextField(const std::shared_ptr<platform::View>& view) {
  if (auto field = std::dynamic_pointer_cast<QGlobalFormTextField2>(view)) return field;
  if (auto suggested = std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(view)) return suggested->textField();
  return nullptr;
}

void QViewController::addObjectToVisibleTextFieldsSorted(const std::shared_ptr<platform::View>& view) {
  auto field = getTextField(view);
  // An empty field is reset before it joins the page; one that already holds text keeps its state.
  if (field && field->textFieldText().empty()) field->reset();
  // A view without a form field sorts as index 0, so it goes in front of fields with higher
  // indexes.
  std::uint64_t index = field ? field->pageIndex() : 0;
  for (auto it = visibleTextFields_.begin(); it != visibleTextFields_.end(); ++it) {
    auto entry = getTextField(*it);
    // The comparison is strict, so equal indexes keep the order in which they were added. With 1,
    // 3 and 5 listed, another 3 lands between the old 3 and the 5.
    if (entry && entry->pageIndex() > index) {
      visibleTextFields_.insert(it, view);
      // The insertion invalidates the iterator, so the loop must end here.
      return;
    }
  }
  visibleTextFields_.push_back(view);
}

void QViewController::nextButtonClicked(const std::shared_ptr<platform::View>& textField) {
  auto it = std::find(visibleTextFields_.begin(), visibleTextFields_.end(), textField);
  // The last field submits the form, and so does a view that isn't in the list. The first test
  // also protects it + 1 from stepping past the end.
  if (it == visibleTextFields_.end() || it + 1 == visibleTextFields_.end()) {
    goButtonPressed();
    return;
  }
  auto next = getTextField(getNextTextFieldForIndex(static_cast<std::size_t>(it - visibleTextFields_.begin())));
  if (next) {
    next->startEditing();
  } else {
    // Reached when the remaining entries hold no form field, which is treated like being on the
    // last one.
    goButtonPressed();
  }
}

std::shared_ptr<platform::View> QViewController::getNextTextFieldForIndex(std::size_t index) const {
  // Starts after the given index and passes over entries that aren't form fields. It returns the
  // listed view, which for a suggestion field is the outer one, so the caller unwraps it again.
  for (std::size_t i = index + 1; i < visibleTextFields_.size(); ++i) {
    if (getTextField(visibleTextFields_[i])) return visibleTextFields_[i];
  }
  return nullptr;
}

void QViewController::clearTextField(const std::shared_ptr<platform::View>& field) {
  auto formField = std::dynamic_pointer_cast<QGlobalFormTextField2>(field);
  if (!formField) return;
  // The visible input and the form field's own text are both emptied, so the two don't disagree
  // afterwards.
  formField->textField()->setText("");
  formField->setTextFieldText("");
}

void QViewController::setupKeyboard(const std::shared_ptr<platform::TextField>& textField) {
  // Remembered even when VoiceOver is off, because the code below that point is skipped then. A
  // null argument keeps the earlier field.
  if (textField) activeTextField_ = textField;
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  // Built on first need and reused for later fields, so its width and translated texts stay as
  // they were at that moment.
  if (!keyboardToolbar_) {
    keyboardToolbar_ = std::make_shared<platform::Toolbar>(platform::Rect{0, 0, view()->frame().width(), 44});
    auto control = std::make_shared<platform::SegmentedControl>(
        std::vector<std::string>{localized("Previous"), localized("Next")});
    // A momentary control doesn't keep its segment selected, so pressing Next several times in a
    // row reports each press.
    control->setMomentary(true);
    // The screen owns the toolbar and the toolbar owns these handlers; a strong pointer in them
    // would keep the screen alive for good.
    std::weak_ptr<QViewController> weak = selfPointer();
    control->addTarget(
        this,
        [weak](platform::Control& c) {
          if (auto self = weak.lock()) self->nextPrevious(static_cast<platform::SegmentedControl&>(c));
        },
        platform::kControlEventValueChanged);
    auto done = std::make_shared<platform::BarButtonItem>(localized("Done"), platform::BarButtonItem::Style::Done, this,
                                                          [weak](platform::BarButtonItem&) {
                                                            if (auto self = weak.lock()) self->dismissKeyboard();
                                                          });
    done->setIsAccessibilityElement(true);
    done->setAccessibilityHint(localized("Dismiss the keyboard."));
    keyboardToolbar_->setItems({std::make_shared<platform::BarButtonItem>(control),
                                std::make_shared<platform::BarButtonItem>(
                                    platform::BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr),
                                done});
    nextPreviousControl_ = control;
  }
  if (textField) textField->setInputAccessoryView(keyboardToolbar_);
  // Runs for a reused toolbar too, since which directions are possible depends on the field that
  // just became active.
  enableDisableNextPreviousSegmentButton();
}

void QViewController::enableDisableNextPreviousSegmentButton() {
  if (!nextPreviousControl_) return;
  // Segment 1 is Next and segment 0 is Previous. Each is enabled only if there is a control to
  // move to.
  nextPreviousControl_->setEnabledForSegmentAtIndex(getNextControl() != nullptr, 1);
  nextPreviousControl_->setEnabledForSegmentAtIndex(getPreviousControl() != nullptr, 0);
}

std::shared_ptr<platform::View> QViewController::getNextControl() { return getNextTextField(activeTextField_); }

std::shared_ptr<platform::View> QViewController::getPreviousControl() { return getPreviousTextField(activeTextField_); }

void QViewController::nextPrevious(platform::SegmentedControl& control) {
  std::shared_ptr<platform::View> target;
  if (control.selectedSegmentIndex() == 0) target = getPreviousControl();
  if (control.selectedSegmentIndex() == 1) target = getNextControl();
  // With no neighbour in that direction the focus stays where it is. The segments are refreshed
  // after the move, as the active field may have changed by then.
  if (target) target->becomeFirstResponder();
  enableDisableNextPreviousSegmentButton();
}

bool QViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                         const platform::Touch& touch) {
  // Only the keyboard-closing recogniser is filtered; others with this delegate get their touches
  // unchanged.
  if (&recognizer != dismissKeyboardTapGestureRecognizer_.get()) return true;
  return !touchLandsOnTextInput(touch);
}

bool QViewController::touchLandsOnTextInput(const platform::Touch& touch) {
  // Climbs from the touched view to the root, because a tap may land on a label or icon inside a
  // field rather than on the input itself.
  for (auto v = touch.view.lock(); v; v = v->superview()) {
    if (dynamic_cast<const platform::TextField*>(v.get()) || dynamic_cast<const QGlobalFormTextField*>(v.get()) ||
        dynamic_cast<const QGlobalFormTextField2*>(v.get())) {
      return true;
    }
  }
  return false;
}

void QViewController::dismissKeyboard() {
  auto self = selfPointer();
  // Ends editing after a short delay. The block owns the screen, so it still exists when the view
  // is asked to end editing.
  platform::DispatchQueue::main().after(0.1, [self] { self->view()->endEditing(true); });
}

void QViewController::keyboardWasShown(const platform::Notification& notification, double heightWhenMissing) {
  auto scroll = scrollView();
  if (!scroll) return;
  const auto* frame = notification.value<platform::Rect>(platform::kKeyboardFrameBeginUserInfoKey);
  // A missing frame or one of height 0 falls back to the caller's height. The iPad correction is
  // added either way: height 216 with a correction of 10 gives an inset of 226.
  const double height = frame && frame->height() > 0 ? frame->height() : heightWhenMissing;
  double bottom = height + QSessionController::sharedInstance()->keyBoardCorrectionForiPad();
  scroll->setContentInset({0, 0, bottom, 0});
  // The indicators get the same inset as the content, so the scroll bar also ends above the
  // keyboard.
  scroll->setScrollIndicatorInsets({0, 0, bottom, 0});
}

void QViewController::keyboardWillBeHidden(const platform::Notification&) {
  auto scroll = scrollView();
  if (!scroll) return;
  scroll->setContentInset({});
  scroll->setScrollIndicatorInsets({});
}

void QViewController::scrollTheViewToTop(const std::shared_ptr<platform::ScrollView>& scroll,
                                         const std::shared_ptr<platform::View>& textField) {
  if (!scroll || !textField) return;
  // The field may be nested, so its top is converted to the scroll view's coordinates before use.
  // The target offset leaves 120 points above the field: a top at 500 gives an offset of 380.
  double y = textField->convertRectToView(textField->bounds(), scroll.get()).y();
  if (!textField->frame().intersects(scroll->bounds())) scroll->setContentOffset({0, y - 120}, true);
}

void QViewController::resetOffsetOfTheScrollViewToZero(const std::shared_ptr<platform::ScrollView>& scroll) {
  if (scroll) scroll->setContentOffset({0, 0}, false);
}

void QViewController::scrollViewDidScroll(platform::ScrollView& scroll) {
  platform::Point offset = scroll.contentOffset();
  // Stops the content from being pulled down past its top. Setting the offset may bring this
  // callback round again, but 0 is not below 0, so it ends there; the horizontal offset is kept.
  if (offset.y < 0) scroll.setContentOffset({offset.x, 0}, false);
}

void QViewController::adjustFooterView() {
  auto scroll = scrollView();
  auto last = lastViewAboveFooter();
  if (!footerView_ || !scroll || !last) return;
  platform::Rect lastFrame = last->frame();
  // Places the footer 20 points under the last view, or lower when the content is short. With that
  // view at y 300 and 100 high, top is 420; a scroll view 600 high and a footer of 60 leave a gap
  // of 120, so top becomes 540. With taller content the gap is negative and the 20 points stand.
  double top = lastFrame.y() + lastFrame.height() + 20;
  double gap = scroll->frame().height() - static_cast<float>(footerView_->frame().height() + top);
  if (gap > 0) top += gap;
  // The constraint measures from the top of the last view, so that view's y is taken off again.
  // Continuing the numbers, 540 - 300 + 1 gives 241.
  double constant = top - lastFrame.y() + 1;
  // One pinning constraint, updated on every pass (a new one each pass would pile up).
  if (!footerTopConstraint_) {
    footerTopConstraint_ = platform::LayoutConstraint::constraintWithItem(
        footerView_, platform::LayoutConstraint::Attribute::Top, platform::LayoutConstraint::Relation::Equal, last,
        platform::LayoutConstraint::Attribute::Top, 1.0, constant);
    view()->addConstraint(footerTopConstraint_);
  }
  footerTopConstraint_->setConstant(constant);
  platform::Rect footerFrame = footerView_->frame();
  // The frame is set as well as the constraint, so the footer moves in this pass: 300 + 241 puts
  // it at y 541.
  footerView_->setFrame({footerFrame.x(), lastFrame.y() + constant, footerFrame.width(), footerFrame.height()});
}

platform::Size QViewController::sizeOfMultiLineLabel(const std::shared_ptr<platform::Label>& label, double width) {
  // Without a label the size is a default one, so callers needn't check first.
  if (!label) return {};
  return label->textSizeForWidth(width);
}

// ---------------------------------------------------------------- event log

void QViewController::sendZNTScreenLoad(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_SCREEN_LOAD_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_LOAD_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

void QViewController::sendZNTButtonClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_BUTTON_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

void QViewController::sendZNTAbondonment() {
  // A screen that has set no name for this event is logged as not applicable, so the step entry is
  // always present. Unlike the two events above, this one carries no type.
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_FLOW_ABANDON_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_EVENT_NAME_FLOW_ABANDON_VALUE},
                          {ZNT_EVENT_STEP_KEY, currentAbondonScreenForZNT_.value_or(NOT_APPLICABLE)}});
}

// Sets the space between content and footer so that the footer ends at the bottom of the scroll
// view. It changes only the constraint's constant and leaves layout to others. Nothing happens if
// the scroll view, content or constraint is missing.
void QViewController::keepFooterAtBottom(const std::shared_ptr<platform::View>& content,
                                         const std::shared_ptr<platform::LayoutConstraint>& spacing) const {
  constexpr double kLeastSpacingBeforeFooter = 30;
  auto scroll = scrollView();
  if (!scroll || !content || !spacing) return;
  const platform::Rect area = content->frame();
  // A screen without a footer counts its height as 0, so the spacing fills the remaining area.
  const double footerHeight = footerView() ? footerView()->frame().height() : 0;
  const double gap = scroll->frame().y() + scroll->frame().height() - (area.y() + area.height()) - footerHeight;
  // With a scroll view at y 0 and 600 high, content ending at 400 and a footer of 80, the gap is
  // 120 and is used as it is. Content ending at 550 gives -30, so the least spacing of 30 applies
  // and the footer moves below the visible area.
  spacing->setConstant(std::max(gap, kLeastSpacingBeforeFooter));
}

}  // namespace quor
