/*
 * Stacks a picture, a GO label, a spinner and a moving sheen in one view, and turns gestures into
 * calls on the panel it holds weakly. The layers are built when the first picture is set, and
 * until then showGoLabel and showSpinner change nothing. The dynamic flag must be set before the
 * picture, because setting the picture reads it to start or stop the sheen. A sheen sweep
 * schedules a timer when it ends, and that timer starts the next sweep.
 */
#include "session/express/QCardArtView.h"

#include "platform/base/Timer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/express/QuorExpressCheckoutActionDelegate.h"
#include "text/QLocalizedString.h"
#include "text/Rotate.h"
#include "text/SDKImage.h"
#include "ui/QuorFonts.h"

namespace quor {

namespace {

const platform::Color kGoBackground = platform::Color::rgb255(247, 182, 0, 0.9);
const platform::Color kGoText = platform::Color::rgb255(26, 31, 113, 1);

// "OpenSans-Bold" 18; when the system lacks it, the bundle's file at 20.
platform::Font goLabelFont() {
  if (auto font = platform::Font::fontWithName("OpenSans-Bold", 18)) return *font;
  if (auto font = QuorFonts::loadQuorFontWithName("OpenSans-Bold", "OpenSans-Bold", "ttf", 20)) return *font;
  return platform::Font::boldSystemFontOfSize(20);
}

}  // namespace

// The constructor alone gives a card without rounded corners or gestures; the set-up here
// completes it.
std::shared_ptr<QCardArtView> QCardArtView::create(platform::Rect frame) {
  auto card = std::make_shared<QCardArtView>(frame);
  card->initwithDefaultValues();
  return card;
}

QCardArtView::QCardArtView(platform::Rect frame) : platform::View(frame) {}

QCardArtView::~QCardArtView() {
  if (sheenEffectTimer_) sheenEffectTimer_->invalidate();
}

void QCardArtView::initwithDefaultValues() {
  layer().cornerRadius = 5;
  // The sheen rests one card width outside the left edge, so without clipping it would show beside
  // the card.
  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  // The card owns its recognisers, so they may call it directly.
  addGestureRecognizer(
      std::make_shared<platform::PanGestureRecognizer>(this, [this](platform::GestureRecognizer& r) { handlePan(r); }));
  addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, [this](platform::GestureRecognizer& r) { handleTap(r); }));
  // A long press shares the tap's handler, which does not look at the recogniser's state.
  addGestureRecognizer(std::make_shared<platform::LongPressGestureRecognizer>(
      this, [this](platform::GestureRecognizer& r) { handleTap(r); }));
}

bool QCardArtView::isSheenTimerRunning() const { return sheenEffectTimer_ && sheenEffectTimer_->isValid(); }

// ---------------------------------------------------------------- picture

void QCardArtView::setQcardArtImage(const std::shared_ptr<platform::Image>& image) {
  image_ = image;
  setImageView();
}

void QCardArtView::setImageView() {
  const platform::Rect whole(0, 0, bounds().width(), bounds().height());
  // The view is made once at the bounds of that moment; later pictures replace just its image.
  if (!imageView_) {
    imageView_ = std::make_shared<platform::ImageView>(whole);
    addSubview(imageView_);
  }
  imageView_->setImage(image_);
  // Subviews added later lie on top, so the label and the spinner are built after the picture
  // view, and the sheen after them. The label is hidden again on every picture change, while a
  // spinner that is already showing is left as it is.
  setGoLabel();
  setSpinneronView();
  if (isDynamicCardArt_) {
    showSheenEffect();
  } else {
    stopSheen();
  }
}

void QCardArtView::setGoLabel() {
  if (!label_) {
    label_ = std::make_shared<platform::Label>(platform::Rect(0, 0, bounds().width(), bounds().height()));
    addSubview(label_);
  }
  label_->setText(QLocalizedString::localizedStringForKey("GO"));
  label_->setFont(goLabelFont());
  label_->setTextColor(kGoText);
  label_->setBackgroundColor(kGoBackground);
  label_->setTextAlignment(platform::TextAlignment::Center);
  label_->setHidden(true);
}

void QCardArtView::setSpinneronView() {
  if (spinnerView_) return;
  const double w = bounds().width(), h = bounds().height();
  spinnerView_ = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
  spinnerView_->setBackgroundColor(kGoBackground);
  // Half the card's size and centred: a card 80 wide and 60 high gets the loader at (20, 15), 40
  // wide and 30 high.
  animatingImage_ = std::make_shared<platform::ImageView>(platform::Rect(w / 4, h / 4, w / 2, h / 2));
  animatingImage_->setImage(SDKImage::sdkImageNamed("loader.png"));
  spinnerView_->addSubview(animatingImage_);
  spinnerView_->setHidden(true);
  addSubview(spinnerView_);
}

// ---------------------------------------------------------------- GO, spinner, sheen

void QCardArtView::showGoLabel(bool show) {
  if (label_) label_->setHidden(!show);
  if (isDynamicCardArt_ && sheenImage_) sheenImage_->setAlpha(show ? 0.7 : 0.9);
}

void QCardArtView::showSpinner(bool show) {
  if (!spinnerView_) return;
  if (show) {
    // The spinner takes the place of GO. Hiding the spinner later does not bring GO back; that
    // needs showGoLabel(true).
    if (label_) label_->setHidden(true);
    spinnerView_->setHidden(false);
    Rotate::rotate360WithDuration(*animatingImage_, 1, 0);
  } else {
    spinnerView_->setHidden(true);
    Rotate::stopAllAnimations(*animatingImage_);
  }
}

// Sweeps the sheen from one width left of the picture to one width right of it: for a picture 80
// wide at x 0, from -80 to 80.
void QCardArtView::showSheenEffect() {
  if (!imageView_) return;
  const platform::Rect f = imageView_->frame();
  const platform::Rect start(f.x() - f.width(), f.y(), f.width(), f.height());
  if (!sheenImage_) {
    sheenImage_ = std::make_shared<platform::ImageView>(start);
    sheenImage_->setImage(SDKImage::sdkImageNamed("sheen.png"));
    addSubview(sheenImage_);
  }
  // The last sweep left the sheen at the right, so it goes back to the start before it is animated
  // again.
  sheenImage_->setFrame(start);
  std::weak_ptr<QCardArtView> weakSelf = std::static_pointer_cast<QCardArtView>(shared_from_this());
  // The animation block holds the sheen view itself, so it needs no pointer to the card.
  auto sheen = sheenImage_;
  platform::View::animateWithDuration(
      kSheenDuration, [sheen, f] { sheen->setFrame(platform::Rect(f.x() + f.width(), f.y(), f.width(), f.height())); },
      [weakSelf](bool) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The timer is replaced after each sweep, so the wait counts from the sweep's end: 0.7
        // seconds of movement plus 5 of rest put 5.7 seconds between two starts.
        if (self->sheenEffectTimer_) self->sheenEffectTimer_->invalidate();
        self->sheenEffectTimer_.reset();
        // The card may have been given a static picture during the sweep; then no further sweep is
        // scheduled.
        if (!self->isDynamicCardArt_) return;
        // Held weakly: the sheen does not keep a card alive that its panel let go.
        self->sheenEffectTimer_ = platform::Timer::scheduledTimer(kSheenInterval, true, [weakSelf](platform::Timer&) {
          if (auto card = weakSelf.lock()) card->showSheenEffect();
        });
      });
}

void QCardArtView::stopSheen() {
  if (sheenEffectTimer_) sheenEffectTimer_->invalidate();
  sheenEffectTimer_.reset();
  if (sheenImage_) Rotate::stopAllAnimations(*sheenImage_);
}

void QCardArtView::didMoveToWindow() {
  platform::View::didMoveToWindow();
  // Off screen the sheen stops; back on screen a dynamic card sweeps again.
  if (!window()) {
    if (sheenEffectTimer_) sheenEffectTimer_->invalidate();
    // Dropping the pointer matters as well as invalidating: the branch below restarts the sheen
    // only when no timer is held.
    sheenEffectTimer_.reset();
  } else if (isDynamicCardArt_ && imageView_ && !sheenEffectTimer_) {
    showSheenEffect();
  }
}

// ---------------------------------------------------------------- gestures

void QCardArtView::handleTap(platform::GestureRecognizer& /*recognizer*/) {
  if (auto panel = delegate()) panel->moveCardToRight();
}

void QCardArtView::handlePan(platform::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<platform::PanGestureRecognizer*>(&recognizer);
  auto container = superview();
  // A card outside a container has no width to measure against, so the drag is ignored.
  if (!pan || !container) return;
  const double wc = container->bounds().width();
  const platform::Rect f = frame();
  using State = platform::GestureRecognizer::State;
  if (recognizer.state() == State::Changed) {
    const double t = pan->translationInView(container.get()).x;
    // Both clamped cases leave the translation as it is, so at an edge the finger must first come
    // back by the distance it overshot before the card follows again.
    if (f.x() + t < 0) {
      setFrame(platform::Rect(0, f.y(), f.width(), f.height()));
    } else if (f.maxX() + t > wc) {
      setFrame(platform::Rect(wc - f.width(), f.y(), f.width(), f.height()));
    } else {
      // The logo fades as the card's right edge nears the container's. With a container 320 wide,
      // a right edge at 80 gives 0.75 and one at 240 gives 0.25.
      const float alpha = 1.0f - static_cast<float>(f.maxX() / wc);
      if (auto panel = delegate()) panel->setTransparencyForLogo(alpha);
      setCenter({center().x + t, center().y});
      // Zeroed so that the next callback reports just the new distance; otherwise the movement
      // already applied would be added again.
      pan->setTranslation({0, 0}, container.get());
    }
  } else if (recognizer.state() == State::Ended) {
    std::weak_ptr<QCardArtView> weakSelf = std::static_pointer_cast<QCardArtView>(shared_from_this());
    // The card's centre decides: in a container 320 wide it must be past 240 to settle at the
    // right, otherwise the card goes home.
    if (center().x > wc * 3 * 0.25) {
      platform::View::animateWithDuration(
          kPanSettleDuration, [this, f, wc] { setFrame(platform::Rect(wc - f.width(), f.y(), f.width(), f.height())); },
          [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            // An alpha of 0 makes the panel run its own move to the right, which opens the
            // password entry.
            if (auto panel = self->delegate()) panel->setTransparencyForLogo(0);
            self->setUserInteractionEnabled(false);
          });
    } else {
      // The container's origin is used as the card's home; the panel puts that container at (0,
      // 0), so the card lands in its top left corner.
      const platform::Rect home = container->frame();
      platform::View::animateWithDuration(
          kPanSettleDuration, [this, f, home] { setFrame(platform::Rect(home.x(), home.y(), f.width(), f.height())); },
          [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto panel = self->delegate()) panel->setTransparencyForLogo(1);
            self->setUserInteractionEnabled(true);
          });
    }
  }
}

// ---------------------------------------------------------------- dump

void QCardArtView::describeAttributes(std::vector<std::string>& out) const {
  platform::View::describeAttributes(out);
  if (image_) out.push_back("image=" + image_->name());
  if (isDynamicCardArt_) out.push_back("dynamic");
  if (label_ && !label_->isHidden()) out.push_back("GO");
  if (spinnerView_ && !spinnerView_->isHidden()) out.push_back("spinner");
}

}  // namespace quor
