#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Export.h"

namespace quor::platform {
class Image;
}

namespace quor {

class QuorLibraryDelegate;

// The entry for a merchant that draws its own checkout button.
class QUOR_EXPORT QuorCheckout : public std::enable_shared_from_this<QuorCheckout> {
 public:
  using Completion = std::function<void(std::optional<platform::Error>)>;
  // The options are handed along and never read.
  using Options = std::any;

  static std::shared_ptr<QuorCheckout> sharedInstance();

  void invokeQuorCheckout(Completion completion, Options options, const std::shared_ptr<QuorLibraryDelegate>& delegate);
  // Starts the checkout 0.1 s later.
  void invokeQUORSDK(Options options);
  void startCheckoutDirectly(Options options);

  // The personalised button picture, else the bundle's standard one.
  std::shared_ptr<platform::Image> fetchCardArtImage();
  bool isCustomCardArt();
  void setCustomizationURL(const std::optional<std::string>& launchText);
  void changeEnvironment();

  std::shared_ptr<QuorLibraryDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<QuorLibraryDelegate>& delegate) { delegate_ = delegate; }

  static constexpr const char* kStandardCardArt = "QUC_StandardPOS_98x62.png";
  static constexpr const char* kIntegrationProblem = "Quor Riduvori integration problem";

  QuorCheckout() = default;

 private:
  std::weak_ptr<QuorLibraryDelegate> delegate_;
};

}  // namespace quor
