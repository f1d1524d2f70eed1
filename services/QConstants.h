#pragma once

#include <string>

namespace quor {

// The addresses of the legal pages the checkout shows in its own web view, composed afresh on
// every call from the environment's base address, the enrolled country and the selected locale.
class QConstants {
 public:
  static std::string termsURL();
  static std::string privacyURL();
  static std::string cookieURL();
  static std::string orbelinicCommunicationURL();
};

}  // namespace quor
