/*
 * Checks, resolves and splits addresses with libcurl's URL API. isWebAddress() and resolve() go
 * through parse() and keep its answers, refusals included, in a cache of their own; originOf() and
 * parts() parse afresh on each call. Each parse owns one CURLU handle, and the strings libcurl
 * returns are released with curl_free before that handle is cleaned up.
 */
#include "platform/http/WebAddress.h"

#include <cctype>
#include <cstdlib>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <curl/curl.h>

namespace quor::platform::web_address {

namespace {

// A client asks for the same few endpoint addresses over and over, and libcurl's parser costs
// more than the rest of building a request. Both questions below are pure functions of their
// text, so recent answers are kept, a bounded number of them.
template <typename Value>
class RecentAnswers {
 public:
  // A hit moves its entry to the front of order_, so the back is the least recently used and is
  // dropped first. compute runs unlocked so that a parse does not hold up other callers; two
  // threads may then compute the same key, and the second finds it present and leaves the stored
  // entry alone.
  template <typename Compute>
  Value get(const std::string& key, Compute&& compute) {
    {
      std::lock_guard lock(mutex_);
      auto it = index_.find(key);
      if (it != index_.end()) {
        // splice relinks the node without copying it, so the iterators held in index_ stay valid.
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
      }
    }
    Value value = compute();
    std::lock_guard lock(mutex_);
    if (!index_.count(key)) {
      order_.emplace_front(key, value);
      index_.emplace(key, order_.begin());
      if (order_.size() > kCapacity) {
        // The index entry goes first because its key is read from the list node about to be
        // destroyed.
        index_.erase(order_.back().first);
        order_.pop_back();
      }
    }
    return value;
  }

 private:
  static constexpr std::size_t kCapacity = 128;
  std::mutex mutex_;
  std::list<std::pair<std::string, Value>> order_;
  std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> index_;
};

bool hasWebScheme(CURLU* handle) {
  char* scheme = nullptr;
  const bool ok = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                  (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
  curl_free(scheme);
  return ok;
}

std::optional<std::string> parse(const std::optional<std::string>& base, const std::string& reference) {
  if (!hasOnlyURLCharacters(reference)) return std::nullopt;
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  bool ok = true;
  // A base that fails to parse ends the attempt, even when the reference is absolute. With a base
  // path of /a/b, the reference c gives /a/c.
  if (base) ok = curl_url_set(handle, CURLUPART_URL, base->c_str(), 0) == CURLUE_OK;
  // With a base set, libcurl resolves a relative reference against it; an absolute address
  // replaces it.
  ok = ok && curl_url_set(handle, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK && hasWebScheme(handle);
  std::optional<std::string> result;
  char* full = nullptr;
  if (ok && curl_url_get(handle, CURLUPART_URL, &full, 0) == CURLUE_OK && full) result = std::string(full);
  curl_free(full);
  curl_url_cleanup(handle);
  return result;
}

// Copies one component out of the handle; the result is empty when libcurl cannot supply it. With
// CURLU_DEFAULT_PORT, an https address without a written port yields 443.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  std::optional<std::string> result;
  if (curl_url_get(handle, which, &value, flags) == CURLUE_OK && value) result = std::string(value);
  curl_free(value);
  return result;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool hasOnlyURLCharacters(std::string_view text) {
  static const std::string_view kRefused = "\"<>\\^`{|}";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7f || kRefused.find(static_cast<char>(c)) != std::string::npos) return false;
    // Two characters must follow the percent sign: in "%4" i is 0 and i + 2 equals the size of 2,
    // so the text is refused, while "%41" has size 3 and passes.
    if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                     !std::isxdigit(static_cast<unsigned char>(text[i + 2])))) {
      return false;
    }
  }
  return true;
}

bool isWebAddress(const std::string& url) {
  static RecentAnswers<bool> answers;
  return answers.get(url, [&] { return parse(std::nullopt, url).has_value(); });
}

std::optional<std::string> resolve(const std::optional<std::string>& base, const std::string& reference) {
  static RecentAnswers<std::optional<std::string>> answers;
  // The base's length first keeps every (base, reference) pair its own key.
  std::string key = base ? std::to_string(base->size()) + ':' + *base + reference : reference;
  return answers.get(key, [&] { return parse(base, reference); });
}

// The scheme is not limited to http and https here: an address has an origin once libcurl yields
// its scheme, host and port.
std::optional<Origin> originOf(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  std::optional<Origin> result;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    auto scheme = part(handle, CURLUPART_SCHEME);
    auto host = part(handle, CURLUPART_HOST);
    auto port = part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme && host && port) result = Origin{lowerCase(*scheme), lowerCase(*host), *port};
  }
  curl_url_cleanup(handle);
  return result;
}

std::optional<Parts> parts(const std::string& url) {
  if (!hasOnlyURLCharacters(url)) return std::nullopt;
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  std::optional<Parts> result;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && hasWebScheme(handle)) {
    auto scheme = part(handle, CURLUPART_SCHEME);
    auto host = part(handle, CURLUPART_HOST);
    auto port = part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = part(handle, CURLUPART_PATH);
    if (scheme && host && port) {
      char* end = nullptr;
      const long number = std::strtol(port->c_str(), &end, 10);
      // Accepts the port only when strtol consumed all of its text.
      if (end && *end == '\0') {
        result = Parts{lowerCase(*scheme), lowerCase(*host), number, path && !path->empty() ? *path : std::string("/")};
      }
    }
  }
  curl_url_cleanup(handle);
  return result;
}

}  // namespace quor::platform::web_address
