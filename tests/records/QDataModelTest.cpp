/*
 * Checks the shared data model: the correlation identifier it builds from the device, the
 * notification it posts, its checks on payment info, the wiping of entered user data and its
 * locale details. Most state lives in the single instance from sharedInstance, and selfDestruct
 * drops it so that the next call starts a new one. The default locale details are reached through
 * the class and, once worked out, no longer follow the device profile.
 */
#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "records/QDataModel.h"
#include "services/analytics/QGATracking.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using platform::Decimal;

class QDataModelTest : public testing::QuorTest {};

TEST_F(QDataModelTest, CorrelationIdentifierIsMadeOncePerRecord) {
  auto model = QDataModel::sharedInstance();
  const auto first = model->createCorrelationIdforaDevice();
  ASSERT_TRUE(first);
  EXPECT_EQ(model->createCorrelationIdforaDevice(), first);
  EXPECT_EQ(QGATracking::sharedInstance()->correlationIdForGA(), first);
  const std::string vendor = platform::Device::vendorIdentifier();
  // The identifier is a 36-character part, one separator, the vendor identifier and a
  // four-character suffix. The vendor part therefore starts at offset 37, and a vendor of 36
  // characters would give 77 in all.
  EXPECT_EQ(first->size(), 36u + 1 + vendor.size() + 4);
  EXPECT_EQ(first->substr(37), vendor + "_MBL");

  // The new instance has to be fetched through sharedInstance again. Only the first 36 characters
  // may change with it, as the rest depends on the device.
  QDataModel::selfDestruct();
  const auto second = QDataModel::sharedInstance()->createCorrelationIdforaDevice();
  ASSERT_TRUE(second);
  EXPECT_NE(second->substr(0, 36), first->substr(0, 36));
  EXPECT_EQ(second->substr(36), first->substr(36));
}

TEST_F(QDataModelTest, FormFactorAndMissingVendor) {
  auto pad = platform::DeviceProfile::pad();
  platform::Device::setProfile(pad);
  auto id = QDataModel::sharedInstance()->createCorrelationIdforaDevice();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->substr(id->size() - 4), "_TAB");

  // Without this the identifier already made for the tablet would be returned again and the empty
  // vendor would go unnoticed.
  QDataModel::selfDestruct();
  pad.vendorIdentifier = std::string();
  platform::Device::setProfile(pad);
  EXPECT_FALSE(QDataModel::sharedInstance()->createCorrelationIdforaDevice());
}

TEST_F(QDataModelTest, EveryEnvironmentSetPosts) {
  int posts = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, kEnvironmentChanged,
                                                            [&](const platform::Notification&) { ++posts; });
  auto model = QDataModel::sharedInstance();
  // Setting the same value twice still posts twice, so observers cannot take a notification as
  // proof of a change. The count is checked straight afterwards, which requires delivery within
  // the call.
  model->setQuorServer(2);
  model->setQuorServer(2);
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(model->quorServer(), 2);
}

TEST_F(QDataModelTest, AmountChecks) {
  auto model = QDataModel::sharedInstance();
  EXPECT_FALSE(model->hasAmountAndCurrencySetByMerchant());
  auto info = std::make_shared<QuorPaymentInfo>();
  // The model shares this object rather than copying it, so the later edits through info show up
  // in the model's answers.
  model->setPaymentInfo(info);
  info->setCurrency("USD");
  EXPECT_TRUE(model->hasAmountAndCurrencySetByMerchant());
  info->setCurrency("");
  EXPECT_FALSE(model->hasAmountAndCurrencySetByMerchant());

  struct Case {
    const char* amount;
    bool notZero;
  };
  // The check is stricter than its name: "-1" and "10.255", with its three decimals, fail just as
  // "0" does, while "0.01" passes.
  for (const auto& c :
       {Case{"10.25", true}, Case{"0", false}, Case{"10.255", false}, Case{"-1", false}, Case{"0.01", true}}) {
    info->setAmount(Decimal::fromString(c.amount));
    EXPECT_EQ(model->checkAmountIsNotZero(), c.notZero) << c.amount;
  }
}

TEST_F(QDataModelTest, ClearingSensitiveDataKeepsOnlyNames) {
  auto model = QDataModel::sharedInstance();
  // Clearing before anything was entered must still leave a user info in place, without a shipping
  // address.
  model->clearSensitiveDataStoredInSDK();
  ASSERT_TRUE(model->enteredUserInfo());
  EXPECT_FALSE(model->enteredUserInfo()->shippingAddress);

  // The test holds on to this record so that it can look into it after the model has let it go.
  auto typed = std::make_shared<QEnteredUserInfo>();
  typed->firstName = "Ann";
  typed->emailAddress = "ann@example.com";
  typed->cardNumber = "4111111111111111";
  typed->cardNumberDigest = "digest";
  typed->successfullyAddedPI = true;
  typed->shippingAddress = std::make_shared<QBaseAddress>();
  typed->shippingAddress->firstName = "Ann";
  typed->shippingAddress->lastName = "Lee";
  typed->shippingAddress->line1 = "1 Main St";
  model->setEnteredUserInfo(typed);
  model->clearSensitiveDataStoredInSDK();

  // Fetched only after clearing, because the model then holds a different record from the one
  // passed in.
  const auto& kept = model->enteredUserInfo();
  EXPECT_EQ(kept->firstName, std::optional<std::string>("Ann"));
  EXPECT_EQ(kept->emailAddress, std::optional<std::string>("ann@example.com"));
  EXPECT_FALSE(kept->cardNumber);
  EXPECT_FALSE(kept->cardNumberDigest);
  EXPECT_FALSE(kept->successfullyAddedPI);
  ASSERT_TRUE(kept->shippingAddress);
  EXPECT_EQ(kept->shippingAddress->lastName, std::optional<std::string>("Lee"));
  // The street is gone, but the field holds empty text rather than being absent, so testing for
  // presence alone would still find it.
  EXPECT_EQ(kept->shippingAddress->line1, std::optional<std::string>(""));
  EXPECT_FALSE(kept->billingAddress);
  // The number is wiped from the dropped record too, not only left behind in it.
  EXPECT_FALSE(typed->cardNumber);
  EXPECT_FALSE(typed->cardNumberDigest);
}

TEST_F(QDataModelTest, DefaultLocaleDetailsAreKeptForTheProcess) {
  auto profile = platform::DeviceProfile::phone();
  profile.preferredLanguages = {"fr-CA"};
  profile.regionCode = "CA";
  platform::Device::setProfile(profile);
  // This has to be the first request after the profile is set, because its answer is kept and
  // later profile changes do not reach it.
  const auto details = QDataModel::getDefaultLocaleDetails();
  EXPECT_EQ(details["locale"], "fr_CA");
  profile.preferredLanguages = {"de-DE"};
  platform::Device::setProfile(profile);
  EXPECT_EQ(QDataModel::getDefaultLocaleDetails(), details);
  // The device details follow the current profile, so they report "de" while the default details
  // still describe fr_CA.
  EXPECT_EQ(QDataModel::getDeviceLocaleDetails()["languageCode"], "de");
}

}  // namespace
}  // namespace quor
