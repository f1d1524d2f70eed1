#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "ui/QViewController.h"

namespace quor {

// The shared busy overlay: a spinner on a view over the key window that blocks every touch.
// Show and hide are counted, so overlapping requests keep it up until the last one ends. A screen
// that must stay leavable while it waits (the bar's Cancel and Back usable) raises it with
// showSpinnerKeepingTouches, blocks its own content itself, and lowers it with
// hideSpinnerKeepingTouches; touches are blocked while any plain showSpinner is up.
class QLoadingViewController : public QViewController {
 public:
  QLoadingViewController();

  static std::shared_ptr<QLoadingViewController> sharedInstance();
  // Drops the shared overlay; the next sharedInstance makes a fresh one.
  static void selfDestruct();

  void positionView();
  void showSpinner();
  void hideSpinner();
  void showSpinnerKeepingTouches();
  void hideSpinnerKeepingTouches();

  std::int64_t spinnerLoadCount() const { return spinnerLoadCount_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void setupAccessibilityOnView() override {}
  std::optional<std::string> accessibilityScreenName() override { return std::nullopt; }

 private:
  void raise(bool blocksTouches);
  void lower();
  // Touches go to the window unless a plain show is up.
  void applyTouchBlocking();

  std::int64_t spinnerLoadCount_ = 0;
  std::int64_t touchBlockingCount_ = 0;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
};

}  // namespace quor
