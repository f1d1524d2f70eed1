#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/QGlobalFormTextFieldNextButtonProtocol.h"
#include "ui/QNavigationViewControllerProtocol.h"
#include "ui/QViewControllerProtocol.h"

namespace quor::platform {
class Label;
class SegmentedControl;
class TapGestureRecognizer;
class TextField;
class Toolbar;
}  // namespace quor::platform

namespace quor {

class QCustomNavBar;
class QFooterView;
class QGlobalFormTextField2;
class QNavigationController;

// Posted by the session controller when the customer is sent back to sign-in or the session
// expires: every screen dismisses its alert and action sheet.
inline constexpr const char* QNotificationLogout = "NotificationLogout";

// The base of every checkout screen: its layout file from the resource bundle, the answers the
// checkout's navigation bar asks of the screen on top, the cancel confirmation, error forwarding,
// the ordered form fields, keyboard insets, VoiceOver help and the event-log records.
class QViewController : public platform::ViewController,
                        public QViewControllerProtocol,
                        public platform::ScrollViewDelegate,
                        public QNavigationViewControllerProtocol,
                        public QGlobalFormTextFieldNextButtonProtocol,
                        public platform::AlertViewDelegate,
                        public platform::ActionSheetDelegate,
                        public platform::GestureRecognizerDelegate {
 public:
  static constexpr std::int64_t kCancelConfirmationAlertTag = 22;
  static constexpr std::int64_t kAccessibilityActionSheet = 12345;
  static constexpr std::int64_t kTermsAccessibilityActionSheet = 12344;

  // The layout file `nibName` (the class name when empty) always comes from the resource bundle.
  explicit QViewController(std::string nibName = "");
  ~QViewController() override;

  // A new navigation container with the checkout's own bar.
  static std::shared_ptr<QNavigationController> baseNavigationController();
  // Run by the constructor: the notification subscriptions and an empty field list.
  void baseInit();
  // "NotificationLogout" dismisses this screen's alerts; a VoiceOver change re-runs its set-up.
  void observeForNotifications();

  // --- life cycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;
  void bindLayout(platform::LayoutBinder& binder) override;
  bool shouldAutorotate() const override { return false; }
  platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;

  // --- hooks
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override {}
  std::optional<std::string> accessibilityScreenName() override { return std::string(); }
  // Called with the container just before this screen is popped or dismissed.
  virtual void willPopOrDismissFromNavigationController(platform::NavigationController* navigationController) {
    (void)navigationController;
  }
  // The submit action of screens that rely on nextButtonClicked; nothing in the base.
  virtual void goButtonPressed() {}

  // --- navigation-bar answers
  std::optional<std::string> navigationBarTitleOfLeftItem(QCustomNavBar& bar, platform::BarButtonItem* item) override;
  std::optional<std::string> navigationBarTitleOfRightItem(QCustomNavBar& bar, platform::BarButtonItem* item) override;
  void navigationBarDidTapLeftItem(QCustomNavBar& bar, platform::BarButtonItem* item) override;
  void navigationBarDidTapRightItem(QCustomNavBar& bar, platform::BarButtonItem* item) override;
  std::optional<std::string> navigationBarAccessibilityHintOfLeftItem(QCustomNavBar& bar,
                                                                      platform::BarButtonItem* item) override;
  std::optional<std::string> navigationBarAccessibilityHintOfRightItem(QCustomNavBar& bar,
                                                                       platform::BarButtonItem* item) override;
  std::optional<bool> navigationBarShowHideLeftButtonForItem(QCustomNavBar& bar,
                                                             platform::BarButtonItem* item) override;
  std::optional<bool> navigationBarShowHideRightButtonForItem(QCustomNavBar& bar,
                                                              platform::BarButtonItem* item) override;
  std::optional<bool> navigationBarEnableDisableLeftButtonForItem(QCustomNavBar& bar,
                                                                  platform::BarButtonItem* item) override;
  std::optional<bool> navigationBarEnableDisableRightButtonForItem(QCustomNavBar& bar,
                                                                   platform::BarButtonItem* item) override;
  std::optional<bool> navigationBarShowBackImage(QCustomNavBar& bar, platform::BarButtonItem* item) override;

  // --- bar control
  bool showLeftNavBarButton() const { return showLeftNavBarButton_; }
  void setShowLeftNavBarButton(bool show);
  bool showRightNavBarButton() const { return showRightNavBarButton_; }
  void setShowRightNavBarButton(bool show);
  bool enableLeftNavBarButton() const { return enableLeftNavBarButton_; }
  void setEnableLeftNavBarButton(bool enable);
  bool enableRightNavBarButton() const { return enableRightNavBarButton_; }
  void setEnableRightNavBarButton(bool enable);
  // Whether the bar's left button shows the back arrow: by default a pushed screen does. Screens
  // with their own rule (an arrow at the root, none beside "Cancel") override it.
  virtual bool showBackImage() const;
  const std::optional<std::string>& leftNavButtonTitle() const { return leftNavButtonTitle_; }
  void setLeftNavButtonTitle(std::optional<std::string> title) { leftNavButtonTitle_ = std::move(title); }
  const std::optional<std::string>& rightNavButtonTitle() const { return rightNavButtonTitle_; }
  void setRightNavButtonTitle(std::optional<std::string> title) { rightNavButtonTitle_ = std::move(title); }
  const std::optional<std::string>& leftNavButtonAccessibilityHint() const { return leftNavButtonAccessibilityHint_; }
  void setLeftNavButtonAccessibilityHint(std::optional<std::string> h) {
    leftNavButtonAccessibilityHint_ = std::move(h);
  }
  const std::optional<std::string>& rightNavButtonAccessibilityHint() const { return rightNavButtonAccessibilityHint_; }
  void setRightNavButtonAccessibilityHint(std::optional<std::string> h) {
    rightNavButtonAccessibilityHint_ = std::move(h);
  }
  void updateNavBar();
  void updateCustomNavigationDelegate(const std::shared_ptr<QViewController>& controller);
  virtual void leftBarButtonAction();
  virtual void rightBarButtonAction();

  // --- navigation
  void popSelf();
  // The screen's index in the stack; absent when it is not in one.
  std::optional<std::size_t> getSelfIndex() const;
  void popSelf(std::size_t index);
  // Pops, without animation, to the bottom-most screen of the stack for which `isOfClass` holds.
  void goToPage(const std::function<bool(const platform::ViewController&)>& isOfClass);
  template <typename T>
  void goToPage() {
    goToPage([](const platform::ViewController& vc) { return dynamic_cast<const T*>(&vc) != nullptr; });
  }
  void navigationControllerWillPopOutOfViewController(platform::NavigationController& navigationController,
                                                      platform::ViewController& viewController) override;
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;

  // --- alerts, errors and logout
  void dismissSDK();
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;
  void handleError(const std::optional<platform::Error>& error);
  void dismissSharedAlertView();
  void dismissSharedActionSheet();
  void resignSelfFromAnyDelegation();
  const std::shared_ptr<platform::AlertView>& sharedAlertView() const { return sharedAlertView_; }
  void setSharedAlertView(std::shared_ptr<platform::AlertView> alert) { sharedAlertView_ = std::move(alert); }
  const std::shared_ptr<platform::ActionSheet>& sharedActionSheet() const { return sharedActionSheet_; }
  void setSharedActionSheet(std::shared_ptr<platform::ActionSheet> sheet) { sharedActionSheet_ = std::move(sheet); }

  // --- legal pages and VoiceOver
  void showWebViewWithURL(const std::string& url);
  void showWebViewWithURLAndFooterView(const std::string& url, const std::shared_ptr<platform::View>& view);
  void footerViewDidClickTermsButton(QFooterView& footer, platform::Button* button) override;
  void footerViewDidClickPrivacyButton(QFooterView& footer, platform::Button* button) override;
  void footerViewDidClickCookiesButton(QFooterView& footer, platform::Button* button) override;
  void showTermsAndConditionsOptionsForAccessibility();
  void showTermsAndPrivacyOptionsForAccessibility();
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& actionSheet, long buttonIndex) override;
  virtual void handleActionSheet(platform::ActionSheet& actionSheet, long buttonIndex);
  // Operation 2 announces the title, 1 posts screen-changed, 0 layout-changed; a message wins.
  void updateViewForAccessibilityOperation(int operation, const std::shared_ptr<platform::View>& view,
                                           const std::optional<std::string>& announcementMessage);
  void voiceOverStatusChangedNotification();

  // --- form fields and keyboard
  static std::shared_ptr<QGlobalFormTextField2> getTextField(const std::shared_ptr<platform::View>& view);
  void addObjectToVisibleTextFieldsSorted(const std::shared_ptr<platform::View>& view);
  void nextButtonClicked(const std::shared_ptr<platform::View>& textField) override;
  std::shared_ptr<platform::View> getNextTextFieldForIndex(std::size_t index) const;
  static void clearTextField(const std::shared_ptr<platform::View>& field);
  void setupKeyboard(const std::shared_ptr<platform::TextField>& textField);
  void nextPrevious(platform::SegmentedControl& control);
  std::shared_ptr<platform::View> getNextControl();
  std::shared_ptr<platform::View> getPreviousControl();
  void enableDisableNextPreviousSegmentButton();
  void dismissKeyboard();
  // The tap-to-dismiss recogniser takes no tap on a form field: that tap focuses the field, and
  // ending editing 0.1 s later would take the keyboard from it. Screens that refuse more touches
  // ask this first.
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                           const platform::Touch& touch) override;
  // Whether the touch lands on a text field or inside a form field (which focuses its field).
  static bool touchLandsOnTextInput(const platform::Touch& touch);
  // The bottom insets of the scroll view become the keyboard's height (from its start frame, or
  // `heightWhenMissing` when the notification gives none) plus the pad correction.
  void keyboardWasShown(const platform::Notification& notification, double heightWhenMissing = 0);
  void keyboardWillBeHidden(const platform::Notification& notification);
  void scrollTheViewToTop(const std::shared_ptr<platform::ScrollView>& scrollView,
                          const std::shared_ptr<platform::View>& textField);
  static void resetOffsetOfTheScrollViewToZero(const std::shared_ptr<platform::ScrollView>& scrollView);
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void adjustFooterView();
  static platform::Size sizeOfMultiLineLabel(const std::shared_ptr<platform::Label>& label, double width);

  // --- event log
  void sendZNTScreenLoad(const std::string& step);
  void sendZNTButtonClick(const std::string& step);
  void sendZNTAbondonment();

  // --- state
  const std::shared_ptr<platform::TapGestureRecognizer>& dismissKeyboardTapGestureRecognizer() const {
    return dismissKeyboardTapGestureRecognizer_;
  }
  const std::shared_ptr<QFooterView>& footerView() const { return footerView_; }
  void setFooterView(std::shared_ptr<QFooterView> footer) { footerView_ = std::move(footer); }
  const std::vector<std::shared_ptr<platform::View>>& visibleTextFields() const { return visibleTextFields_; }
  std::vector<std::shared_ptr<platform::View>>& mutableVisibleTextFields() { return visibleTextFields_; }
  const std::vector<std::shared_ptr<platform::View>>& viewsWithInvalidInput() const { return viewsWithInvalidInput_; }
  std::vector<std::shared_ptr<platform::View>>& mutableViewsWithInvalidInput() { return viewsWithInvalidInput_; }
  std::shared_ptr<QViewController> previousController() const { return previousController_.lock(); }
  void setPreviousController(const std::shared_ptr<QViewController>& c) { previousController_ = c; }
  const std::shared_ptr<QViewController>& nextController() const { return nextController_; }
  void setNextController(std::shared_ptr<QViewController> c) { nextController_ = std::move(c); }
  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setScrollView(const std::shared_ptr<platform::ScrollView>& s) { scrollView_ = s; }
  std::shared_ptr<platform::View> lastViewAboveFooter() const { return lastViewAboveFooter_.lock(); }
  void setLastViewAboveFooter(const std::shared_ptr<platform::View>& v) { lastViewAboveFooter_ = v; }
  const std::string& screenName_GA() const { return screenName_GA_; }
  void setScreenName_GA(std::string name) { screenName_GA_ = std::move(name); }
  const std::string& flowName_GA() const { return flowName_GA_; }
  void setFlowName_GA(std::string name) { flowName_GA_ = std::move(name); }
  const std::optional<std::string>& currentAbondonScreenForZNT() const { return currentAbondonScreenForZNT_; }
  void setCurrentAbondonScreenForZNT(std::optional<std::string> step) { currentAbondonScreenForZNT_ = std::move(step); }
  const std::shared_ptr<platform::SegmentedControl>& nextPreviousControl() const { return nextPreviousControl_; }
  const std::shared_ptr<platform::Toolbar>& keyboardToolbar() const { return keyboardToolbar_; }
  const std::shared_ptr<platform::View>& activeTextField() const { return activeTextField_; }
  void setActiveTextField(std::shared_ptr<platform::View> field) { activeTextField_ = std::move(field); }

 protected:
  // The checkout container this screen is in, if any.
  std::shared_ptr<QNavigationController> qNavigationController() const;
  // The number of screens in this screen's stack (0 outside a stack).
  std::size_t stackCount() const;
  // Whether this screen is the top of its navigation stack: the one the bar asks and reports to.
  bool isOnTopOfStack() const;
  // The checkout container while this screen is on top of it, else none.
  std::shared_ptr<QNavigationController> barOwnedNavigationController() const;
  std::shared_ptr<QViewController> selfPointer();
  // Sets `spacing` (the gap above the footer) so the footer sits at the bottom of the scroll view
  // below `content`, keeping at least a 30-point gap when the content is taller.
  void keepFooterAtBottom(const std::shared_ptr<platform::View>& content,
                          const std::shared_ptr<platform::LayoutConstraint>& spacing) const;

 private:
  bool showLeftNavBarButton_ = false;
  bool showRightNavBarButton_ = false;
  bool enableLeftNavBarButton_ = false;
  bool enableRightNavBarButton_ = false;
  std::optional<std::string> leftNavButtonTitle_;
  std::optional<std::string> rightNavButtonTitle_;
  std::optional<std::string> leftNavButtonAccessibilityHint_;
  std::optional<std::string> rightNavButtonAccessibilityHint_;
  std::shared_ptr<platform::AlertView> sharedAlertView_;
  std::shared_ptr<platform::ActionSheet> sharedActionSheet_;
  std::shared_ptr<platform::TapGestureRecognizer> dismissKeyboardTapGestureRecognizer_;
  std::shared_ptr<QFooterView> footerView_;
  std::shared_ptr<platform::LayoutConstraint> footerTopConstraint_;
  std::vector<std::shared_ptr<platform::View>> visibleTextFields_;
  std::vector<std::shared_ptr<platform::View>> viewsWithInvalidInput_;
  std::weak_ptr<QViewController> previousController_;
  std::shared_ptr<QViewController> nextController_;
  std::weak_ptr<platform::ScrollView> scrollView_;
  std::weak_ptr<platform::View> lastViewAboveFooter_;
  std::string screenName_GA_;
  std::string flowName_GA_;
  std::optional<std::string> currentAbondonScreenForZNT_;
  std::shared_ptr<platform::SegmentedControl> nextPreviousControl_;
  std::shared_ptr<platform::Toolbar> keyboardToolbar_;
  std::shared_ptr<platform::View> activeTextField_;
};

}  // namespace quor
