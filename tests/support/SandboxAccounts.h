/*
 * Keeps the account names, merchant key and request paths in one place, so that fixtures and tests
 * use the same literals; JourneyTest, for one, puts the key into the merchant's payment.
 */
#pragma once

// The sandbox fixtures' accounts and the service paths that tests of several areas check.
namespace quor::testing {

inline constexpr const char* kReturningCustomer = "returning.customer@example.com";
inline constexpr const char* kSandboxPassword = "Sandbox1!";
inline constexpr const char* kNewCustomer = "new.customer@example.com";
inline constexpr const char* kMerchantKey = "sandbox-demo-merchant-key";

// Paths carry no host, so they fit a client already bound to one.
inline constexpr const char* kLookupPath = "/consumer-api/v1/lookupUserName";
inline constexpr const char* kSignUpPath = "/consumer-api/v1/account/ARMGUID";
inline constexpr const char* kTermsPath = "/consumer-api/v1/termsAndConditions/service/zol/country/840/language/en";
inline constexpr const char* kAcceptPath = "/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/zol";
inline constexpr const char* kAddressPath = "/wallet-services-web/account/ARMGUID/address";

}  // namespace quor::testing
