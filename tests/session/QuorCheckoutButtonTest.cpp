/*
 * Checks the checkout button a merchant places on its own screen: its size, the pictures drawn for
 * it, which taps it delivers, and the pictures fetched for it. Layout tests build the button
 * directly and read its properties or its line in the screen dump. Service tests go through
 * QCheckoutButtonManager, which asks the sandbox server, stores the bytes and hands the picture to
 * the button registered with the shared manager. Those results arrive later, so such tests wait on
 * the store or the dump before checking further.
 */
#include <gmock/gmock.h>

#include "platform/base/Device.h"
#include "platform/base/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QuorLibraryDelegate.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Always answers the suppression question, with false unless a test changes it, so the tests do
// not cover a merchant that leaves it unanswered.
struct ButtonMerchant : testing::RecordingMerchant {
  bool suppressDynamic = false;
  std::optional<bool> suppressDynamicButton() override { return suppressDynamic; }
};

// The merchant's screen with a checkout button on it.
class QuorCheckoutButtonTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    window = std::make_shared<platform::Window>();
    host = std::make_shared<platform::ViewController>();
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    merchant = std::make_shared<ButtonMerchant>();
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  }
  // The profile is shared by the whole process, so a system version set by one test would
  // otherwise reach the next.
  void TearDown() override {
    platform::Device::resetProfile();
    SandboxFixture::TearDown();
  }
  // A button as the platform's initialiser sizes it, placed on the merchant's screen, without
  // the set-up's turns.
  std::shared_ptr<QuorCheckoutButton> placed(platform::Rect frame) {
    auto button = std::make_shared<QuorCheckoutButton>(frame);
    button->setFrame(frame);
    host->view()->addSubview(button);
    return button;
  }
  // The button's line of the screen dump.
  static std::string dumpLine() {
    const std::string dump = platform::describe();
    const auto at = dump.find("QuorCheckoutButton");
    if (at == std::string::npos) return "";
    return dump.substr(at, dump.find('\n', at) - at);
  }
  // Starts from the current profile so that nothing but the version changes.
  static void systemVersion(const std::string& version) {
    auto profile = platform::Device::current();
    profile.systemVersion = version;
    platform::Device::setProfile(profile);
  }
  // Zero stands both for a missing entry and for one that does not hold data, so a positive result
  // means usable bytes were stored.
  static std::size_t storedBytes(const char* key) {
    auto value = QDataStorageManager::retrieveObjectForKey(key);
    auto bytes = value ? platform::jsonDataBytes(*value) : std::nullopt;
    return bytes ? bytes->size() : 0;
  }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> host;
  std::shared_ptr<ButtonMerchant> merchant;
};

TEST_F(QuorCheckoutButtonTest, PlainPictureInEachColourAndState) {
  // Disabled wins over colour: both colours then draw the locked style. The colour blue draws the
  // same pictures as standard.
  struct Case {
    const char* color;
    bool enabled;
    const char* style;
  } cases[] = {{"neutral", true, "neutral"},
               {"standard", true, "standard"},
               {"blue", true, "standard"},
               {"neutral", false, "locked"},
               {"standard", false, "locked"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.color) + (c.enabled ? " enabled" : " disabled"));
    auto button = placed(platform::Rect(0, 0, 213, 47));
    button->setColor(c.color);
    button->setShouldEnableCheckoutButton(true);
    button->setEnabled(c.enabled);
    // A null picture asks for the plain button, made of a background and a separate logo.
    button->adjustButtonImage(nullptr);
    const std::string line = dumpLine();
    EXPECT_THAT(line, HasSubstr(std::string("background=xoBtnDefault_") + c.style));
    EXPECT_THAT(line, HasSubstr(std::string("image=xoBtnLogo_") + c.style));
    // The dump helper reads the first button it finds, so this one must go before the next case.
    button->removeFromSuperview();
  }
}

TEST_F(QuorCheckoutButtonTest, PictureGeometryOfTheLargeAndTheSmallButton) {
  // The first frame is cut to height 47 and the second raised to 154 by 34. The small logo's
  // height and offset are the large ones times 34/47: 18 becomes 13.02 and 70 becomes 50.64. The
  // logo's width follows another ratio, 90.67 where 34/47 would give 90.43.
  struct Case {
    platform::Rect frame;
    platform::Size size, logo;
    double offset;
  } cases[] = {
      {platform::Rect(0, 0, 250, 60), {250, 47}, {125, 18}, 70},
      {platform::Rect(0, 0, 100, 30), {154, 34}, {90.67289719626169, 13.02127659574468}, 50.638297872340424},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    auto button = placed(c.frame);
    button->adjustButtonImage(nullptr);
    auto background = button->backgroundImageForState(platform::kControlStateNormal);
    auto logo = button->imageForState(platform::kControlStateNormal);
    ASSERT_TRUE(background);
    ASSERT_TRUE(logo);
    EXPECT_EQ(background->size(), c.size);
    // The fixed left part reaches 5 past the logo's offset, 75 for the large button, and the rest
    // of the background may stretch.
    EXPECT_DOUBLE_EQ(background->capInsets().left, c.offset + 5);
    EXPECT_EQ(background->resizingMode(), platform::Image::ResizingMode::Stretch);
    EXPECT_DOUBLE_EQ(logo->size().width, c.logo.width);
    EXPECT_DOUBLE_EQ(logo->size().height, c.logo.height);
    EXPECT_DOUBLE_EQ(button->imageEdgeInsets().left, c.offset);
    EXPECT_DOUBLE_EQ(button->layer().cornerRadius, 5);
    EXPECT_TRUE(button->clipsToBounds());
    button->removeFromSuperview();
  }

  // A personalised picture fills the button alone.
  QDataModel::sharedInstance()->setDynamicButtonAvailable(true);
  auto button = placed(platform::Rect(0, 0, 213, 47));
  auto picture = platform::Image::imageNamed("card_generic_infocus.png");
  ASSERT_TRUE(picture);
  button->adjustButtonImage(picture);
  // The picture is brought to the button's own size as the background, and the logo is gone so
  // that it does not draw over it.
  EXPECT_EQ(button->backgroundImageForState(platform::kControlStateNormal)->size(), (platform::Size{213, 47}));
  EXPECT_FALSE(button->imageForState(platform::kControlStateNormal));
}

TEST_F(QuorCheckoutButtonTest, SizingRule) {
  // For type 0 the width is held between 154 and 375, and the height takes one of two values: 47
  // when at least 47 is asked, otherwise 34. So 46.9 drops to 34 and is not rounded up. Type 1
  // keeps the 100 by 30 it was asked for.
  struct Case {
    platform::Rect asked;
    platform::Size got;
    std::int64_t buttonType;
  } cases[] = {
      {platform::Rect(5, 6, 100, 30), {154, 34}, 0},   {platform::Rect(5, 6, 400, 60), {375, 47}, 0},
      {platform::Rect(5, 6, 250, 46.9), {250, 34}, 0}, {platform::Rect(5, 6, 300, 47), {300, 47}, 0},
      {platform::Rect(5, 6, 100, 30), {100, 30}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height()));
    auto sdk = QSDKManager::sharedInstance();
    // Set before the frame, because the sizing depends on the type at that moment.
    sdk->setQuorButtonType(c.buttonType);
    auto button = std::make_shared<QuorCheckoutButton>(platform::Rect(0, 0, 1, 1));
    button->setFrame(c.asked);
    EXPECT_EQ(button->frame().size, c.got);
    EXPECT_EQ(button->frame().origin, c.asked.origin);
    // Bounds follow the same rule as the frame, so a layout that sets them directly cannot get
    // around it.
    button->setBounds(platform::Rect(0, 0, c.asked.width(), c.asked.height()));
    EXPECT_EQ(button->bounds().size, c.got);
    if (c.buttonType == 0) {
      // The manager holds the corrected size as floats, not the size that was asked for.
      EXPECT_EQ(sdk->btnWidth(), static_cast<float>(c.got.width));
      EXPECT_EQ(sdk->btnHeight(), static_cast<float>(c.got.height));
    }
  }
}

TEST_F(QuorCheckoutButtonTest, OnlyActionsAimedAtTheButtonAreDelivered) {
  systemVersion("5.1");  // the button's own tap then ends in 510, and nothing else
  auto button = QuorCheckoutButton::buttonWithFrame(platform::Rect(0, 0, 213, 47));
  button->setDelegate(merchant);
  int merchantTaps = 0;
  // The counter's address serves as the target's identity. It is not the button, so this action is
  // dropped, while the button's own action still runs and reports 510 to the delegate.
  button->addTarget(
      &merchantTaps, [&](platform::Control&) { ++merchantTaps; }, platform::kControlEventTouchUpInside);
  button->sendActionsForControlEvents(platform::kControlEventTouchUpInside);
  EXPECT_EQ(merchantTaps, 0);
  EXPECT_EQ(merchant->events, std::vector<std::string>{"failed 510"});
}

TEST_F(QuorCheckoutButtonTest, PersonalisedPictureFromTheService) {
  auto button = placed(platform::Rect(0, 0, 213, 47));
  // The fetched picture reaches the button through this registration.
  QSDKManager::sharedInstance()->setCheckoutButtonDelegate(button);
  QCheckoutButtonManager::setQuorBtnColor("neutral");

  // No remembered customer, or a merchant that suppresses it: nothing is asked.
  QCheckoutButtonManager::fetchDynamicCheckoutButton();
  QDataStorageManager::storeObject(json("ana@example.com"), kQSDKUserLoginDetails);
  // With a customer now remembered, the merchant's answer is the one thing left to stop the second
  // fetch.
  merchant->suppressDynamic = true;
  QCheckoutButtonManager::fetchDynamicCheckoutButton();
  // Gives a wrongly started request time to show up before the count is read.
  advance(1);
  EXPECT_EQ(sandbox->requestCount(), 0u);

  merchant->suppressDynamic = false;
  QCheckoutButtonManager::fetchDynamicCheckoutButton();
  // Storing and drawing are separate results of the fetch, so both are awaited before the checks
  // below.
  ASSERT_TRUE(waitFor(
      [&] { return storedBytes(kQSDKQXOArt) > 0 && dumpLine().find("background=button.png") != std::string::npos; }));
  // The leading colons are needed because plain testing inside this namespace means the project's
  // own test helpers.
  EXPECT_THAT(dumpLine(), ::testing::Not(HasSubstr("image=")));
  EXPECT_TRUE(QDataModel::sharedInstance()->dynamicButtonAvailable());
  auto request = sandbox->lastRequestTo("/wallet-services-web/xo/button.png");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->param("style"), "color");
  EXPECT_EQ(request->param("color"), "neutral");
  // The picture is asked for at twice the button's size: 2 x 47 = 94 and 2 x 213 = 426.
  EXPECT_EQ(request->param("height"), "94");
  EXPECT_EQ(request->param("width"), "426");
  EXPECT_EQ(storedBytes(kQSDKQXOArt), sandbox->fixtureFile("images/button.png")->size());

  // The stored picture is what the next set-up starts from.
  EXPECT_EQ(QCheckoutButtonManager::cachedCheckoutButtonImageForButton(button)->pixelSize().width, 425);
}

TEST_F(QuorCheckoutButtonTest, CardArtIsStoredAndCleared) {
  QCheckoutButtonManager::saveCardArtImageWithURL(sandbox->baseURL() + "/images/card_art.png", nullptr);
  ASSERT_TRUE(waitFor([&] { return QCheckoutButtonManager::hasCachedButtonImage(); }));
  EXPECT_EQ(storedBytes(kQSDKRememberedCardArt), sandbox->fixtureFile("images/card_art.png")->size());

  // An optional tells a completion that was not called from one that reported false. It is checked
  // right after the call, so clearing must finish before it returns.
  std::optional<bool> cleared;
  QCheckoutButtonManager::clearCardArtImage([&](bool ok) { cleared = ok; });
  EXPECT_EQ(cleared, true);
  EXPECT_FALSE(QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt));
  EXPECT_FALSE(QCheckoutButtonManager::hasCachedButtonImage());

  // Card art named by a plain http address is not fetched; nothing usable is stored.
  sandbox->clearRecord();
  QCheckoutButtonManager::saveCardArtImageWithURL("http://cards.example/art.png", nullptr);
  // An entry does appear under the key, so its presence marks the end of the attempt but does not
  // mean there is a picture; hasCachedButtonImage must look at the content.
  ASSERT_TRUE(waitFor([&] { return QDataStorageManager::retrieveObjectForKey(kQSDKRememberedCardArt).has_value(); }));
  EXPECT_FALSE(QCheckoutButtonManager::hasCachedButtonImage());
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

}  // namespace
}  // namespace quor
