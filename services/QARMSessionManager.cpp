/*
 * Turns an endpoint record, its path literals and its parameters into a request to the backend,
 * and keeps a connection to that backend open ahead of need. makeRequestForEndPoint resolves and
 * checks the address, encodes the parameters and, where the endpoint needs a session id that is
 * still missing, holds the request until device profiling ends. send then works out the headers
 * and starts the task. Awaited requests, HEAD refreshes and delayed checks share the state in
 * warm_, which has no lock and belongs to the main thread. As each of them ends it schedules the
 * next check, until the keep-warm time runs out.
 */
#include "services/QARMSessionManager.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "platform/base/Md5.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/http/URLError.h"
#include "records/QDataModel.h"
#include "records/QSessionController.h"
#include "services/QEndpointConstants.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "services/QUrls.h"

namespace quor {

using nlohmann::json;

namespace {

// Header values never carry control characters (a typed user name could hold a line break).
std::string headerSafe(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text survives; "a\r\nb" becomes "ab".
    if (u >= 0x20 && u != 0x7F) out.push_back(c);
  }
  return out;
}

// Keeps none apart from an empty string, so a header without a value does not turn into one with
// an empty value.
std::optional<std::string> headerSafe(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return headerSafe(*value);
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// can hold.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Percent-encodes everything but the unreserved characters, so that "/", "?", "#", "&" and "="
// stay inside the slot; a literal made only of dots must not become a dot segment either.
std::string encodeLiteral(const std::string& literal, bool inQuery) {
  static const char* hex = "0123456789ABCDEF";
  // In a path ".." becomes "%2E%2E", while "1.5" keeps its dot because it holds other characters
  // too. After "?" dots have no path meaning and stay as they are.
  bool onlyDots = !literal.empty() && literal.find_first_not_of('.') == std::string::npos;
  std::string out;
  out.reserve(literal.size() * 3);
  for (char ch : literal) {
    auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c) && !(c == '.' && onlyDots && !inQuery)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // The high four bits give the first digit and the low four the second: "/" is 0x2F and
      // becomes "%2F". Text beyond ASCII is encoded byte by byte.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

bool hasScheme(const std::string& path) {
  if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  for (std::size_t i = 1; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Gives none for absent parameters, parameters that are not an object, a missing key and a value
// of another type: a postal code passed as the number 75001 counts as missing.
std::optional<std::string> stringParameter(const std::optional<json>& parameters, const char* key) {
  if (!parameters || !parameters->is_object()) return std::nullopt;
  auto it = parameters->find(key);
  if (it == parameters->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::shared_ptr<QARMSessionManager> QARMSessionManager::sharedInstance() {
  static platform::OnceToken once;
  static std::shared_ptr<QARMSessionManager> shared;
  platform::dispatchOnce(once, [] {
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr all the same, because the request methods call shared_from_this().
    shared = std::shared_ptr<QARMSessionManager>(new QARMSessionManager());
    shared->setup();
    shared->setupEndPointObjects();
    // The client outlives every checkout; a test case only needs it back before its first
    // environment notification.
    platform::registerResetHook("QARMSessionManager", [] {
      shared->urlFromEnvironmentSelected_.reset();
      shared->observeEnvironment();
      // Puts the warm-connection fields back to their defaults and moves the generation on. A
      // request started before the reset still ends later; without the new generation it would
      // take awaitedInFlight from 0 to -1.
      shared->warm_ = WarmConnection{.generation = shared->warm_.generation + 1};
    });
  });
  return shared;
}

QARMSessionManager::~QARMSessionManager() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QARMSessionManager::observeEnvironment() {
  // The client lives as long as the process, so it may observe by its own address.
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first lets this run again, as it does from the reset hook after setup, without one
  // change being handled twice.
  center.removeObserver(this);
  center.addObserver(this, kEnvironmentChanged,
                     [this](const platform::Notification&) { environmentChangedFromPicker(); });
}

void QARMSessionManager::setup() {
  observeEnvironment();
  jsonRequestSerializer_ = platform::JSONRequestSerializer::serializer();
  httpRequestSerializer_ = platform::HTTPRequestSerializer::serializer();
  // Both encoders get the same settings. The cast is needed because the elements of the braced
  // list must share one type.
  for (platform::HTTPRequestSerializer* s :
       {static_cast<platform::HTTPRequestSerializer*>(jsonRequestSerializer_.get()), httpRequestSerializer_.get()}) {
    s->setHTTPShouldHandleCookies(false);
    s->setTimeoutInterval(30.0);
    // Every request asks for a fresh answer from the backend, not one held by a local or
    // intermediate cache.
    s->setCachePolicy(platform::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  }
  jsonResponseSerializer_ = platform::JSONResponseSerializer::serializer();
}

void QARMSessionManager::setupEndPointObjects() {
  // A null value marks a header that setAdditionalHeadersForRequest works out by its name for each
  // request; a string value goes out as written here.
  const json computed = nullptr;
  const json STD = {{kClientCorrelationID, computed},
                    {kClientThreatMatrixID, computed},
                    {kClientContentType, kClientApplicationJSONValue},
                    {kClientAccept, kClientApplicationJSONValue},
                    {kClientSdkVersion, kQEndpointSdkVersion}};
  // The assignments copy, so each set extends the one before without changing it: STDR is STD plus
  // the rate-limit header, and STDRM is STDR plus the merchant key.
  json STDR = STD;
  STDR[kNetworkRateLimitedHDR] = computed;
  json STDRM = STDR;
  STDRM[kClientMerchantAPIKey] = computed;
  // The content type is null here but is not one of the names setAdditionalHeadersForRequest
  // computes, so it ends up as none: these GET requests name no type for a body.
  const json IMG = {{kClientCorrelationID, computed},          {kClientThreatMatrixID, computed},
                    {kClientSdkVersion, kQEndpointSdkVersion}, {kClientAccept, "image/*"},
                    {kClientAcceptEncoding, "gzip"},           {kClientContentType, nullptr}};
  json IMGP = IMG;
  IMGP[kClientAccept] = kClientApplicationImageValue;
  const json TOK = {{kDFPSessionID, computed}};
  const json OTPF = {{kClientThreatMatrixID, computed},
                     {kClientCorrelationID, computed},
                     {kClientContentType, kClientApplicationFormValue},
                     {kAuthorization, computed},
                     {kDeviceID, computed},
                     {kDFPSessionID, computed}};
  const json OTPJ = {{kClientThreatMatrixID, computed}, {kClientCorrelationID, computed},
                     {kDFPSessionID, computed},         {kClientContentType, kClientApplicationJSONValue},
                     {kAuthorization, computed},        {kDeviceID, computed}};
  const json TNC = {{kDFPSessionID, computed},
                    {kClientContentType, kClientApplicationJSONValue},
                    {kAuthorization, computed},
                    {kDeviceID, computed}};
  const json RENEW = {{kDFPSessionID, computed},
                      {kClientCorrelationID, computed},
                      {kClientContentType, kClientApplicationJSONValue},
                      {kAuthorization, computed}};

  // One line of the table below. headers points at the local sets above, so a row is usable only
  // inside this function; the sets are copied into the entries before it returns.
  struct Row {
    const char* key;
    const char* path;
    EndpointMethod method;
    EndpointEncoder body;
    std::optional<EndpointAuth> auth;
    const json* headers;
    bool image;
  };
  // The key identifies an operation and must be unique, since a later row with the same key would
  // replace the earlier one. Paths may repeat: updating and deleting a shipping address share one
  // and differ in the method.
  const Row rows[] = {
      {kGetSupportedSDKForSandboxOrProd, kSDKVersionSandBoxOrProdServerURL, kGET, kJSONBody, kAuthNone, &STD, false},
      {kGetSupportedSDKForOtherEnvironments, kSDKVersionOtherEnvironmentServerURL, kGET, kJSONBody, kAuthNone, &STD,
       false},
      {kRefreshV1Token, kRefreshTokenURL, kPOST, kJSONBody, kAuthRefreshToken, &STD, false},
      {kSignUp, kSignUpURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kIdentityLookup, kIdentityLookUpURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STDRM, false},
      {kGetUpdatedTermsAndConditions, kUpdatedTermsAndConditionsURL, kGET, kJSONBody, kAuthSignedIn, &STD, false},
      {kAcceptUpdatedTermsAndConditions, kAcceptTermsAndConditionsURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kAddShippingAddress, kShippingAddressURL, kPOST, kJSONBody, kAuthSignedIn, &STDR, false},
      {kUpdateShippingAddress, kUpdateShippingAddressURL, kPUT, kJSONBody, kAuthAccessToken, &STD, false},
      {kDeleteShippingAddress, kUpdateShippingAddressURL, kDELETE, kJSONBody, kAuthAccessToken, &STD, false},
      {kSetIntent, kIntentURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kUpdateIntent, kUpdateIntentURL, kPUT, kJSONBody, kAuthAccessToken, &STD, false},
      {kUpdateIntentAfter3DS, kUpdateIntentURL, kPUT, kJSONBody, kAuthAccessToken, &STD, false},
      {kCancelIntent, kUpdateIntentURL, kDELETE, kJSONBody, kAuthSignedIn, &STD, false},
      {kAddPaymentInstrument, kPaymentInstrumentURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kUpdatePaymentInstrument, kUpdatePaymentInstrumentURL, kPUT, kJSONBody, kAuthAccessToken, &STD, false},
      {kDeletePaymentInstrument, kUpdatePaymentInstrumentURL, kDELETE, kJSONBody, kAuthSignedIn, &STD, false},
      {kFetchCardMetaData, kCardMetaDataURL, kGET, kJSONBody, kAuthCardMetadata, &STD, false},
      {kVerifyChallengeAnswer, kVerifyChallengeURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kForgotPassword, kForgotPasswordURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kFetchCheckoutButton, kCheckoutButtonURL, kGET, kJSONBody, kAuthBeforeSignIn, &IMG, true},
      {kCrashReporting, kLoggingURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kCreateDeviceInfo, kLoggingURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kFetchMerchantConfig, kMerchantConfigURL, kGET, kJSONBody, kAuthBeforeSignIn, &STD, false},
      // The merchant header image's entry carries no authentication type.
      {kFetchMerchantHeaderImage, kMerchantHeaderImageURL, kGET, kJSONBody, std::nullopt, &IMGP, true},
      {kSendOTP, kForgotPasswordURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kVerifyOTP, kVerifyOTPTokenURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kResetPassword, kResetPasswordURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kLoginAndAuthenticate, kLoginAndAuthenticateURL, kPOST, kJSONBody, kAuthBeforeSignIn, &STD, false},
      {kCreateOAuthAccessToken, kCreateOAuthAccessTokenURL, kPOST, kFormBody, kAuthBeforeSignIn, &TOK, false},
      {kChallengeOTPWithAccessToken, kChallengeOTPWithAccessTokenURL, kPOST, kFormBody, kAuthAccessToken, &OTPF, false},
      {kChallengeOTPVerificationWithAccessToken, kChallengeOTPVerificationWithAccessTokenURL, kPOST, kJSONBody,
       kAuthAccessToken, &OTPJ, false},
      {kCreateOAuthAccessTokenWithTermsAndConditions, kCreateOAuthAccessTokenForTermsAndConditionsURL, kPOST, kJSONBody,
       kAuthBeforeSignIn, &TNC, false},
      {kRenewOAuthAccessToken, kOAuthAccessTokenRenewalURL, kPOST, kJSONBody, kAuthAccessToken, &RENEW, false},
      {kCreateCampaign, kCampaignURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kAddCampaignEvent, kCampaignEventURL, kPOST, kJSONBody, kAuthSignedIn, &STD, false},
      {kRenewV2Token, kV2TokenRenewalURL, kPOST, kJSONBody, kAuthV2Token, &STD, false},
      {kLogoutV2Token, kV2TokenLogoutURL, kPOST, kJSONBody, kAuthV2Token, &STD, false},
      {kGetBrazilAddressFromCEP, kBrazilAddressFromCEPURL, kGET, kJSONBody, kAuthNone, &STD, false},
  };

  json entries = json::object();
  for (const auto& row : rows) {
    json entry = {{kEndpointKey, row.path},
                  {kRequestTypeKey, row.method},
                  {kSerializerTypeKey, row.body},
                  {kRequestHeadersKey, *row.headers}};
    // A row without an authentication type leaves the key out altogether instead of storing a null
    // or a default.
    if (row.auth) entry[kAuthTypeKey] = *row.auth;
    if (row.image) entry[kResponseSerializerType] = "image";
    entries[row.key] = std::move(entry);
  }
  // Each call builds new endpoint objects, so an endpoint kept from before a second call is no
  // longer the object in the table, even with equal contents.
  endpointDictionary_.clear();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    endpointDictionary_[it.key()] = std::make_shared<QEndpoint>(QEndpoint::initWithEndPointWithDictionary(*it));
  }
}

// Reads the address at the moment of the notification and keeps it. Later requests resolve against
// it, while one already encoded keeps the address it was given.
void QARMSessionManager::environmentChangedFromPicker() { urlFromEnvironmentSelected_ = QUrls::apiEndpoint(); }

std::string QARMSessionManager::effectiveBaseURL() const {
  return urlFromEnvironmentSelected_ ? *urlFromEnvironmentSelected_ : QSandboxServerURL();
}

std::string QARMSessionManager::pathForEndpoint(const QEndpoint& endpoint, const Literals& literals) {
  const std::string& tmpl = endpoint.endpoint;
  if (!literals || literals->empty()) return tmpl;
  std::size_t slots = 0;
  // Steps over both characters of a slot, so adjacent slots "%@%@" count as two.
  for (auto pos = tmpl.find("%@"); pos != std::string::npos; pos = tmpl.find("%@", pos + 2)) ++slots;
  if (slots != literals->size() || slots > 3) return "";
  if (tmpl == "%@") return (*literals)[0];
  std::string out;
  std::size_t from = 0, index = 0;
  // Searches the template and not the output, so inserted text is never taken for a slot.
  // "a/%@?b=%@" with "x/y" and "1&2" gives "a/x%2Fy?b=1%262".
  for (auto pos = tmpl.find("%@"); pos != std::string::npos; pos = tmpl.find("%@", from)) {
    out.append(tmpl, from, pos - from);
    // Without a "?" find returns npos, which is greater than any position, so every slot then
    // counts as part of the path.
    bool inQuery = tmpl.find('?') < pos;
    out += encodeLiteral((*literals)[index++], inQuery);
    from = pos + 2;
  }
  // Adds what follows the last slot; for a template that ends in a slot this adds nothing.
  out.append(tmpl, from, std::string::npos);
  return out;
}

std::string QARMSessionManager::resolveURL(const std::string& base, const std::string& path) {
  if (hasScheme(path)) return path;
  if (path.empty()) return base;
  if (path.rfind("//", 0) == 0) {
    auto colon = base.find(':');
    return colon == std::string::npos ? path : base.substr(0, colon + 1) + path;
  }
  if (path[0] == '/') return base + path;
  if (path[0] == '?' || path[0] == '#') return base + "/" + path;
  return base + "/" + path;
}

platform::URLRequest QARMSessionManager::setAdditionalHeadersForRequest(
    const platform::URLRequest& request, const QEndpoint& endpoint,
    const std::optional<nlohmann::json>& parameters) const {
  platform::URLRequest out = request;
  // Compares the request's address with the base in force now, which may have changed since the
  // address was resolved if the request waited for profiling. The result gates each computed value
  // below.
  const bool trusted = isTrustedURLForBase(out.url(), effectiveBaseURL());
  auto tokens = QTokenManager::sharedInstance();
  auto security = QSecurityManager::sharedInstance();

  if (trusted) {
    const auto& accessToken = tokens->accessToken();
    // The access token goes first; the session id stands in only when that token is missing or
    // empty, so a request carries one of these two headers at most from here.
    if (accessToken && !accessToken->empty()) {
      out.setValue(headerSafe(*accessToken), kAccessTokenHeader);
    } else if (auto sessionToken = security->sessionId()) {
      out.setValue(headerSafe(*sessionToken), QHTTPClientTokenKey);
    }
  }

  for (const auto& [name, value] : endpoint.requestHeadersDictionary) {
    // Literal values are fixed in the table and hold nothing of the session, so they are set
    // whatever the address.
    if (value) {
      out.setValue(*value, name);
      continue;
    }
    std::optional<std::string> computed;
    bool known = true;
    if (name == kClientCorrelationID) {
      if (trusted) computed = QDataModel::sharedInstance()->createCorrelationIdforaDevice();
    } else if (name == kClientThreatMatrixID || name == kDFPSessionID) {
      if (trusted) computed = security->threatMetrixSessionId();
    } else if (name == kNetworkRateLimitedHDR) {
      if (trusted) {
        auto line1 = stringParameter(parameters, "line1");
        auto postalCode = stringParameter(parameters, "postalCode");
        if (line1 && postalCode) {
          // A street line and postal code together give 32 hex digits, a semicolon and the code,
          // such as "...;75001", so the street itself is not sent in the header. If either is
          // missing, the user name is used, and without that the value stays none.
          computed = platform::Md5::hex(*line1) + ";" + *postalCode;
        } else if (auto userName = stringParameter(parameters, "userName")) {
          computed = *userName;
        }
      }
    } else if (name == kAuthorization) {
      if (trusted && tokens->accessToken()) computed = "Bearer " + *tokens->accessToken();
    } else if (name == kDeviceID) {
      if (trusted) computed = tokens->deviceId();
    } else if (name == kClientMerchantAPIKey) {
      // A missing merchant key gives an empty value, not none, so on a trusted address this header
      // differs from the others when there is nothing to send.
      if (trusted) computed = QSessionController::getMerchantAPIKey().value_or("");
    } else {
      // A null header with a name not handled above is set to none. A new computed header
      // therefore needs its own branch here as well as its entry in the table.
      known = false;
    }
    out.setValue(known ? headerSafe(computed) : std::nullopt, name);
  }
  return out;
}

void QARMSessionManager::makeRequestForEndPoint(const std::shared_ptr<QEndpoint>& endpoint, const Literals& literals,
                                                const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                                                FailureBlock failure) {
  if (!endpoint) {
    failSoon(platform::URLRequest(), failure,
             platform::Error(platform::kURLErrorDomain, platform::kURLErrorUnsupportedURL,
                             {{platform::kLocalizedDescriptionKey, std::string("Unknown endpoint")}}));
    return;
  }
  // Any body type other than JSON uses the form encoder. The cast gives both arms the same type,
  // and the reference keeps the resulting temporary alive to the end of the function.
  const auto& encoder = endpoint->serializerType != kJSONBody
                            ? httpRequestSerializer_
                            : std::static_pointer_cast<platform::HTTPRequestSerializer>(jsonRequestSerializer_);
  const std::string method = requestTypeForEndpoint(*endpoint);
  const std::string url = resolveURL(effectiveBaseURL(), pathForEndpoint(*endpoint, literals));
  // Tests the resolved address, not the base, because an endpoint path or a literal can be an
  // absolute address that replaces the base.
  if (!isSecureOrLoopbackURL(url)) {
    // Bodies hold passwords and card numbers: nothing goes out over plain http off this machine.
    failSoon(platform::URLRequest(url), failure,
             platform::Error(platform::kURLErrorDomain, platform::kURLErrorAppTransportSecurityRequiresSecureConnection,
                             {{platform::kLocalizedDescriptionKey,
                               std::string("The backend address is not secure (https); nothing was sent.")}}));
    return;
  }
  std::optional<platform::Error> error;
  auto encoded = encoder->requestWithMethod(method, url, parameters ? *parameters : json(nullptr), &error);
  // The encoder may refuse without filling in an error; the caller then gets a bad-URL error, so
  // the failure block always has one to read.
  if (!encoded) {
    failSoon(platform::URLRequest(), failure,
             error.value_or(platform::Error(platform::kURLErrorDomain, platform::kURLErrorBadURL)));
    return;
  }

  auto security = QSecurityManager::sharedInstance();
  if (endpoint->requiresSessionId() && security->missingThreatSessionId()) {
    // A weak reference, so that a long profiling run does not keep the client alive. If the client
    // is gone when the run ends, nothing is sent and neither block is called.
    std::weak_ptr<QARMSessionManager> weak = std::static_pointer_cast<QARMSessionManager>(shared_from_this());
    auto request = *encoded;
    security->doThreatMetrixProfilingWithCompletion([weak, endpoint, request, parameters, success, failure] {
      // Released from the kit's queue; the headers are worked out on the main thread, where
      // the session state lives.
      platform::DispatchQueue::main().async([weak, endpoint, request, parameters, success, failure] {
        auto self = weak.lock();
        if (!self) return;
        // Asks again because the completion shows only that the run has ended, not that it
        // produced an id.
        if (QSecurityManager::sharedInstance()->missingThreatSessionId()) {
          // The run ended without an id: the request is not sent and the caller hears so.
          if (failure) {
            failure(request, nullptr,
                    platform::Error(
                        platform::kURLErrorDomain, platform::kURLErrorTimedOut,
                        {{platform::kLocalizedDescriptionKey, std::string("The device profile did not complete.")}}),
                    {});
          }
          return;
        }
        self->send(endpoint, request, parameters, success, failure);
      });
    });
    return;
  }
  send(endpoint, *encoded, parameters, std::move(success), std::move(failure));
}

void QARMSessionManager::send(const std::shared_ptr<QEndpoint>& endpoint, const platform::URLRequest& encoded,
                              const std::optional<nlohmann::json>& parameters, SuccessBlock success,
                              FailureBlock failure) {
  // Headers are added here, after any wait, so they carry the session id that profiling delivered
  // and the tokens in force at sending, not those of the original call.
  platform::URLRequest request = setAdditionalHeadersForRequest(encoded, *endpoint, parameters);
  // Background requests leave the warm-connection state alone: they neither hold back a refresh
  // nor count as an exchange when they end.
  if (isBackgroundEndpoint(*endpoint)) {
    request.setNetworkServiceType(platform::URLRequestNetworkServiceType::Background);
    sendRequest(request, *endpoint, std::move(success), std::move(failure));
    return;
  }
  // An awaited request's answer shows that its connection was alive a moment ago; while it is on
  // its way, the connection needs no refresh.
  std::weak_ptr<QARMSessionManager> weak = std::static_pointer_cast<QARMSessionManager>(shared_from_this());
  ++warm_.awaitedInFlight;
  // Shared by both outcomes, so the count goes down whether the request succeeds or fails; a
  // failure without a response changes only the count. The count must drop before
  // scheduleWarmCheck, which does nothing while a request is awaited.
  const auto ended = [weak, generation = warm_.generation](const auto& response) {
    auto self = weak.lock();
    if (!self || self->warm_.generation != generation) return;
    --self->warm_.awaitedInFlight;
    self->noteExchange(response);
    self->scheduleWarmCheck();
  };
  sendRequest(
      request, *endpoint,
      [ended, success = std::move(success)](const auto& r, const auto& response, const auto& body) {
        // Runs before the caller's block, so a request started from inside that block finds the
        // count already settled.
        ended(response);
        if (success) success(r, response, body);
      },
      [ended, failure = std::move(failure)](const auto& r, const auto& response, const auto& error,
                                            const auto& body) {
        ended(response);
        if (failure) failure(r, response, error, body);
      });
}

// Compares object addresses, not contents: a copy of a listed endpoint is treated as an awaited
// one.
bool QARMSessionManager::isBackgroundEndpoint(const QEndpoint& endpoint) const {
  for (const char* key : {kCrashReporting, kCreateDeviceInfo, kFetchCardMetaData, kFetchCheckoutButton, kCreateCampaign,
                          kAddCampaignEvent}) {
    if (endpointForString(key).get() == &endpoint) return true;
  }
  return false;
}

std::shared_ptr<platform::URLSessionDataTask> QARMSessionManager::openConnectionToBackend() {
  // Recorded before the address is checked, so a refused address counts as an attempt too.
  // Otherwise the next check would be overdue at once and repeat every 0.01 seconds.
  warm_.lastRefresh = platform::Clock::current().monotonicTime();
  const std::string url = resolveURL(effectiveBaseURL(), "/");
  if (!isSecureOrLoopbackURL(url)) return nullptr;
  platform::URLRequest request(url);
  request.setHTTPMethod("HEAD");
  request.setHTTPShouldHandleCookies(false);
  request.setTimeoutInterval(30);
  request.setWarmsConnection(true);
  std::weak_ptr<QARMSessionManager> weak = std::static_pointer_cast<QARMSessionManager>(shared_from_this());
  auto task = dataTaskWithRequest(
      request,
      [weak, generation = warm_.generation](const auto& response, const auto&, const auto&) {
        // Also runs when the HEAD fails. Clearing the flag comes first, since scheduleWarmCheck
        // returns while a refresh is marked as under way.
        auto self = weak.lock();
        if (!self || self->warm_.generation != generation) return;
        self->warm_.refreshing = false;
        self->noteExchange(response);
        self->scheduleWarmCheck();
      },
      platform::HTTPResponseSerializer::serializer());
  // Set before the task starts, so that its completion cannot clear the flag ahead of this line
  // and leave it set for good.
  warm_.refreshing = true;
  task->resume();
  return task;
}

void QARMSessionManager::keepConnectionToBackendWarm() {
  QUOR_ASSERT_MAIN_THREAD();
  // Each call moves the end forward and never back: calls at 100 and 105 seconds keep the
  // connection warm until 125.
  warm_.warmUntil = std::max(warm_.warmUntil, platform::Clock::current().monotonicTime() + kKeepWarmSeconds);
  refreshConnectionIfIdle();
}

void QARMSessionManager::refreshConnectionIfIdle() {
  const double now = platform::Clock::current().monotonicTime();
  // A refresh that got no answer (offline, no service) is not tried again sooner than a refresh.
  const double since = std::max(warm_.lastExchange, warm_.lastRefresh);
  // (A check scheduled for the moment it may have idled out comes at that moment, give or take a
  // rounding of the clock.)
  if (!warm_.refreshing && warm_.awaitedInFlight == 0 && now - since >= warm_.refreshSeconds - 1e-6) {
    openConnectionToBackend();
  }
  scheduleWarmCheck();
}

std::optional<double> QARMSessionManager::advertisedIdleSeconds(const std::optional<std::string>& keepAlive) {
  if (!keepAlive) return std::nullopt;
  std::string text = *keepAlive;
  // Lowercased so that "Timeout=5" is recognised too.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = text.find("timeout=");
  // The word must open the header or follow a space or comma, so "xtimeout=5" is not taken for it.
  if (at == std::string::npos || (at > 0 && text[at - 1] != ' ' && text[at - 1] != ',')) return std::nullopt;
  double seconds = 0;
  bool digits = false;
  // Starts after the eight characters of "timeout=" and stops at the first non-digit: "timeout=5,
  // max=100" gives 5. The limit of one day is tested at each digit, so a very long number ends the
  // scan early.
  for (std::size_t i = at + 8; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    seconds = seconds * 10 + (text[i] - '0');
    if (seconds > 86400) return std::nullopt;
  }
  // No time, or none at all (a connection not kept): nothing to go by.
  if (!digits || seconds <= 0) return std::nullopt;
  return seconds;
}

void QARMSessionManager::noteExchange(const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  // No response means the backend was not heard from, so neither the time nor the interval moves.
  if (!response) return;
  warm_.lastExchange = platform::Clock::current().monotonicTime();
  // An answer without a usable idle time still counts as an exchange but keeps the interval
  // learned earlier. "timeout=60" sets it to 30 seconds, and the shortest time accepted, 1, gives
  // 0.5, which equals the minimum.
  if (auto idle = advertisedIdleSeconds(response->valueForHTTPHeaderField("Keep-Alive"))) {
    // Refreshed at half its idle time, the connection never reaches it.
    warm_.refreshSeconds = std::max(kMinimumConnectionRefreshSeconds, *idle / 2);
  }
}

void QARMSessionManager::scheduleWarmCheck() {
  // While a refresh or an awaited request is on its way, its end schedules the next check.
  const double now = platform::Clock::current().monotonicTime();
  // At most one check waits at a time, however often this is called. Past warmUntil none is added,
  // which is how the chain ends until keepConnectionToBackendWarm starts it again.
  if (warm_.checkScheduled || warm_.refreshing || warm_.awaitedInFlight > 0 || now >= warm_.warmUntil) return;
  warm_.checkScheduled = true;
  std::weak_ptr<QARMSessionManager> weak = std::static_pointer_cast<QARMSessionManager>(shared_from_this());
  // With an exchange at 100, an earlier refresh at 98 and an interval of 2.5, the check is due at
  // 102.5; at 101 that is a delay of 1.5 seconds. An overdue check waits 0.01 seconds instead of a
  // negative time.
  const double due = std::max(warm_.lastExchange, warm_.lastRefresh) + warm_.refreshSeconds;
  platform::DispatchQueue::main().after(std::max(0.01, due - now), [weak, generation = warm_.generation] {
    auto self = weak.lock();
    if (!self || self->warm_.generation != generation) return;
    // Cleared before refreshConnectionIfIdle, whose own call to scheduleWarmCheck would otherwise
    // return at once and break the chain. If an exchange took place meanwhile, that call only sets
    // a later check.
    self->warm_.checkScheduled = false;
    if (platform::Clock::current().monotonicTime() < self->warm_.warmUntil) self->refreshConnectionIfIdle();
  });
}

}  // namespace quor
