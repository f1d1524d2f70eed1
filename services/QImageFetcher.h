#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/http/URLRequest.h"

namespace quor::platform {
class Image;
}

namespace quor {

// The one way the checkout fetches a picture: the merchant's header image and logo, the
// personalised checkout button and the card art. Their addresses come from the service, so the
// request goes out only over https (plain http only on the loopback interface, for the local
// service stand-in), carries no session token, device identifier or cookie, is refused above a
// size limit and gives up after a time-out. It is background traffic: no picture takes the connection
// a request the customer waits for would find. The transfer and the decoding run off the main
// thread; the answer comes back on the main queue, exactly once, never inside the call.
class QImageFetcher {
 public:
  // `picture` is null when the answer was not a picture; `bytes` is the answer as received
  // (empty after a failure); `error` is absent on success.
  using Completion = std::function<void(std::shared_ptr<platform::Image> picture, std::string bytes,
                                        std::optional<platform::Error> error)>;
  // Stands in for the transfer (tests, fuzzing): gets the full address, answers through the
  // completion on the main thread.
  using Transport = std::function<void(const std::string& url, Completion completion)>;

  // Larger answers are refused: a picture the checkout shows is a few hundred kilobytes at most.
  static constexpr std::size_t kMaxImageBytes = 4u * 1024u * 1024u;
  // A picture whose header claims a longer side is refused before it is decoded (kTooLargeCode):
  // no card, logo or header image needs more. Decoding runs off the transfer thread.
  static constexpr std::uint32_t kMaxPictureSide = 2048;
  // Seconds without progress before the fetch fails.
  static constexpr double kTimeoutSeconds = 30;
  // The platform's codes ("NSURLErrorDomain") for an address that is not secure and for an
  // answer above the size limit.
  static constexpr long kInsecureAddressCode = -1022;
  static constexpr long kTooLargeCode = -1103;

  // Fetches `address` with `query` (a JSON object; null for none) added to its query string.
  static void fetch(const std::string& address, const nlohmann::json& query, Completion completion);
  static bool isAllowedAddress(const std::string& address);

  // Card art comes only from the configured image hosts: the setting "CARD_ART_HOSTS" (host
  // names separated by commas or blanks; default the service's image host and the loopback names
  // of the local stand-in) and the backend's own hosts. Any other address, also as the end of a
  // redirect (each hop is checked before it is followed), fails with kUnlistedHostCode; nothing is
  // sent to it.
  static constexpr const char* kSettingCardArtHosts = "CARD_ART_HOSTS";
  static constexpr const char* kDefaultCardArtHosts = "images.quor-riduvori.example, localhost, 127.0.0.1, ::1";
  static constexpr long kUnlistedHostCode = -1022;
  static bool isCardArtAddress(const std::string& address);
  static void fetchCardArt(const std::string& address, Completion completion);

  // Null restores the transfer. The address rule still applies before the stand-in is asked.
  static void setTransportForTests(Transport transport);

 private:
  // `redirectRule`, when given, judges every redirect before it is followed and the address the
  // answer came from.
  static void fetchChecked(const std::string& address, const nlohmann::json& query, Completion completion,
                           platform::URLRequest::RedirectRule redirectRule);
};

}  // namespace quor
