/*
 * Follows a log record from sendZNTInfo() to the sandbox server. The caller supplies the event
 * fields; the logger adds journal, time and merchant fields and posts the result as JSON. The
 * network indicator is on from the call until the post has ended, and the tests use it to know
 * when to look at the request. With a test observer installed, the record goes to the observer and
 * no post is made.
 */
#include <gmock/gmock.h>

#include "platform/base/Clock.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/ui/Application.h"
#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"
#include "services/analytics/ZNTLogger.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

class ZNTLoggerTest : public testing::SandboxFixture {
 protected:
  // Either value may be absent. They have to be in place before a record is sent, where they
  // appear as APIKEY and XCL.
  void setMerchant(std::optional<std::string> key, std::optional<std::string> profile) {
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = std::move(key);
    merchant->externalProfileId = std::move(profile);
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(merchant);
    QDataModel::sharedInstance()->setPaymentInfo(payment);
  }
  static ZNTLogger::Record screenLoad(const std::string& step) {
    return {{ZNT_EVENT_KEY, ZNT_EVENT_NAME_SCREEN_LOAD_VALUE},
            {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_LOAD_VALUE},
            {ZNT_EVENT_STEP_KEY, step},
            {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}};
  }
  bool indicator() { return platform::Application::sharedApplication().isNetworkActivityIndicatorVisible(); }
  // Waits until the post has come back (the indicator goes off on either completion).
  bool posted() {
    // Call this after a send has turned the indicator on; before that it returns true at once.
    // True means that the post ended, not that it succeeded.
    return waitFor([&] { return !indicator(); });
  }
  // The cast is unchecked, so the current clock must be a VirtualClock.
  void setWallTime(double t) { static_cast<platform::VirtualClock&>(platform::Clock::current()).setWallTime(t); }
};

TEST_F(ZNTLoggerTest, AScreenLoadIsPostedWithJournalAndMerchantFields) {
  setMerchant("merchant-key-1", "profile-7");
  // Expected below as "1767225600500": seconds turned into milliseconds and sent as text.
  setWallTime(1767225600.5);
  auto record = screenLoad(ZNT_STEP_SIGNIN_VALUE);
  record[ZNT_VERSION_KEY] = "0.1";  // the journal value wins
  record[ZNT_TIMESTAMP_KEY] = "1";
  ZNTLogger::sendZNTInfo(record);
  EXPECT_TRUE(indicator());
  ASSERT_TRUE(posted());

  auto request = sandbox->lastRequestTo("/logging/logEvent");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  EXPECT_THAT(request->header("Content-Type").value_or(""), ::testing::HasSubstr("application/json"));
  // The body is compared as a whole, so an extra field fails the test just as a missing one does.
  EXPECT_EQ(request->jsonBody(), (json{{"E", "screen_load"},
                                       {"ACTION", "load"},
                                       {"STEP", "sign_in"},
                                       {"TYPE", "screen"},
                                       {"O", "MOBILESDK"},
                                       {"T", "E"},
                                       {"RTY", "OUT"},
                                       {"TS", "1767225600500"},
                                       {"CO", "logging"},
                                       {"VERSION", "3.8"},
                                       {"LL", "INFO"},
                                       {"APIKEY", "merchant-key-1"},
                                       {"XCL", "profile-7"}}));
  // The sandbox accepted it as a logging record.
  EXPECT_EQ(sandbox->state()["eventLog"].size(), 1u);
}

TEST_F(ZNTLoggerTest, RecordsWithoutMerchantOrStepKeepTheirShape) {
  struct Case {
    const char* name;
    ZNTLogger::Record record;
    std::set<std::string> absent;
  };
  const Case cases[] = {
      {"no merchant", screenLoad("add_card"), {}},
      {"abandon without step",
       {{ZNT_EVENT_KEY, ZNT_EVENT_NAME_FLOW_ABANDON_VALUE},
        {ZNT_EVENT_ACTION_KEY, ZNT_EVENT_NAME_FLOW_ABANDON_VALUE},
        {ZNT_EVENT_STEP_KEY, NOT_APPLICABLE}},
       {"TYPE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the last request belongs to the record just sent.
    sandbox->clearRecord();
    ZNTLogger::sendZNTInfo(c.record);
    ASSERT_TRUE(posted());
    auto body = sandbox->lastRequestTo("/logging/logEvent")->jsonBody();
    // With no merchant set, both merchant fields are sent as empty texts instead of being left
    // out. A missing TYPE, in contrast, stays missing.
    EXPECT_EQ(body["APIKEY"], "");
    EXPECT_EQ(body["XCL"], "");
    EXPECT_EQ(body["STEP"], c.record.at("STEP"));
    for (const auto& key : c.absent) EXPECT_FALSE(body.contains(key)) << key;
  }
}

TEST_F(ZNTLoggerTest, TimeStampCountsWholeMillisecondsRoundedDown) {
  // The fraction .1239 is 123.9 ms and must give 123; .9999 is 999.9 ms and must not carry into
  // the next second. A double of this size resolves less than a microsecond, so the milliseconds
  // are not lost.
  const std::pair<double, std::uint64_t> cases[] = {
      {1767225600.1239, 1767225600123u},
      {1767225600.9999, 1767225600999u},
      {1767225601.0, 1767225601000u},
  };
  for (const auto& [wall, expected] : cases) {
    setWallTime(wall);
    EXPECT_EQ(ZNTLogger::currentTime(), expected) << wall;
  }
}

TEST_F(ZNTLoggerTest, OfflineThePostFailsQuietlyAndTheIndicatorGoesOff) {
  platform::ReachabilityManager::setDeviceOffline(true);
  ZNTLogger::sendZNTInfo(screenLoad("sign_in"));
  // The indicator goes on before the failure is known, so the failing path has to turn it off as
  // well.
  EXPECT_TRUE(indicator());
  ASSERT_TRUE(posted());
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

TEST_F(ZNTLoggerTest, TheTestObserverTakesRecordsAsHandedOver) {
  std::vector<ZNTLogger::Record> seen;
  ZNTLogger::setRecordObserverForTests([&](const ZNTLogger::Record& r) { seen.push_back(r); });
  ZNTLogger::sendZNTInfo(screenLoad("sign_in"));
  ASSERT_EQ(seen.size(), 1u);
  // The observer gets the record without the journal and merchant fields.
  EXPECT_EQ(seen[0], screenLoad("sign_in"));
  EXPECT_FALSE(indicator());
  // Lets queued work run first, so that a post still waiting on the queue would show in the count.
  drain();
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

}  // namespace
}  // namespace quor
