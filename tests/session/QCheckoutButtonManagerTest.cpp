/*
 * Tests what decides whether the checkout button is visible and usable, and what its manager asks
 * of the server. Giving a button a delegate starts a set-up that runs after the call has returned.
 * A system that is too old ends it there with a disabled button; otherwise the merchant status and
 * the supported versions are requested, and the status sets the enabled and hidden states. The
 * analytics flow follows after a short delay. Some tests use the sandbox server, others install
 * functions that answer at once.
 */
#include <gtest/gtest.h>

#include "platform/base/Device.h"
#include "platform/base/Settings.h"
#include "platform/http/URLError.h"
#include "records/QDataModel.h"
#include "records/QValidSDKVersionInfo.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QUrls.h"
#include "services/analytics/QGATracking.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

// Plays the host app: it hands out the payment info and collects the codes of failed checkouts for
// comparison.
struct ButtonManagerMerchant : QuorLibraryDelegate {
  std::shared_ptr<QuorPaymentInfo> info;
  std::vector<long> failures;
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return info; }
  std::int32_t quorServer() override { return 2; }
  void checkoutFailedWithError(const platform::Error& error) override { failures.push_back(error.code()); }
};

class QCheckoutButtonManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    // Must run first, because the next line needs the sandbox and its address. The production
    // server setting then points at the sandbox.
    SandboxFixture::SetUp();
    platform::Settings::set(kSettingProductionServerURL, sandbox->baseURL());
  }
  void TearDown() override {
    // Tests here replace the device profile; resetting it keeps a changed system version or scale
    // from reaching the next test.
    platform::Device::resetProfile();
    SandboxFixture::TearDown();
  }
  static void systemVersion(const std::string& version) {
    // Starts from the current profile, so that nothing but the system version changes.
    auto profile = platform::Device::current();
    profile.systemVersion = version;
    platform::Device::setProfile(profile);
  }
  void addMerchant(const std::string& name, const std::string& key, int status) {
    sandbox->withState([&](json& s) {
      // The sandbox answers a status check for this key with the status stored here.
      s["merchants"][name] = {{"apiKey", key}, {"status", status}, {"name", name}, {"profileName", name}};
    });
  }
  static std::shared_ptr<ButtonManagerMerchant> merchantWithKey(const std::string& key) {
    auto merchant = std::make_shared<ButtonManagerMerchant>();
    merchant->info = std::make_shared<QuorPaymentInfo>();
    auto info = std::make_shared<QuorMerchantInfo>();
    info->merchantAPIKey = key;
    merchant->info->setMerchantInfo(info);
    return merchant;
  }
  // Installs a merchant check answering `status` and counting calls.
  void answerMerchantStatus(std::int32_t status) {
    // The answer is given before the check returns, so no waiting is needed. The counter shows
    // whether and how often the manager asked.
    QSDKManager::sharedInstance()->setMerchantStatusCheck([this, status](QSDKManager::MerchantStatusCompletion done) {
      ++merchantChecks;
      done(status, std::nullopt);
    });
  }
  int merchantChecks = 0;
};

TEST_F(QCheckoutButtonManagerTest, MerchantStatusFromTheService) {
  addMerchant("inactive", "k103", 103);
  addMerchant("bad", "k101", 101);
  addMerchant("unauthorised", "k102", 102);
  addMerchant("failing", "k104", 104);
  addMerchant("unavailable", "k105", 105);
  // Statuses 101 and 103 share the code 100021, so the error alone does not tell them apart; 102,
  // 104 and 105 have their own codes. A missing or empty key also answers 101, but without an
  // error.
  struct Case {
    std::optional<std::string> key;
    std::int32_t status;
    long error;  // 0: none
  } cases[] = {
      {"sandbox-demo-merchant-key", 100, 0},
      {"k103", 103, 100021},
      {"k101", 101, 100021},
      {"k102", 102, 100022},
      {"k104", 104, 100023},
      {"k105", 105, 100024},
      {std::nullopt, 101, 0},
      {"", 101, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.value_or("(none)"));
    // 7 is not among the expected statuses, so finding it afterwards proves that nothing was
    // stored.
    QSDKManager::sharedInstance()->setCurrentMerchantAPIStatus(7);
    QDataModel::sharedInstance()->setMerchantapikey(c.key);
    const auto before = sandbox->requestCount();
    std::optional<std::int32_t> status;
    std::optional<platform::Error> error;
    QSDKManager::sharedInstance()->checkForMerchantConfigurationAndRenderCheckoutButton(
        [&](std::int32_t s, std::optional<platform::Error> e) {
          status = s;
          error = e;
        });
    ASSERT_TRUE(waitFor([&] { return status.has_value(); }));
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(error ? error->code() : 0, c.error);
    if (!c.key || c.key->empty()) {
      // Nothing asked, nothing stored.
      EXPECT_EQ(sandbox->requestCount(), before);
      EXPECT_EQ(QSDKManager::sharedInstance()->currentMerchantAPIStatus(), 7);
    } else {
      EXPECT_EQ(QSDKManager::sharedInstance()->currentMerchantAPIStatus(), c.status);
    }
  }
}

TEST_F(QCheckoutButtonManagerTest, MerchantStatusToButtonState) {
  // The result matches the enabled state. 104 and 105 leave the button usable although the status
  // check reports errors for them. 102 hides it, and values without a meaning here, such as 0 and
  // 999, act like 101: visible but disabled.
  struct Case {
    std::int32_t status;
    bool enabled, hidden, result;
  } cases[] = {{100, true, false, true},   {104, true, false, true},  {105, true, false, true},
               {101, false, false, false}, {102, false, true, false}, {103, false, false, false},
               {0, false, false, false},   {999, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto button = std::make_shared<QuorCheckoutButton>(platform::Rect(0, 0, 213, 47));
    // Opens the button's own gate; while that is closed, setEnabled(false) has no effect.
    button->setShouldEnableCheckoutButton(true);
    // Starts from the opposite of the expected state, so a call that did nothing would be noticed.
    button->setEnabled(!c.enabled);
    button->setHidden(!c.hidden && c.status == 103);  // 103 must show a hidden button again
    EXPECT_EQ(QCheckoutButtonManager::setupButton(button, c.status), c.result);
    EXPECT_EQ(button->isEnabled(), c.enabled);
    EXPECT_EQ(button->isHidden(), c.hidden);
    // Without a button there is nothing to change, but the status still gives the same result.
    EXPECT_EQ(QCheckoutButtonManager::setupButton(nullptr, c.status), c.result);
  }
}

TEST_F(QCheckoutButtonManagerTest, TwoTurnSetUpFollowsTheMerchantStatus) {
  struct Case {
    std::int32_t status;
    bool enabled, hidden;
  } cases[] = {{100, true, false}, {102, false, true}, {103, false, false}, {101, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    answerMerchantStatus(c.status);
    // Answers at once, so the version check is already complete when the first turn ends.
    QCheckoutButtonManager::setSupportedVersionsFetcher([](auto done) {
      done(json{{"ios", {{"mcom", {"3.7", "3.8"}}}}}, std::nullopt);
    });
    auto merchant = merchantWithKey("sandbox-demo-merchant-key");
    auto button = QuorCheckoutButton::buttonWithFrame(platform::Rect(0, 0, 100, 30));
    button->setDelegate(merchant);
    // "blue" is not taken over and the colour reads back as "standard". The requested 100 x 30
    // frame is likewise raised to 154 x 34.
    button->setColor("blue");
    EXPECT_EQ(*button->color(), "standard");
    EXPECT_EQ(button->frame().size, (platform::Size{154, 34}));
    // Until the manager answers, the gate keeps the platform's enabled state.
    button->setEnabled(false);
    EXPECT_TRUE(button->isEnabled());
    // Reset in each pass, because the instance is shared and would still hold the 2 from the pass
    // before.
    QGATracking::sharedInstance()->setGAFlow(0);

    // Runs the waiting work without moving the clock. The button's state is settled after this,
    // while the analytics flow is still 0 and becomes 2 with the later step of 0.3 seconds.
    advance(0);
    EXPECT_EQ(QDataModel::sharedInstance()->merchantapikey(), "sandbox-demo-merchant-key");
    EXPECT_EQ(button->isEnabled(), c.enabled);
    EXPECT_EQ(button->isHidden(), c.hidden);
    EXPECT_EQ(button->shouldEnableCheckoutButton(), c.enabled);
    EXPECT_EQ(QValidSDKVersionInfo::sharedInstance()->sdkVersionCheckStatus(), QValidSDKVersionInfo::kReceived);
    EXPECT_EQ(QGATracking::sharedInstance()->GAFlow(), 0);
    advance(0.3);
    EXPECT_EQ(QGATracking::sharedInstance()->GAFlow(), 2);
  }
  // Four passes with one check each: a button asks once during its set-up.
  EXPECT_EQ(merchantChecks, 4);
}

TEST_F(QCheckoutButtonManagerTest, OldSystemDisablesWithoutAsking) {
  systemVersion("6.1.5");
  // This answer would enable the button, so the disabled state below can come only from the system
  // version.
  answerMerchantStatus(100);
  auto button = QuorCheckoutButton::buttonWithFrame(platform::Rect(0, 0, 250, 60));
  button->setDelegate(merchantWithKey("k"));
  // Covers both turns of the set-up, so the missing requests are not just a matter of too little
  // time.
  advance(0.3);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(merchantChecks, 0);
  EXPECT_EQ(QValidSDKVersionInfo::sharedInstance()->sdkVersionCheckStatus(), QValidSDKVersionInfo::kNotStarted);
}

TEST_F(QCheckoutButtonManagerTest, TapBelowTheMinimumSystemGives510) {
  systemVersion("5.1");
  auto merchant = merchantWithKey("k");
  auto button = std::make_shared<QuorCheckoutButton>(platform::Rect(0, 0, 213, 47));
  button->setDelegate(merchant);
  // A tap checks the system version too. The delegate receives 510, and its payment info does not
  // reach QDataModel.
  button->startCheckout();
  EXPECT_EQ(merchant->failures, std::vector<long>{510});
  EXPECT_FALSE(QDataModel::sharedInstance()->paymentInfo());
}

TEST_F(QCheckoutButtonManagerTest, VersionFetchAndRefetch) {
  using V = QValidSDKVersionInfo;
  QDataModel::sharedInstance()->setQuorServer(2);
  // Through the service: the sandbox answers the list; the device record goes out with it.
  std::optional<bool> ok;
  QCheckoutButtonManager::fetchSupportedSDKVersions([&](bool r, std::optional<platform::Error>) { ok = r; });
  ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
  EXPECT_TRUE(*ok);
  EXPECT_EQ(V::sharedInstance()->sdkVersionCheckStatus(), V::kReceived);
  EXPECT_FALSE(V::sharedInstance()->validSDKVersions().empty());
  // The device record is a request of its own and may arrive after the list was answered, hence
  // the separate wait.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() >= 2; }));

  // The order matters: the success comes first, so both failures run with a list already received,
  // and the last check expects that list to be still there.
  struct Case {
    std::optional<json> document;
    long transportError;
    bool ok;
    std::int32_t kind;
  } cases[] = {
      {json{{"ios", {{"mcom", {"3.7", "3.8"}}}}}, 0, true, V::kNoError},
      {std::nullopt, platform::kURLErrorNotConnectedToInternet, false, V::kOffline},
      {std::nullopt, -1004, false, V::kOtherFailure},
  };
  for (const auto& c : cases) {
    // The case is captured by value, so the installed function does not depend on the loop
    // variable. It calls back before returning, which is why the answer is asserted without a
    // wait.
    QCheckoutButtonManager::setSupportedVersionsFetcher([c](auto done) {
      if (c.document) {
        done(c.document, std::nullopt);
      } else {
        done(std::nullopt, platform::Error("NSURLErrorDomain", c.transportError));
      }
    });
    std::optional<platform::Error> error;
    bool answered = false;
    QCheckoutButtonManager::fetchSupportedSDKVersions([&](bool r, std::optional<platform::Error> e) {
      answered = true;
      EXPECT_EQ(r, c.ok);
      error = e;
    });
    ASSERT_TRUE(answered);
    EXPECT_EQ(V::sharedInstance()->sdkVersionCheckStatus(), c.ok ? V::kReceived : V::kFailed);
    if (!c.ok) {
      EXPECT_EQ(V::sharedInstance()->sdkVersionError(), c.kind);
      ASSERT_TRUE(error);
      // The transport error is not passed on as it came: the domain is replaced and the code is
      // the failure kind, kOffline for the not-connected error and kOtherFailure for -1004.
      EXPECT_EQ(error->domain(), "QSDKVersionCheckError");
      EXPECT_EQ(error->code(), c.kind);
    }
  }
  // A failed refetch keeps the last list received.
  EXPECT_EQ(V::sharedInstance()->validSDKVersions(), (std::vector<json>{"3.7", "3.8"}));
}

TEST_F(QCheckoutButtonManagerTest, PersonalisedPictureParameters) {
  struct Case {
    double scale;
    std::optional<std::string> color;
    const char* size;
  } cases[] = {{2, std::nullopt, "425"}, {3, "neutral", "213"}};
  for (const auto& c : cases) {
    auto profile = platform::Device::current();
    profile.scale = c.scale;
    platform::Device::setProfile(profile);
    QCheckoutButtonManager::setQuorBtnColor(c.color);
    QSDKManager::sharedInstance()->setBtnWidth(213);
    QSDKManager::sharedInstance()->setBtnHeight(47);
    auto params = QCheckoutButtonManager::dynamicCheckoutButtonParameters();
    // Size is a text, "425" in the case with scale 2 and "213" in the case with scale 3. Width and
    // height are numbers and are doubled in both cases, 213 to 426 and 47 to 94, so they do not
    // follow the scale.
    EXPECT_EQ(params["size"], c.size);
    EXPECT_EQ(params["width"], 426);
    EXPECT_EQ(params["height"], 94);
    // An absent colour leaves the parameter out instead of sending it empty.
    EXPECT_EQ(params.contains("color"), c.color.has_value());
  }
}

}  // namespace
}  // namespace quor
