#include "platform/base/Device.h"
#include "records/QDataModel.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckout.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using testing::RecordingMerchant;

class QuorCheckoutTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    merchant = std::make_shared<RecordingMerchant>();
  }

  // The merchant-status check answers `status` with `error`.
  static void merchantStatusAnswers(std::int32_t status, std::optional<platform::Error> error) {
    QSDKManager::sharedInstance()->setMerchantStatusCheck([status, error](auto done) { done(status, error); });
  }

  std::shared_ptr<RecordingMerchant> merchant;
};

TEST_F(QuorCheckoutTest, OldSystemGets510AndNothingElse) {
  auto device = platform::Device::current();
  device.systemVersion = "5.1";
  platform::Device::setProfile(device);
  auto checkout = QuorCheckout::sharedInstance();
  checkout->setDelegate(merchant);
  checkout->startCheckoutDirectly({});
  ASSERT_EQ(merchant->errors.size(), 1u);
  const auto& e = merchant->errors[0];
  EXPECT_EQ(e.code(), 510);
  EXPECT_EQ(e.domain(), "");
  EXPECT_EQ(e.stringValue(platform::kLocalizedFailureReasonErrorKey),
            "Quor Riduvori OS issue - OS version not supported.");
  EXPECT_EQ(e.stringValue(platform::kLocalizedRecoverySuggestionErrorKey),
            "Upgrade the OS version to the minimum supported versions suggested in the integration guide.");
  EXPECT_EQ(merchant->events.size(), 1u);
  EXPECT_FALSE(QMCommLibrary::sharedInstance()->delegate());
}

TEST_F(QuorCheckoutTest, MerchantStatusDecidesTheStart) {
  struct Case {
    std::int32_t status;
    std::optional<platform::Error> checkError;
    bool starts;
  } cases[] = {
      {100, std::nullopt, true},
      {104, platform::Error("QErrorDomain", 100023), true},
      {105, platform::Error("QErrorDomain", 100024), true},
      {101, std::nullopt, false},
      {102, std::nullopt, false},
      {103, platform::Error("QErrorDomain", 100021), false},
  };
  for (const auto& c : cases) {
    merchantStatusAnswers(c.status, c.checkError);
    int calls = 0;
    std::optional<platform::Error> answer;
    QuorCheckout::sharedInstance()->invokeQuorCheckout(
        [&](std::optional<platform::Error> e) {
          ++calls;
          answer = e;
        },
        {}, merchant);
    EXPECT_EQ(calls, 0);
    advance(0.1);  // the merchant-status check
    ASSERT_EQ(calls, 1) << c.status;
    if (c.starts) {
      EXPECT_EQ(answer.has_value(), c.checkError.has_value()) << c.status;
      if (answer) {
        EXPECT_EQ(answer->code(), c.checkError->code());
      }
      EXPECT_FALSE(QMCommLibrary::sharedInstance()->delegate()) << "starts only 0.1 s later";
      advance(0.1);
      EXPECT_EQ(QMCommLibrary::sharedInstance()->delegate(), merchant) << c.status;
      EXPECT_EQ(QDataModel::sharedInstance()->paymentInfo(), merchant->payment);
    } else {
      ASSERT_TRUE(answer) << c.status;
      EXPECT_EQ(answer->code(), 1947);
      EXPECT_EQ(answer->domain(), "Quor Riduvori integration problem");
      EXPECT_TRUE(answer->userInfo().empty());
      advance(1);
      EXPECT_FALSE(QMCommLibrary::sharedInstance()->delegate()) << c.status;
    }
    EXPECT_TRUE(merchant->errors.empty());
    QMCommLibrary::sharedInstance()->setDelegate(nullptr);
  }
}

TEST_F(QuorCheckoutTest, StandardCardArtIsNotCustom) {
  EXPECT_FALSE(QuorCheckout::sharedInstance()->isCustomCardArt());
}

}  // namespace
}  // namespace quor
