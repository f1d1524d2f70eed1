#pragma once

#include <optional>
#include <string>

namespace quor {

// Deployment settings (environment variables QUOR_<name>, overridable in code) for the hosts the
// library talks to. Base addresses are "https://host[:port]" without a path; the sandbox one may
// also be a loopback "http://127.0.0.1:port" (the local sandbox).
inline constexpr const char* kSettingProductionServerURL = "PRODUCTION_BASE_URL";
inline constexpr const char* kSettingSandboxServerURL = "SANDBOX_BASE_URL";
inline constexpr const char* kSettingProfilingHost = "PROFILING_HOST";
inline constexpr const char* kSettingProfilingOrgId = "PROFILING_ORG_ID";
inline constexpr const char* kSettingAdHost = "AD_HOST";
// The class name of the host app's analytics package, and the ad account's source identifier of
// each country it counts ("AD_SOURCE_ID_" + the two-letter country code).
inline constexpr const char* kSettingHostAnalyticsClass = "HOST_ANALYTICS_CLASS";
inline constexpr const char* kSettingAdSourceIdPrefix = "AD_SOURCE_ID_";

inline constexpr const char* kDefaultProductionServerURL = "https://api.quor-riduvori.example";
inline constexpr const char* kDefaultSandboxServerURL = "https://api.sandbox.quor-riduvori.example";
inline constexpr const char* kDefaultProfilingHost = "h.profiling.quor-riduvori.example";
inline constexpr const char* kDefaultProfilingOrgId = "q7rdv0r1";
inline constexpr const char* kDefaultAdHost = "ad.quor-riduvori.example";
inline constexpr const char* kDefaultHostAnalyticsClass = "HostAppEvents";

// The base addresses, read from the settings on every call.
std::string QProductionServerURL();
std::string QSandboxServerURL();
// Passwords and tokens travel to the backend, so its base addresses must be https (plain http
// only on the loopback interface, for the local sandbox). The name of the first setting that
// breaks the rule, or nothing when both keep it.
std::optional<std::string> QInsecureBackendSetting();
// The profiling host's address; nothing reads it (the profiling kit takes its host from its
// configuration).
std::string QProdTHM();
std::string QProfilingHost();
std::string QProfilingOrgId();
std::string QAdHost();
// The ad service's activity address, "https://<ad host>/ddm/activity/". The setting may also be
// a whole base ("https://host[:port]", or "http://" on the loopback interface for the local
// sandbox); plain http elsewhere is refused in favour of https.
std::string QAdActivityURL();
std::string QHostAnalyticsClassName();
// The source identifier for a two-letter country code: one of the twelve countries the ad
// account counts (AU CA US CL MX PE NZ SG HK CO AE BR), none for any other.
std::optional<std::string> QAdSourceIdentifier(const std::string& countryCode);

inline constexpr const char* QWebAgentTargetPath = "personal/payment_instruments";
inline constexpr const char* QTermsAndConditionsUrlString = "pages/terms";
inline constexpr const char* QPrivacyPolicyUrlString = "pages/privacy";
inline constexpr const char* QCookieBannerUrlString = "pages/cookie_policy";
inline constexpr const char* QOrbelinicCommunicationUrlString = "pages/orbelinic_communication";

// The backend's base address for the session record's environment (1 production, 2 sandbox).
class QUrls {
 public:
  // Production for 1, the sandbox for anything else.
  static std::string apiEndpoint();
  // Production for 1, the sandbox for 2, none otherwise.
  static std::optional<std::string> webAgentEndpoint();
  static std::optional<std::string> targetPath();

  // The same choices for an explicit environment value.
  static std::string apiEndpointForEnvironment(int quorServer);
  static std::optional<std::string> webAgentEndpointForEnvironment(int quorServer);
};

}  // namespace quor
