#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/kits/AdvertisingIdentifier.h"
#include "platform/kits/Biometrics.h"
#include "platform/kits/HostClassRegistry.h"
#include "platform/kits/LocationServices.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class KitsTest : public testing::QuorTest {
 protected:
  struct Outcome {
    bool success = false;
    std::optional<int> code;
    bool onMainThread = true;
  };
  // Evaluates and waits for the background reply.
  Outcome evaluate(AuthenticationContext& context) {
    // The callback writes to these locals by reference, so evaluate must not return before it has
    // run. done is set last and is atomic, so once the test thread sees it, the outcome is
    // completely written.
    std::atomic<bool> done{false};
    Outcome out;
    context.evaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, "Sign in with Touch ID",
                           [&](bool ok, std::optional<AuthenticationError> e) {
                             out.success = ok;
                             // No error leaves code empty, which is how a success differs from any
                             // numbered failure.
                             if (e) out.code = e->code;
                             out.onMainThread = isMainThread();
                             done = true;
                           });
    EXPECT_TRUE(waitFor([&] { return done.load(); }));
    return out;
  }
};

TEST_F(KitsTest, BiometricsUnavailableByDefaultAndNeverSucceedsUnscripted) {
  AuthenticationContext context;
  context.setLocalizedFallbackTitle("More Options");
  AuthenticationError error;
  EXPECT_FALSE(context.canEvaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, &error));
  EXPECT_EQ(error.code, kAuthenticationErrorBiometryNotAvailable);
  auto unavailable = evaluate(context);
  EXPECT_FALSE(unavailable.success);
  EXPECT_EQ(unavailable.code, kAuthenticationErrorBiometryNotAvailable);
  EXPECT_FALSE(unavailable.onMainThread);
  // An attempt refused because biometrics are unavailable is not logged as an evaluation.
  EXPECT_TRUE(Biometrics::shared().evaluations().empty());

  // Enabled but unscripted: the customer cancels; scripted answers come in order.
  Biometrics::shared().setAvailable(true);
  EXPECT_TRUE(context.canEvaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics));
  EXPECT_EQ(evaluate(context).code, kAuthenticationErrorUserCancel);
  // An absent error scripts a success. Scripted answers are used up in the order they were added,
  // one for each evaluation.
  Biometrics::shared().scriptAnswer(std::nullopt);
  Biometrics::shared().scriptAnswer(kAuthenticationErrorUserFallback);
  EXPECT_TRUE(evaluate(context).success);
  EXPECT_EQ(evaluate(context).code, kAuthenticationErrorUserFallback);
  auto log = Biometrics::shared().evaluations();
  // The three are the cancelled, the successful and the fallback attempt; the refused one from
  // before biometrics were switched on is missing.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].reason, "Sign in with Touch ID");
  EXPECT_EQ(log[0].fallbackTitle, "More Options");

  // Hardware that is available but has no enrolled finger gives its own error, distinct from the
  // unavailable one.
  Biometrics::shared().setEnrolled(false);
  EXPECT_EQ(evaluate(context).code, kAuthenticationErrorBiometryNotEnrolled);
}

TEST_F(KitsTest, AdvertisingAndLocationComeFromSettings) {
  EXPECT_EQ(AdvertisingIdentifier::advertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
  EXPECT_FALSE(AdvertisingIdentifier::isAdvertisingTrackingEnabled());
  EXPECT_FALSE(LocationServices::locationServicesEnabled());
  EXPECT_EQ(LocationServices::authorizationStatus(), LocationAuthorizationStatus::NotDetermined);
  // The settings are changed after the first reads and still take effect, so values must not be
  // cached from the first call. Both "true" and "1" count as switched on.
  Settings::set("ADVERTISING_IDENTIFIER", "1E2D3C4B-0000-4000-8000-000000000001");
  Settings::set("ADVERTISING_TRACKING_ENABLED", "true");
  Settings::set("LOCATION_SERVICES_ENABLED", "1");
  Settings::set("LOCATION_AUTHORIZATION", "denied");
  EXPECT_EQ(AdvertisingIdentifier::advertisingIdentifier(), "1E2D3C4B-0000-4000-8000-000000000001");
  EXPECT_TRUE(AdvertisingIdentifier::isAdvertisingTrackingEnabled());
  EXPECT_TRUE(LocationServices::locationServicesEnabled());
  EXPECT_EQ(LocationServices::authorizationStatus(), LocationAuthorizationStatus::Denied);
  EXPECT_EQ(kLocationAccuracyThreeKilometers, 3000);
}

TEST_F(KitsTest, HostAnalyticsClassIsFoundOnlyWhenTheHostRegistersIt) {
  EXPECT_EQ(HostClassRegistry::classNamed("HostAnalyticsEvents"), nullptr);
  std::vector<std::string> events;
  // The callback holds a reference to the local events, so the class has to be unregistered before
  // the test ends.
  HostClassRegistry::registerClass({"HostAnalyticsEvents", [&](const std::string& e) { events.push_back(e); }});
  auto cls = HostClassRegistry::classNamed("HostAnalyticsEvents");
  // Checks both that the class was found and that its function is set, because calling an empty
  // std::function throws.
  ASSERT_TRUE(cls && cls->logEvent);
  cls->logEvent("purchase_completed");
  EXPECT_EQ(events, (std::vector<std::string>{"purchase_completed"}));
  HostClassRegistry::unregisterClass("HostAnalyticsEvents");
  EXPECT_EQ(HostClassRegistry::classNamed("HostAnalyticsEvents"), nullptr);
}

}  // namespace
}  // namespace quor::platform
