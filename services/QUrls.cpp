#include "services/QUrls.h"

#include "core/QDataModel.h"
#include "platform/base/Settings.h"

namespace quor {

namespace {

// A base address carries no path: a trailing "/" would double the one every path adds.
std::string baseAddress(const char* setting, const char* fallback) {
  std::string value = platform::Settings::get(setting, fallback);
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string QProductionServerURL() { return baseAddress(kSettingProductionServerURL, kDefaultProductionServerURL); }
std::string QSandboxServerURL() { return baseAddress(kSettingSandboxServerURL, kDefaultSandboxServerURL); }
std::string QProfilingHost() { return platform::Settings::get(kSettingProfilingHost, kDefaultProfilingHost); }
std::string QProdTHM() { return "https://" + QProfilingHost(); }
std::string QProfilingOrgId() { return platform::Settings::get(kSettingProfilingOrgId, kDefaultProfilingOrgId); }
std::string QAdHost() { return platform::Settings::get(kSettingAdHost, kDefaultAdHost); }

std::string QUrls::apiEndpointForEnvironment(int quorServer) {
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
  return *base + "/" + QWebAgentTargetPath;
}

}  // namespace quor
