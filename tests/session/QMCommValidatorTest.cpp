/*
 * Runs the two checks of QMCommValidator, one for the merchant's record and one for the payment,
 * and compares the whole error text. Valid data gives no error; otherwise one error comes back
 * whose reason lists the problems found, a line for each in a fixed order. The logo check reads
 * real files, so the fixture points the MAIN_BUNDLE setting at a folder of its own, and pictures
 * are written there before validating. The other checks need only the records.
 */
#include <fstream>

#include "platform/base/Png.h"
#include "platform/base/Settings.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "session/QMCommValidator.h"
#include "tests/support/NestedJson.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QMCommValidatorTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    bundle = appHome / "HostApp.app";
    std::filesystem::create_directories(bundle);
    platform::Settings::set("MAIN_BUNDLE", bundle.string());
  }

  // Writes a PNG of the given size, with .png added to the name. The name is joined to the bundle
  // as a path, so one that starts with ../ lands outside it.
  void writeLogo(const std::string& name, std::uint32_t width, std::uint32_t height) {
    // Four bytes per pixel: 112 by 29 takes 12,992 bytes. The cast comes first so that the product
    // is computed in std::size_t and not in 32 bits.
    platform::Bitmap image{width, height, std::string(std::size_t(width) * height * 4, '\x7f')};
    std::ofstream(bundle / (name + ".png"), std::ios::binary) << *platform::Png::encode(image);
  }

  // The least that passes: a key and a name, with no logo or custom data. Tests start from here
  // and break only what they are about, so the expected text needs no unrelated lines.
  static std::shared_ptr<QuorMerchantInfo> goodMerchant() {
    auto m = std::make_shared<QuorMerchantInfo>();
    m->merchantAPIKey = "key-1";
    m->displayName = "Shop";
    return m;
  }

  static std::string reason(const platform::Error& e) {
    return e.stringValue(platform::kLocalizedFailureReasonErrorKey);
  }
  static std::string suggestion(const platform::Error& e) {
    return e.stringValue(platform::kLocalizedRecoverySuggestionErrorKey);
  }

  std::filesystem::path bundle;
};

// Heads a list of problems; a null record gives its reason without it. It is a plain pointer, so
// joining it to a literal with + needs a std::string on one side.
constexpr const char* kMerchantHeader = "Continuing checkout, please correct the following errors:\n";
constexpr const char* kMerchantRecovery =
    "Continuing checkout, please set the merchant info properties before calling checkoutWithPayment:";

// Three faults at once, in the order key, name, logo: an empty key, a name never set, and a 100 by
// 29 picture where 112 by 29 would pass. They arrive as lines of one error.
TEST_F(QMCommValidatorTest, MerchantProblemsAreListedTogetherInOrder) {
  writeLogo("logo", 100, 29);
  auto m = std::make_shared<QuorMerchantInfo>();
  m->merchantAPIKey = "";
  m->merchantLogoAssetName = "logo";
  auto error = QMCommValidator::validateZolMerchantInfo(m);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), "");
  EXPECT_EQ(error->code(), 400);
  EXPECT_EQ(reason(*error),
            std::string(kMerchantHeader) +
                "Merchant API key not set\nMerchant name not set\nMerchant logo dimensions incorrect\n");
  EXPECT_EQ(suggestion(*error), kMerchantRecovery);
}

// The merchant's custom data is walked, not recursed into: data nested past what the stack holds
// is refused with the other problems, and data the service can read passes.
TEST_F(QMCommValidatorTest, CustomDataNestedTooDeepIsRefused) {
  const int limit = QMCommValidator::kCustomDataMaxDepth;
  // The expected text spells out 253, so a changed limit stops the test here, before the texts are
  // compared.
  ASSERT_EQ(limit, 253);
  const std::string tooDeep = "Merchant custom data nested deeper than 253 levels\n";
  // The edge is exact: 253 levels pass and 254 are refused.
  struct Case {
    int depth;
    bool refused;
  } cases[] = {{1, false}, {limit, false}, {limit + 1, true}, {100000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    auto m = goodMerchant();
    m->customData = std::make_shared<const nlohmann::json>(testing::nestedJson(c.depth));
    auto error = QMCommValidator::validateZolMerchantInfo(m);
    ASSERT_EQ(error.has_value(), c.refused);
    if (error) {
      EXPECT_EQ(reason(*error), kMerchantHeader + tooDeep);
    }
  }
  // An array nests as deep as an object; a merchant without a name hears of both problems.
  auto m = goodMerchant();
  m->displayName.reset();
  // The array adds one level around 253, which makes 254 and is one too many. json::array states
  // the type outright, since a braced list alone can also be read as an object.
  nlohmann::json list = nlohmann::json::array({testing::nestedJson(limit)});
  m->customData = std::make_shared<const nlohmann::json>(std::move(list));
  auto error = QMCommValidator::validateZolMerchantInfo(m);
  ASSERT_TRUE(error);
  EXPECT_EQ(reason(*error), kMerchantHeader + std::string("Merchant name not set\n") + tooDeep);
}

// Two sizes pass here, 112 by 29 and its double, 224 by 58; the turned 58 by 224 does not. A file
// that exists but cannot be decoded counts as a wrong size, not as missing. An empty name means no
// logo and passes.
TEST_F(QMCommValidatorTest, LogoChecks) {
  writeLogo("small", 112, 29);
  writeLogo("large", 224, 58);
  writeLogo("turned", 58, 224);
  std::ofstream(bundle / "broken.png") << "not a picture";
  std::filesystem::create_directories(appHome / "elsewhere");
  // As this file exists, the not-found answer for it has to come from the name leading out of the
  // bundle.
  writeLogo("../elsewhere/outside", 112, 29);  // a real, well-sized file outside the bundle

  const std::string notFound = "Merchant logo not found. Please make sure it is in your application file system. \n";
  const std::string wrongSize = "Merchant logo dimensions incorrect\n";
  struct Case {
    std::string name;
    std::string line;  // empty: valid
  } cases[] = {
      {"small", ""},
      {"large", ""},
      {"", ""},
      {"turned", wrongSize},
      {"broken", wrongSize},
      {"missing", notFound},
      {"../elsewhere/outside", notFound},
      {"..", notFound},
      {"sub/small", notFound},
  };
  for (const auto& c : cases) {
    auto m = goodMerchant();
    m->merchantLogoAssetName = c.name;
    auto error = QMCommValidator::validateZolMerchantInfo(m);
    if (c.line.empty()) {
      EXPECT_FALSE(error) << c.name;
    } else {
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(reason(*error), kMerchantHeader + c.line) << c.name;
    }
  }
}

// An empty display name is accepted as a value, unlike an empty API key, which is reported as not
// set.
TEST_F(QMCommValidatorTest, EmptyDisplayNamePassesAbsentDoesNot) {
  auto m = goodMerchant();
  m->displayName = "";
  EXPECT_FALSE(QMCommValidator::validateZolMerchantInfo(m));
  m->displayName.reset();
  ASSERT_TRUE(QMCommValidator::validateZolMerchantInfo(m));
}

// The total may be absent or zero but not negative, and a currency of blanks counts as not set,
// while lower-case usd passes. The row with blanks and -0.01 gets both lines, the currency first.
TEST_F(QMCommValidatorTest, PaymentChecks) {
  const std::string header = "Please correct the following errors:\n";
  struct Case {
    std::optional<std::string> currency;
    std::optional<std::string> amount;
    std::string expected;  // empty: valid
  } cases[] = {
      {"usd", std::nullopt, ""},
      {"EUR", "0", ""},
      {"EUR", "12.50", ""},
      {"  ", "-0.01", "Currency not set\nAmount should be greater than or equal to zero\n"},
      {std::nullopt, "1", "Currency not set\n"},
      {"", "1", "Currency not set\n"},
      {"GBP", "-5", "Amount should be greater than or equal to zero\n"},
      // Not a number compares neither below nor above zero, and is refused all the same.
      {"GBP", "NaN", "Amount should be greater than or equal to zero\n"},
      {"", "NaN", "Currency not set\nAmount should be greater than or equal to zero\n"},
  };
  for (const auto& c : cases) {
    auto p = std::make_shared<QuorPaymentInfo>();
    p->setCurrency(c.currency);
    // "NaN" is a mark in this table, turned into the not-a-number value directly instead of being
    // parsed. An absent amount compares unequal to it and is left unset.
    if (c.amount == "NaN") {
      p->setAmount(platform::Decimal::notANumber());
    } else if (c.amount) {
      p->setAmount(platform::Decimal::fromString(*c.amount));
    }
    auto error = QMCommValidator::validateZolPaymentInfo(p);
    if (c.expected.empty()) {
      EXPECT_FALSE(error) << c.currency.value_or("<none>");
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 506);
    EXPECT_EQ(reason(*error), header + c.expected);
    EXPECT_EQ(suggestion(*error), "Set the required properties correctly before calling checkoutWithPayment:");
  }
}

// Each of the other amounts the merchant gives may be absent, zero or any number, but not
// not-a-number: each such one has its line, in the record's order, after the total's.
TEST_F(QMCommValidatorTest, EveryOtherAmountMustBeANumber) {
  using Setter = void (QuorPaymentInfo::*)(QuorPaymentInfo::Amount);
  // Pairs a setter with its line. The order matters: everyLine is joined from it and must match
  // the order in which the validator writes its lines.
  const std::pair<Setter, const char*> parts[] = {
      {&QuorPaymentInfo::setSubtotal, "Subtotal should be a number\n"},
      {&QuorPaymentInfo::setShippingHandlingCharges, "Shipping and handling charges should be a number\n"},
      {&QuorPaymentInfo::setTax, "Tax should be a number\n"},
      {&QuorPaymentInfo::setDiscount, "Discount should be a number\n"},
      {&QuorPaymentInfo::setGiftWrapCharges, "Gift wrap charges should be a number\n"},
      {&QuorPaymentInfo::setMiscCharges, "Miscellaneous charges should be a number\n"},
  };
  std::string everyLine;
  // Takes a not-a-number in one more field on each pass, so that after the loop the validator has
  // to list them together.
  auto all = std::make_shared<QuorPaymentInfo>();
  all->setCurrency("USD");
  all->setAmount(platform::Decimal::notANumber());
  for (const auto& [set, line] : parts) {
    SCOPED_TRACE(line);
    auto p = std::make_shared<QuorPaymentInfo>();
    p->setCurrency("USD");
    for (const char* fine : {"0", "-2.50", "12.5"}) {
      (p.get()->*set)(platform::Decimal::fromString(fine));
      EXPECT_FALSE(QMCommValidator::validateZolPaymentInfo(p)) << fine;
    }
    (p.get()->*set)(platform::Decimal::notANumber());
    auto error = QMCommValidator::validateZolPaymentInfo(p);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 506);
    EXPECT_EQ(reason(*error), std::string("Please correct the following errors:\n") + line);
    (all.get()->*set)(platform::Decimal::notANumber());
    everyLine += line;
  }
  auto error = QMCommValidator::validateZolPaymentInfo(all);
  ASSERT_TRUE(error);
  EXPECT_EQ(reason(*error),
            "Please correct the following errors:\nAmount should be greater than or equal to zero\n" + everyLine);
}

// A null record gives 400 from both checks, although a payment with bad fields gives 506. The
// reason is a single sentence without the header.
TEST_F(QMCommValidatorTest, MissingRecords) {
  auto merchant = QMCommValidator::validateZolMerchantInfo(nullptr);
  ASSERT_TRUE(merchant);
  EXPECT_EQ(merchant->code(), 400);
  EXPECT_EQ(reason(*merchant), "QuorMerchantInfo is nil");
  EXPECT_EQ(suggestion(*merchant), kMerchantRecovery);

  auto payment = QMCommValidator::validateZolPaymentInfo(nullptr);
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->code(), 400);
  EXPECT_EQ(reason(*payment), "QuorPaymentInfo is nil");
  EXPECT_EQ(suggestion(*payment), "Set the required properties correctly before calling checkoutWithPayment:");
}

}  // namespace
}  // namespace quor
