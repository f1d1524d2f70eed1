/*
 * Builds requests by copying one, filling in the encoder's headers and options, and then placing
 * the parameters in the address or the body, depending on the method. requestWithMethod checks the
 * address and hands over to the virtual requestBySerializingRequest, so a derived encoder changes
 * the encoding for both entry points. Query strings and form bodies share the same flattening and
 * escaping. Building a request leaves the encoder unchanged.
 */
#include "platform/http/HTTPRequestSerializer.h"

#include "platform/http/URLError.h"
#include "platform/http/WebAddress.h"

namespace quor::platform {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Strings are taken raw, since dump() would put JSON quotes around them; numbers use their JSON
// text, so 1.5 gives "1.5". Nulls do not get here: appendPairs writes those as a bare key.
std::string scalarText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    default:
      return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

// Walks the value depth first, growing the key on the way down and writing a pair at each leaf.
// {"a": {"b": [1, 2]}, "c": null} gives a%5Bb%5D%5B%5D=1&a%5Bb%5D%5B%5D=2&c: the brackets are
// escaped with the rest of the key. An empty object or list writes nothing.
void appendPairs(std::string& out, const std::string& key, const nlohmann::json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      appendPairs(out, key.empty() ? it.key() : key + "[" + it.key() + "]", it.value());
    }
    return;
  }
  if (value.is_array()) {
    for (const auto& element : value) appendPairs(out, key + "[]", element);
    return;
  }
  if (!out.empty()) out += '&';
  out += HTTPRequestSerializer::percentEscape(key);
  if (!value.is_null()) {
    out += '=';
    out += HTTPRequestSerializer::percentEscape(scalarText(value));
  }
}

}  // namespace

std::shared_ptr<HTTPRequestSerializer> HTTPRequestSerializer::serializer() {
  return std::make_shared<HTTPRequestSerializer>();
}

void HTTPRequestSerializer::setValue(const std::optional<std::string>& value, const std::string& field) {
  setHeaderField(headers_, value, field);
}

std::optional<std::string> HTTPRequestSerializer::valueForHTTPHeaderField(const std::string& field) const {
  return headerField(headers_, field);
}

std::string HTTPRequestSerializer::percentEscape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The bytes must be unsigned: a negative char would make `c >> 4` a negative index into kHex. A
  // two-byte letter gives two escapes, such as %C3%A9 for é.
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string HTTPRequestSerializer::queryStringFromParameters(const nlohmann::json& parameters) {
  std::string out;
  if (parameters.is_object()) appendPairs(out, "", parameters);
  return out;
}

Error HTTPRequestSerializer::encodingError(const std::string& reason) {
  return Error(kRequestSerializationErrorDomain, kURLErrorCannotDecodeContentData,
               {{kLocalizedDescriptionKey, std::string("Request encoding failed: ") + reason}});
}

bool HTTPRequestSerializer::encodesParametersInURI(const std::string& method) const {
  // The match is exact, letter case included.
  return uriMethods_.count(method) > 0;
}

URLRequest HTTPRequestSerializer::applyOptions(const URLRequest& request) const {
  URLRequest out = request;
  for (const auto& [field, value] : headers_) {
    // Only gaps are filled, while the time-out, cache policy and cookie setting below replace
    // whatever the request carried.
    if (!out.valueForHTTPHeaderField(field)) out.setValue(value, field);
  }
  out.setTimeoutInterval(timeout_);
  out.setCachePolicy(cachePolicy_);
  out.setHTTPShouldHandleCookies(handleCookies_);
  return out;
}

std::optional<URLRequest> HTTPRequestSerializer::withQuery(URLRequest request, const nlohmann::json& parameters,
                                                           std::optional<Error>* error) {
  if (parameters.is_null()) return request;
  if (!parameters.is_object()) {
    if (error) *error = encodingError("parameters must be a dictionary");
    return std::nullopt;
  }
  const std::string query = queryStringFromParameters(parameters);
  // An empty object leaves the address as it was, with no trailing "?".
  if (!query.empty()) {
    std::string url = request.url();
    // Keep a fragment after the query.
    const std::size_t hash = url.find('#');
    std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
    // The fragment is cut off before the search for "?", so a question mark inside it is not taken
    // for a query. Adding a=2 to "/p?x=1#top" gives "/p?x=1&a=2#top".
    if (hash != std::string::npos) url.erase(hash);
    url += (url.find('?') == std::string::npos ? "?" : "&") + query + fragment;
    request.setURL(std::move(url));
  }
  return request;
}

std::optional<URLRequest> HTTPRequestSerializer::requestWithMethod(const std::string& method,
                                                                   const std::string& urlString,
                                                                   const nlohmann::json& parameters,
                                                                   std::optional<Error>* error) const {
  if (!web_address::isWebAddress(urlString)) {
    if (error) {
      *error =
          Error(kURLErrorDomain, kURLErrorBadURL,
                {{kLocalizedDescriptionKey, std::string("unsupported URL")}, {kErrorFailingURLStringKey, urlString}});
    }
    return std::nullopt;
  }
  URLRequest request(urlString);
  request.setHTTPMethod(method);
  return requestBySerializingRequest(request, parameters, error);
}

std::optional<URLRequest> HTTPRequestSerializer::requestBySerializingRequest(const URLRequest& request,
                                                                             const nlohmann::json& parameters,
                                                                             std::optional<Error>* error) const {
  URLRequest out = applyOptions(request);
  if (encodesParametersInURI(out.httpMethod())) return withQuery(std::move(out), parameters, error);
  if (parameters.is_null()) return out;
  if (!parameters.is_object()) {
    if (error) *error = encodingError("parameters must be a dictionary");
    return std::nullopt;
  }
  // Checked after applyOptions, so a content type from either the request or the encoder's headers
  // is kept.
  if (!out.valueForHTTPHeaderField("Content-Type")) {
    out.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
  }
  // An empty object still gets the content type and an empty body, unlike null, which returned
  // above.
  out.setHTTPBody(queryStringFromParameters(parameters));
  return out;
}

}  // namespace quor::platform
