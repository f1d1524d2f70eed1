/*
 * Checks an address, builds a GET request and hands it either to an installed transport or to a
 * shared session whose parser limits the size. Both kinds of fetch end in fetchChecked; card art
 * adds a host list that judges the first address, each redirect and the address that finally
 * answered. Session, encoder, parser and transport live in one state behind a mutex, which is
 * released before a transport or the session is called. A request refused before sending is
 * answered through the main queue.
 */
#include "services/QImageFetcher.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/ImageResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/http/URLError.h"
#include "platform/http/WebAddress.h"
#include "platform/ui/Image.h"
#include "services/QBaseSessionManager.h"
#include "services/QUrls.h"

namespace quor {

namespace {

// The image parser with the size limit, checked on the transfer thread before anything is decoded.
class LimitedImageParser : public platform::ImageResponseSerializer {
 public:
  // The transport stops a longer answer as it arrives; a picture larger than a card or a logo
  // needs is refused from its header, before it is decoded.
  LimitedImageParser() {
    setMaximumBodyLength(QImageFetcher::kMaxImageBytes);
    setMaximumPictureSide(QImageFetcher::kMaxPictureSide);
  }

  platform::ResponseObject responseObjectForResponse(const platform::HTTPURLResponse& response, std::string data,
                                                     std::optional<platform::Error>* error) const override {
    // Exactly 4194304 bytes still pass; one more is refused. With a null error pointer the empty
    // result is the only sign of the refusal.
    if (data.size() > QImageFetcher::kMaxImageBytes) {
      if (error) {
        *error = platform::Error(platform::kURLErrorDomain, QImageFetcher::kTooLargeCode,
                                 {{platform::kLocalizedDescriptionKey, std::string("The picture is too large.")}});
      }
      return {};
    }
    return ImageResponseSerializer::responseObjectForResponse(response, std::move(data), error);
  }
};

// The lock guards the pointers. Session, encoder and parser are created together on the first
// fetch, so a set session means the other two are set as well.
struct FetcherState {
  std::mutex lock;
  QImageFetcher::Transport transport;
  std::shared_ptr<platform::SessionManager> session;
  std::shared_ptr<platform::HTTPRequestSerializer> encoder;
  std::shared_ptr<LimitedImageParser> parser;
};

// The hook is registered once, on first use, and clears only the transport; the session is kept.
// It takes the lock itself, so it must not run on a thread that already holds it, because
// std::mutex is not recursive.
FetcherState& fetcherState() {
  static FetcherState s;
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QImageFetcher", [] {
      std::lock_guard<std::mutex> guard(s.lock);
      s.transport = nullptr;
    });
  });
  return s;
}

platform::Error insecureAddress() {
  return platform::Error(
      platform::kURLErrorDomain, QImageFetcher::kInsecureAddressCode,
      {{platform::kLocalizedDescriptionKey, std::string("A picture is fetched only over a secure connection.")}});
}

// Carries the same number as insecureAddress, -1022, so a caller can tell the two refusals apart
// only by the description.
platform::Error unlistedHost() {
  return platform::Error(
      platform::kURLErrorDomain, QImageFetcher::kUnlistedHostCode,
      {{platform::kLocalizedDescriptionKey, std::string("Card art is fetched only from the configured image hosts.")}});
}

// A host as a list or an address names it: lower case, an IPv6 address without its brackets.
std::string hostKey(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

std::optional<std::string> hostOf(const std::string& address) {
  auto parts = platform::web_address::parts(address);
  if (!parts) return std::nullopt;
  return hostKey(parts->host);
}

// What a dump calls a fetched picture: the last segment of its address's path.
std::string pictureName(const std::string& address) {
  const std::string path = address.substr(0, address.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Queued even when the caller is already on the main thread, so the caller's own code finishes
// before its completion runs.
void answerSoon(QImageFetcher::Completion completion, platform::Error error) {
  platform::DispatchQueue::main().async(
      [completion = std::move(completion), error = std::move(error)] { completion(nullptr, std::string(), error); });
}

}  // namespace

bool QImageFetcher::isAllowedAddress(const std::string& address) {
  return QBaseSessionManager::isSecureOrLoopbackURL(address);
}

void QImageFetcher::setTransportForTests(Transport transport) {
  auto& s = fetcherState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.transport = std::move(transport);
}

namespace {

// The hosts card art may come from, as configured now.
std::set<std::string> cardArtHosts() {
  std::set<std::string> hosts;
  std::istringstream list(
      platform::Settings::get(QImageFetcher::kSettingCardArtHosts, QImageFetcher::kDefaultCardArtHosts));
  std::string entry;
  // Commas split first, then blanks, so "a.example, b.example c.example" gives three hosts and an
  // empty entry adds none.
  while (std::getline(list, entry, ',')) {
    std::istringstream words(entry);
    std::string word;
    while (words >> word) hosts.insert(hostKey(word));
  }
  // The backend hosts are listed whatever the setting says. An address that cannot be parsed adds
  // nothing.
  for (const std::string& base : {QProductionServerURL(), QSandboxServerURL()})
    if (auto host = hostOf(base)) hosts.insert(*host);
  return hosts;
}

// The match is on the whole host: listing "a.example" does not admit "b.a.example".
bool isListedAddress(const std::string& address, const std::set<std::string>& hosts) {
  if (!QImageFetcher::isAllowedAddress(address)) return false;
  auto host = hostOf(address);
  return host && hosts.count(*host) > 0;
}

}  // namespace

bool QImageFetcher::isCardArtAddress(const std::string& address) { return isListedAddress(address, cardArtHosts()); }

void QImageFetcher::fetchCardArt(const std::string& address, Completion completion) {
  if (!completion) completion = [](auto&&...) {};
  // An insecure address is let through to fetchChecked on purpose, which answers it with the
  // insecure-address error instead of the unlisted-host one.
  if (isAllowedAddress(address) && !isCardArtAddress(address)) {
    answerSoon(std::move(completion), unlistedHost());
    return;
  }
  // Every redirect is checked before it is followed: nothing goes to an unlisted host.
  fetchChecked(address, nlohmann::json(), std::move(completion),
               [hosts = cardArtHosts()](const std::string& next) -> std::optional<platform::Error> {
                 // The rule keeps the host list read when the fetch began, so a settings change
                 // during the transfer does not affect its redirects.
                 if (isListedAddress(next, hosts)) return std::nullopt;
                 return unlistedHost();
               });
}

void QImageFetcher::fetch(const std::string& address, const nlohmann::json& query, Completion completion) {
  fetchChecked(address, query, std::move(completion), nullptr);
}

void QImageFetcher::fetchChecked(const std::string& address, const nlohmann::json& query, Completion completion,
                                 platform::URLRequest::RedirectRule redirectRule) {
  // An empty std::function would throw when called; the no-op lets the later steps answer without
  // testing for it.
  if (!completion) completion = [](auto&&...) {};
  if (!isAllowedAddress(address)) {
    answerSoon(std::move(completion), insecureAddress());
    return;
  }
  auto& s = fetcherState();
  std::unique_lock<std::mutex> guard(s.lock);
  // Built under the lock, so two first fetches on different threads cannot create two sessions.
  if (!s.session) {
    s.session = platform::SessionManager::manager();
    s.encoder = platform::HTTPRequestSerializer::serializer();
    s.encoder->setHTTPShouldHandleCookies(false);
    s.encoder->setTimeoutInterval(kTimeoutSeconds);
    s.encoder->setCachePolicy(platform::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    s.parser = std::make_shared<LimitedImageParser>();
  }
  std::optional<platform::Error> error;
  // A query that is not an object is dropped and the address is requested as it stands.
  auto request = s.encoder->requestWithMethod("GET", address, query.is_object() ? query : nlohmann::json(), &error);
  if (!request) {
    guard.unlock();
    answerSoon(std::move(completion),
               error.value_or(platform::Error(platform::kURLErrorDomain, platform::kURLErrorBadURL)));
    return;
  }
  request->setValue("image/*", "Accept");
  // Pictures may be served from elsewhere; nothing of the session goes along, and the caller's
  // rule judges each redirect before it is followed.
  request->setAllowsCrossOriginRedirects(true);
  request->setRedirectRule(redirectRule);
  // Nobody waits on a picture: it never takes the connection an awaited request would find.
  request->setNetworkServiceType(platform::URLRequestNetworkServiceType::Background);
  // The transport is copied and the lock released before the call, since a transport that starts
  // another fetch would otherwise deadlock. It receives the URL with the query already added; the
  // redirect rule is not passed to it.
  if (auto transport = s.transport) {
    guard.unlock();
    transport(request->url(), std::move(completion));
    return;
  }
  // The copies keep session and parser alive without the lock during the transfer.
  auto session = s.session;
  auto parser = s.parser;
  guard.unlock();
  session
      ->dataTaskWithRequest(
          *request,
          [completion, redirectRule, name = pictureName(address)](
              const std::shared_ptr<const platform::HTTPURLResponse>& response, const platform::ResponseObject& body,
              const std::optional<platform::Error>& failure) {
            if (failure) {
              completion(nullptr, std::string(), failure);
              return;
            }
            // A redirect may not take the picture off a secure connection (also checked per hop).
            if (response && !isAllowedAddress(response->url())) {
              completion(nullptr, std::string(), insecureAddress());
              return;
            }
            // A plain fetch has no rule and skips this step.
            if (response && redirectRule) {
              if (auto refusal = redirectRule(response->url())) {
                completion(nullptr, std::string(), *refusal);
                return;
              }
            }
            // An answer that is not an image is no failure here: the completion gets a null
            // picture, the bytes and no error. The picture's name comes from the address first
            // asked for, not from a redirect's target.
            const std::string& bytes = body.data();
            auto picture = body.isImage() ? platform::Image::imageWithData(
                                                std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 1, name)
                                          : nullptr;
            completion(std::move(picture), bytes, std::nullopt);
          },
          parser)
      ->resume();
}

}  // namespace quor
