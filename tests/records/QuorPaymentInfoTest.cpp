/*
 * Checks how the payment-info record's setters tidy their input and which values new records start
 * with. The first test drives one object through a chain of setter calls, so each expectation
 * rests on the call just before it. The second reads freshly built customer and merchant records.
 */
#include "records/QuorPaymentInfo.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using Texts = std::vector<std::string>;

TEST(QuorPaymentInfoTest, NormalisingSetters) {
  QuorPaymentInfo info;
  const Texts defaults{"Quor", "MasterCard", "Amex", "Discover", "Orbelin", "ELO"};
  EXPECT_EQ(info.acceptedPaymentTypesAndBrands(), defaults);
  info.setAcceptedPaymentTypesAndBrands(Texts{"visa"});
  EXPECT_EQ(info.acceptedPaymentTypesAndBrands(), Texts{"visa"});  // kept as given
  info.setAcceptedPaymentTypesAndBrands(Texts{});
  EXPECT_EQ(info.acceptedPaymentTypesAndBrands(), defaults);
  info.setAcceptedPaymentTypesAndBrands(std::nullopt);
  EXPECT_EQ(info.acceptedPaymentTypesAndBrands(), defaults);

  EXPECT_FALSE(info.acceptedShippingCountries());
  // Codes are only upper-cased: the repeated "us" stays twice, the order holds and "zz" passes as
  // "ZZ".
  info.setAcceptedShippingCountries(Texts{"us", "Ca", "us", "zz"});
  EXPECT_EQ(info.acceptedShippingCountries(), (Texts{"US", "CA", "US", "ZZ"}));
  info.setAcceptedBillingCountries(std::nullopt);
  EXPECT_EQ(info.acceptedBillingCountries(), Texts{});

  info.setDatalevel("none");
  EXPECT_EQ(info.datalevel(), std::optional<std::string>("NONE"));
  info.setDatalevel(std::nullopt);
  EXPECT_FALSE(info.datalevel());

  EXPECT_FALSE(info.amount());
  EXPECT_FALSE(info.isShippingAddressRequired());
  EXPECT_FALSE(info.merchantInfo());
}

TEST(QuorPaymentInfoTest, RecordDefaults) {
  QuorUserInfo user;
  EXPECT_FALSE(user.firstName);
  // The derived record's firstName hides the base's field of that name; the cast reaches the
  // base's, which starts as empty text, not unset.
  EXPECT_EQ(static_cast<QBaseAddress&>(user).firstName, std::optional<std::string>(""));
  QuorMerchantInfo merchant;
  EXPECT_EQ(merchant.userReviewAction, 0);
  EXPECT_FALSE(merchant.preferredLocale);
  EXPECT_STREQ(QEnableTokenization, "enbleTokenization");
  EXPECT_STREQ(QuorActivate3DS, "3DSActive");
}

}  // namespace
}  // namespace quor
