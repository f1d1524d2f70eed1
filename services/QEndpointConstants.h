/*
 * Holds the fixed texts that endpoint records, path building and request headers share. An
 * endpoint key selects an entry, the entry names a path template whose "%@" slots are filled by
 * position, and the header names label what goes with the request. All are pointers to character
 * data, so two of them must be compared by content and not with ==. A changed text takes effect at
 * run time only: a lookup that no longer matches still compiles.
 */
#pragma once

// The wallet backend's endpoint keys, path templates and header names, as the library exports them.

namespace quor {

// The library version sent in "x-sdk-version".
inline constexpr const char* kQEndpointSdkVersion = "3.8";

// Entry dictionary keys of an endpoint record.
inline constexpr const char* kEndpointKey = "endpoint";
// QEndpoint looks these names up in each table entry. A name that does not match reads as absent,
// which gives 0, so a misspelt "requestType" turns a POST entry into a GET without any error.
inline constexpr const char* kRequestTypeKey = "requestType";
inline constexpr const char* kAuthTypeKey = "authType";
inline constexpr const char* kSerializerTypeKey = "serializerType";
inline constexpr const char* kRequestHeadersKey = "requestHeaders";
// This name starts with a capital, unlike its siblings. JSON member lookup is case-sensitive, so
// the table has to spell it the same way.
inline constexpr const char* kResponseSerializerType = "ResponseSerializerType";

// Endpoint keys. " SetIntent" keeps its leading blank.
inline constexpr const char* kGetSupportedSDKForSandboxOrProd = "getSupportedSDKForSandboxOrProd";
inline constexpr const char* kGetSupportedSDKForOtherEnvironments = "getSupportedSDKForOtherEnvironments";
// The key is the text, not the constant's name, and the capitals vary: "refreshV1Token" here but
// "SignUp" next. Use the constant in preference to retyping the text.
inline constexpr const char* kRefreshV1Token = "refreshV1Token";
inline constexpr const char* kSignUp = "SignUp";
inline constexpr const char* kIdentityLookup = "IdentityLookup";
inline constexpr const char* kGetUpdatedTermsAndConditions = "GetUpdatedTermsAndConditions";
inline constexpr const char* kAcceptUpdatedTermsAndConditions = "AcceptUpdatedTermsAndConditions";
inline constexpr const char* kAddShippingAddress = "AddShippingAddress";
inline constexpr const char* kUpdateShippingAddress = "UpdateShippingAddress";
inline constexpr const char* kDeleteShippingAddress = "DeleteShippingAddress";
// A lookup with "SetIntent", without the blank, does not find an entry stored under this key.
inline constexpr const char* kSetIntent = " SetIntent";
inline constexpr const char* kUpdateIntent = "UpdateIntent";
inline constexpr const char* kUpdateIntentAfter3DS = "UpdateIntentAfter3DS";
inline constexpr const char* kCancelIntent = "CancelIntent";
inline constexpr const char* kAddPaymentInstrument = "AddPaymentInstrument";
inline constexpr const char* kUpdatePaymentInstrument = "UpdatePaymentInstrument";
inline constexpr const char* kDeletePaymentInstrument = "DeletePaymentInstrument";
inline constexpr const char* kFetchCardMetaData = "FetchCardMetaData";
inline constexpr const char* kVerifyChallengeAnswer = "VerifyChallengeAnswer";
inline constexpr const char* kForgotPassword = "ForgotPassword";
inline constexpr const char* kFetchCheckoutButton = "FetchCheckoutButton";
inline constexpr const char* kCrashReporting = "CrashReporting";
inline constexpr const char* kCreateDeviceInfo = "CreateDeviceInfo";
inline constexpr const char* kFetchMerchantConfig = "FetchMerchantConfig";
inline constexpr const char* kFetchMerchantHeaderImage = "FetchMerchantHeaderImage";
inline constexpr const char* kSendOTP = "SendOTP";
inline constexpr const char* kVerifyOTP = "VerifyOTP";
inline constexpr const char* kResetPassword = "ResetPassword";
inline constexpr const char* kLoginAndAuthenticate = "LoginAndAuthenticate";
// Shared by the password grant and the refresh-token grant, so whatever this entry sets applies to
// both.
inline constexpr const char* kCreateOAuthAccessToken = "CreateOAuthAccessToken";
inline constexpr const char* kChallengeOTPWithAccessToken = "ChallengeOTPWithAccessToken";
// Shared by the e-mail code check and the step-up challenge answer, which send different bodies
// under it.
inline constexpr const char* kChallengeOTPVerificationWithAccessToken = "ChallengeOTPVerificationWithAccessToken";
inline constexpr const char* kCreateOAuthAccessTokenWithTermsAndConditions =
    "CreateOAuthAccessTokenWithTermsAndConditions";
inline constexpr const char* kRenewOAuthAccessToken = "RenewOAuthAccessToken";
inline constexpr const char* kCreateCampaign = "createCampaign";
inline constexpr const char* kAddCampaignEvent = "addCampaignEvent";
inline constexpr const char* kRenewV2Token = "renewV2Token";
inline constexpr const char* kLogoutV2Token = "logoutV2Token";
inline constexpr const char* kGetBrazilAddressFromCEP = "getBrazilAddressFromCEP";

// Path templates ("%@" marks a slot).
inline constexpr const char* kSDKVersionSandBoxOrProdServerURL = "mobile-sdk-version";
// Some templates begin with a slash and others, like this one, do not. Check how a client joins
// the base address and the path before changing either form.
inline constexpr const char* kSDKVersionOtherEnvironmentServerURL = "resources/json/mobile-sdk/mobile-sdk-version.json";
inline constexpr const char* kRefreshTokenURL = "consumer-api/v1/refreshqtoken";
// "ARMGUID" is ordinary text as far as "%@" goes. This template has no slots, and a value list
// made for it must not count the account.
inline constexpr const char* kSignUpURL = "/consumer-api/v1/account/ARMGUID";
inline constexpr const char* kIdentityLookUpURL = "/consumer-api/v1/lookupUserName?apikey=%@";
// Three slots, in the order service, country, language. The values carry no names, so swapping two
// of them still gives a well-formed path that asks for something else.
inline constexpr const char* kUpdatedTermsAndConditionsURL =
    "/consumer-api/v1/termsAndConditions/service/%@/country/%@/language/%@";
inline constexpr const char* kAcceptTermsAndConditionsURL =
    "/consumer-api/v1/account/ARMGUID/acceptedTermsAndConditions/service/%@";
inline constexpr const char* kShippingAddressURL = "/wallet-services-web/account/ARMGUID/address?apikey=%@";
// The address segment is filled first and the API key second. kShippingAddressURL has the key
// alone, so the two need value lists of different length.
inline constexpr const char* kUpdateShippingAddressURL = "/wallet-services-web/account/ARMGUID/address/%@?apikey=%@";
inline constexpr const char* kIntentURL = "wallet-services-web/xo/account/ARMGUID/intent?apikey=%@";
inline constexpr const char* kUpdateIntentURL = "wallet-services-web/xo/intent/%@?apikey=%@";
inline constexpr const char* kPaymentInstrumentURL =
    "wallet-services-web/pi/account/ARMGUID/paymentinstrument?apikey=%@";
// Here the account is a "%@" slot, where kPaymentInstrumentURL has the text "ARMGUID". That makes
// three values: account, payment instrument, API key.
inline constexpr const char* kUpdatePaymentInstrumentURL =
    "/wallet-services-web/pi/account/%@/paymentinstrument/%@?apikey=%@";
inline constexpr const char* kCardMetaDataURL = "/cardMetadataSvc/cardBins";
inline constexpr const char* kVerifyChallengeURL =
    "/consumer-api/v2/account/ARMGUID/challenge/verifyUserChallengeAnswer?apikey=%@";
inline constexpr const char* kForgotPasswordURL = "consumer-api/v1/lostPassword";
inline constexpr const char* kCheckoutButtonURL = "wallet-services-web/xo/button.png";
inline constexpr const char* kLoggingURL = "/logging/logEvent";
// The profile name fills the first slot and the API key the second. Both stand in the query, so a
// value holding "&" has to be escaped before it goes in.
inline constexpr const char* kMerchantConfigURL = "wallet-services-web/merchant?profileName=%@&apikey=%@";
// The template is a single slot and adds no text of its own, so the value supplied is the whole
// path.
inline constexpr const char* kMerchantHeaderImageURL = "%@";
inline constexpr const char* kVerifyOTPTokenURL = "consumer-api/v1/account/forgotPassword/verifyToken";
inline constexpr const char* kResetPasswordURL = "consumer-api/v1/account/ARMGUID/resetPassword";
inline constexpr const char* kLoginAndAuthenticateURL = "consumer-api/v2/login/authenticate";
inline constexpr const char* kCreateOAuthAccessTokenURL = "/apps/qxo-mobile/oauth2/token";
inline constexpr const char* kChallengeOTPWithAccessTokenURL = "/apps/qxo-mobile/oauth2/token/2fa/challenge";
inline constexpr const char* kChallengeOTPVerificationWithAccessTokenURL = "/apps/qxo-mobile/oauth2/token/2fa";
inline constexpr const char* kCreateOAuthAccessTokenForTermsAndConditionsURL = "/apps/qxo-mobile/oauth2/token/tnc";
inline constexpr const char* kOAuthAccessTokenRenewalURL = "/apps/qxo-mobile/oauth2/token/renewal";
inline constexpr const char* kCampaignURL = "/marketing/v1/marketing/campaign";
// The one slot lies in the middle of the path, so a value with a slash in it would add a segment.
inline constexpr const char* kCampaignEventURL = "marketing/v1/marketing/campaign/%@/events";
// The ad-measurement client's one entry: the conversion ping, its parameters in the path.
inline constexpr const char* kGoogleAnalytics = "GoogleAnalytics";
// Eight slots, filled in the order written, from "src" to "ord".
// QGoogleSessionManager::pathForEndpoint also checks the count against kAdPingSlots, so adding or
// removing a parameter means changing that constant and the caller's value list together. If they
// disagree, the path comes back empty.
inline constexpr const char* kGoogleAnalyticsURL =
    "src=%@;cat=%@;type=%@;dc_muid=%@;tag_for_child_directed_treatment=%@;dc_lat=%@;u5=%@;ord=%@";
inline constexpr const char* kV2TokenRenewalURL = "consumer-api/v1/renewal";
inline constexpr const char* kV2TokenLogoutURL = "consumer-api/v2/logout";
// Only the postal code varies. The country is fixed in the text, so another country needs its own
// template.
inline constexpr const char* kBrazilAddressFromCEPURL =
    "metadata-services/addressLookup/addresses?postal_code=%@&country=BR";

// Header names and values.
inline constexpr const char* kClientCorrelationID = "X-CORRELATION-ID";
inline constexpr const char* kClientThreatMatrixID = "X-THMID";
inline constexpr const char* kClientContentType = "Content-Type";
inline constexpr const char* kClientAccept = "Accept";
inline constexpr const char* kClientAcceptEncoding = "Accept-Encoding";
// The ad-measurement client uses this value for both "Content-Type" and "Accept", so a change here
// alters both of its headers.
inline constexpr const char* kClientApplicationJSONValue = "application/json";
inline constexpr const char* kClientApplicationFormValue = "application/x-www-form-urlencoded";
inline constexpr const char* kClientApplicationImageValue = "image/png";
inline constexpr const char* kClientMerchantAPIKey = "X-MERCHANT-API-KEY";
inline constexpr const char* kClientAPIKey = "apikey";
inline constexpr const char* kClientSdkVersion = "x-sdk-version";
inline constexpr const char* kNetworkRateLimitedHDR = "RATE_LIMITED_HDR";
// The presence of this name in an entry's header template makes QEndpoint::requiresSessionId true,
// even when the value beside it is the null marker.
inline constexpr const char* kDFPSessionID = "dfpSessionId";
inline constexpr const char* kAuthorization = "Authorization";
inline constexpr const char* kDeviceID = "deviceID";
inline constexpr const char* kCookieForCheckoutButton = "Cookie";

// The names from here to QHTTPClientSdkVersion repeat texts already defined above under other
// constants. Nothing ties the pairs together, so a header renamed in one place has to be renamed
// in the other too.
inline constexpr const char* QHTTPClientCorrelationIDKey = "X-CORRELATION-ID";
inline constexpr const char* QHTTPClientThreatMatrixIDKey = "X-THMID";
inline constexpr const char* QHTTPClientContentTypeKey = "Content-Type";
inline constexpr const char* QHTTPClientAcceptKey = "Accept";
inline constexpr const char* QHTTPClientApplicationJSONValue = "application/json";
inline constexpr const char* QHTTPClientMerchantAPIKey = "X-MERCHANT-API-KEY";
inline constexpr const char* QHTTPClientAPIKey = "apikey";
inline constexpr const char* QHTTPClientSdkVersion = "x-sdk-version";
// This constant and the next hold the same text, so code using one and code using the other
// address the same header.
inline constexpr const char* QHTTPClientTokenKey = "q-token";
inline constexpr const char* QNetworkManagerClientTokenKey = "q-token";

// The OAuth access token header the client sends in place of "q-token" while it holds one.
inline constexpr const char* kAccessTokenHeader = "access_token";

}  // namespace quor
