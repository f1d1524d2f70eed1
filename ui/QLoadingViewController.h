#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "ui/QViewController.h"

namespace quor {

// The shared busy overlay: a spinner on a view over the key window that blocks every touch.
// Show and hide are counted, so overlapping requests keep it up until the last one ends.
class QLoadingViewController : public QViewController {
 public:
  QLoadingViewController();

  static std::shared_ptr<QLoadingViewController> sharedInstance();
  // Drops the shared overlay; the next sharedInstance makes a fresh one.
  static void selfDestruct();

  void positionView();
  void showSpinner();
  void hideSpinner();

  std::int64_t spinnerLoadCount() const { return spinnerLoadCount_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void setupAccessibilityOnView() override {}
  std::optional<std::string> accessibilityScreenName() override { return std::nullopt; }

 private:
  std::int64_t spinnerLoadCount_ = 0;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
};

}  // namespace quor
