/*
 * Sends the ad-measurement conversion ping, a GET whose values travel in the path. One shared
 * instance is set up once with its serializers and a single-entry endpoint table. Each call then
 * fills the template, encodes the request, adds the entry's headers and hands it to sendRequest. A
 * missing endpoint or a failed encoding goes to the failure block through failSoon, and nothing is
 * sent.
 */
#include "services/QGoogleSessionManager.h"

#include "platform/base/DispatchQueue.h"
#include "platform/http/URLError.h"
#include "services/QEndpointConstants.h"
#include "services/QUrls.h"

namespace quor {

namespace {

// Has to equal the number of "%@" slots in kGoogleAnalyticsURL.
constexpr std::size_t kAdPingSlots = 8;

}  // namespace

std::shared_ptr<QGoogleSessionManager> QGoogleSessionManager::sharedInstance() {
  static platform::OnceToken once;
  static std::shared_ptr<QGoogleSessionManager> shared;
  // Both set-up steps run inside the once block, so no caller can receive an instance that lacks
  // its serializers or its table.
  platform::dispatchOnce(once, [] {
    shared = std::shared_ptr<QGoogleSessionManager>(new QGoogleSessionManager());
    shared->setup();
    shared->setupEndPointObjects();
  });
  return shared;
}

std::string QGoogleSessionManager::baseURL() { return QAdActivityURL(); }

void QGoogleSessionManager::setup() {
  httpRequestSerializer_ = platform::HTTPRequestSerializer::serializer();
  httpRequestSerializer_->setHTTPShouldHandleCookies(false);
  httpRequestSerializer_->setTimeoutInterval(30.0);
  // Cached answers are bypassed because a ping counts only if it reaches the server. A reply from
  // a cache would report success without that.
  httpRequestSerializer_->setCachePolicy(platform::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  jsonResponseSerializer_ = platform::JSONResponseSerializer::serializer();
}

void QGoogleSessionManager::setupEndPointObjects() {
  auto ping = std::make_shared<QEndpoint>();
  ping->endpoint = kGoogleAnalyticsURL;
  ping->serializerType = kFormBody;
  ping->requestType = kGET;
  ping->authType = kAuthNone;
  ping->requestHeadersDictionary = {{kClientContentType, std::string(kClientApplicationJSONValue)},
                                    {kClientAccept, std::string(kClientApplicationJSONValue)}};
  std::map<std::string, std::shared_ptr<QEndpoint>> table;
  table[kGoogleAnalytics] = ping;
  endpointDictionary_ = std::move(table);
}

// Without values the template is returned as it stands, slots included. With values, their number
// has to match both the template and kAdPingSlots: seven values for the eight slots give an empty
// path, not a partly filled one.
std::string QGoogleSessionManager::pathForEndpoint(const QEndpoint& endpoint, const Literals& literals) {
  const std::string& tmpl = endpoint.endpoint;
  if (!literals || literals->empty()) return tmpl;
  std::size_t slots = 0;
  // The search resumes two characters on, past the whole "%@", so each slot is counted once.
  for (auto pos = tmpl.find("%@"); pos != std::string::npos; pos = tmpl.find("%@", pos + 2)) ++slots;
  if (slots != literals->size() || slots != kAdPingSlots) return "";
  std::string out;
  std::size_t from = 0, index = 0;
  // The search runs over the template and never over the output, so a value that itself contains
  // "%@" is not taken for a slot. In "src=%@;cat=%@" the first slot is at 4: "src=" is copied, the
  // value added, and the search goes on from 6 to find the next at 11.
  for (auto pos = tmpl.find("%@"); pos != std::string::npos; pos = tmpl.find("%@", from)) {
    out.append(tmpl, from, pos - from);
    // A value never adds a parameter or a path segment of its own (";", "=", "/" are escaped).
    out += platform::HTTPRequestSerializer::percentEscape((*literals)[index++]);
    from = pos + 2;
  }
  // Copies what follows the last slot. The ping template ends in a slot, so the start equals the
  // length here, which append accepts and adds nothing.
  out.append(tmpl, from, std::string::npos);
  return out;
}

// Works on a copy and leaves the encoded request untouched. The parameters play no part in these
// headers.
platform::URLRequest QGoogleSessionManager::setAdditionalHeadersForRequest(const platform::URLRequest& request,
                                                                           const QEndpoint& endpoint,
                                                                           const std::optional<nlohmann::json>&) {
  platform::URLRequest out = request;
  for (const auto& [name, value] : endpoint.requestHeadersDictionary) out.setValue(value, name);
  return out;
}

void QGoogleSessionManager::makeRequestForEndPoint(const std::shared_ptr<QEndpoint>& endpoint, const Literals& literals,
                                                   const std::optional<nlohmann::json>& parameters,
                                                   SuccessBlock success, FailureBlock failure) {
  if (!endpoint) {
    failSoon(platform::URLRequest(), failure,
             platform::Error(platform::kURLErrorDomain, platform::kURLErrorUnsupportedURL,
                             {{platform::kLocalizedDescriptionKey, std::string("Unknown endpoint")}}));
    return;
  }
  const std::string method = requestTypeForEndpoint(*endpoint);
  const std::string url = baseURL() + pathForEndpoint(*endpoint, literals);
  std::optional<platform::Error> error;
  // Absent parameters are passed as JSON null. If encoding fails without filling in the error, the
  // bad-URL error below stands in, so the failure block still gets a reason.
  auto encoded = httpRequestSerializer_->requestWithMethod(method, url,
                                                           parameters ? *parameters : nlohmann::json(nullptr), &error);
  if (!encoded) {
    failSoon(platform::URLRequest(), failure,
             error.value_or(platform::Error(platform::kURLErrorDomain, platform::kURLErrorBadURL)));
    return;
  }
  platform::URLRequest request = setAdditionalHeadersForRequest(*encoded, *endpoint, parameters);
  // Nobody waits for a conversion ping.
  request.setNetworkServiceType(platform::URLRequestNetworkServiceType::Background);
  // The blocks are moved only here, after both early exits, because those still need the failure
  // block.
  sendRequest(request, *endpoint, std::move(success), std::move(failure));
}

}  // namespace quor
