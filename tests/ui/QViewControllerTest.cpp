/*
 * Exercises the base class of the checkout's screens: its navigation bar, cancel confirmation,
 * field list, stack edits, footer, legal links, scrolling and keyboard handling. One fixture
 * builds a navigation stack by hand with present() and inspects the objects directly or through
 * the driver's description. The other builds on ScreenTest and reads the dumped screen, the log
 * records and the merchant's count. Small Screen subclasses count the calls they receive, so a
 * test can tell which screen a button, a pop or a Return key reached. Transitions and delayed work
 * are stepped through by advancing the driver's time before results are read.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/base/NotificationCenter.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QuorLibraryDelegate.h"
#include "services/QConstants.h"
#include "services/analytics/ZNTLogger.h"
#include "session/QSDKManager.h"
#include "tests/support/QuorTest.h"
#include "tests/support/ScreenTest.h"
#include "ui/QCustomNavBar.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QNavigationController.h"
#include "ui/QViewController.h"
#include "ui/QWebViewController.h"

namespace quor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A screen as the flows write them: a name, a submit action and a pop hook.
class Screen : public QViewController {
 public:
  explicit Screen(std::string name = "") : name_(std::move(name)) {}
  std::optional<std::string> accessibilityScreenName() override { return name_; }
  void goButtonPressed() override { ++goPresses; }
  // A notice without a navigation controller is not counted, so popNotices == 1 means one notice
  // that also named its container.
  void willPopOrDismissFromNavigationController(platform::NavigationController* nav) override {
    if (nav) ++popNotices;
  }
  // Raised by goButtonPressed(), so the field test can see Return submitting the form instead of
  // moving on.
  int goPresses = 0;
  int popNotices = 0;

 private:
  std::string name_;
};

// Adds nothing but a distinct type for goToPage<OtherScreen>() to search for; a plain Screen in
// the stack does not match it.
class OtherScreen : public Screen {};

class ScreenMerchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return nullptr; }
  std::int32_t quorServer() override { return 2; }
  void checkoutCancelled() override { ++cancelled; }
  int cancelled = 0;
};

class QViewControllerTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    // The record is copied into the vector, so tests can compare both how many were sent and their
    // exact keys and values.
    ZNTLogger::setRecordObserverForTests([this](const ZNTLogger::Record& r) { records.push_back(r); });
    // Legal pages opened here load nothing: their load fails at once, the same way every run.
    platform::ReachabilityManager::setDeviceOffline(true);
  }

  // The checkout's stack with these screens, shown in the key window.
  std::shared_ptr<QNavigationController> present(std::vector<std::shared_ptr<platform::ViewController>> screens) {
    // A second call replaces nav and the window's root, which lets a test present afresh on each
    // pass of a loop. The last screen in the vector is the top one.
    nav = QViewController::baseNavigationController();
    nav->setViewControllers(std::move(screens));
    driver.setRootViewController(nav);
    return nav;
  }
  // Reads nav at each call, so it follows a new present(), and needs one first: until then nav is
  // null.
  std::shared_ptr<QCustomNavBar> bar() { return nav->customNavBar(); }
  // Returns a snapshot. Call it again after a button is chosen, because a vector taken earlier
  // does not shrink.
  std::vector<std::shared_ptr<platform::PresentedAlert>> alerts() { return platform::AlertStack::shared().visible(); }

  platform::UIDriver driver;
  std::shared_ptr<QNavigationController> nav;
  std::shared_ptr<ScreenMerchant> merchant = std::make_shared<ScreenMerchant>();
  std::vector<ZNTLogger::Record> records;
};

// The bar and the cancel confirmation as the customer meets them: through the driver and the dump.
class QViewControllerScreenTest : public testing::ScreenTest {
 protected:
  std::vector<std::shared_ptr<platform::PresentedAlert>> alerts() { return platform::AlertStack::shared().visible(); }
  std::shared_ptr<ScreenMerchant> merchant = std::make_shared<ScreenMerchant>();
};

TEST_F(QViewControllerScreenTest, BarShowsCrossOnRootAndBackArrowOnPushedScreens) {
  show<Screen>();
  EXPECT_THAT(dump(), HasSubstr("left: none\n"));
  EXPECT_THAT(dump(), HasSubstr("right: enabled hint=\"Double tap to cancel checkout.\" image=btn_cross.png\n"));
  // With nothing on the left side the tap reports false, and the stack keeps its single screen.
  EXPECT_FALSE(driver->tapLeftBarButton());
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);

  auto pushed = push(std::make_shared<Screen>());
  EXPECT_THAT(dump(), HasSubstr("left: label=\"Back\" enabled hint=\"Double tap to go back to previous screen.\" "
                                "image=btn_back.png\n"));
  EXPECT_THAT(dump(), HasSubstr("right: enabled hint=\"Double tap to cancel checkout.\" image=btn_cross.png\n"));

  // The back button pops, telling the screen first.
  EXPECT_TRUE(driver->tapLeftBarButton());
  // The pop is animated, so the stack is read only after the whole transition has passed.
  driver->advance(platform::kTransitionDuration);
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  // The local pointer keeps the popped screen alive, so its counter can still be read here.
  EXPECT_EQ(pushed->popNotices, 1);
  EXPECT_THAT(dump(), HasSubstr("left: none\n"));
}

// Runs the same question three times: declined, accepted with no step named, and accepted with
// one. Accepting must tell the merchant once and log one record; declining must do neither.
TEST_F(QViewControllerScreenTest, CancelConfirmationAnswers) {
  struct Case {
    const char* button;
    // With nullopt the record has to carry "N/A" as its STEP; "sign_in" has to arrive unchanged.
    std::optional<std::string> step;
    bool cancels;
  };
  for (const Case& c : {Case{"Cancel", std::nullopt, false}, Case{"OK", std::nullopt, true},
                        Case{"OK", std::string("sign_in"), true}}) {
    SCOPED_TRACE(std::string(c.button) + " " + c.step.value_or("no step"));
    // The merchant, the records and the count are set anew on each pass, so the expected 1 or 0
    // never includes an earlier case.
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
    records.clear();
    merchant->cancelled = 0;
    auto root = std::make_shared<Screen>();
    root->setCurrentAbondonScreenForZNT(c.step);
    show(root);

    EXPECT_TRUE(driver->tapRightBarButton());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->alertTag(), 22);
    EXPECT_EQ(alerts()[0]->alertMessage(), "Are you sure you want to cancel the payment and go back?");
    EXPECT_EQ(alerts()[0]->alertButtonTitles(), (std::vector<std::string>{"Cancel", "OK"}));

    EXPECT_TRUE(driver->chooseAlertButton(c.button));
    // Either answer takes the alert down; the cases differ only in what reaches the merchant and
    // the log.
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(merchant->cancelled, c.cancels ? 1 : 0);
    if (c.cancels) {
      // Asserted rather than expected, because records[0] below needs an element to exist.
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(
          records[0],
          (ZNTLogger::Record{{"E", "flow_abandoned"}, {"ACTION", "flow_abandoned"}, {"STEP", c.step.value_or("N/A")}}));
    } else {
      EXPECT_TRUE(records.empty());
    }
    // A cancel ends the checkout once its container is gone; the next case starts after that.
    driver->advance(1);
  }
}

TEST_F(QViewControllerTest, ScreenChangesItsBarThroughItsProperties) {
  auto root = std::make_shared<Screen>();
  present({root});
  root->setShowRightNavBarButton(false);
  root->setShowLeftNavBarButton(true);
  root->setLeftNavButtonTitle("Close");
  // Visibility and title are checked after updateNavBar() and a drain; the enabled flag further
  // down is checked with neither.
  root->updateNavBar();
  driver.drain();
  std::string dump = driver.describe();
  EXPECT_THAT(dump, HasSubstr("left: label=\"Close\" enabled"));
  EXPECT_THAT(dump, HasSubstr("right: none\n"));

  // Disabling takes effect at once and clears the hint.
  root->setShowRightNavBarButton(true);
  root->updateNavBar();
  driver.drain();
  root->setEnableRightNavBarButton(false);
  EXPECT_FALSE(bar()->rightNavButton()->isEnabled());
  EXPECT_FALSE(bar()->rightNavBarButton()->isEnabled());
  // With its hint empty, the cross is described without a hint= part: "right: disabled
  // image=btn_cross.png".
  EXPECT_EQ(bar()->rightNavButton()->accessibilityHint(), "");
  EXPECT_THAT(driver.describe(), HasSubstr("right: disabled image=btn_cross.png\n"));
}

// Screens under the top one and a screen leaving lay out and set their flags too: the bar stays
// the top screen's, shown as it asks, and its buttons act for it.
TEST_F(QViewControllerTest, OnlyTheScreenOnTopOwnsTheBar) {
  auto below = std::make_shared<Screen>();
  auto top = std::make_shared<Screen>();
  present({below, top});
  // Marks the view as needing layout before asking for it, so a pass runs even when nothing has
  // changed.
  auto layOut = [](const std::shared_ptr<Screen>& screen) {
    screen->view()->setNeedsLayout();
    screen->view()->layoutIfNeeded();
  };
  // The delegate is held as another base type, so the dynamic_cast first finds the Screen behind
  // it. The result is null when there is no delegate or it is not a Screen.
  auto owner = [&] { return static_cast<QViewController*>(dynamic_cast<Screen*>(bar()->customDelegate().get())); };
  layOut(below);
  // If these flags of the covered screen reached the bar, the cross would be disabled and the back
  // arrow would vanish. They are kept by the screen all the same and show once it is on top.
  below->setEnableRightNavBarButton(false);
  below->setShowLeftNavBarButton(false);
  driver.drain();
  EXPECT_EQ(owner(), top.get());
  // Pointers to different bases of one object can hold different addresses, so top is cast to the
  // protocol type the navigation controller holds.
  EXPECT_EQ(nav->navigationControllerDelegate().get(), static_cast<QNavigationViewControllerProtocol*>(top.get()));
  EXPECT_THAT(driver.describe(), HasSubstr("left: label=\"Back\" enabled"));
  EXPECT_THAT(driver.describe(), HasSubstr("right: enabled"));

  // The top screen laid out while it is popped hands nothing back to itself.
  ASSERT_TRUE(driver.tapLeftBarButton());
  // Falls between the tap and the end of the transition, the moment when a leaving screen could
  // claim the bar again.
  layOut(top);
  driver.advance(platform::kTransitionDuration);
  // Drops the test's own reference, so the check that follows does not depend on the test keeping
  // the popped screen alive.
  top.reset();
  EXPECT_EQ(owner(), below.get());
  EXPECT_THAT(driver.describe(), HasSubstr("right: disabled")) << "the flag it set while below";
  below->setEnableRightNavBarButton(true);
  EXPECT_TRUE(driver.tapRightBarButton());
  ASSERT_EQ(alerts().size(), 1u) << "the cross asks to cancel";
  EXPECT_TRUE(driver.chooseAlertButton("Cancel"));
}

TEST_F(QViewControllerTest, LogoutDismissesTheScreensAlertWithoutAnswering) {
  auto root = std::make_shared<Screen>();
  present({root});
  root->dismissSDK();
  ASSERT_EQ(alerts().size(), 1u);
  // The alert is checked straight after posting, with no drain, so the screen has to react within
  // the call. Nothing was chosen, so no abandoned flow may be logged.
  platform::NotificationCenter::defaultCenter().post(QNotificationLogout);
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(root->sharedAlertView(), nullptr);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(merchant->cancelled, 0);
}

TEST_F(QViewControllerTest, ScreenNameIsAnnouncedOnlyWithVoiceOver) {
  for (bool voiceOver : {false, true}) {
    SCOPED_TRACE(voiceOver ? "VoiceOver" : "no VoiceOver");
    driver.setVoiceOverRunning(voiceOver);
    // The log is static and outlives a pass; clearing it before presenting means only this pass's
    // announcements are counted.
    platform::Accessibility::clearLog();
    present({std::make_shared<Screen>("Sign In")});
    // The two steps bracket the delay: at 0.19 seconds nothing may have been said, and at 0.20 the
    // announcement has to be there.
    advance(0.19);
    EXPECT_TRUE(platform::Accessibility::log().empty());
    advance(0.01);
    auto log = platform::Accessibility::log();
    if (voiceOver) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].kind, platform::AccessibilityNotification::Announcement);
      EXPECT_EQ(log[0].announcement, "Sign In");
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

// The page index decides where a field lands in the sorted list, and the text decides whether
// adding the field resets it.
std::shared_ptr<QGlobalFormTextField2> field(std::uint64_t pageIndex, const std::string& text = "") {
  auto f = QGlobalFormTextField2::create();
  f->setPageIndex(pageIndex);
  f->setTextFieldText(text);
  return f;
}

TEST_F(QViewControllerTest, FieldsAreWalkedInPageOrder) {
  auto screen = std::make_shared<Screen>();
  present({screen});
  auto f10 = field(10), f11 = field(11, "kept"), f20 = field(20), f15 = field(15), second11 = field(11);
  auto suggested = QGlobalFormTextFieldSuggested::create();
  // A suggested field carries its page index on the form field inside it, so the sort has to look
  // there to place it at 30.
  suggested->textField()->setPageIndex(30);
  auto other = std::make_shared<platform::View>();
  for (auto& v : std::vector<std::shared_ptr<platform::View>>{f10, f11, f20, f15, second11, suggested}) {
    screen->view()->addSubview(v);
    screen->addObjectToVisibleTextFieldsSorted(v);
  }
  // Added as 10, 11, 20, 15, 11, 30. The 15 has to slip in before 20, and the second 11 goes after
  // the first: equal indexes keep the order in which they were added.
  EXPECT_EQ(screen->visibleTextFields(),
            (std::vector<std::shared_ptr<platform::View>>{f10, f11, second11, f15, f20, suggested}));
  EXPECT_EQ(f11->textFieldText(), "kept");

  // Return moves to the next form field, skipping other entries; on the last it submits.
  screen->mutableVisibleTextFields().insert(screen->mutableVisibleTextFields().begin() + 1, other);
  screen->nextButtonClicked(f10);
  EXPECT_TRUE(f11->textField()->isFirstResponder());
  screen->nextButtonClicked(f20);
  // Focus is read two levels down: the suggested field holds a form field, which holds the
  // platform's text field.
  EXPECT_TRUE(suggested->textField()->textField()->isFirstResponder());
  EXPECT_EQ(screen->goPresses, 0);
  screen->nextButtonClicked(suggested);
  EXPECT_EQ(screen->goPresses, 1);
  // A field absent from the list has no successor, so Return on it submits just as on the last
  // one, taking the count from 1 to 2.
  screen->nextButtonClicked(field(99));  // not in the list
  EXPECT_EQ(screen->goPresses, 2);
}

TEST_F(QViewControllerTest, AFieldAddedEmptyIsResetFirst) {
  auto screen = std::make_shared<Screen>();
  auto empty = field(1);
  // Both fields are marked verified before they are added, so a lost mark can only come from the
  // adding. The one with text keeps it.
  empty->setVerified(true);
  auto filled = field(2, "x");
  filled->setVerified(true);
  screen->addObjectToVisibleTextFieldsSorted(empty);
  screen->addObjectToVisibleTextFieldsSorted(filled);
  EXPECT_FALSE(empty->verified());
  EXPECT_TRUE(filled->verified());
}

TEST_F(QViewControllerTest, PopSelfAndGoToPageEditTheStack) {
  auto a = std::make_shared<Screen>();
  auto b = std::make_shared<OtherScreen>();
  auto c = std::make_shared<OtherScreen>();
  auto d = std::make_shared<Screen>();
  present({a, b, c, d});
  // Indexes count from the root at 0, so c, the third screen, is at 2.
  EXPECT_EQ(c->getSelfIndex(), 2u);
  c->popSelf();
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>>{a, b, d}));
  // Off the stack the answer is nullopt, which cannot be mistaken for 0, the root's index.
  EXPECT_EQ(c->getSelfIndex(), std::nullopt);
  d->popSelf(7);  // outside the stack: nothing
  EXPECT_EQ(nav->viewControllers().size(), 3u);

  // Pops down to the OtherScreen still in the stack: b becomes the top screen and d is told once.
  // c has the same type but was taken out earlier, so it is not a target.
  d->goToPage<OtherScreen>();
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>>{a, b}));
  EXPECT_EQ(d->popNotices, 1);
  b->goToPage<QNavigationController>();  // no such screen: nothing
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(QViewControllerTest, FooterSitsUnderTheFormOrAtTheBottom) {
  struct Case {
    double lastBottom;
    double footerTop;
  };
  // The scroll view is 600 high and the footer 100. A form ending at 300 leaves room, so the
  // footer rests at the bottom, at 501, one point below 600 - 100. A form ending at 560 pushes it
  // down to 581, 21 points under the last view.
  for (const Case& c : {Case{300, 501}, Case{560, 581}}) {
    SCOPED_TRACE(c.lastBottom);
    auto screen = std::make_shared<Screen>();
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{0, 0, 375, 600});
    // Placed so that its bottom edge falls on lastBottom: for 300 the top is 260 and the height
    // 40.
    auto last = std::make_shared<platform::View>(platform::Rect{0, c.lastBottom - 40, 375, 40});
    auto footer = std::make_shared<QFooterView>(platform::Rect{0, 0, 375, 100});
    screen->view()->addSubview(scroll);
    scroll->addSubview(last);
    scroll->addSubview(footer);
    screen->setScrollView(scroll);
    screen->setLastViewAboveFooter(last);
    screen->setFooterView(footer);
    screen->adjustFooterView();
    // The second call is deliberate: adjusting again must give the same place and must not pile up
    // another constraint, so the count below stays at 1.
    screen->adjustFooterView();
    EXPECT_DOUBLE_EQ(footer->frame().y(), c.footerTop);
    EXPECT_EQ(screen->view()->constraints().size(), 1u);
  }
}

TEST_F(QViewControllerTest, NegativeScrollOffsetSnapsToZero) {
  auto screen = std::make_shared<Screen>();
  platform::ScrollView scroll(platform::Rect{0, 0, 375, 600});
  // Only the negative y is pulled to 0: x keeps its 3, and the later positive offset of 40 is left
  // alone.
  scroll.setContentOffset({3, -20});
  screen->scrollViewDidScroll(scroll);
  EXPECT_EQ(scroll.contentOffset(), (platform::Point{3, 0}));
  scroll.setContentOffset({0, 40});
  screen->scrollViewDidScroll(scroll);
  EXPECT_EQ(scroll.contentOffset(), (platform::Point{0, 40}));
}

TEST_F(QViewControllerTest, LegalLinksOpenTheirPages) {
  auto screen = std::make_shared<Screen>();
  present({screen});
  QFooterView footer;
  // Calls the footer's callback directly with no sender, so the handler cannot rely on the button.
  // The device is offline, yet the page is still pushed and keeps its address; only its load
  // fails.
  screen->footerViewDidClickPrivacyButton(footer, nullptr);
  advance(platform::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<QWebViewController>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), QConstants::privacyURL());
  EXPECT_THAT(driver.describe(), HasSubstr("left: label=\"Back\" enabled"));
}

TEST_F(QViewControllerTest, TermsSheetOnlyWithVoiceOver) {
  auto screen = std::make_shared<Screen>();
  present({screen});
  // Without VoiceOver the same call must show nothing, so the sheet found below can only come from
  // the second call.
  screen->showTermsAndConditionsOptionsForAccessibility();
  EXPECT_TRUE(alerts().empty());

  driver.setVoiceOverRunning(true);
  screen->showTermsAndConditionsOptionsForAccessibility();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->alertTag(), QViewController::kAccessibilityActionSheet);
  EXPECT_EQ(alerts()[0]->alertButtonTitles(),
            (std::vector<std::string>{"Terms of Service", "Privacy Policy", "Cancel"}));
  // The driver treats the sheet as an alert, so its entries are chosen in the same way as the
  // answers to the cancel question.
  EXPECT_TRUE(driver.chooseAlertButton("Terms of Service"));
  advance(platform::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<QWebViewController>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), QConstants::termsURL());
  // The sheet is gone; only the page's own (offline) failure may show its alert.
  for (const auto& alert : alerts()) EXPECT_NE(alert->alertTag(), QViewController::kAccessibilityActionSheet);
  EXPECT_EQ(screen->sharedActionSheet(), nullptr);
}

// A form screen that names its fields' order for the VoiceOver toolbar.
class FieldsFormScreen : public Screen {
 public:
  std::shared_ptr<platform::View> getNextTextField(const std::shared_ptr<platform::View>& active) override {
    // Null means there is no neighbour on that side, and the toolbar then disables the matching
    // segment: first has no previous field and second has no next.
    return active == first ? second : nullptr;
  }
  std::shared_ptr<platform::View> getPreviousTextField(const std::shared_ptr<platform::View>& active) override {
    return active == second ? first : nullptr;
  }
  std::shared_ptr<platform::TextField> first = std::make_shared<platform::TextField>();
  std::shared_ptr<platform::TextField> second = std::make_shared<platform::TextField>();
};

TEST_F(QViewControllerTest, VoiceOverKeyboardToolbarWalksTheScreensFields) {
  auto screen = std::make_shared<FieldsFormScreen>();
  present({screen});
  screen->view()->addSubview(screen->first);
  screen->view()->addSubview(screen->second);

  screen->setupKeyboard(screen->first);
  EXPECT_EQ(screen->keyboardToolbar(), nullptr);
  EXPECT_EQ(screen->first->inputAccessoryView(), nullptr);

  driver.setVoiceOverRunning(true);
  screen->setupKeyboard(screen->first);
  ASSERT_NE(screen->keyboardToolbar(), nullptr);
  EXPECT_EQ(screen->first->inputAccessoryView(), screen->keyboardToolbar());
  // Taken once and read again after setupKeyboard(second), so that call has to update this same
  // control. Segment 0 goes to the previous field and segment 1 to the next.
  auto control = screen->nextPreviousControl();
  EXPECT_FALSE(control->isEnabledForSegmentAtIndex(0));
  EXPECT_TRUE(control->isEnabledForSegmentAtIndex(1));

  EXPECT_TRUE(control->chooseSegmentAtIndex(1));
  EXPECT_TRUE(screen->second->isFirstResponder());
  screen->setupKeyboard(screen->second);
  EXPECT_TRUE(control->isEnabledForSegmentAtIndex(0));
  EXPECT_FALSE(control->isEnabledForSegmentAtIndex(1));

  // "Done" ends editing a moment later.
  screen->dismissKeyboard();
  // Focus has to last through 0.09 seconds and be gone at 0.10, which pins the delay from both
  // sides.
  advance(0.09);
  EXPECT_TRUE(screen->second->isFirstResponder());
  advance(0.01);
  EXPECT_FALSE(screen->second->isFirstResponder());
}

TEST_F(QViewControllerTest, KeyboardInsetsTheScrollViewWhileShown) {
  auto screen = std::make_shared<Screen>();
  present({screen});
  auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{0, 0, 375, 600});
  screen->view()->addSubview(scroll);
  screen->setScrollView(scroll);
  // A frame starting at y 667 and 216 high: only the height counts, giving a bottom inset of 216
  // and 0 on the other sides.
  platform::Notification shown{platform::kKeyboardDidShowNotification,
                               nullptr,
                               {{platform::kKeyboardFrameBeginUserInfoKey, platform::Rect{0, 667, 375, 216}}}};
  screen->keyboardWasShown(shown);
  EXPECT_EQ(scroll->contentInset(), (platform::EdgeInsets{0, 0, 216, 0}));
  EXPECT_EQ(scroll->scrollIndicatorInsets(), (platform::EdgeInsets{0, 0, 216, 0}));
  // Given the same notification, hiding has to ignore the frame it carries and return the inset to
  // zero.
  screen->keyboardWillBeHidden(shown);
  EXPECT_EQ(scroll->contentInset(), platform::EdgeInsets{});
}

}  // namespace
}  // namespace quor
