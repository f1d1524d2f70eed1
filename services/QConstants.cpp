#include "services/QConstants.h"

#include "platform/http/HTTPRequestSerializer.h"
#include "records/QLocaleManager.h"
#include "services/QUrls.h"

namespace quor {

namespace {

// The country and locale come from the service and the customer: encoded, they can only ever
// fill their own slot. A missing value is written as the platform wrote a missing object.
std::string constantsSlot(const std::optional<std::string>& value) {
  return value ? platform::HTTPRequestSerializer::percentEscape(*value) : std::string("(null)");
}

std::string pageURL(const char* page) {
  auto locale = QLocaleManager::sharedInstance();
  std::string country = constantsSlot(locale->userEnrolledCountry());
  return QUrls::apiEndpoint() + "/" + country + "/" + page + "?country=" + country +
         "&locale=" + constantsSlot(locale->userSelectedLocale()) + "&display=widget";
}

}  // namespace

std::string QConstants::termsURL() { return pageURL(QTermsAndConditionsUrlString); }
std::string QConstants::privacyURL() { return pageURL(QPrivacyPolicyUrlString); }
std::string QConstants::orbelinicCommunicationURL() { return pageURL(QOrbelinicCommunicationUrlString); }

std::string QConstants::cookieURL() {
  auto locale = QLocaleManager::sharedInstance();
  return QUrls::apiEndpoint() + "/" + QCookieBannerUrlString +
         "?&country=" + constantsSlot(locale->userEnrolledCountry()) +
         "&locale=" + constantsSlot(locale->userSelectedLocale()) + "&display=widget";
}

}  // namespace quor
