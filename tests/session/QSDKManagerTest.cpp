/*
 * Checks how the manager opens a checkout and what it keeps around it: the choice of first screen,
 * the controller it is presented on, its frame on a pad, the sandbox banner, the privacy cover and
 * the accepted locales. Inputs come from shared state, namely the merchant's answers, stored
 * values, the merchant configuration and the device profile, and results are read from the
 * navigation controller and the host window. Table tests call selfDestruct between cases to get a
 * fresh manager, and set the merchant again where its answers matter, because a new manager starts
 * without it.
 */
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/signin/QWelcomeViewController.h"
#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocale.h"
#include "records/QMerchantConfig.h"
#include "services/analytics/QGATracking.h"
#include "session/QSDKManager.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/QuorTest.h"
#include "ui/QNavigationController.h"

namespace quor {
namespace {

using testing::RecordingMerchant;

// A host app with a key window and its root screen, and a merchant delegate.
class QSDKManagerTest : public testing::QuorTest {
 protected:
  // Server 1 is the setting under which no sandbox banner is shown; the banner test switches it.
  void SetUp() override {
    QuorTest::SetUp();
    openHostWindow();
    merchant = std::make_shared<RecordingMerchant>();
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
    QDataModel::sharedInstance()->setQuorServer(1);
  }

  // Separate from SetUp because tests that change the device profile call it again, so that the
  // window and its root are made under the new profile.
  void openHostWindow() {
    window = std::make_shared<platform::Window>();
    hostRoot = std::make_shared<platform::ViewController>();
    window->setRootViewController(hostRoot);
    window->makeKeyAndVisible();
  }

  // Null both before a checkout is loaded and when its stack is empty, where front would be
  // undefined.
  std::shared_ptr<platform::ViewController> rootScreen() {
    auto nav = QSDKManager::sharedInstance()->navVC();
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : nullptr;
  }

  // Finds banners by tag among the direct subviews of the navigation controller's view, returning
  // all of them so that duplicates show up. Call it once a checkout is loaded, since it goes
  // straight to that view.
  static std::vector<std::shared_ptr<platform::View>> banners() {
    std::vector<std::shared_ptr<platform::View>> found;
    auto nav = QSDKManager::sharedInstance()->navVC();
    for (const auto& v : nav->view()->subviews()) {
      if (v->tag() == QSDKManager::kSandboxBannerTag) found.push_back(v);
    }
    return found;
  }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> hostRoot;
  std::shared_ptr<RecordingMerchant> merchant;
};

TEST_F(QSDKManagerTest, FirstScreen) {
  // An empty suppress means the merchant gives no answer, and the table shows it acting like
  // false. A remembered customer or an earlier checkout leads to sign-in as suppression does, but
  // leaves enrolment available there. The expected loginStatus is 1 where sign-up comes first and
  // 2 where sign-in does.
  struct Case {
    const char* what;
    std::optional<bool> suppress;
    std::optional<std::string> rememberedUser;
    bool checkedOutBefore;
    bool welcome;
    std::string root, first;
    bool enrolmentSuppressed;
    std::int32_t loginStatus;
  } cases[] = {
      {"fresh device", std::nullopt, std::nullopt, false, false, "QSignUpViewController", "QSignUpViewController",
       false, 1},
      {"merchant suppresses enrolment", true, std::nullopt, false, false, "QSignInViewController",
       "QSignInViewController", true, 2},
      {"merchant allows enrolment", false, std::nullopt, false, false, "QSignUpViewController", "QSignUpViewController",
       false, 1},
      {"remembered customer", std::nullopt, "a@b.example", false, false, "QSignInViewController",
       "QSignInViewController", false, 2},
      {"checked out before", std::nullopt, std::nullopt, true, false, "QSignInViewController", "QSignInViewController",
       false, 2},
      {"welcome in front", std::nullopt, std::nullopt, false, true, "QWelcomeViewController", "QSignUpViewController",
       false, 1},
  };
  for (const auto& c : cases) {
    // A manager already showing a checkout ignores a second start, so each case needs a new one.
    QSDKManager::selfDestruct();
    auto sdk = QSDKManager::sharedInstance();
    merchant->suppress = c.suppress;
    sdk->setQuorLibrarydelegate(merchant);
    // A null value is stored when the case has none, which overwrites what an earlier case left.
    // The last row depends on it: after the \"checked out before\" row it must find no record, or
    // it would lead to sign-in instead of sign-up.
    QDataStorageManager::storeObject(c.rememberedUser ? nlohmann::json(*c.rememberedUser) : nlohmann::json(),
                                     kQSDKUserLoginDetails);
    QDataStorageManager::storeObject(c.checkedOutBefore ? nlohmann::json("YES") : nlohmann::json(),
                                     kQSDKSuccessZolCheckoutdetails);
    auto config = QMerchantConfig::sharedInstance();
    // The welcome text and logo are set for all cases, so they are not enough by themselves: with
    // status 0 and branding off the welcome screen stays away.
    config->setStatus(c.welcome ? 2 : 0);
    config->setAllowCustomBranding(c.welcome);
    config->setNaiveUserWelcomeMessage("Welcome");
    config->setLogoImageFullPath("/logo.png");

    sdk->loadInitialViewController();
    auto root = rootScreen();
    ASSERT_TRUE(root) << c.what;
    EXPECT_EQ(root->className(), c.root) << c.what;
    std::shared_ptr<platform::ViewController> first = root;
    // The welcome screen only stands in front; the controller it leads to is the one that the
    // sign-up or sign-in choice applies to.
    if (auto welcome = std::dynamic_pointer_cast<QWelcomeViewController>(root)) first = welcome->nextController();
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(first->className(), c.first) << c.what;
    if (auto signIn = std::dynamic_pointer_cast<QSignInViewController>(first)) {
      EXPECT_EQ(signIn->suppressEnrollment(), c.enrolmentSuppressed) << c.what;
    }
    EXPECT_EQ(QGATracking::sharedInstance()->loginStatus(), c.loginStatus) << c.what;
    EXPECT_TRUE(sdk->sdkPresented());
    EXPECT_EQ(hostRoot->presentedViewController(), sdk->navVC()) << c.what;
    // Frees the host root, which outlives the manager, to present the next case's checkout.
    sdk->navVC()->dismissViewControllerAnimated(false);
    advance(1);
  }
}

TEST_F(QSDKManagerTest, ASecondStartWhileUpDoesNothing) {
  auto sdk = QSDKManager::sharedInstance();
  sdk->loadInitialViewController();
  auto nav = sdk->navVC();
  // Called again without a turn of the clock, so the guard has to hold from the first call on, not
  // from the end of the presentation.
  sdk->loadInitialViewController();
  EXPECT_EQ(sdk->navVC(), nav);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(QSDKManagerTest, OneSandboxBannerRemovedInProduction) {
  QDataModel::sharedInstance()->setQuorServer(2);
  auto sdk = QSDKManager::sharedInstance();
  sdk->loadInitialViewController();
  sdk->modifyNavBarForSandbox();
  // Repeated calls must leave one banner, otherwise each navigation bar update could add another
  // on top.
  sdk->modifyNavBarForSandbox();
  auto found = banners();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->frame(), platform::Rect(0, 20, 375, 36));
  ASSERT_EQ(found[0]->subviews().size(), 1u);
  auto label = std::dynamic_pointer_cast<platform::Label>(found[0]->subviews()[0]);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "FOR TESTING PURPOSES ONLY");
  // The label is inset by 20 on both sides of the 375 wide banner: 375 - 2 x 20 = 335.
  EXPECT_EQ(label->frame(), platform::Rect(20, 10, 335, 20));

  QDataModel::sharedInstance()->setQuorServer(1);
  // The banner is removed by this call, which reads the server setting afresh.
  sdk->modifyNavBarForSandbox();
  EXPECT_TRUE(banners().empty());
}

// Sources are added from the weakest to the strongest while the earlier ones stay in place, so
// each later check shows the new source overruling them.
TEST_F(QSDKManagerTest, PresentationBase) {
  auto sdk = QSDKManager::sharedInstance();
  // No answer from the merchant and no managed first subview: the window's root.
  EXPECT_EQ(sdk->fetchBaseViewControllerForSDK(), hostRoot);
  // A first subview managed by a screen.
  auto owner = std::make_shared<platform::ViewController>();
  window->insertSubviewAtIndex(owner->view(), 0);
  EXPECT_EQ(sdk->fetchBaseViewControllerForSDK(), owner);
  // The merchant's answer wins.
  merchant->base = std::make_shared<platform::ViewController>();
  EXPECT_EQ(sdk->fetchBaseViewControllerForSDK(), merchant->base);
}

TEST_F(QSDKManagerTest, PadFormSheetFrame) {
  // Landscape swaps the frame's sides to 568 by 375, while the preferred content size stays 375 by
  // 568 in all three cases.
  struct Case {
    platform::InterfaceOrientation orientation;
    platform::Rect frame;
  } cases[] = {
      {platform::InterfaceOrientation::Portrait, {218, 197, 375, 568}},
      {platform::InterfaceOrientation::PortraitUpsideDown, {218, 197, 375, 568}},
      {platform::InterfaceOrientation::LandscapeLeft, {100, 315, 568, 375}},
  };
  for (const auto& c : cases) {
    auto pad = platform::DeviceProfile::pad();
    pad.statusBarOrientation = c.orientation;
    // The profile has to be in force before the manager and the window are made anew.
    platform::Device::setProfile(pad);
    QSDKManager::selfDestruct();
    openHostWindow();
    auto sdk = QSDKManager::sharedInstance();
    sdk->setQuorLibrarydelegate(merchant);
    sdk->loadInitialViewController();
    EXPECT_EQ(sdk->navVC()->view()->frame(), c.frame);
    EXPECT_EQ(sdk->navVC()->preferredContentSize(), (platform::Size{375, 568}));
    EXPECT_EQ(sdk->navVC()->modalPresentationStyle(), platform::ModalPresentationStyle::FormSheet);
  }
}

TEST_F(QSDKManagerTest, PrivacyCover) {
  struct Case {
    // Four screen heights have a picture for the cover. At 812 there is none, yet the window must
    // still be covered, so the cover itself is asserted for all heights and just the image varies.
    double height;
    bool hasImage;
  } cases[] = {{480, true}, {568, true}, {667, true}, {736, true}, {812, false}};
  for (const auto& c : cases) {
    platform::Device::setProfile(platform::DeviceProfile::phone(375, c.height));
    QSDKManager::selfDestruct();
    openHostWindow();
    auto sdk = QSDKManager::sharedInstance();
    sdk->loadInitialViewController();
    auto& app = platform::Application::sharedApplication();
    app.willResignActive();
    // Held here so that its superview can still be checked after the manager lets go of it.
    auto cover = sdk->splashScreenView();
    ASSERT_TRUE(cover) << c.height;
    EXPECT_EQ(cover->superview(), window);
    EXPECT_EQ(cover->frame(), window->frame());
    // The picture is drawn as the pattern of the background colour, not as an image subview.
    const bool image = cover->backgroundColor() && cover->backgroundColor()->patternImage;
    EXPECT_EQ(image, c.hasImage) << c.height;
    app.willResignActive();  // a second resign keeps the one cover
    EXPECT_EQ(sdk->splashScreenView(), cover);
    app.didBecomeActive();
    EXPECT_FALSE(sdk->splashScreenView());
    // Dropping the manager's pointer is not enough; the view must also leave the window, or the
    // app would stay hidden.
    EXPECT_FALSE(cover->superview());
  }
}

TEST_F(QSDKManagerTest, ReplacementKeepsOnlyTheBannerImageAndVisit) {
  auto old = QSDKManager::sharedInstance();
  auto image = std::make_shared<platform::Image>("header", platform::Size{10, 10}, 1);
  old->setMerchantHeaderImage(image);
  old->setOAuthFlowEnabled(true);
  const auto visit = old->sdkVisitId();
  ASSERT_TRUE(visit);
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // id begins with this prefix.
  EXPECT_EQ(visit->rfind("QUC_IOS_", 0), 0u);
  QSDKManager::selfDestruct();
  auto fresh = QSDKManager::sharedInstance();
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->merchantHeaderImage(), image);
  // It was set to true on the old manager, so this shows that the flag is not carried over.
  EXPECT_FALSE(fresh->oAuthFlowEnabled());
  EXPECT_EQ(fresh->sdkVisitId(), visit);

  // With this flag stored, the next replacement also removes the kQSDKGACD45 entry. The store is
  // checked before the new manager is asked for anything, and a visit id must be available from it
  // all the same.
  QDataStorageManager::storeObject(true, kQSDKCookieShouldBeWiped);
  QSDKManager::selfDestruct();
  EXPECT_FALSE(QDataStorageManager::retrieveObjectForKey(kQSDKGACD45));
  EXPECT_TRUE(QSDKManager::sharedInstance()->sdkVisitId());
}

TEST_F(QSDKManagerTest, AcceptedLocalesFollowTheMerchantConfiguration) {
  auto names = [](const std::vector<std::shared_ptr<QLocale>>& locales) {
    std::vector<std::string> out;
    for (const auto& l : locales) out.push_back(l->getLocaleString());
    return out;
  };
  auto sdk = QSDKManager::sharedInstance();
  // Inner braces holding a string and a value make a JSON object with one member, not a nested
  // array.
  auto region = [](const char* code) { return nlohmann::json{{"countryCode", code}}; };
  nlohmann::json config;
  config["shippingConstraints"]["acceptedRegions"]["region"] = {region("US"), region("CA"), region("XX")};
  // The explicit array call matters for a single region: plain braces around one JSON value can be
  // taken as a copy of that value instead of a list of one.
  config["billingConstraints"]["acceptedRegions"]["region"] = nlohmann::json::array({region("GB")});
  QMerchantConfig::sharedInstance()->readFromJSONDictionary(config);
  // Every supported locale of an accepted country, in the table's order; unknown codes name none.
  EXPECT_EQ(names(sdk->acceptedShippingLocales()), (std::vector<std::string>{"en-US", "en-CA", "fr-CA"}));
  EXPECT_EQ(names(sdk->acceptedBillingLocales()), std::vector<std::string>{"en-GB"});

  // The same manager must now give empty lists, so the locales are worked out from the current
  // configuration and a missing constraint accepts no country.
  QMerchantConfig::sharedInstance()->readFromJSONDictionary(nlohmann::json::object());
  EXPECT_TRUE(sdk->acceptedShippingLocales().empty());
  EXPECT_TRUE(sdk->acceptedBillingLocales().empty());
}

}  // namespace
}  // namespace quor
