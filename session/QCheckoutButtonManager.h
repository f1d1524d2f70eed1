#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "records/QErrorCodes.h"

namespace quor::platform {
class Image;
}

namespace quor {

class QuorCheckoutButton;

// Prepares the merchant's checkout button and keeps its picture current: refuses too old a
// system, picks the default or the cached personalised picture, starts the supported-version
// fetch, enables, disables or hides the button by the merchant status, fetches the personalised
// picture for a remembered customer and keeps the card art of the last card used. Class
// operations only.
class QCheckoutButtonManager {
 public:
  using FetchCompletion = std::function<void(bool ok, std::optional<platform::Error> error)>;
  // Produces the supported-versions document, or an error, through its completion.
  using Fetcher =
      std::function<void(std::function<void(std::optional<nlohmann::json>, std::optional<platform::Error>)>)>;

  static constexpr const char* kQSDKVersionCheckError = "QSDKVersionCheckError";
  static constexpr const char* kQUnsupportedOSVersion = "6.1.6";
  static constexpr std::int64_t kUnsupportedOSErrorCode = kQErrorUnsupportedSystemVersion;

  static void setQuorBtnColor(const std::optional<std::string>& color);
  static std::optional<std::string> quorBtnColor();

  // The button set-up run on the button's first turn. The completion (enabled) is not called
  // when the system is too old.
  static void setupButtonWithCompletionHandler(const std::shared_ptr<QuorCheckoutButton>& button,
                                               std::function<void(bool enabled)> completion);
  // Merchant status to button: true for 100, 104 and 105; 102 hides the button, 103 shows it
  // disabled. A null button only gets the answer.
  static bool setupButton(const std::shared_ptr<QuorCheckoutButton>& button, std::int32_t merchantStatus);

  // Runs the previous-crash check and the device-information upload first, on every call.
  static void fetchSupportedSDKVersions(FetchCompletion completion);
  static void makeSDKVersionCall();

  // The personalised button picture for a remembered customer.
  static void fetchDynamicCheckoutButton();
  static void fetchDynamicCheckoutButton(const nlohmann::json& params);
  // The parameters of the personalised-picture request.
  static nlohmann::json dynamicCheckoutButtonParameters();

  static std::shared_ptr<platform::Image> defaultCheckoutButtonImageForButton(
      const std::shared_ptr<QuorCheckoutButton>& button);
  static std::shared_ptr<platform::Image> cachedCheckoutButtonImageForButton(
      const std::shared_ptr<QuorCheckoutButton>& button);
  static std::shared_ptr<platform::Image> getCachedQXOButtonImage();
  // The stored card art of the last card used.
  static std::shared_ptr<platform::Image> getCachedButtonImage();
  static bool hasCachedButtonImage();

  // Stores (save) or clears the personalised picture off the main thread, then has the button
  // show the picture on the main queue.
  static void updateCheckoutButton(const std::shared_ptr<QuorCheckoutButton>& button,
                                   const std::shared_ptr<platform::Image>& image, bool saveImage);
  static void saveButtonImage(const std::shared_ptr<platform::Image>& image);
  static void clearDynamicButtonImage();

  // Downloads and stores the card art; the completion is not called.
  static void saveCardArtImageWithURL(const std::string& url, std::function<void()> completion);
  // Hands the stored card art (none when the merchant suppresses it) to the button on screen.
  static void updateExpressCheckoutButton();
  static void clearCardArtImage(std::function<void(bool)> completion);
  // The customer's default card is gone: the personalised picture is forgotten and the button on
  // screen is drawn again without it (the card art is cleared apart, for a Quor card only).
  static void clearPersonalisedButton();

  // Replaces the service request of the version fetch (tests); null restores it.
  static void setSupportedVersionsFetcher(Fetcher fetcher);
};

}  // namespace quor
