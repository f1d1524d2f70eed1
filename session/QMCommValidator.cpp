/*
 * Two static checks each take one record and answer with nothing or a single error, keeping no
 * state between calls and leaving the record as it was. A null record returns at once, because the
 * later tests dereference it. Otherwise each failed test appends a newline-ended line to one
 * string, and a string still empty at the end means the record passed. The merchant check also
 * goes to disk: the logo name becomes a path in the bundle folder, and the file found there is
 * read, decoded and measured.
 */
#include "session/QMCommValidator.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "platform/base/Png.h"
#include "platform/base/Settings.h"
#include "records/QuorErrorCodes.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "text/QStringAddition.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {

constexpr const char* kMerchantRecovery =
    "Continuing checkout, please set the merchant info properties before calling checkoutWithPayment:";
constexpr const char* kPaymentRecovery = "Set the required properties correctly before calling checkoutWithPayment:";

// Serves the payment check as well as the merchant one: the caller picks code, reason and recovery
// text, and only the domain is fixed.
platform::Error merchantError(long code, std::string reason, const std::string& suggestion) {
  return platform::Error(kQuorErrorDomain, code,
                         {{platform::kLocalizedFailureReasonErrorKey, std::move(reason)},
                          {platform::kLocalizedRecoverySuggestionErrorKey, suggestion}});
}

// The host app's own resources: the setting "MAIN_BUNDLE", else the folder of the program.
std::filesystem::path mainBundlePath() {
  if (auto configured = platform::Settings::find("MAIN_BUNDLE")) return *configured;
  // The error_code overloads report failure without throwing. A program at /opt/shop/bin/app gives
  // /opt/shop/bin; if the link cannot be read, the working directory is used instead.
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : program.parent_path();
}

// The logo is named by the merchant; it may only name a file of the bundle itself, never a
// path that leads elsewhere.
bool isPlainResourceName(const std::string& name) {
  // The ".." test looks anywhere in the name, so "logo..v2" is refused too. A NUL is refused
  // because the system's file calls stop reading a path there, which would cut off the ".png"
  // added later.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> logoPath(const std::string& name) {
  if (!isPlainResourceName(name)) return std::nullopt;
  std::error_code ec;
  // The extension is always added: "shop" looks for shop.png, while "shop.png" would look for
  // shop.png.png.
  auto file = mainBundlePath() / (name + ".png");
  // A missing file, a folder and a failed lookup all give false here, so the caller reports each
  // of them as a logo not found.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Absent means the file could not be opened; an empty file gives an empty string, which is left
  // to the decoder.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<platform::Error> QMCommValidator::validateZolMerchantInfo(
    const std::shared_ptr<QuorMerchantInfo>& merchantInfo) {
  if (!merchantInfo) return merchantError(kQuorErrorInvalidMerchantInfo, "QuorMerchantInfo is nil", kMerchantRecovery);

  std::string problems;
  const auto& key = merchantInfo->merchantAPIKey;
  if (!key || key->empty()) problems += "Merchant API key not set\n";
  if (!merchantInfo->displayName) problems += "Merchant name not set\n";
  const auto& logo = merchantInfo->merchantLogoAssetName;
  if (logo && !logo->empty()) {
    auto file = logoPath(*logo);
    if (!file) {
      problems += "Merchant logo not found. Please make sure it is in your application file system. \n";
    } else {
      auto bytes = readFile(*file);
      // A file that cannot be read or decoded leaves no image, so neither size matches and it is
      // reported as a dimension problem.
      auto image = bytes ? platform::Png::decode(*bytes) : std::nullopt;
      // Width and height must match as a pair, 112 x 29 or exactly twice that; 224 x 29 fails both
      // tests.
      const bool small = image && image->width == 112 && image->height == 29;
      const bool large = image && image->width == 224 && image->height == 58;
      if (!small && !large) problems += "Merchant logo dimensions incorrect\n";
    }
  }
  // Deeper data would exhaust the stack while the intent is built, or be refused by the service.
  if (merchantInfo->customData && !platform::jsonValueNestingWithin(*merchantInfo->customData, kCustomDataMaxDepth)) {
    problems += "Merchant custom data nested deeper than " + std::to_string(kCustomDataMaxDepth) + " levels\n";
  }
  if (problems.empty()) return std::nullopt;
  return merchantError(kQuorErrorInvalidMerchantInfo,
                       "Continuing checkout, please correct the following errors:\n" + problems, kMerchantRecovery);
}

std::optional<platform::Error> QMCommValidator::validateZolPaymentInfo(
    const std::shared_ptr<QuorPaymentInfo>& paymentInfo) {
  // A missing record carries the merchant-info code; the payment-info code is kept for a record
  // that exists but has problems.
  if (!paymentInfo) return merchantError(kQuorErrorInvalidMerchantInfo, "QuorPaymentInfo is nil", kPaymentRecovery);

  std::string problems;
  const auto& currency = paymentInfo->currency();
  // The trimmed text is used for this test alone and is not written back, so a currency of blanks
  // counts as not set.
  if (!currency || QStringAddition::trimmedString(UnicodeText::upperCased(*currency)).empty()) {
    problems += "Currency not set\n";
  }
  const auto& amount = paymentInfo->amount();
  // Not-a-number compares with nothing, so it is refused by name, like a negative amount.
  if (amount && (amount->isNegative() || amount->isNaN())) {
    problems += "Amount should be greater than or equal to zero\n";
  }
  // The other amounts go to the service as text too: "NaN" is no amount.
  const std::pair<const QuorPaymentInfo::Amount&, const char*> parts[] = {
      {paymentInfo->subtotal(), "Subtotal should be a number\n"},
      {paymentInfo->shippingHandlingCharges(), "Shipping and handling charges should be a number\n"},
      {paymentInfo->tax(), "Tax should be a number\n"},
      {paymentInfo->discount(), "Discount should be a number\n"},
      {paymentInfo->giftWrapCharges(), "Gift wrap charges should be a number\n"},
      {paymentInfo->miscCharges(), "Miscellaneous charges should be a number\n"},
  };
  // Absent parts are skipped and the sign is not tested, so a discount of -5 passes here while a
  // not-a-number one adds its line.
  for (const auto& [part, line] : parts) {
    if (part && part->isNaN()) problems += line;
  }
  if (problems.empty()) return std::nullopt;
  // With a blank currency and a not-a-number tax, the reason is the heading followed by "Currency
  // not set" and "Tax should be a number", each on its own line.
  return merchantError(kQuorErrorInvalidPaymentInfo, "Please correct the following errors:\n" + problems,
                       kPaymentRecovery);
}

}  // namespace quor
