#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QAddress.h"
#include "records/QPaymentInstrument.h"
#include "services/QBaseSessionManager.h"
#include "services/QImageFetcher.h"

namespace quor {

struct AdTrackingParameters;

// The catalogue of backend operations: each operation names an endpoint, builds the path
// literals and the parameters, and hands them to the REST client. It reads no answer, keeps
// no state and never retries.
class QDataAccessManager {
 public:
  using SuccessBlock = QBaseSessionManager::SuccessBlock;
  using FailureBlock = QBaseSessionManager::FailureBlock;

  static std::shared_ptr<QDataAccessManager> sharedInstance();

  // Every login context carries these three members.
  static constexpr const char* kLoginChannel = "MobileSdk";
  static constexpr const char* kLoginSubContext = "MOBILE_SDK";
  static constexpr const char* kLoginEventSource = "DaruzaduDA";
  // Blank runs between the members of the two JSON-text contexts.
  static constexpr int kGrantContextBlanks = 19;
  static constexpr int kOTPChallengeContextBlanks = 64;

  // The context as a nested object; absent members are left out.
  static nlohmann::json loginContextObject(const std::string& context, const std::optional<std::string>& eventSubType,
                                           const std::optional<std::string>& dfpSessionId,
                                           const std::optional<std::string>& merchantApiKey);
  // The context as one JSON text (for the form operations): six members in a fixed order, each
  // separated by a comma and `blanks` blanks. Values are JSON-escaped; an absent session id is
  // written as "(null)".
  static std::string loginContextText(const std::string& context, const std::string& eventSubType,
                                      const std::optional<std::string>& dfpSessionId, int blanks);

  // The device description sent under "deviceInfo": nine members from one fixed template,
  // values JSON-escaped.
  std::string deviceInfo() const;

  // Whole milliseconds since 1970 on the wall clock, rounded down.
  static std::string getCurrentTimeStamp();
  static bool isValidIntentId(const std::optional<std::string>& intentId);
  // The path followed by "?apikey=" and the merchant API key (percent-encoded).
  std::string apikeyAppendedPath(const std::string& path) const;
  // {"k": "v","k2": "v2"} of a dictionary's pairs; "" for an absent or empty one.
  static std::string getXWWWFormURLEncodedStringForDictionary(const std::optional<nlohmann::json>& dictionary);

  // The calling convention every operation ends with: look the endpoint up by its exported key
  // and hand it, the literals, the parameters and the caller's blocks to the REST client.
  // An unknown key fails at once (on the main queue) rather than sending nothing.
  void sendRequestForEndpointKey(const std::string& endpointKey,
                                 const std::optional<std::vector<std::string>>& literals,
                                 const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                                 FailureBlock failure) const;

  // ---- Account, password-recovery and security-question operations ----
  using Text = std::optional<std::string>;
  void signUpUserWithSuccess(SuccessBlock success, FailureBlock failure, const Text& firstName, const Text& lastName,
                             const Text& username, const Text& password, const Text& notificationEmail,
                             const Text& countryCode, const Text& languageCode, const Text& CPFforBrazil,
                             const std::optional<nlohmann::json>& termsGUIDs) const;
  void identityLookupWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                 const std::string& username) const;
  void getUpdatedTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& service,
                                               const std::string& country, const std::string& language) const;
  void acceptTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& service,
                                           const nlohmann::json& params) const;
  void sendForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure, const Text& username) const;
  void sendOTPForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& userName,
                                             const Text& sessionId, const std::string& merchantApiKey) const;
  void verifyOTPCodeWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& userName,
                                const Text& sessionId, const std::string& activationToken,
                                const std::string& merchantApiKey) const;
  void resetPasswordWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& password) const;
  void verifyChallengeAnswerWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                        const Text& smChallengeToken, const Text& tmSessionId, const Text& userId,
                                        const Text& locale, const Text& targetURI, const Text& correlationId,
                                        const Text& eventId, const Text& questionCode, const Text& questionText,
                                        const std::optional<nlohmann::json>& answerList) const;
  void loginAndAuthenticateWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& username,
                                       const std::string& password, const Text& dfpSessionId) const;

  // ---- Token-grant and session-token operations ----
  void createAccessTokenWithUsername(const std::string& username, const std::string& password, SuccessBlock success,
                                     FailureBlock failure) const;
  void createAccessTokenForGrantTypeRefreshTokenWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const Text& refreshToken) const;
  void generateOTPChallengeForEmailAddress(const Text& emailAddress, SuccessBlock success, FailureBlock failure) const;
  void verifyOTPWithVerificationCodeForChallenge(const Text& code, const Text& emailAddress, SuccessBlock success,
                                                 FailureBlock failure) const;
  void verifyOTPChallengeWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                     const Text& smChallengeToken, const Text& tmSessionId, const Text& locale,
                                     const Text& targetURI, const Text& correlationId, const Text& eventId,
                                     const Text& questionCode, const Text& questionText,
                                     const std::optional<nlohmann::json>& answerList) const;
  void createAccessTokenForGrantTypeUpdatedTermsWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const nlohmann::json& termGUIDs) const;
  void createAccessTokenForGrantTypeTokenRenewalWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const Text& refreshToken) const;
  void renewV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const;
  void logoutV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const;
  void refreshTokenWithSuccess(SuccessBlock success, FailureBlock failure) const;

 private:
  QDataAccessManager() = default;
  // The merchant's API key as a path literal (empty when the merchant gave none).
  static std::string merchantKey();

 public:
  // ---- Configuration, image, logging and marketing operations ----
  // Marks the version check as requested, then fetches the supported-versions document
  // (environments 1 and 2 from the service, others from the static path).
  void getSupportedSDKVersionsWithSuccess(SuccessBlock success, FailureBlock failure) const;
  // Path literals: the profile name and the session record's merchant API key (both "" when
  // absent); the profile owner is not sent.
  void getMerchantConfigurationWithSuccess(SuccessBlock success, FailureBlock failure,
                                           const std::optional<std::string>& profileOwner,
                                           const std::optional<std::string>& profileName) const;
  // The three picture operations go through the picture fetch (QImageFetcher): https only, no
  // credentials, a size limit and a time-out.
  // The backend's button picture; the caller's parameters go unchanged into the query.
  void fetchCheckoutButtonImageSuccess(QImageFetcher::Completion completion,
                                       const std::optional<nlohmann::json>& params) const;
  // The banner address the merchant check found; with none, nothing is sent and no block runs.
  void fetchMerchantHeaderImageSuccess(QImageFetcher::Completion completion) const;
  // An image by its address; an absent or empty address sends nothing and runs no block.
  void fetchImageWithPath(const std::optional<std::string>& path, QImageFetcher::Completion completion) const;
  // The logging endpoint's crash record from the stored crash entries plus "apiKey".
  void crashReportWithSuccess(SuccessBlock success, FailureBlock failure,
                              const std::optional<nlohmann::json>& params) const;
  void createDeviceInfoWithSuccess(SuccessBlock success, FailureBlock failure) const;
  // The two bodies, as sent.
  static nlohmann::json crashReportBody(const std::optional<nlohmann::json>& params);
  static nlohmann::json deviceInfoBody();
  // With cookies refused nothing is sent and no block runs.
  void createCampaignWithSuccess(SuccessBlock success, FailureBlock failure,
                                 const std::optional<std::string>& campaignName) const;
  void addCampaignEventWithSuccess(SuccessBlock success, FailureBlock failure,
                                   const std::shared_ptr<AdTrackingParameters>& adTrackingParameters,
                                   const std::optional<std::string>& eventName, const std::optional<std::string>& flow,
                                   const std::optional<std::string>& campaignGUID,
                                   const std::optional<std::string>& intentID,
                                   const std::optional<std::string>& paymentID) const;
  // ---- Checkout-intent operations ----
  // Creates the intent. `signature`, `partnerId` and `auditUserId` are accepted and not sent;
  // the promo code, the merchant's logo and name and the 3-D Secure settings come from the
  // session record's payment information.
  void setIntentWithSuccess(SuccessBlock success, FailureBlock failure, const Text& signature, bool collectShipping,
                            const std::optional<nlohmann::json>& acceptedShippingCountries,
                            const std::optional<nlohmann::json>& acceptedBillingCountries,
                            const std::optional<nlohmann::json>& acceptedPaymentTypesAndBrands, const Text& partnerId,
                            const Text& auditUserId, const Text& merchantRequestId, const Text& currencyCode,
                            const Text& totalAmount, const Text& subTotalAmount, const Text& taxAmount,
                            const Text& shippingHandlingAmount, const Text& discountAmount, const Text& giftWrapAmount,
                            const Text& miscAmount, const Text& orderId, const Text& description, const Text& dataLevel,
                            const Text& canadianDebitCardStatus, const Text& externalProfileId,
                            const Text& externalClientId, const Text& sourceId,
                            const std::optional<nlohmann::json>& customData, const std::string& buttonAction,
                            const Text& referenceCallId, const Text& enableTokenization) const;
  // What the creation's body is made of: the creation's arguments without those it does not send.
  struct IntentBodyFields {
    // Every member has a default, so a caller names only what it sets.
    bool collectShipping = false;
    std::optional<nlohmann::json> acceptedShippingCountries{}, acceptedBillingCountries{},
        acceptedPaymentTypesAndBrands{};
    Text merchantRequestId{}, currencyCode{};
    Text totalAmount{}, subTotalAmount{}, taxAmount{}, shippingHandlingAmount{}, discountAmount{}, giftWrapAmount{},
        miscAmount{};
    Text orderId{}, description{}, dataLevel{}, canadianDebitCardStatus{}, externalProfileId{}, externalClientId{},
        sourceId{};
    std::optional<nlohmann::json> customData{};
    std::string buttonAction{};
    Text referenceCallId{}, enableTokenization{};
  };
  // The body the creation sends for these fields.
  static nlohmann::json setIntentBody(const IntentBodyFields& fields);
  // The leading number of a text as a single-precision value; zero when it starts with none.
  static float leadingAmountValue(const std::string& text);
  // An empty or absent intent id fails at once (domain "Update Intent Request", code 0,
  // "Invalid Intent Id") and sends nothing. The shipping-address id goes only when the
  // merchant asked for a shipping address.
  void updateIntentWithSuccess(SuccessBlock success, FailureBlock failure, const Text& intentId,
                               const Text& paymentInstrumentId, const Text& shippingAddressId) const;
  void updateIntentAfter3DSAuthenticationWithSuccess(SuccessBlock success, FailureBlock failure, const Text& intentId,
                                                     const Text& paymentInstrumentId, const Text& shippingAddressId,
                                                     const std::string& paResPayload) const;
  void cancelIntentWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& intentId) const;
  static constexpr const char* kUpdateIntentErrorDomain = "Update Intent Request";
  // The ad-conversion ping through the ad-measurement client: eight path literals (source,
  // category, type, hashed advertising identifier, child-directed flag, limited-tracking flag,
  // the host app's display name, a fresh random number); no parameters.
  void submitGoogleAdTrackingConversionReportWithSuccess(SuccessBlock success, FailureBlock failure,
                                                         const std::string& src, const std::string& cat,
                                                         const std::string& type) const;

 public:
  // ---- Card and shipping-address operations ----
  // Card numbers and security codes go only into the request body.
  void addUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure, const QPaymentInstrument& card,
                                       const Text& withExistingBillingAddressId) const;
  void addUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure, const QPaymentInstrument& card,
                                       const QAddress& billingAddress) const;
  void updateUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure, const QPaymentInstrument& card,
                                          const std::string& userID, const Text& withExistingBillingAddressId) const;
  void updateUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure, const QPaymentInstrument& card,
                                          const std::string& userID, const QAddress& newbillingAddress) const;
  void deletePaymentInstrumentId(const Text& paymentInstrumentId, const std::string& userID, SuccessBlock success,
                                 FailureBlock failure) const;
  void fetchELOCardBinsWithSuccess(SuccessBlock success, FailureBlock failure) const;
  void addShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure, const QAddress& shippingAddress) const;
  void updateShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure,
                                        const QAddress& shippingAddress) const;
  void deleteShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure, const Text& addressID) const;
  // The addresses of a Brazilian postal code (CEP) as typed, with its hyphen. A CEP that is not
  // five digits, a hyphen and three digits is not sent: the failure block gets "QErrorDomain"
  // kInvalidCEPErrorCode on the main queue.
  void getBrazilAddressesFromCEP(const std::string& postalCode, SuccessBlock success, FailureBlock failure) const;
  static bool isWellFormedCEP(const std::string& postalCode);
  static constexpr long kInvalidCEPErrorCode = 0;
  // The bodies, as sent.
  static nlohmann::json addCardBody(const QPaymentInstrument& card, const Text& billingAddressId);
  static nlohmann::json addCardBody(const QPaymentInstrument& card, const QAddress& billingAddress);
  static nlohmann::json updateCardBody(const QPaymentInstrument& card, const Text& billingAddressId);
  static nlohmann::json updateCardBody(const QPaymentInstrument& card, const QAddress& newBillingAddress);
  static nlohmann::json shippingAddressBody(const QAddress& address);
};

}  // namespace quor
