/*
 * Turns a checkout error code into the text, title, button and flags of the alert the customer
 * sees. errorAlertForCode looks the code up in a hash table that alertTable builds on first use,
 * and falls back to kDefaultAlert when the code has no row. A row names only what differs from the
 * member defaults of ErrorAlert, so most rows are just a message. Nothing is changed once built
 * and the results are references to static objects, so callers can share them without copying or
 * locking.
 */
#include "session/QErrorAlerts.h"

#include <unordered_map>

#include "records/QErrorCodes.h"

namespace quor {

namespace {

// Shared by seven rows. kQErrorIntentSetOffline is also a network failure but keeps a longer text
// of its own, because the customer has to learn that the login itself succeeded.
constexpr const char* kNetworkError =
    "An unexpected network error happened. Please check network connectivity and try again.";
// Shared by two address rows and kQErrorIntentServerFailure. Only the last of these sets stored to
// false, so equal texts do not mean equal alerts.
constexpr const char* kUnableApologize =
    "Sorry, we are unable to process your request at this time. We apologize for the inconvenience.";
// Used with two different outcomes: kQErrorCardAccountLocked also sends the customer back to
// sign-in, while kQErrorChallengeLocked shows the same words and leaves signOut false.
constexpr const char* kTemporaryLock =
    "Sorry, for your protection and to prevent unauthorized access, we've temporarily locked your account. Try "
    "again later, or create a new account.";
// The most widely shared text, used by nine sign-in, challenge and enrollment rows. An edit here
// changes what the customer reads for all nine; to reword one case, give its row a text of its
// own.
constexpr const char* kTryAgainOrCreate =
    "Sorry, we are unable to process your request at this time. Try again later, or create a new account.";
// Titles the four account-lock rows that have a title. Other lock messages, such as
// kTemporaryLock, are shown without one, so the title does not follow from the wording of the
// message.
constexpr const char* kAccountLockedTitle = "Account Locked";
// The text of the fallback alert; no row of the table uses it. The apostrophe in "we're" is the
// typographic U+2019, unlike the plain one in most texts here, and must stay so because the whole
// string is the lookup key.
constexpr const char* kTechnicalDifficulties =
    "We apologize for any inconvenience, but we\u2019re experiencing some technical difficulties. Please try again "
    "later.";
// The two line breaks put each suggestion on a line of its own. They and the spaces around them
// belong to the lookup key, so tidying them would make the key a different one. Its row also sets
// signOut, which takes the customer to where another user can sign in.
constexpr const char* kIdentityNotConfirmed =
    "Sorry, but we were not able to confirm your identity. Here are some things you can do if you'd still like to "
    "continue with Quor Riduvori: \n Sign in as a different user \n Create a Quor Riduvori account.";
// Covers both adding and updating an address. The more specific address failures, such as one the
// postal service could not verify, have their own texts in the table.
constexpr const char* kValidAddress = "Please enter valid address information.";
// Close to kTryAgainOrCreate but a separate lookup key: it says "another account" and has no comma
// before "or". Both rows that use it are intent errors with stored set to false.
constexpr const char* kTryAgainOrCreateAnother =
    "Sorry, we are unable to process your request at this time. Try again later or create another account.";
// Three card rows share this, two for adding and one for updating, so the wording must fit both
// actions.
constexpr const char* kPaymentIncorrect = "Sorry, your payment information is incorrect. Please try again.";
// Says nothing of wrong input, unlike kPaymentIncorrect: the advice is to change the card, not to
// correct the entry.
constexpr const char* kTryAnotherCard =
    "Sorry, we are unable to process your request at this time. Try using another card.";
// Both rows leave signOut false, so the alert alone does not return the customer to sign-in.
constexpr const char* kReauthenticate = "For security purposes, please reauthenticate";
// For sign-in, hence the mention of username and password. Account recovery has a separate row
// whose text asks to re-verify the entered information instead.
constexpr const char* kUnableToLocate =
    "Sorry, we are unable to locate your account. Please check your username or password.";
// Both rows that use this also set kAccountLockedTitle. Unlike kTemporaryLock, it does not offer
// waiting as a way out, only a password reset or customer support.
constexpr const char* kLockedResetPassword =
    "For your protection and to prevent unauthorized access, we've locked your account. Please reset your password or "
    "contact customer support.";
// Names both email address and mobile number, so the two enrollment rows can share it without
// telling which of them is taken.
constexpr const char* kAlreadyEnrolled =
    "According to our records, this email address or mobile number is already enrolled in a Quor Riduvori account.";

// Only the message is set, so the fallback has no title, an "OK" button, no sign-out, and is kept
// as the shared alert. Its initializer is constant, so it is ready before any code runs and does
// not depend on the order in which source files are initialized.
const ErrorAlert kDefaultAlert{.message = kTechnicalDifficulties};

// One row per code that has its own alert; codes sharing a text share its constant.
const std::unordered_map<long, ErrorAlert>& alertTable() {
  // Built by the first call; the language makes other threads that arrive meanwhile wait for it.
  // Initializers must follow the member order of ErrorAlert: message, title, button, signOut,
  // stored. A code may appear once only, since a second row with an equal key is dropped without
  // any error. For example, the row of kQErrorAccountLocked gives a message and a title, so its
  // button is "OK", signOut is false and stored is true; kQErrorStepUpAccountLocked adds "Close"
  // as its button.
  static const std::unordered_map<long, ErrorAlert> table = {
      {kQErrorAddressOffline, {.message = kNetworkError}},
      {kQErrorIntentUpdateOffline, {.message = kNetworkError}},
      {kQErrorMerchantStatusOffline, {.message = kNetworkError}},
      {kQErrorSignInOffline, {.message = kNetworkError}},
      {kQErrorEnrollmentOffline, {.message = kNetworkError}},
      {kQErrorTermsOffline, {.message = kNetworkError}},
      {kQErrorNetworkUnavailable, {.message = kNetworkError}},
      {kQErrorAddressAddInvalid, {.message = kValidAddress}},
      {kQErrorAddressUpdateInvalid, {.message = kValidAddress}},
      {kQErrorAddressAVSFailure, {.message = "AVS failure to add address."}},
      {kQErrorAddressNotVerified,
       {.message = "Sorry, we couldn't verify the address you entered with postal service. Would you like to save it "
                   "anyway?"}},
      {kQErrorAddressInvalidDetails, {.message = "Invalid request data. Invalid address details specified."}},
      {kQErrorAddressServerFailure, {.message = kUnableApologize}},
      {kQErrorAddressNotFound, {.message = kUnableApologize}},
      {kQErrorIntentSetOffline,
       {.message = "Login was successful. However, an unexpected network error happened. Please check network "
                   "connectivity and try again.",
        .stored = false}},
      {kQErrorIntentServerFailure, {.message = kUnableApologize, .stored = false}},
      {kQErrorIntentRefused, {.message = kTryAgainOrCreateAnother, .stored = false}},
      {kQErrorIntentSetUnexpected, {.message = kTryAgainOrCreateAnother, .stored = false}},
      {kQErrorCardAlreadyExists,
       {.message = "Sorry, the card number you entered already exists in your Quor Riduvori account. Please try a "
                   "different card."}},
      {kQErrorIntegrationProblem, {.message = "Quor Riduvori integration problem", .stored = false}},
      {kQErrorUnsupportedSystemVersion,
       {.message = "Quor Riduvori project uses features only available in iOS SDK 6.0 and later."}},
      {kQErrorCardAddInvalid, {.message = kPaymentIncorrect}},
      {kQErrorCardAddDetailInvalid, {.message = kPaymentIncorrect}},
      {kQErrorCardUpdateNotFound, {.message = kPaymentIncorrect}},
      {kQErrorCardAddNotAllowed,
       {.message = "Sorry, you  will not be allowed to add a card at this time. Try using an existing card."}},
      {kQErrorCardAddNotFound, {.message = kTryAnotherCard}},
      {kQErrorCardUnableToProcess, {.message = kTryAnotherCard}},
      {kQErrorCardAttemptsExceeded,
       {.message = "You have exceeded the maximum allowed attempts to add or edit a payment method.  Please try again "
                   "after 24 hours."}},
      {kQErrorCardNumberExists,
       {.message = "The card number you entered already exists in your Quor Riduvori account."}},
      {kQErrorCardNicknameInUse,
       {.message =
            "The nickname you entered is already in use with another card in your account. Please enter another."}},
      {kQErrorCardInvalidAddress,
       {.message = "Sorry, one or more of your entries seems to be invalid at this time. Please try entering a "
                   "different address."}},
      {kQErrorCardInvalidCard,
       {.message = "Sorry, one or more of your entries seems to be invalid at this time. Please correct or try "
                   "entering a different card."}},
      {kQErrorCardInvalidCardAndAddress,
       {.message = "Sorry, one or more of your entries seems to be invalid at this time. Please correct or try "
                   "entering a different card and address."}},
      {kQErrorCardInvalidNumber,
       {.message = "Sorry, your card number seems to be invalid at this time. Please correct or try entering a "
                   "different card."}},
      {kQErrorCardNumberNotAccepted,
       {.message = "Sorry, your card number cannot be accepted at this time. Please try entering a different card."}},
      {kQErrorCardAccountLocked, {.message = kTemporaryLock, .signOut = true}},
      {kQErrorErrorCode346,
       {.message = "We are unable to process your request at this time. (error code 346)", .signOut = true}},
      {kQErrorCardUpdateAttemptsExceeded,
       {.message = "Sorry, you have exceeded the maximum allowed attempts to add or edit a payment method. Please try "
                   "again after 24 hours."}},
      {kQErrorReauthenticate, {.message = kReauthenticate}},
      {kQErrorRefreshTokenRefused, {.message = kReauthenticate}},
      {kQErrorAccountNotFound, {.message = kUnableToLocate}},
      {kQErrorAccountNotMatched, {.message = kUnableToLocate}},
      {kQErrorSignInOneAttemptLeft,
       {.message = "You\u2019ve entered an incorrect username address or password. You have one attempt remaining. If "
                   "you've forgotten your password, please use the link below."}},
      {kQErrorSignInFourthAttempt,
       {.message = "You have entered an incorrect email address or password for the fourth time. For your protection, "
                   "we've locked your account. You may attempt to log back in by clicking \u201cForgot Password\u201d "
                   "or try again later."}},
      {kQErrorAccountLocked, {.message = kLockedResetPassword, .title = kAccountLockedTitle}},
      {kQErrorAccountBlocked, {.message = kLockedResetPassword, .title = kAccountLockedTitle}},
      {kQErrorIdentityNotAllowed, {.message = kTryAgainOrCreate}},
      {kQErrorSignInRefused00204, {.message = kTryAgainOrCreate}},
      {kQErrorSignInRefused00205, {.message = kTryAgainOrCreate}},
      {kQErrorSignInRefused00299, {.message = kTryAgainOrCreate}},
      {kQErrorChallengeFailed, {.message = kTryAgainOrCreate}},
      {kQErrorChallengeRefused00210, {.message = kTryAgainOrCreate}},
      {kQErrorChallengeRefused00297, {.message = kTryAgainOrCreate}},
      {kQErrorChallengeRefused00299, {.message = kTryAgainOrCreate}},
      {kQErrorEnrollmentNotPossible, {.message = kTryAgainOrCreate}},
      {kQErrorAnswerMismatchLocked,
       {.message =
            "Sorry, the answer you provided does not match the one in our records. For your protection and to prevent "
            "unauthorized access, we've temporarily locked your account. Try again later, or create a new account."}},
      {kQErrorChallengeAttemptsExceeded,
       {.message =
            "Sorry, you've exceeded the number of allowed attempts. For your protection and to prevent unauthorized "
            "access, we've temporarily locked your account. Try again later, or create a new account.",
        .signOut = true}},
      {kQErrorIdentityNotConfirmed, {.message = kIdentityNotConfirmed, .signOut = true}},
      {kQErrorChallengeWrongAnswer,
       {.message = "The answer you provided does not match the one in our records. Please answer another question."}},
      {kQErrorChallengeLocked, {.message = kTemporaryLock}},
      {kQErrorSessionEndedForInactivity, {.message = "Sorry, due to inactivity, your current session will end now."}},
      {kQErrorRecoveryAccountNotFound,
       {.message = "Sorry, we are unable to locate your account. Re-verify the information you've entered and try "
                   "again, or create a new account."}},
      {kQErrorRecoveryAccountLocked,
       {.message = "Sorry, for your protection, we've locked your account. Please contact Customer Support."}},
      {kQErrorRecoveryAccountDisabled,
       {.message =
            "Sorry, we have disabled your account to prevent unauthorized access. Please contact Customer Support."}},
      {kQErrorNewPasswordSameAsOld,
       {.message = "Your new password can't be the same as your previous one. Please enter another password."}},
      {kQErrorIdentityCheckFailed, {.message = "Identity not confirmed"}},
      {kQErrorEnrollmentAlreadyEnrolled, {.message = kAlreadyEnrolled}},
      {kQErrorEnrollmentIdentityInUse, {.message = kAlreadyEnrolled}},
      {kQErrorEnrollmentLockedOut, {.message = "Please try again later (lockout message placeholder)."}},
      {kQErrorEnrollmentWeakPassword,
       {.message = "Please choose another password that meets the minimum requirements."}},
      {kQErrorInvalidInviteCode,
       {.message = "The email address or invite code you entered is invalid. Please try again."}},
      {kQErrorTryAgainLater,
       {.message = "Sorry, but we are unable to process your request at this time. Please try again later."}},
      {kQErrorWrongActivationCode,
       {.message = "The activation code you entered is incorrect. If you\u2019ve lost your activation code or "
                   "it\u2019s expired, click the link to receive a new one."}},
      {kQErrorCardInOtherAlertsAccount,
       {.message = "Sorry, but we are unable to use this card to save alerts because it is already enrolled in alerts "
                   "in a different Quor Riduvori account."}},
      {kQErrorEmailUnsupportedCharacters,
       {.message = "Sorry, but we are unable to use your email address because it contains unsupported characters. You "
                   "can try again later, or set up only text alerts to your mobile phone."}},
      {kQErrorStepUpAccountTemporarilyLocked,
       {.message = "For your protection and to prevent unauthorized access, we've temporarily locked your account. "
                   "Please contact customer support or try again later.",
        .title = kAccountLockedTitle,
        .button = "Close"}},
      {kQErrorStepUpEmailNotFound,
       {.message = "Sorry, we weren't able to find this email address in our system. Please try again.",
        .button = "Close"}},
      {kQErrorStepUpAccountLocked,
       {.message = "For your protection and to prevent unauthorized access, we've locked your account. Please contact "
                   "customer support.",
        .title = kAccountLockedTitle,
        .button = "Close"}},
  };
  // Returned by reference to spare a copy of the map on every lookup. The map is never changed, so
  // references to its rows stay valid as well.
  return table;
}

}  // namespace

// Needs no set-up call and does not fail for an unknown code. The reference points to static
// storage, so a caller may keep it after the call while the process runs.
const ErrorAlert& errorAlertForCode(long code) {
  const auto& table = alertTable();
  // The table is const, so find is used: operator[] would need to insert an empty row for an
  // unknown code, and that row would have no message.
  auto it = table.find(code);
  // Both branches are existing const objects, so the result refers to one of them directly. Making
  // either branch a temporary would turn the result into a copy and leave the caller with a
  // dangling reference.
  return it == table.end() ? kDefaultAlert : it->second;
}

}  // namespace quor
