/*
 * Checks how the data access manager builds its texts and how a response status record is read
 * from JSON; no request is sent. Login contexts and the device description are compared as exact
 * strings, blank runs included, and some are then parsed to show they are still valid JSON. The
 * device profile, bundle name, bundle version, clock and merchant key are process-wide, so each is
 * set just before the call that reads it.
 */
#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/Device.h"
#include "records/QDataModel.h"
#include "services/QDataAccessManager.h"
#include "services/QHttpResponseStatus.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;

class QDataAccessManagerTest : public testing::QuorTest {};

TEST_F(QDataAccessManagerTest, JsonTextLoginContextsKeepTheirBlankRuns) {
  // These widths must match kGrantContextBlanks and kOTPChallengeContextBlanks. The comparison is
  // on raw text because a JSON parse would drop the blanks and hide a change in them.
  const std::string b19(19, ' '), b64(64, ' ');
  EXPECT_EQ(QDataAccessManager::loginContextText("LOGIN", "Touch", "P1", QDataAccessManager::kGrantContextBlanks),
            "{\"context\": \"LOGIN\"," + b19 + "\"channel\": \"MobileSdk\"," + b19 + "\"SubContext\": \"MOBILE_SDK\"," +
                b19 + "\"eventSource\": \"DaruzaduDA\"," + b19 + "\"eventSubType\":\"Touch\"," + b19 +
                "\"dfpSessionId\": \"P1\"}");
  std::string otp = QDataAccessManager::loginContextText("LOGIN", "OTPAttempt", "P\"1\\",
                                                         QDataAccessManager::kOTPChallengeContextBlanks);
  EXPECT_NE(otp.find("\"MOBILE_SDK\"," + b64 + "\"eventSource\""), std::string::npos);
  EXPECT_NE(otp.find("\"dfpSessionId\": \"P\\\"1\\\\\"}"), std::string::npos) << "a quote in a value is escaped";
  EXPECT_TRUE(json::accept(otp));
  EXPECT_EQ(json::parse(otp)["dfpSessionId"], "P\"1\\");
  // A missing session value is written as the text "(null)", not as a JSON null, and the member
  // stays in place.
  EXPECT_EQ(json::parse(QDataAccessManager::loginContextText("LOGIN", "Touch", std::nullopt, 19))["dfpSessionId"],
            "(null)");
}

TEST_F(QDataAccessManagerTest, LoginContextObject) {
  // Unlike the text form, the object form leaves a member out when its value is absent: the two
  // nullopt arguments add nothing, so five members remain.
  EXPECT_EQ(QDataAccessManager::loginContextObject("ENROLLMENT", std::nullopt, std::nullopt, "MK"),
            (json{{"context", "ENROLLMENT"},
                  {"channel", "MobileSdk"},
                  {"SubContext", "MOBILE_SDK"},
                  {"eventSource", "DaruzaduDA"},
                  {"merchantApiKey", "MK"}}));
}

TEST_F(QDataAccessManagerTest, DeviceDescriptionTemplate) {
  auto profile = platform::DeviceProfile::phone();
  profile.systemVersion = "15.0";
  profile.model = "iPhone";
  profile.vendorIdentifier = "6C2B1F4E-8A1D-4F0B-9C3E-2D7A5B9E1F00";
  platform::Device::setProfile(profile);
  // The quotes in the name check that values put into the template are escaped.
  platform::AppFolders::setBundleName(std::string("Shop \"Best\""));
  platform::AppFolders::setBundleVersion(std::string("42"));
  std::string text = QDataAccessManager::sharedInstance()->deviceInfo();
  EXPECT_EQ(text,
            "{\"appHost\":\"IOS\",\"appHostName\": \"IOS\",\"appHostVersion\": \"15.0\",\"appHostManufacturer\": "
            "\"Apple\",\"deviceNameModel\": \"iPhone\",\"appName\": \"Shop \\\"Best\\\"\",\"appVersion\": \"42\","
            "\"quorSdkVersion\": \"3.8\",\"attributes\": [{\"key\": \"vendorID\",\"value\": "
            "\"6C2B1F4E-8A1D-4F0B-9C3E-2D7A5B9E1F00\"}]}");
  EXPECT_TRUE(json::accept(text));

  // Without a bundle name the template still writes appName, so the count stays at nine: eight
  // plain members and the attributes list.
  platform::AppFolders::setBundleName(std::nullopt);
  auto parsed = json::parse(QDataAccessManager::sharedInstance()->deviceInfo());
  EXPECT_EQ(parsed.size(), 9u) << "all nine members without a bundle name";
  EXPECT_EQ(parsed["appName"], "(null)");
}

TEST_F(QDataAccessManagerTest, SmallHelpers) {
  EXPECT_EQ(QDataAccessManager::sharedInstance(), QDataAccessManager::sharedInstance());
  // The wall time can only be set on a virtual clock, so the test stops here if another kind is
  // installed.
  auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::Clock::current());
  ASSERT_TRUE(clock);
  clock->setWallTime(1.5);
  EXPECT_EQ(QDataAccessManager::getCurrentTimeStamp(), "1500");
  // Milliseconds are cut off, not rounded: 1.9999 s is 1999.9 ms and gives "1999".
  clock->setWallTime(1.9999);
  EXPECT_EQ(QDataAccessManager::getCurrentTimeStamp(), "1999");

  EXPECT_TRUE(QDataAccessManager::isValidIntentId(std::string("I1")));
  EXPECT_FALSE(QDataAccessManager::isValidIntentId(std::string("")));
  EXPECT_FALSE(QDataAccessManager::isValidIntentId(std::nullopt));

  // An empty and an absent dictionary both give an empty string. A filled one comes out as JSON
  // text with a blank after the colon, not as key=value pairs.
  EXPECT_EQ(QDataAccessManager::getXWWWFormURLEncodedStringForDictionary(json::object()), "");
  EXPECT_EQ(QDataAccessManager::getXWWWFormURLEncodedStringForDictionary(std::nullopt), "");
  EXPECT_EQ(QDataAccessManager::getXWWWFormURLEncodedStringForDictionary(json{{"ab", "cd"}}), "{\"ab\": \"cd\"}");

  testing::setMerchantKey("K 1");
  EXPECT_EQ(QDataAccessManager::sharedInstance()->apikeyAppendedPath("p"), "p?apikey=K%201");
}

TEST_F(QDataAccessManagerTest, ResponseStatusRecord) {
  // An absent response still yields a usable record: code "-9999", status -1 and a fixed text for
  // both message and info. Only severity stays unset.
  auto missing = QHttpResponseStatus::initFromJSON(std::nullopt);
  EXPECT_EQ(missing.code(), "-9999");
  EXPECT_EQ(missing.status(), -1);
  EXPECT_EQ(missing.message(), "response is nil");
  EXPECT_EQ(missing.info(), "response is nil");
  EXPECT_FALSE(missing.severity());

  auto read = QHttpResponseStatus::initFromJSON(json{{"code", "QMG-00297"}, {"status", 404}, {"severity", "ERROR"}});
  EXPECT_EQ(read.code(), "QMG-00297");
  EXPECT_EQ(read.status(), 404);
  EXPECT_EQ(read.severity(), "ERROR");

  // Types are read unevenly: a numeric code counts as absent, while a status given as the string
  // "401" is converted to 401. A JSON null message also counts as absent.
  auto odd = QHttpResponseStatus::initFromJSON(json{{"code", 9101}, {"status", "401"}, {"message", nullptr}});
  EXPECT_FALSE(odd.code());
  EXPECT_EQ(odd.status(), 401);
  EXPECT_FALSE(odd.message());
}

}  // namespace
}  // namespace quor
