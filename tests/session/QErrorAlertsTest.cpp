/*
 * Checks the alert that errorAlertForCode picks for an error code: its message, title, button, and
 * the signOut and stored flags. One test compares whole rows for chosen codes, and the other
 * sweeps a range of codes and compares only the two flags with fixed sets. They complement each
 * other: the table pins exact texts, while the sweep catches a flag set on a code that the sets do
 * not name. The tests share no state and can run in either order.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/http/URLError.h"
#include "records/QErrorCodes.h"
#include "session/QErrorAlerts.h"

namespace quor {
namespace {

// Turns a null pointer into an empty string, because building a std::string from null is undefined
// behaviour. A row with a null title and a row with an empty one therefore compare as equal here.
std::string text(const char* value) { return value ? value : ""; }

// Expected for codes that have no row of their own, so a change of the fallback text needs one
// edit here. Its apostrophe is U+2019, and a plain one would not compare equal.
const std::string kTechnicalDifficulties =
    "We apologize for any inconvenience, but we\u2019re experiencing some technical difficulties. Please try again "
    "later.";

// The rows that differ from the defaults (no title, "OK", stored, no sign-out), and a sample of
// the plain ones, including texts whose exact spacing and quotation marks matter.
TEST(QErrorAlertsTest, RowsByCode) {
  // Aggregate whose members are filled in order, so an entry may stop early and take the defaults
  // for the rest. An entry that changes a late member must spell out those before it:
  // kQErrorIntentSetOffline writes "", "OK" and false only to reach stored = false.
  struct Case {
    long code;
    std::string message;
    std::string title = "";
    std::string button = "OK";
    bool signOut = false;
    bool stored = true;
  } cases[] = {
      {kQErrorAddressOffline, "An unexpected network error happened. Please check network connectivity and try again."},
      {kQErrorTermsOffline, "An unexpected network error happened. Please check network connectivity and try again."},
      {kQErrorIntentSetOffline,
       "Login was successful. However, an unexpected network error happened. Please check network connectivity and "
       "try again.",
       "", "OK", false, false},
      {kQErrorIntentServerFailure,
       "Sorry, we are unable to process your request at this time. We apologize for the inconvenience.", "", "OK",
       false, false},
      {kQErrorIntentSetUnexpected,
       "Sorry, we are unable to process your request at this time. Try again later or create another account.", "",
       "OK", false, false},
      {kQErrorIntegrationProblem, "Quor Riduvori integration problem", "", "OK", false, false},
      {kQErrorCardAddNotAllowed,
       "Sorry, you  will not be allowed to add a card at this time. Try using an existing card."},
      {kQErrorCardAttemptsExceeded,
       "You have exceeded the maximum allowed attempts to add or edit a payment method.  Please try again after 24 "
       "hours."},
      {kQErrorCardAccountLocked,
       "Sorry, for your protection and to prevent unauthorized access, we've temporarily locked your account. Try "
       "again later, or create a new account.",
       "", "OK", true},
      {kQErrorErrorCode346, "We are unable to process your request at this time. (error code 346)", "", "OK", true},
      {kQErrorChallengeLocked,
       "Sorry, for your protection and to prevent unauthorized access, we've temporarily locked your account. Try "
       "again later, or create a new account."},
      {kQErrorSignInOneAttemptLeft,
       "You\u2019ve entered an incorrect username address or password. You have one attempt remaining. If you've "
       "forgotten your password, please use the link below."},
      {kQErrorAccountBlocked,
       "For your protection and to prevent unauthorized access, we've locked your account. Please reset your password "
       "or contact customer support.",
       "Account Locked"},
      {kQErrorChallengeAttemptsExceeded,
       "Sorry, you've exceeded the number of allowed attempts. For your protection and to prevent unauthorized access, "
       "we've temporarily locked your account. Try again later, or create a new account.",
       "", "OK", true},
      {kQErrorIdentityNotConfirmed,
       "Sorry, but we were not able to confirm your identity. Here are some things you can do if you'd still like to "
       "continue with Quor Riduvori: \n Sign in as a different user \n Create a Quor Riduvori account.",
       "", "OK", true},
      {kQErrorEnrollmentNotPossible,
       "Sorry, we are unable to process your request at this time. Try again later, or create a new account."},
      {kQErrorStepUpAccountTemporarilyLocked,
       "For your protection and to prevent unauthorized access, we've temporarily locked your account. Please contact "
       "customer support or try again later.",
       "Account Locked", "Close"},
      {kQErrorStepUpEmailNotFound, "Sorry, we weren't able to find this email address in our system. Please try again.",
       "", "Close"},
      {kQErrorStepUpAccountLocked,
       "For your protection and to prevent unauthorized access, we've locked your account. Please contact customer "
       "support.",
       "Account Locked", "Close"},
      // Codes without a row of their own, the transport codes and codes outside the range.
      {kQErrorAddressRequestRefused, kTechnicalDifficulties},
      {kQErrorIntent3DSFailed, kTechnicalDifficulties},
      {kQErrorCardUnexpected, kTechnicalDifficulties},
      {kQErrorIntent3DSRefused, kTechnicalDifficulties},
      {100058, kTechnicalDifficulties},
      {100107, kTechnicalDifficulties},
      {99999, kTechnicalDifficulties},
      {0, kTechnicalDifficulties},
      {platform::kURLErrorNotConnectedToInternet, kTechnicalDifficulties},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const ErrorAlert& row = errorAlertForCode(c.code);
    EXPECT_EQ(text(row.message), c.message);
    EXPECT_EQ(text(row.title), c.title);
    EXPECT_EQ(text(row.button), c.button);
    EXPECT_EQ(row.signOut, c.signOut);
    EXPECT_EQ(row.stored, c.stored);
  }
}

// Only the four lock-out codes send the customer back to sign-in, and only five codes keep
// their alert out of the shared slot.
TEST(QErrorAlertsTest, SignOutAndUnstoredCodesAreExactlyTheListedOnes) {
  const std::set<long> signOut = {kQErrorCardAccountLocked, kQErrorErrorCode346, kQErrorChallengeAttemptsExceeded,
                                  kQErrorIdentityNotConfirmed};
  // kQErrorIntentRefused has no entry in the table above, so its stored flag is checked only
  // through this set.
  const std::set<long> unstored = {kQErrorIntentSetOffline, kQErrorIntentServerFailure, kQErrorIntentRefused,
                                   kQErrorIntentSetUnexpected, kQErrorIntegrationProblem};
  // Covers 131 codes, both ends included. A listed code outside 99990 to 100120 would not be
  // compared at all, so the bounds have to grow with any code added beyond them.
  for (long code = 99990; code <= 100120; ++code) {
    SCOPED_TRACE(code);
    // count() on a set is 0 or 1, so the comparison yields membership: an unlisted code such as
    // 99999 must give signOut false, and a listed one true.
    EXPECT_EQ(errorAlertForCode(code).signOut, signOut.count(code) == 1);
    // The sense is reversed here, because the set holds the exceptions: a count of 0 expects
    // stored to be true.
    EXPECT_EQ(errorAlertForCode(code).stored, unstored.count(code) == 0);
  }
}

}  // namespace
}  // namespace quor
