#pragma once

#include <string>

namespace quor {

// Seconds a request may go without progress before it fails (the legal pages, the policy page).
inline constexpr double QNetworkTimeoutInteval = 30.0;

// The addresses of the legal pages the checkout shows in its own web view, composed afresh on
// every call from the environment's base address, the enrolled country and the selected locale.
class QConstants {
 public:
  static std::string termsURL();
  static std::string privacyURL();
  static std::string cookieURL();
  static std::string orbelinicCommunicationURL();
  // The same page under the name the screens use for it.
  static std::string electronicCommunicationURL() { return orbelinicCommunicationURL(); }
};

}  // namespace quor
