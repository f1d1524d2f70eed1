#pragma once

namespace quor {

// How the customer sees one checkout error code (records/QErrorCodes.h). Texts are lookup keys: the
// presenter shows their localized form. The presenter looks at the code only, never the domain.
struct ErrorAlert {
  const char* message;
  const char* title = nullptr;  // none: an alert without a title
  const char* button = "OK";
  bool signOut = false;  // the customer is sent back to sign-in before the alert is made
  bool stored = true;    // kept as the session's shared alert (dismissed when the checkout ends)
};

// The alert for a code; every code without a row of its own (transport codes included) gets the
// default "technical difficulties" alert. Pure: safe from any thread.
const ErrorAlert& errorAlertForCode(long code);

}  // namespace quor
