#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor::platform {
class Image;
}

namespace quor {

class QuorCheckoutButton;

// Prepares the merchant's checkout button: supported-version fetch, merchant status to button
// state, the cached button picture. Class operations only.
//
// Minimal for now: the version fetch goes through a replaceable fetcher (none installed
// means the fetch fails as "other failure"), and no picture is cached yet.
class QCheckoutButtonManager {
 public:
  using FetchCompletion = std::function<void(bool ok, std::optional<platform::Error> error)>;
  // Produces the supported-versions document, or an error, through its completion.
  using Fetcher = std::function<void(std::function<void(std::optional<nlohmann::json>, std::optional<platform::Error>)>)>;

  static constexpr const char* kQSDKVersionCheckError = "QSDKVersionCheckError";

  static void fetchSupportedSDKVersions(FetchCompletion completion);
  static void makeSDKVersionCall();
  // YES for merchant statuses 100, 104 and 105.
  static bool setupButton(const std::shared_ptr<QuorCheckoutButton>& button, std::int32_t merchantStatus);
  static std::shared_ptr<platform::Image> getCachedButtonImage();
  // Refreshes the express panel's button picture; gains its body with the express panel.
  static void updateExpressCheckoutButton();

  static void setSupportedVersionsFetcher(Fetcher fetcher);
};

}  // namespace quor
