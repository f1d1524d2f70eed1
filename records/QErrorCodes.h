#pragma once

// The checkout's own error codes: every failure a manager hands a screen is an error of domain
// kQErrorDomain with one of these codes, and session/QErrorAlerts.h gives each its alert. Compare and
// raise codes through these names only; a new code gets its name here first. Several causes
// share a code where the customer sees one text (the offline codes of each operation, the
// generic failure of a family).

namespace quor {

inline constexpr const char* kQErrorDomain = "QErrorDomain";

// ---- Address manager (add, update, delete)
inline constexpr long kQErrorAddressOffline = 100000;
inline constexpr long kQErrorAddressAddInvalid = 100001;       // add refused with 400
inline constexpr long kQErrorAddressAVSFailure = 100002;       // add refused by address verification
inline constexpr long kQErrorAddressNotVerified = 100003;      // 422: the screen offers to save it anyway
inline constexpr long kQErrorAddressInvalidDetails = 100004;   // add refused with service code 1015
inline constexpr long kQErrorAddressServerFailure = 100005;    // 500 (delete: also 404 and 501 to 599)
inline constexpr long kQErrorAddressRequestRefused = 100006;   // any other refusal
inline constexpr long kQErrorAddressUnexpectedReply = 100007;  // no address in the reply, odd status
inline constexpr long kQErrorAddressUpdateInvalid = 100008;    // update refused with 400
inline constexpr long kQErrorAddressNotFound = 100009;         // update refused with 404

// ---- Intent manager (set, update, update after 3-D Secure)
inline constexpr long kQErrorIntentSetOffline = 100010;  // signed in, but the intent could not be set
inline constexpr long kQErrorIntentServerFailure = 100011;
inline constexpr long kQErrorIntent3DSFailed = 100012;  // the issuer did not authenticate the card
inline constexpr long kQErrorIntent3DSDenied = 100013;  // the issuer denied the card
inline constexpr long kQErrorIntentRefused = 100014;    // 400 to 599, or a reply status 404 or 500
inline constexpr long kQErrorIntentSetUnexpected = 100015;
inline constexpr long kQErrorIntentUpdateOffline = 100016;
inline constexpr long kQErrorIntentUpdateRefused = 100017;
inline constexpr long kQErrorIntentUpdateUnexpected = 100018;
inline constexpr long kQErrorIntent3DSRefused = 100103;  // 403 without a known 3-D Secure code

// ---- Merchant status check and checkout-button manager
inline constexpr long kQErrorMerchantStatusOffline = 100020;
inline constexpr long kQErrorIntegrationProblem = 100021;    // merchant not active, or refused with 400
inline constexpr long kQErrorMerchantUnauthorized = 100022;  // 401 or 404
inline constexpr long kQErrorMerchantServerFailure = 100023;
inline constexpr long kQErrorMerchantStatusUnexpected = 100024;
inline constexpr long kQErrorUnsupportedSystemVersion = 100025;

// ---- Card manager (add, update, delete); 412 detail codes name the field that failed
inline constexpr long kQErrorCardAlreadyExists = 100019;  // add refused with 409
inline constexpr long kQErrorCardOffline = kQErrorMerchantStatusOffline;
inline constexpr long kQErrorCardAddInvalid = 100026;              // add refused with 400
inline constexpr long kQErrorCardAddNotAllowed = 100027;           // add refused with 403
inline constexpr long kQErrorCardAddNotFound = 100028;             // add refused with 404
inline constexpr long kQErrorCardAttemptsExceeded = 100029;        // raised nowhere; keeps its text
inline constexpr long kQErrorCardNumberExists = 100030;            // raised nowhere; keeps its text
inline constexpr long kQErrorCardNicknameInUse = 100031;           // raised nowhere; keeps its text
inline constexpr long kQErrorCardAddDetailInvalid = 100032;        // add refused with 412, other detail
inline constexpr long kQErrorCardInvalidAddress = 100033;          // detail 10100
inline constexpr long kQErrorCardInvalidCard = 100034;             // detail 10200
inline constexpr long kQErrorCardInvalidCardAndAddress = 100035;   // detail 10150
inline constexpr long kQErrorCardInvalidNumber = 100036;           // detail 10300
inline constexpr long kQErrorCardNumberNotAccepted = 100037;       // detail 10400
inline constexpr long kQErrorCardAccountLocked = 100038;           // add refused with 423: signs out
inline constexpr long kQErrorCardUnableToProcess = 100039;         // 500, and most update refusals
inline constexpr long kQErrorErrorCode346 = 100040;                // raised nowhere; signs out
inline constexpr long kQErrorCardUpdateAttemptsExceeded = 100041;  // update refused with 403
inline constexpr long kQErrorCardUpdateNotFound = 100042;          // update refused with 404
inline constexpr long kQErrorCardUnexpected = 100096;              // any other failure

// ---- Sign-in manager: password, refresh-token and challenge grants, answer check, combined login
inline constexpr long kQErrorSignInOffline = 100043;  // also every recovery and step-up code request
inline constexpr long kQErrorSignInFailed = 100044;
inline constexpr long kQErrorReauthenticate = 100045;
inline constexpr long kQErrorAccountNotFound = 100046;       // service code QMG-00215, invalid_grant
inline constexpr long kQErrorAccountNotMatched = 100047;     // service code QMG-00216
inline constexpr long kQErrorSignInOneAttemptLeft = 100048;  // raised nowhere; keeps its text
inline constexpr long kQErrorSignInFourthAttempt = 100049;   // raised nowhere; keeps its text
inline constexpr long kQErrorAccountLocked = 100050;         // QMG-00201, a lock-out grant
inline constexpr long kQErrorAccountBlocked = 100051;        // QMG-00202, 403
inline constexpr long kQErrorRefreshTokenRefused = 100052;
inline constexpr long kQErrorIdentityNotAllowed = 100053;         // QMG-00203; an identity that may not enrol
inline constexpr long kQErrorSignInRefused00204 = 100054;         // service code QMG-00204
inline constexpr long kQErrorSignInRefused00205 = 100055;         // service code QMG-00205
inline constexpr long kQErrorAnswerMismatchLocked = 100056;       // QMG-00209 on a grant
inline constexpr long kQErrorSignInRefused00299 = 100057;         // service code QMG-00299
inline constexpr long kQErrorSignInUnexpected = 100059;           // no token error, or an odd status
inline constexpr long kQErrorChallengeFailed = 100060;            // unknown or absent challenge code
inline constexpr long kQErrorChallengeAttemptsExceeded = 100061;  // signs out
inline constexpr long kQErrorIdentityNotConfirmed = 100062;       // QMG-00208: signs out
inline constexpr long kQErrorChallengeWrongAnswer = 100063;       // QMG-00207: answer another question
inline constexpr long kQErrorChallengeLocked = 100064;            // QMG-00209, without signing out
inline constexpr long kQErrorChallengeRefused00210 = 100065;      // service code QMG-00210
inline constexpr long kQErrorSessionEndedForInactivity = 100066;  // QMG-00211
inline constexpr long kQErrorChallengeRefused00297 = 100067;      // service code QMG-00297
inline constexpr long kQErrorChallengeRefused00299 = 100068;      // service code QMG-00299

// ---- Password recovery and step-up codes (sign-in manager and the identity screens)
inline constexpr long kQErrorRecoveryAccountNotFound = 100069;  // QMG-00297
inline constexpr long kQErrorRecoveryAccountLocked = 100070;
inline constexpr long kQErrorRecoveryAccountDisabled = 100071;  // QMG-00203 to QMG-00205
inline constexpr long kQErrorRecoveryFailed = 100072;
inline constexpr long kQErrorRecoverySessionOver = 100073;             // 401 with service code 9101
inline constexpr long kQErrorRecoveryWrongCode = 100074;               // QMG-00214
inline constexpr long kQErrorRecoveryTooManyAttempts = 100075;         // QMG-00218
inline constexpr long kQErrorNewPasswordRefused = 100076;              // 403
inline constexpr long kQErrorNewPasswordSameAsOld = 100077;            // 406
inline constexpr long kQErrorIdentityCheckFailed = 100083;             // the security-question screens
inline constexpr long kQErrorStepUpAccountTemporarilyLocked = 100104;  // reasons 208, 209
inline constexpr long kQErrorStepUpEmailNotFound = 100105;             // reason 297
inline constexpr long kQErrorStepUpAccountLocked = 100106;             // reason 289

// ---- Enrolment manager
inline constexpr long kQErrorEnrollmentOffline = 100084;
inline constexpr long kQErrorEnrollmentRefused = 100085;          // 400 to 599
inline constexpr long kQErrorEnrollmentAlreadyEnrolled = 100086;  // 409
inline constexpr long kQErrorEnrollmentLockedOut = 100087;        // 500 with QMG-00215
inline constexpr long kQErrorEnrollmentUnexpected = 100088;
inline constexpr long kQErrorEnrollmentWeakPassword = 100089;   // QMG-00300
inline constexpr long kQErrorEnrollmentIdentityInUse = 100090;  // QMG-00302, QMG-00306
inline constexpr long kQErrorEnrollmentNotPossible = 100091;

// ---- Terms manager
inline constexpr long kQErrorTermsOffline = 100092;
inline constexpr long kQErrorTermsRefused = 100093;  // 400 to 599
inline constexpr long kQErrorTermsUnexpected = 100094;

// ---- Raised nowhere in the library; they keep their alert text
inline constexpr long kQErrorInvalidInviteCode = 100095;
inline constexpr long kQErrorTryAgainLater = 100097;
inline constexpr long kQErrorWrongActivationCode = 100098;
inline constexpr long kQErrorCardInOtherAlertsAccount = 100099;
inline constexpr long kQErrorEmailUnsupportedCharacters = 100100;
inline constexpr long kQErrorNetworkUnavailable = 100101;

// ---- The library's own, outside the service's range
// An express sign-in asked for while a checkout is open or another express sign-in runs: nothing
// was sent; the panel takes its touches back and shows nothing.
inline constexpr long kQErrorExpressCheckoutInProgress = 100200;

}  // namespace quor
