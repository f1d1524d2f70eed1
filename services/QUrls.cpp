/*
 * Resolves the backend, profiling and ad addresses from deployment settings, with built-in
 * defaults behind them. Nothing is cached here, so a changed setting shows on the next call. The
 * QUrls methods pick one of the two backend bases by an environment number, which the
 * argument-free ones take from the session record. The ad and profiling functions do not depend on
 * that number.
 */
#include "services/QUrls.h"

#include <utility>

#include "platform/base/Settings.h"
#include "platform/http/WebAddress.h"
#include "records/QDataModel.h"

namespace quor {

namespace {

// A base address carries no path: a trailing "/" would double the one every path adds.
std::string baseAddress(const char* setting, const char* fallback) {
  std::string value = platform::Settings::get(setting, fallback);
  while (!value.empty() && value.back() == '/') value.pop_back();
  // A setting of nothing but slashes is stripped to empty, and then the default stands in.
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string QProductionServerURL() { return baseAddress(kSettingProductionServerURL, kDefaultProductionServerURL); }
std::string QSandboxServerURL() { return baseAddress(kSettingSandboxServerURL, kDefaultSandboxServerURL); }
std::optional<std::string> QInsecureBackendSetting() {
  const std::pair<const char*, std::string> bases[] = {{kSettingProductionServerURL, QProductionServerURL()},
                                                       {kSettingSandboxServerURL, QSandboxServerURL()}};
  // Production is checked first, so it is the one named when both break the rule.
  for (const auto& [setting, base] : bases) {
    const auto origin = platform::web_address::originOf(base);
    // An address that yields no origin counts as insecure too.
    const bool secure =
        origin && (origin->scheme == "https" ||
                   (origin->scheme == "http" &&
                    (origin->host == "127.0.0.1" || origin->host == "localhost" || origin->host == "[::1]")));
    if (!secure) return std::string(setting);
  }
  return std::nullopt;
}

std::string QProfilingHost() { return platform::Settings::get(kSettingProfilingHost, kDefaultProfilingHost); }
std::string QProdTHM() { return "https://" + QProfilingHost(); }
std::string QProfilingOrgId() { return platform::Settings::get(kSettingProfilingOrgId, kDefaultProfilingOrgId); }
std::string QAdHost() { return platform::Settings::get(kSettingAdHost, kDefaultAdHost); }

std::string QAdActivityURL() {
  std::string host = QAdHost();
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.empty()) host = kDefaultAdHost;
  std::string base;
  if (host.rfind("https://", 0) == 0) {
    base = host;
  } else if (host.rfind("http://", 0) == 0) {
    const std::string rest = host.substr(7);
    const std::string name = rest.substr(0, rest.find_first_of(":/"));
    base = (name == "127.0.0.1" || name == "localhost") ? host : "https://" + rest;
  } else {
    base = "https://" + host;
  }
  return base + "/ddm/activity/";
}

std::string QHostAnalyticsClassName() {
  return platform::Settings::get(kSettingHostAnalyticsClass, kDefaultHostAnalyticsClass);
}

std::optional<std::string> QAdSourceIdentifier(const std::string& countryCode) {
  // Seven decimal digits each; the defaults serve the demo and tests.
  static const std::pair<const char*, const char*> kCountries[] = {
      {"AU", "4710101"}, {"CA", "4710102"}, {"US", "4710103"}, {"CL", "4710104"}, {"MX", "4710105"}, {"PE", "4710106"},
      {"NZ", "4710107"}, {"SG", "4710108"}, {"HK", "4710109"}, {"CO", "4710110"}, {"AE", "4710111"}, {"BR", "4710112"}};
  for (const auto& [code, fallback] : kCountries) {
    // "US" reads the setting "AD_SOURCE_ID_US" and falls back to "4710103". The match is
    // case-sensitive, so "us" gets none.
    if (countryCode == code) return platform::Settings::get(std::string(kSettingAdSourceIdPrefix) + code, fallback);
  }
  return std::nullopt;
}

std::string QUrls::apiEndpointForEnvironment(int quorServer) {
  // An unknown environment number goes to the sandbox, so it cannot reach production by accident.
  return quorServer == 1 ? QProductionServerURL() : QSandboxServerURL();
}

std::optional<std::string> QUrls::webAgentEndpointForEnvironment(int quorServer) {
  if (quorServer == 1) return QProductionServerURL();
  if (quorServer == 2) return QSandboxServerURL();
  return std::nullopt;
}

std::string QUrls::apiEndpoint() { return apiEndpointForEnvironment(QDataModel::sharedInstance()->quorServer()); }

std::optional<std::string> QUrls::webAgentEndpoint() {
  return webAgentEndpointForEnvironment(QDataModel::sharedInstance()->quorServer());
}

std::optional<std::string> QUrls::targetPath() {
  auto base = webAgentEndpoint();
  if (!base) return std::nullopt;
  // The base has lost its trailing slashes, so this "/" is the only one at the join.
  return *base + "/" + QWebAgentTargetPath;
}

}  // namespace quor
