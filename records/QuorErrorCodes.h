#pragma once

// The errors the library reports to the merchant: `QuorLibraryDelegate::checkoutFailedWithError`
// and the completion of `QuorCheckout::invokeQuorCheckout`. All but the last have the empty
// domain, and their user information holds a failure reason and a recovery suggestion under
// platform::kLocalizedFailureReasonErrorKey and platform::kLocalizedRecoverySuggestionErrorKey.
// Nothing is shown to the customer when one of them is reported. (Errors inside the checkout's
// screens are the checkout's own, records/QErrorCodes.h, and never reach the merchant.)

namespace quor {

inline constexpr const char* kQuorErrorDomain = "";

// The merchant information is missing or incomplete (API key, display name, logo), or the
// payment information is missing; the failure reason lists every problem.
inline constexpr long kQuorErrorInvalidMerchantInfo = 400;
// This library's version ("3.8") is not in the service's list of supported versions.
inline constexpr long kQuorErrorUnsupportedLibraryVersion = 505;
// The payment information is incomplete (currency) or wrong (a negative amount).
inline constexpr long kQuorErrorInvalidPaymentInfo = 506;
// The device's system version is below the minimum.
inline constexpr long kQuorErrorUnsupportedSystemVersion = 510;
// A backend base-address setting is not an https address (plain http is allowed only on the
// loopback interface): no checkout starts rather than send passwords in the clear.
inline constexpr long kQuorErrorInsecureBackendAddress = 511;
// The custom-flow entry: the merchant's status (101 no key or refused, 102 unauthorised, 103 not
// active) allows no checkout. Its domain is the localized text of "Quor Riduvori integration
// problem" and it carries no user information.
inline constexpr long kQuorErrorMerchantStatusRefused = 1947;

}  // namespace quor
