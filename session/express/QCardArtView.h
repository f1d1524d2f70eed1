#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {
class GestureRecognizer;
class Image;
class ImageView;
class Label;
class Timer;
}  // namespace quor::platform

namespace quor {

class QuorExpressCheckoutActionDelegate;

// The card picture of the express panel (1.4 times as wide as high): the customer's card art
// (dynamic, with a sheen every 5 seconds) or a default chevron, a GO label while a password is
// typed and a spinner while a sign-in runs. Pans, taps and long presses become calls on the
// panel. Main thread only.
class QCardArtView : public platform::View {
 public:
  static constexpr double kSheenDuration = 0.7;
  static constexpr double kSheenInterval = 5;
  static constexpr double kPanSettleDuration = 0.2;

  // The platform initialisation with the set-up (recognisers need the shared view).
  static std::shared_ptr<QCardArtView> create(platform::Rect frame);
  explicit QCardArtView(platform::Rect frame);
  ~QCardArtView() override;
  std::string className() const override { return "QCardArtView"; }

  void setQcardArtImage(const std::shared_ptr<platform::Image>& image);
  void showGoLabel(bool show);
  void showSpinner(bool show);

  bool isDynamicCardArt() const { return isDynamicCardArt_; }
  void setIsDynamicCardArt(bool dynamic) { isDynamicCardArt_ = dynamic; }
  void setQuorExpressCheckoutActiondelegate(const std::shared_ptr<QuorExpressCheckoutActionDelegate>& delegate) {
    delegate_ = delegate;
  }

  // Its subviews, for the panel and tests.
  const std::shared_ptr<platform::Image>& image() const { return image_; }
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }
  const std::shared_ptr<platform::View>& spinnerView() const { return spinnerView_; }
  const std::shared_ptr<platform::ImageView>& animatingImage() const { return animatingImage_; }
  const std::shared_ptr<platform::ImageView>& sheenImage() const { return sheenImage_; }
  bool isSheenTimerRunning() const;

  void handlePan(platform::GestureRecognizer& recognizer);
  void handleTap(platform::GestureRecognizer& recognizer);
  void showSheenEffect();

  void didMoveToWindow() override;
  // The dump shows the picture, "dynamic", and GO or the spinner while they show.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  void initwithDefaultValues();
  void setImageView();
  void setGoLabel();
  void setSpinneronView();
  void stopSheen();
  std::shared_ptr<QuorExpressCheckoutActionDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<platform::Image> image_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> label_;
  std::shared_ptr<platform::View> spinnerView_;
  std::shared_ptr<platform::ImageView> animatingImage_;
  std::shared_ptr<platform::ImageView> sheenImage_;
  std::shared_ptr<platform::Timer> sheenEffectTimer_;
  bool isDynamicCardArt_ = false;
  std::weak_ptr<QuorExpressCheckoutActionDelegate> delegate_;
};

}  // namespace quor
