/*
 * Lays an error banner over a content view and lets the customer lower it to a strip along the
 * bottom edge and raise it again. The message setters feed updateErrorText, which fills the label
 * and reveals the banner; a press on a button, or a tap on the strip, starts a drop or a raise
 * made of two slides in a row. Position, height and label insets live in constraint constants,
 * which the slides change and layoutSubviews turns into frames. sharedInit creates all of these,
 * so initWithFrame has to be used before the rest works.
 */
#include "flows/review/QCarouselErrorView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"

namespace quor {

using platform::LayoutConstraint;
using platform::Rect;
using Attr = LayoutConstraint::Attribute;

namespace {

// Ties first.a to second.b * multiplier + constant. An inset from a trailing or bottom edge is
// therefore a negative constant, and layoutSubviews flips the sign back.
std::shared_ptr<LayoutConstraint> constraint(const std::shared_ptr<platform::View>& first, Attr a,
                                             const std::shared_ptr<platform::View>& second, Attr b, double constant,
                                             double multiplier = 1) {
  return LayoutConstraint::constraintWithItem(first, a, LayoutConstraint::Relation::Equal, second, b, multiplier,
                                              constant);
}

}  // namespace

std::shared_ptr<QCarouselErrorView> QCarouselErrorView::initWithFrame(Rect frame) {
  auto view = std::make_shared<QCarouselErrorView>(frame);
  view->sharedInit();
  return view;
}

QCarouselErrorView::QCarouselErrorView(Rect frame) : View(frame) {}

unsigned QCarouselErrorView::intFromHexString(const std::string& hex) {
  std::string digits = !hex.empty() && hex.front() == '#' ? hex.substr(1) : hex;
  // Counting the digits first keeps strtoul from accepting what it otherwise would, such as
  // leading spaces, a sign or a 0x prefix. Reading stops at the first other character, so "12G4"
  // gives 0x12 = 18, and the cap of 8 digits keeps the value within 32 bits.
  std::size_t used = 0;
  while (used < digits.size() && used < 8 && std::isxdigit(static_cast<unsigned char>(digits[used]))) ++used;
  if (used == 0) return 0;
  return static_cast<unsigned>(std::strtoul(digits.substr(0, used).c_str(), nullptr, 16));
}

// "DA5643" gives red 218, green 86 and blue 67. With eight digits the top two are dropped, as
// opacity comes from alpha alone. Three-digit shorthand is not expanded: "FFF" is read as 0x000FFF
// and gives 0, 15, 255.
platform::Color QCarouselErrorView::colorWithHexString(const std::string& hex, double alpha) {
  unsigned value = intFromHexString(hex);
  return platform::Color::rgb255(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                                 static_cast<int>(value & 0xFF), alpha);
}

void QCarouselErrorView::sharedInit() {
  // Needs a shared pointer to own the view already, which is why this work is not in the
  // constructor.
  auto self = shared_from_this();
  errorView_ = std::make_shared<platform::View>();
  errorLabel_ = std::make_shared<platform::Label>();
  errorDismissButton_ = std::make_shared<platform::Button>();
  errorRiseButton_ = std::make_shared<platform::Button>();
  errorLabelInset_ = 7.0;
  buttonInset_ = 4.0;
  buttonSize_ = 30.0;
  storedErrorMessage_ = "";
  defaultErrorMessage_ = "Not available";
  setSpecificErrorMessage("");
  setShortErrorMessage("Not available");

  errorView_->addSubview(errorLabel_);
  errorView_->addSubview(errorDismissButton_);
  errorView_->addSubview(errorRiseButton_);
  // Keeps the banner drawn above the content whatever the order of the subviews.
  errorView_->layer().zPosition = 1;
  addSubview(errorView_);

  errorHeightConstraint_ = constraint(errorView_, Attr::Height, self, Attr::Height, 0);
  errorTopConstraint_ = constraint(errorView_, Attr::Top, self, Attr::Top, 0);
  addConstraint(constraint(errorView_, Attr::Width, self, Attr::Width, 0));
  addConstraint(errorHeightConstraint_);
  addConstraint(constraint(errorView_, Attr::Leading, self, Attr::Leading, 0));
  addConstraint(errorTopConstraint_);
  errorLabelRightConstraint_ = constraint(errorLabel_, Attr::Trailing, errorView_, Attr::Trailing, -errorLabelInset_);
  errorLabelBottomConstraint_ = constraint(errorLabel_, Attr::Bottom, errorView_, Attr::Bottom, -errorLabelInset_);
  errorLabelLeftConstraint_ = constraint(errorLabel_, Attr::Leading, errorView_, Attr::Leading, errorLabelInset_);
  errorLabelTopConstraint_ = constraint(errorLabel_, Attr::Top, errorView_, Attr::Top, errorLabelInset_);
  for (auto& c :
       {errorLabelRightConstraint_, errorLabelBottomConstraint_, errorLabelLeftConstraint_, errorLabelTopConstraint_})
    errorView_->addConstraint(c);

  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  errorView_->setBackgroundColor(colorWithHexString("DA5643", 0.85));
  errorView_->setClipsToBounds(true);
  errorView_->setUserInteractionEnabled(true);
  // Hidden until updateErrorText receives a message that is not empty.
  errorView_->setHidden(true);
  errorLabel_->setTextColor(platform::Color::whiteColor());
  errorLabel_->setFont(platform::Font("Helvetica-Bold", 10));
  errorLabel_->setTextAlignment(platform::TextAlignment::Center);
  errorLabel_->setNumberOfLines(0);
  errorLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  errorLabel_->setUserInteractionEnabled(false);
  errorLabel_->setAdjustsFontSizeToFitWidth(true);
  errorLabel_->setMinimumScaleFactor(2.0);
  // The close picture sits in a 9 by 9 corner of the 30-point button.
  double far = buttonSize_ - 9 - buttonInset_;
  // The far sides are inset by 30 - 9 - 4 = 17 and the near ones by 4, which leaves 30 - 17 - 4 =
  // 9 for the picture each way, while the whole 30 points take the touch.
  errorDismissButton_->setImageEdgeInsets({buttonInset_, far, far, buttonInset_});
  errorDismissButton_->setImage(SDKImage::sdkImageNamed("carousel_errormessage_close_button.png"));
  errorDismissButton_->setContentMode(platform::ContentMode::ScaleAspectFit);
  errorDismissButton_->setAccessibilityLabel(localized("Close"));
  errorRiseButton_->setImage(SDKImage::sdkImageNamed("carousel_errormessage_open_button.png"));
  errorRiseButton_->setContentMode(platform::ContentMode::ScaleAspectFit);
  errorRiseButton_->setAccessibilityLabel(localized("Open"));
  // The view owns the buttons and the tap recognizer, and they own these handlers. A strong
  // pointer in a handler would close a cycle and the view would not be freed.
  std::weak_ptr<QCarouselErrorView> weak = std::static_pointer_cast<QCarouselErrorView>(self);
  auto pressed = [weak](platform::Control&) {
    if (auto s = weak.lock()) s->errorButtonPressed();
  };
  errorDismissButton_->addTarget(this, pressed, platform::kControlEventTouchUpInside, "errorButtonPressed");
  errorRiseButton_->addTarget(this, pressed, platform::kControlEventTouchUpInside, "errorButtonPressed");
  errorRiseButton_->setEnabled(false);
  errorRiseButton_->setHidden(true);

  // Placeholder text for the label while the banner is hidden; the next call of a message setter
  // replaces the stored text.
  storedErrorMessage_ = "Specific Error message";
  shouldChangeErrorMessageByShowingDefaultMessage(false);
  // Made here but attached to the banner only while it is lowered.
  errorTap_ = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer&) {
    if (auto s = weak.lock()) s->errorButtonPressed();
  });
}

void QCarouselErrorView::addContentView(const std::shared_ptr<platform::View>& view) { insertSubviewAtIndex(view, 0); }

void QCarouselErrorView::setSpecificErrorMessage(const std::string& message) {
  specificErrorMessage_ = message;
  updateErrorText();
}

void QCarouselErrorView::setShortErrorMessage(const std::string& message) {
  shortErrorMessage_ = message;
  updateErrorText();
}

// The line count also serves as a mark of which text is showing: 0 (no limit) for the full
// message, 1 for the short one. updateErrorText relies on it.
void QCarouselErrorView::shouldChangeErrorMessageByShowingDefaultMessage(bool showDefault) {
  if (!errorLabel_) return;
  errorLabel_->setText(showDefault ? defaultErrorMessage_ : storedErrorMessage_);
  errorLabel_->setTextAlignment(platform::TextAlignment::Center);
  errorLabel_->setNumberOfLines(showDefault ? 1 : 0);
}

void QCarouselErrorView::updateErrorText() {
  // Stored even when the label is not changed, so a message that arrives while the banner is
  // lowered appears when it is raised. An empty message changes nothing but this stored text.
  storedErrorMessage_ = specificErrorMessage_;
  if (specificErrorMessage_.empty() || !errorLabel_) return;
  // A line count of 0 means the full message is on show, so the label may be overwritten. With the
  // short text showing, this step is skipped.
  if (errorLabel_->numberOfLines() == 0) {
    errorLabel_->setText(specificErrorMessage_);
    auto banner = errorView_;
    View::animateWithDuration(0.25, [banner] { banner->setHidden(false); });
  }
  // A banner the customer lowered keeps its place and its short text (and stays in sight).
  if (!shortErrorMessage_.empty()) {
    // The setters can be called in either order: a short text set before the specific message
    // waits in its own field until a message that is not empty brings it here. An empty short text
    // leaves the earlier default in place.
    defaultErrorMessage_ = shortErrorMessage_;
    if (isLowered()) shouldChangeErrorMessageByShowingDefaultMessage(true);
  }
}

void QCarouselErrorView::setLabelInsets(double inset) {
  errorLabelRightConstraint_->setConstant(-inset);
  errorLabelLeftConstraint_->setConstant(inset);
  errorLabelTopConstraint_->setConstant(inset);
  errorLabelBottomConstraint_->setConstant(-inset);
}

// Moves the banner's top edge to `top` and then calls `completion`, whether or not the animation
// ran to its end. The completion is called without a check, so it must not be empty.
void QCarouselErrorView::slide(double top, std::function<void()> completion) {
  std::weak_ptr<View> weak = weak_from_this();
  auto topConstraint = errorTopConstraint_;
  View::animateWithDuration(
      kSlideSeconds,
      [weak, topConstraint, top] {
        topConstraint->setConstant(top);
        if (auto s = weak.lock()) {
          s->setNeedsLayout();
          s->layoutIfNeeded();
        }
      },
      [completion = std::move(completion)](bool) { completion(); });
}

void QCarouselErrorView::errorButtonPressed() {
  if (!isLowered())
    dropErrorView();
  else
    raiseErrorView();
}

// The first slide takes the banner down by the full height, out of the clipped view. Its contents
// are then switched to the short form, and the second slide brings up a strip of 30 percent. In a
// view 100 high the top goes 0, 100, 70 and the height ends at 100 - 70 = 30.
void QCarouselErrorView::dropErrorView() {
  std::weak_ptr<QCarouselErrorView> weak = std::static_pointer_cast<QCarouselErrorView>(shared_from_this());
  double h = bounds().height();
  moving_ = true;
  // Stops a second press from starting another drop while this one runs. The open button stays
  // disabled until the second slide has ended.
  errorDismissButton_->setEnabled(false);
  slide(h, [weak] {
    auto s = weak.lock();
    if (!s) return;
    // Read again rather than reusing h, so a change of size during the first slide is taken into
    // account.
    double height = s->bounds().height();
    s->errorHeightConstraint_->setConstant(-0.7 * height);
    // The strip is low: at 30 high, insets of 7 would leave only 16 for the text.
    s->setLabelInsets(0);
    // Lets a tap anywhere on the strip raise the banner, since the open button is only 10 by 10.
    s->errorView_->addGestureRecognizer(s->errorTap_);
    s->errorDismissButton_->setHidden(true);
    s->errorRiseButton_->setHidden(false);
    s->shouldChangeErrorMessageByShowingDefaultMessage(true);
    s->slide(0.7 * height, [weak] {
      if (auto s2 = weak.lock()) {
        s2->errorRiseButton_->setEnabled(true);
        s2->moving_ = false;
      }
    });
  });
}

// Mirrors dropErrorView: the strip slides out at the bottom, gets back its full height, insets and
// message, and then rises to the top. The close button is enabled again only at the end.
void QCarouselErrorView::raiseErrorView() {
  std::weak_ptr<QCarouselErrorView> weak = std::static_pointer_cast<QCarouselErrorView>(shared_from_this());
  double h = bounds().height();
  moving_ = true;
  errorRiseButton_->setEnabled(false);
  slide(h, [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->errorHeightConstraint_->setConstant(0);
    s->setLabelInsets(s->errorLabelInset_);
    s->shouldChangeErrorMessageByShowingDefaultMessage(false);
    // Raised, the banner is lowered by its close button alone, so a tap on the message does
    // nothing.
    s->errorView_->removeGestureRecognizer(s->errorTap_);
    s->errorRiseButton_->setHidden(true);
    s->errorDismissButton_->setHidden(false);
    s->slide(0, [weak] {
      if (auto s2 = weak.lock()) {
        s2->errorDismissButton_->setEnabled(true);
        s2->moving_ = false;
      }
    });
  });
}

void QCarouselErrorView::layoutSubviews() {
  if (!errorView_) return;
  Rect b = bounds();
  double top = errorTopConstraint_->constant();
  // The height constant is 0 when raised and negative when lowered. For a view of 150 by 100 the
  // label is 136 by 86 when raised, and fills the strip of 150 by 30 when lowered.
  double height = b.height() + errorHeightConstraint_->constant();
  errorView_->setFrame(Rect(0, top, b.width(), std::max(0.0, height)));
  double left = errorLabelLeftConstraint_->constant(), right = -errorLabelRightConstraint_->constant();
  double labelTop = errorLabelTopConstraint_->constant(), bottom = -errorLabelBottomConstraint_->constant();
  errorLabel_->setFrame(
      Rect(left, labelTop, std::max(0.0, b.width() - left - right), std::max(0.0, height - labelTop - bottom)));
  errorDismissButton_->setFrame(Rect(b.width() - buttonSize_, 0, buttonSize_, buttonSize_));
  // Centred on the banner's height: in a strip of 150 by 30 it sits at x = 136, y = 10.
  errorRiseButton_->setFrame(Rect(b.width() - buttonInset_ - 10, (height - 10) / 2, 10, 10));
}

// Gives an empty string for a hidden banner, which callers use to leave it out. During a drop or a
// raise it says only that the banner is moving, as text and buttons change halfway.
std::string QCarouselErrorView::bannerDescription() const {
  if (!errorView_ || errorView_->isHidden()) return "";
  if (moving_) return "banner=moving";
  std::string out =
      std::string(isLowered() ? "banner=lowered " : "banner=raised ") + quotedForDump(errorLabel_->text());
  // Describes the button that belongs to the current state, so the other one, hidden by then, is
  // not mentioned.
  auto& button = isLowered() ? errorRiseButton_ : errorDismissButton_;
  out += isLowered() ? " open" : " close";
  if (!button->isEnabled()) out += "-disabled";
  return out;
}

void QCarouselErrorView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  if (auto banner = bannerDescription(); !banner.empty()) out.push_back(banner);
}

}  // namespace quor
