/*
 * Exercises the checkout entry points of QMCommLibrary from the merchant's side: a
 * RecordingMerchant is the delegate, and the tests read back the events and errors it collected. A
 * checkout can be stopped by the SDK version (505), a backend address (511), the merchant data
 * (400) or the payment data (506). The version state sits in the shared QValidSDKVersionInfo,
 * which the tests write directly, and a scripted fetcher takes the place of the network. The last
 * tests follow the logout notification from QSDKManager to the main run loop.
 */
#include "platform/base/NotificationCenter.h"
#include "platform/base/Settings.h"
#include "records/QDataModel.h"
#include "records/QValidSDKVersionInfo.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/NestedJson.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using testing::RecordingMerchant;

// Gives each test a new merchant as delegate of the shared library. The version info and the data
// model are shared instances too, so a case that depends on their state has to set it itself.
class QMCommLibraryTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    merchant = std::make_shared<RecordingMerchant>();
    library = QMCommLibrary::sharedInstance();
    library->setDelegate(merchant);
    library->setQuorServer(2);
  }

  // Writes the outcome of a version fetch straight into the shared record, so a test can start
  // from that state without fetching. The list holds bare entries such as "3.7", not the nested
  // document that versions() builds for the fetcher.
  static void versionState(std::int32_t status, std::int32_t kind, std::vector<nlohmann::json> list) {
    auto info = QValidSDKVersionInfo::sharedInstance();
    info->setSdkVersionCheckStatus(status);
    info->setSdkVersionError(kind);
    info->setValidSDKVersions(std::move(list));
  }

  // Installs a version fetch that answers `document` (absent: a transport failure) and counts calls.
  void answerVersionFetchWith(std::optional<nlohmann::json> document) {
    // The lambda keeps its own copy of document but only a pointer to the fixture, so it must not
    // be called once the test has ended. It answers before returning, which lets the tests check
    // results right after the call.
    QCheckoutButtonManager::setSupportedVersionsFetcher([this, document](auto done) {
      ++fetches;
      if (document) {
        done(document, std::nullopt);
      } else {
        done(std::nullopt, platform::Error("NSURLErrorDomain", -1004));
      }
    });
  }

  // nlohmann::json reads a list of pairs that start with a string as an object, so
  // versions({"3.7"}) becomes {"ios": {"mcom": ["3.7"]}}.
  static nlohmann::json versions(std::vector<nlohmann::json> list) { return {{"ios", {{"mcom", list}}}}; }

  std::shared_ptr<RecordingMerchant> merchant;
  std::shared_ptr<QMCommLibrary> library;
  int fetches = 0;
};

// Only a received list can refuse: the states before it and a failed fetch pass with an empty
// list. Entries are matched as text, so the number 3.8 does not count as the version "3.8".
TEST_F(QMCommLibraryTest, VersionGate) {
  using V = QValidSDKVersionInfo;
  struct Case {
    const char* what;
    std::int32_t status;
    std::vector<nlohmann::json> list;
    bool passes;
  } cases[] = {
      {"never fetched", V::kNotStarted, {}, true},
      {"fetch under way", V::kFetchStarted, {}, true},
      {"fetch failed", V::kFailed, {}, true},
      {"list with 3.8", V::kReceived, {"3.7", "3.8"}, true},
      {"list without 3.8", V::kReceived, {"3.7", "3.9"}, false},
      {"number instead of text", V::kReceived, {3.8}, false},
  };
  for (const auto& c : cases) {
    merchant->errors.clear();
    versionState(c.status, V::kNoError, c.list);
    EXPECT_EQ(library->checkIfSDKVersionIsSupported(), c.passes) << c.what;
    if (c.passes) {
      EXPECT_TRUE(merchant->errors.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(merchant->errors.size(), 1u) << c.what;
    const auto& e = merchant->errors[0];
    EXPECT_EQ(e.domain(), "");
    EXPECT_EQ(e.code(), 505);
    EXPECT_EQ(e.stringValue(platform::kLocalizedFailureReasonErrorKey),
              "Quor Riduvori SDK Access Issue - invalid SDK version.");
    EXPECT_EQ(e.stringValue(platform::kLocalizedRecoverySuggestionErrorKey),
              "Invalid version of Quor Riduvori SDK appears to be in use.");
  }
}

TEST_F(QMCommLibraryTest, UnsupportedVersionClosesAndOpensNothing) {
  versionState(QValidSDKVersionInfo::kReceived, 0, {"3.7"});
  QDataModel::sharedInstance()->setQuorServer(1);
  // Taken before the checkout, so the comparison at the end can show that sharedInstance() now
  // hands out a different record.
  auto before = QDataModel::sharedInstance();
  library->checkoutWithPayment(merchant->payment);
  EXPECT_EQ(merchant->events, std::vector<std::string>{"failed 505"});
  EXPECT_FALSE(QSDKManager::sharedInstance()->navVC());
  // The close dropped the session record; nothing of this payment was stored.
  EXPECT_NE(QDataModel::sharedInstance(), before);
  EXPECT_FALSE(QDataModel::sharedInstance()->paymentInfo());
}

// A failed fetch with an error kind is tried again once, and the new result decides. With kOffline
// and a new list of only 3.7, one fetch runs and 505 follows. With kNoError no fetch runs, so the
// same list is not seen and the checkout reaches the input check with 400.
TEST_F(QMCommLibraryTest, FailedFetchIsRetriedBeforeDeciding) {
  using V = QValidSDKVersionInfo;
  struct Case {
    std::int32_t kind;
    std::optional<nlohmann::json> refetched;
    int expectedFetches;
    std::vector<std::string> expectedEvents;
  } cases[] = {
      // The new list lacks the version: refused.
      {V::kOtherFailure, versions({"3.7"}), 1, {"failed 505"}},
      {V::kOffline, versions({"3.7"}), 1, {"failed 505"}},
      // A second failure lets the checkout go on (here: to the input check).
      {V::kOtherFailure, std::nullopt, 1, {"failed 400"}},
      // No error kind: no refetch.
      {V::kNoError, versions({"3.7"}), 0, {"failed 400"}},
  };
  for (const auto& c : cases) {
    fetches = 0;
    merchant->events.clear();
    versionState(V::kFailed, c.kind, {});
    answerVersionFetchWith(c.refetched);
    auto invalid = std::make_shared<QuorPaymentInfo>();  // no merchant info: 400 if it gets that far
    library->checkoutWithPayment(invalid);
    EXPECT_EQ(fetches, c.expectedFetches) << c.kind;
    EXPECT_EQ(merchant->events, c.expectedEvents) << c.kind;
  }
}

// Both the API key and the currency are missing, yet one error arrives: the merchant data is
// judged first, and its 400 ends the checkout before the payment's 506.
TEST_F(QMCommLibraryTest, OnlyTheMerchantErrorIsReported) {
  merchant->payment->merchantInfo()->merchantAPIKey.reset();
  merchant->payment->setCurrency(std::nullopt);
  library->checkoutWithPayment(merchant->payment);
  ASSERT_EQ(merchant->errors.size(), 1u);
  EXPECT_EQ(merchant->errors[0].code(), 400);
  EXPECT_EQ(merchant->errors[0].stringValue(platform::kLocalizedFailureReasonErrorKey),
            "Continuing checkout, please correct the following errors:\nMerchant API key not set\n");

  merchant->errors.clear();
  // A null payment is reported with the text for missing merchant information rather than the one
  // for a missing payment.
  library->checkoutWithPayment(nullptr);
  ASSERT_EQ(merchant->errors.size(), 1u);
  EXPECT_EQ(merchant->errors[0].stringValue(platform::kLocalizedFailureReasonErrorKey), "QuorMerchantInfo is nil");
  EXPECT_FALSE(QDataModel::sharedInstance()->paymentInfo());
}

// Custom data nested 100,000 deep used to exhaust the stack while the intent was built; it is now
// the merchant's error, and no checkout opens.
TEST_F(QMCommLibraryTest, DeepCustomDataIsTheMerchantsErrorBeforeTheCheckoutOpens) {
  merchant->payment->merchantInfo()->customData = std::make_shared<const nlohmann::json>(testing::nestedJson(100000));
  library->checkoutWithPayment(merchant->payment);
  ASSERT_EQ(merchant->events, std::vector<std::string>{"failed 400"});
  EXPECT_EQ(merchant->errors[0].stringValue(platform::kLocalizedFailureReasonErrorKey),
            "Continuing checkout, please correct the following errors:\n"
            "Merchant custom data nested deeper than 253 levels\n");
  EXPECT_FALSE(QDataModel::sharedInstance()->paymentInfo());
}

TEST_F(QMCommLibraryTest, PlainHttpBackendAddressIsRefusedAtStart) {
  // A list with 3.8 keeps the version check from answering first with 505.
  versionState(QValidSDKVersionInfo::kReceived, 0, {"3.8"});
  struct Case {
    const char* setting;
    const char* value;
    bool refused;
  } cases[] = {
      {"PRODUCTION_BASE_URL", "http://api.example.com", true},   {"SANDBOX_BASE_URL", "http://10.0.0.5:8080", true},
      {"SANDBOX_BASE_URL", "ftp://api.example.com", true},       {"SANDBOX_BASE_URL", "http://127.0.0.1:8080", false},
      {"PRODUCTION_BASE_URL", "https://api.example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    platform::Settings::set(c.setting, c.value);
    merchant->events.clear();
    merchant->errors.clear();
    // No merchant information: a checkout that gets past the address check stops at the input check.
    library->checkoutWithPayment(std::make_shared<QuorPaymentInfo>());
    ASSERT_EQ(merchant->errors.size(), 1u);
    EXPECT_EQ(merchant->errors[0].code(), c.refused ? 511 : 400);
    if (c.refused) {
      EXPECT_NE(merchant->errors[0].stringValue(platform::kLocalizedFailureReasonErrorKey).find(c.setting),
                std::string::npos);
      EXPECT_FALSE(QDataModel::sharedInstance()->paymentInfo());
      std::optional<platform::Error> answer;
      // The express check passes the same refusal to its completion, although this payment, unlike
      // the one above, has its merchant information.
      library->checkForExpressCheckout(merchant->payment, [&](std::optional<platform::Error> e) { answer = e; });
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->code(), 511);
    }
    platform::Settings::clear(c.setting);
  }
}

// Whatever the outcome, the completion runs once, before checkForExpressCheckout returns. For bad
// input the two listeners get different errors: the merchant hears 506, the completion a general
// code 0 in QErrorDomain. For an unsupported version both get 505.
TEST_F(QMCommLibraryTest, ExpressCheckAlwaysAnswers) {
  using V = QValidSDKVersionInfo;
  struct Case {
    const char* what;
    std::int32_t status, kind;
    std::vector<nlohmann::json> list;
    bool refetch;
    bool validInput;
    std::optional<long> completionCode;  // absent: completion without error
    std::string completionDomain;
    std::vector<std::string> delegateHeard;
  } cases[] = {
      {"valid", V::kReceived, 0, {"3.8"}, false, true, std::nullopt, "", {}},
      {"invalid input", V::kReceived, 0, {"3.8"}, false, false, 0, "QErrorDomain", {"failed 506"}},
      {"invalid after refetch", V::kFailed, V::kOffline, {}, true, false, 0, "QErrorDomain", {"failed 506"}},
      {"unsupported version", V::kReceived, 0, {"3.7"}, false, true, 505, "", {"failed 505"}},
  };
  for (const auto& c : cases) {
    merchant->events.clear();
    versionState(c.status, c.kind, c.list);
    // A new fetch fails as well, so the row that starts from kFailed and kOffline goes on to the
    // input check and ends in 506.
    answerVersionFetchWith(std::nullopt);
    // The rows work on the same payment, so the currency has to be set in both directions: a row
    // with valid input must undo an earlier removal.
    auto payment = merchant->payment;
    payment->setCurrency(c.validInput ? std::optional<std::string>("USD") : std::nullopt);
    int calls = 0;
    std::optional<platform::Error> answer;
    library->checkForExpressCheckout(payment, [&](std::optional<platform::Error> e) {
      ++calls;
      answer = e;
      // The merchant has already heard the specific error when the panel is answered.
      EXPECT_EQ(merchant->events, c.delegateHeard) << c.what;
    });
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(answer.has_value(), c.completionCode.has_value()) << c.what;
    if (answer && c.completionCode) {
      EXPECT_EQ(answer->code(), *c.completionCode) << c.what;
      EXPECT_EQ(answer->domain(), c.completionDomain) << c.what;
    }
  }
}

TEST_F(QMCommLibraryTest, LogoutOfTheRegisteredControllerReturnsToSignInLater) {
  auto controller = QSDKManager::sharedInstance();
  library->checkForExpressCheckout(merchant->payment, nullptr);
  platform::RunLoop::main().drain();  // the turn ends (the defaults save what the check stored)
  EXPECT_TRUE(
      platform::NotificationCenter::defaultCenter().isObserving(library.get(), QSDKManager::kNotificationLogout));
  // Another sender is ignored.
  int other = 0;
  // The observation is tied to the sender, so the address of a local int serves as a foreign one.
  platform::NotificationCenter::defaultCenter().post(QSDKManager::kNotificationLogout, &other);
  EXPECT_EQ(platform::RunLoop::main().pendingCount(), 0u);
  platform::NotificationCenter::defaultCenter().post(QSDKManager::kNotificationLogout, controller.get());
  // The handler queues its work on the main loop instead of doing it inside post(), so one pending
  // item is the sign that it reacted.
  EXPECT_EQ(platform::RunLoop::main().pendingCount(), 1u);
}

// Every checkout adds an observation of its controller; once that controller is gone (each close
// replaces it), the next registration drops it, so an app that checks out all day keeps only the
// observations of the live controller.
TEST_F(QMCommLibraryTest, ObservationsOfGoneControllersAreDropped) {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (int checkout = 0; checkout < 3; ++checkout) {
    library->checkForExpressCheckout(merchant->payment, nullptr);
    library->checkForExpressCheckout(merchant->payment, nullptr);
    // Each round registers twice. The first registration drops the two left from the last
    // controller, and the second brings the count back to 2; without the drop it would read 2, 4,
    // 6.
    EXPECT_EQ(center.observationCount(library.get(), QSDKManager::kNotificationLogout), 2u) << checkout;
    // The test keeps no pointer to the controller across this call, because a controller still
    // held here would not be gone.
    QSDKManager::selfDestruct();
  }
  // The live controller's observations still act.
  library->checkForExpressCheckout(merchant->payment, nullptr);
  platform::RunLoop::main().drain();
  platform::NotificationCenter::defaultCenter().post(QSDKManager::kNotificationLogout,
                                                     QSDKManager::sharedInstance().get());
  EXPECT_EQ(platform::RunLoop::main().pendingCount(), 1u);
}

}  // namespace
}  // namespace quor
