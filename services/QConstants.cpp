#include "services/QConstants.h"

namespace quor {

// Until the service addresses exist: the page's path alone.
std::string QConstants::termsURL() { return "pages/terms"; }
std::string QConstants::privacyURL() { return "pages/privacy"; }
std::string QConstants::cookieURL() { return "pages/cookie_policy"; }
std::string QConstants::orbelinicCommunicationURL() { return "pages/orbelinic_communication"; }

}  // namespace quor
