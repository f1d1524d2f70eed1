/*
 * Runs the express panel: a card slides over the bar and pulls a password field out behind it,
 * with a row of links below. create() sets size and defaults, and the children follow after a
 * delay, so code that can run earlier checks for them. Gestures end in moveCardToRight,
 * moveCardToLeft or settingsClick, which queue an animation and settle the state in its
 * completion. cardMovedToRight_ tells whether the card is open, isSettingsVisible_ whether the row
 * offers the gear or the sign-in link. A timer sends an open card back to the left.
 */
#include "session/express/QuorExpressCheckoutView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Timer.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QLocaleManager.h"
#include "records/QuorLibraryDelegate.h"
#include "services/analytics/QGATracking.h"
#include "session/QCheckoutButtonManager.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "session/express/QCardArtView.h"
#include "session/express/QuorExpressCheckoutButton.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"
#include "ui/PasswordTextView.h"
#include "ui/QuorFonts.h"

namespace quor {

namespace {

constexpr double kGearSize = 25;
constexpr double kKeyboardDelay = 0.1;
const platform::Color kStandardLink = platform::Color::rgb255(50, 50, 160, 1);
const platform::Color kDarkText = platform::Color::rgb255(51, 51, 51, 1);

// Plain ASCII digits only: a plus sign or a space makes the name count as text, and so does an
// empty string.
bool isDecimalDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Character `i` (UTF-16 units) of `text`.
std::string at(const std::string& text, std::size_t i) { return platform::Utf16::substring(text, i, 1); }

// Hides the length as well as the middle: "shopper" becomes "sh**r" and "a" becomes "a****". Two
// characters have their own case, because the general one would show the second character twice.
std::string maskLocalPart(const std::string& local) {
  const std::size_t n = platform::Utf16::length(local);
  if (n == 0) return "****";
  if (n == 1) return at(local, 0) + "****";
  if (n == 2) return platform::Utf16::substring(local, 0, 2) + "***";
  return platform::Utf16::substring(local, 0, 2) + "**" + at(local, n - 1);
}

}  // namespace

// ---------------------------------------------------------------- creation

std::shared_ptr<QuorExpressCheckoutView> QuorExpressCheckoutView::create(platform::Rect frame) {
  auto panel = std::make_shared<QuorExpressCheckoutView>(frame);
  // The constructor passes the frame on unclamped; setFrame applies the minimum width and the
  // fixed height. setupView comes last because it needs the shared pointer that now exists.
  panel->setFrame(frame);
  panel->setupView();
  return panel;
}

QuorExpressCheckoutView::QuorExpressCheckoutView(platform::Rect frame) : platform::View(frame) {}

QuorExpressCheckoutView::~QuorExpressCheckoutView() {
  if (timer_) timer_->invalidate();
  // The keyboard observers are registered under this address, so they must be gone before it
  // becomes invalid.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<QuorExpressCheckoutView> QuorExpressCheckoutView::self() {
  return std::static_pointer_cast<QuorExpressCheckoutView>(shared_from_this());
}

std::weak_ptr<QuorExpressCheckoutView> QuorExpressCheckoutView::weakSelf() { return self(); }

// The queued block holds the panel strongly, so the reference it receives is valid, and the panel
// lives at least until the block has run. The timers hold it weakly instead.
void QuorExpressCheckoutView::later(double seconds, std::function<void(QuorExpressCheckoutView&)> block) {
  auto panel = self();
  platform::DispatchQueue::main().after(seconds, [panel, block = std::move(block)] { block(*panel); });
}

void QuorExpressCheckoutView::setupView() {
  initwithDefaults();
  // The delay lets the creator set the colour and the merchant delegate first; setupChildViews
  // reads both.
  later(kChildrenDelay, [](QuorExpressCheckoutView& panel) { panel.setupChildViews(); });
}

void QuorExpressCheckoutView::initwithDefaults() {
  QGATracking::sharedInstance()->setGAFlow(3);
  // Must be set before the children are built, since setSignInField and setUserId choose their
  // looks by it.
  isSettingsVisible_ = true;
  // The system font is the last resort, so font_ is usable when the sign-in link is measured with
  // it.
  if (auto font = platform::Font::fontWithName("Open Sans", 14)) {
    font_ = *font;
  } else if (auto loaded = QuorFonts::loadQuorFontWithName("Open Sans", "OpenSans-Regular", "ttf", 14)) {
    font_ = *loaded;
  } else {
    font_ = platform::Font::systemFontOfSize(14);
  }
}

void QuorExpressCheckoutView::setColor(const std::string& color) {
  // Any value other than neutral becomes standard. Before the bar exists the colour is just kept,
  // and setupChildViews hands it over.
  color_ = color == QuorCheckoutButton::kColorNeutral ? color : std::string(QuorCheckoutButton::kColorStandard);
  if (expressCheckoutButton_) expressCheckoutButton_->setColor(color_);
}

// ---------------------------------------------------------------- size and interaction

void QuorExpressCheckoutView::setFrame(platform::Rect frame) {
  // The window width wins over the minimum when the two conflict, and the height passed in is
  // replaced by the panel's own.
  frame.size = {std::min(std::max(frame.width(), kMinimumWidth), QSDKManager::sdkWindowWidth()), kHeight};
  platform::View::setFrame(frame);
}

void QuorExpressCheckoutView::setBounds(platform::Rect bounds) {
  bounds.size = {std::min(std::max(bounds.width(), kMinimumWidth), QSDKManager::sdkWindowWidth()), kHeight};
  platform::View::setBounds(bounds);
  // The bar receives the panel's full bounds, but its own setBounds brings the height back to 47.
  if (expressCheckoutButton_) expressCheckoutButton_->setBounds(bounds);
}

bool QuorExpressCheckoutView::isUserInteractionEnabled() const {
  if (!userInteractionSetting()) return false;
  // A disabled bar makes the whole panel untouchable, bottom row included. Before the bar exists,
  // the panel's own setting decides.
  return !expressCheckoutButton_ || expressCheckoutButton_->isEnabled();
}

// ---------------------------------------------------------------- children

void QuorExpressCheckoutView::setupChildViews() {
  assignDelegateToCheckoutButton();
  QLocaleManager::sharedInstance()->updateLanguageAndCountry();
  const double w = bounds().width(), h = bounds().height();

  expressCheckoutButton_ = QuorExpressCheckoutButton::create(platform::Rect(0, 0, w, h - kBottomRowHeight));
  expressCheckoutButton_->setColor(color_);
  expressCheckoutButton_->setDelegate(expressCheckoutdelegate());
  expressCheckoutButton_->setQuorExpressCheckoutButtonActionDelegate(self());

  view_ = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
  view_->layer().cornerRadius = 3;
  addSubview(view_);

  const platform::Rect bar = expressCheckoutButton_->frame();
  topView_ = std::make_shared<platform::View>(platform::Rect(0, 0, bar.width(), bar.height() + 6));
  // The top view is 6 points higher than the bar, and the bar sits 3 points down in it. The card
  // takes the full height, so with a bar of 47 it is 53 high and stands out 3 points above and
  // below.
  expressCheckoutButton_->setFrame(platform::Rect(bar.x(), bar.y() + 3, bar.width(), bar.height()));

  const platform::Rect top = topView_->frame();
  // At a height of 53 the card is 74.2 wide, the width the drag limits and the password field are
  // worked out from.
  cardArtImage_ = QCardArtView::create(platform::Rect(top.x(), top.y(), top.height() * 1.4, top.height()));
  cardArtImage_->setQuorExpressCheckoutActiondelegate(self());
  auto merchant = expressCheckoutdelegate();
  std::shared_ptr<platform::Image> cached;
  // A merchant that suppresses dynamic art gets the default card, and the cached picture is not
  // even read.
  if (!(merchant && merchant->suppressDynamicButton().value_or(false))) {
    cached = QCheckoutButtonManager::getCachedButtonImage();
  }
  // A picture higher than it is wide is not used as card art; a square one still is.
  if (cached && cached->size().width >= cached->size().height) {
    cardArtImage_->setIsDynamicCardArt(true);
    cardArtImage_->setQcardArtImage(cached);
  } else {
    showDefaultCard();
  }
  QGATracking::sharedInstance()->setButtonType(cardArtImage_->isDynamicCardArt() ? 3 : 2);

  setupPasswordField();
  // The order sets the stacking: the field covers the bar and the card covers both, so the field
  // seems to slide out from under the card.
  topView_->addSubview(expressCheckoutButton_);
  topView_->addSubview(passwordTextField_);
  topView_->addSubview(cardArtImage_);
  view_->addSubview(topView_);
  // At rest most of the password field lies left of the top view, and clipping keeps it out of
  // sight.
  topView_->setClipsToBounds(true);

  setBottomView();
  // Comes after setBottomView, because three of the gestures belong to views that it creates.
  addGesturesForViews();
  const bool remembered = isUserRemebered();
  bottomView_->setHidden(!remembered);
  passwordTextField_->setHidden(!remembered);
  // No touches until the button manager reports the merchant status.
  setUserInteractionEnabled(false);
  // The keyboard handlers take the panel's size from here, and its height on the screen when the
  // keyboard leaves.
  previousRect_ = frame();
}

void QuorExpressCheckoutView::showDefaultCard() {
  // The flag goes first: setting the picture reads it to decide whether the sheen runs.
  cardArtImage_->setIsDynamicCardArt(false);
  cardArtImage_->setQcardArtImage(SDKImage::sdkImageNamed(
      color_ == QuorCheckoutButton::kColorNeutral ? "exo_neutral_chevron.png" : "grey_chevron.png"));
}

platform::Font QuorExpressCheckoutView::passwordFont(bool bold) const {
  // Bold is for typed text. If neither bold font can be had, the regular one is used, so a
  // password can still be entered.
  if (!bold) return font_;
  if (auto font = platform::Font::fontWithName("OpenSans-Bold", 14)) return *font;
  if (auto loaded = QuorFonts::loadQuorFontWithName("OpenSans-Bold", "OpenSans-Bold", "ttf", 14)) return *loaded;
  return font_;
}

void QuorExpressCheckoutView::setupPasswordField() {
  // The field is made once; calling this again just puts it back in its place.
  if (!passwordTextField_) {
    passwordTextField_ = std::make_shared<PasswordTextView>(platform::Rect());
    const bool neutral = color_ == QuorCheckoutButton::kColorNeutral;
    passwordTextField_->setFont(font_);
    passwordTextField_->setTextColor(neutral ? kDarkText : platform::Color::whiteColor());
    platform::TextAttributes placeholderLooks;
    placeholderLooks.font = font_;
    placeholderLooks.foregroundColor = neutral ? platform::Color::blackColor() : platform::Color::whiteColor();
    passwordTextField_->setAttributedPlaceholder(platform::AttributedString(localized("Password"), placeholderLooks));
    passwordTextField_->setSecureTextEntry(true);
    passwordTextField_->setReturnKeyType(platform::ReturnKeyType::Go);
    passwordTextField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self()));
  }
  placePasswordField();
}

// Ties the field to the card: its right edge is 5 points past the card's left edge, hidden under
// the card. With a top view 320 wide and a card of 74.2 at x 0, the field runs from -240.8 to 5.
// With the card at 245.8 it runs from 5 to 250.8 and fills the space left free. It must be called
// again after each card move.
void QuorExpressCheckoutView::placePasswordField() {
  if (!passwordTextField_ || !cardArtImage_ || !topView_) return;
  const platform::Rect card = cardArtImage_->frame();
  const platform::Rect top = topView_->frame();
  passwordTextField_->setFrame(
      platform::Rect(card.maxX() - top.width() + 5, top.y(), top.width() - card.width(), top.height()));
}

void QuorExpressCheckoutView::setBottomView() {
  const double rowWidth = topView_->frame().width();
  bottomView_ =
      std::make_shared<platform::View>(platform::Rect(0, cardArtImage_->frame().height(), rowWidth, kBottomRowHeight));
  setForgotField();
  setSignInField();
  setsettings();
  // Comes last of the four, since it fits the name between the label, the link and the gear made
  // above.
  setUserId(formatUserName(getRememberedUserName().value_or("")));
  view_->addSubview(bottomView_);
}

void QuorExpressCheckoutView::setForgotField() {
  const platform::Rect row = bottomView_->frame();
  forgotLabel_ = std::make_shared<platform::Label>(platform::Rect(row.x(), 0, row.width() / 3, row.height()));
  forgotLabel_->setText(localized("Forgot?"));
  forgotLabel_->setFont(font_);
  forgotLabel_->setTextAlignment(platform::TextAlignment::Left);
  forgotLabel_->setTextColor(color_ == QuorCheckoutButton::kColorNeutral ? platform::Color::whiteColor()
                                                                         : kStandardLink);
  forgotLabel_->setUserInteractionEnabled(true);
  // Shown once the card has arrived at the right, where the password is typed.
  forgotLabel_->setHidden(true);
  bottomView_->addSubview(forgotLabel_);
}

void QuorExpressCheckoutView::setSignInField() {
  const platform::Rect row = bottomView_->frame();
  const std::string title = localized("Sign in") + localized(" >");
  // The width is an estimate from the character count: the 9 characters of "Sign in >" at an
  // average of 7 points take 63.
  const double t = static_cast<double>(platform::Utf16::length(title)) * font_.averageCharWidth();
  signInButton_ = std::make_shared<platform::Button>(platform::Rect(row.width() - t, 0, t, row.height()));
  signInButton_->setTitle(title);
  signInButton_->titleLabel()->setFont(font_);
  signInButton_->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
  signInButton_->setTitleColor(color_ == QuorCheckoutButton::kColorNeutral ? platform::Color::whiteColor()
                                                                           : kStandardLink);
  // The link and the gear share the right end of the row, so the link hides while the gear shows.
  signInButton_->setHidden(isSettingsVisible_);
  bottomView_->addSubview(signInButton_);
}

void QuorExpressCheckoutView::setsettings() {
  if (settingsButton_) return;
  const platform::Rect row = bottomView_->frame();
  settingsButton_ =
      std::make_shared<platform::Button>(platform::Rect(row.width() - kGearSize, 5, kGearSize, kGearSize));
  settingsButton_->setBackgroundImage(SDKImage::sdkImageNamed(
      color_ == QuorCheckoutButton::kColorNeutral ? "express_neutral_gear" : "express_standard_gear"));
  bottomView_->addSubview(settingsButton_);
}

// Called again whenever the mode or the remembered name changes: text, frame, colour and tap all
// depend on isSettingsVisible_, so that flag must be set before the call.
void QuorExpressCheckoutView::setUserId(const std::string& maskedName) {
  if (!bottomView_) return;
  const platform::Rect row = bottomView_->frame();
  const double forgotWidth = forgotLabel_ ? forgotLabel_->frame().width() : 0;
  if (!userIdLabel_) {
    userIdLabel_ = std::make_shared<platform::Label>(platform::Rect());
    userIdLabel_->setFont(font_);
    userIdLabel_->setTextAlignment(platform::TextAlignment::Right);
    userIdLabel_->setUserInteractionEnabled(true);
    bottomView_->addSubview(userIdLabel_);
  }
  const bool neutral = color_ == QuorCheckoutButton::kColorNeutral;
  // One tap handler, fitted to the mode: the gear's, or the "Sign in" link's.
  if (userIdTap_) userIdLabel_->removeGestureRecognizer(userIdTap_);
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  if (isSettingsVisible_) {
    const double gearWidth = settingsButton_ ? settingsButton_->frame().width() : kGearSize;
    // The widths work out so that the name ends 3 points before the gear. In a row of 320 with a
    // gear of 25 that is at 292, whatever the width of the forgot label.
    userIdLabel_->setFrame(platform::Rect(forgotWidth + 5, 0, row.width() - gearWidth - forgotWidth - 8, row.height()));
    userIdLabel_->setText(maskedName);
    userIdLabel_->setTextColor(neutral ? platform::Color::whiteColor() : kStandardLink);
    userIdTap_ = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer&) {
      if (auto panel = weak.lock()) panel->settingsClick();
    });
  } else {
    const double linkWidth = signInButton_ ? signInButton_->frame().width() : 0;
    // Also ends 3 points before its neighbour, here the link, but starts 20 points further left
    // than in gear mode, which gives the longer text more room. The forgot label it then overlaps
    // is hidden in this mode.
    userIdLabel_->setFrame(
        platform::Rect(forgotWidth - 15, 0, row.width() - linkWidth - forgotWidth + 12, row.height()));
    userIdLabel_->setText(localized("Not ") + maskedName + "?");
    userIdLabel_->setTextColor(neutral ? platform::Color::whiteColor() : kDarkText);
    userIdTap_ = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer&) {
      if (auto panel = weak.lock()) panel->signInLabelClick();
    });
  }
  userIdLabel_->addGestureRecognizer(userIdTap_);
}

void QuorExpressCheckoutView::addGesturesForViews() {
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  // Wraps a member function as a gesture handler with a weak pointer. The panel owns the views and
  // they own their recognisers, so a strong pointer would keep the panel alive for good.
  auto on = [weak](void (QuorExpressCheckoutView::*handler)()) {
    return [weak, handler](platform::GestureRecognizer&) {
      if (auto panel = weak.lock()) ((*panel).*handler)();
    };
  };
  expressCheckoutButton_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, on(&QuorExpressCheckoutView::checkoutButtonClick)));
  expressCheckoutButton_->addGestureRecognizer(
      std::make_shared<platform::LongPressGestureRecognizer>(this, [weak](platform::GestureRecognizer& r) {
        if (auto panel = weak.lock()) panel->longPressCheckoutButton(r);
      }));
  signInButton_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, on(&QuorExpressCheckoutView::signInLabelClick)));
  settingsButton_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, on(&QuorExpressCheckoutView::settingsClick)));
  forgotLabel_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>(this, on(&QuorExpressCheckoutView::forgotclick)));
}

// ---------------------------------------------------------------- user name

std::optional<std::string> QuorExpressCheckoutView::getRememberedUserName() const {
  return QSDKManager::sharedInstance()->getRememberedUserName();
}

bool QuorExpressCheckoutView::isUserRemebered() const {
  auto name = getRememberedUserName();
  // A stored but empty name counts as nobody remembered.
  return name && !name->empty();
}

std::string QuorExpressCheckoutView::formatUserName(const std::string& name) {
  const std::size_t n = platform::Utf16::length(name);
  // No name gives no mask, so a missing customer does not show up as asterisks.
  if (n == 0) return "";
  if (isDecimalDigits(name)) {
    if (n < 2) return at(name, 0) + "**";
    return at(name, 0) + at(name, 1) + "**" + at(name, 1) + "**" + at(name, n - 2) + at(name, n - 1);
  }
  const auto atSign = name.find('@');
  // Without an @ the whole name is masked like the part before one.
  if (atSign == std::string::npos) return maskLocalPart(name);
  const std::string local = name.substr(0, atSign);
  const std::string domain = name.substr(atSign + 1);
  const auto dot = name.rfind('.');
  const std::string lastPart = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::string masked = maskLocalPart(local) + "@";
  if (!domain.empty()) masked += at(domain, 0);
  masked += "**.";
  if (!lastPart.empty()) masked += at(lastPart, 0);
  return masked + "**";
}

// ---------------------------------------------------------------- password field

bool QuorExpressCheckoutView::textFieldShouldChangeCharactersInRange(platform::TextField& textField,
                                                                     platform::TextRange range,
                                                                     const std::string& replacement) {
  // Edits in any other field pass unchanged and do not touch the password or the timer.
  if (&textField != passwordTextField_.get()) return true;
  const std::string& old = passwordTextField_->password();
  if (platform::Utf16::length(old) >= kPasswordLimit) {
    // At the limit typing is refused while deleting still works, and the stored password follows
    // the deletion.
    if (!replacement.empty()) return false;
    passwordTextField_->setPassword(platform::Utf16::replaceRange(old, range.location, range.length, replacement));
    return true;
  }
  const std::string updated = platform::Utf16::replaceRange(old, range.location, range.length, replacement);
  passwordTextField_->setPassword(updated);
  // The text after the edit decides. Once the field is empty again, the regular font returns for
  // the placeholder, GO disappears and the other waiting time applies.
  const bool typed = !updated.empty();
  passwordTextField_->setFont(passwordFont(typed));
  if (cardArtImage_) cardArtImage_->showGoLabel(typed);
  // Each accepted edit below the limit restarts the countdown, so the card does not slide away
  // from someone still typing.
  setTimerAction(typed ? kTypingTimerSeconds : kTimerSeconds, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
  return true;
}

bool QuorExpressCheckoutView::textFieldShouldReturn(platform::TextField& textField) {
  // With an empty password the Go key starts nothing and the keyboard stays.
  if (&textField == passwordTextField_.get() && !passwordTextField_->password().empty()) {
    checkoutButtonClick();
    passwordTextField_->resignFirstResponder();
  }
  return true;
}

void QuorExpressCheckoutView::resetPasswordField() {
  if (!passwordTextField_) return;
  // The shown text and the stored password are separate, so both are cleared; clearing just the
  // text would leave the typed password behind.
  passwordTextField_->setText("");
  passwordTextField_->setPassword("");
}

// ---------------------------------------------------------------- drag on the bar

void QuorExpressCheckoutView::longPressCheckoutButton(platform::GestureRecognizer& recognizer) {
  if (!cardArtImage_) return;
  const double x = recognizer.locationInView(this).x;
  const double w = bounds().width();
  const double c = cardArtImage_->frame().width();
  using State = platform::GestureRecognizer::State;
  switch (recognizer.state()) {
    case State::Began:
      // A press must start beyond the card's resting width. With a panel 320 wide and a card of
      // 74.2 that means between 74.2 and 280.9. The card then jumps to the finger, so the move is
      // animated.
      if (x > 0 && x > c && x < w - c / 2 - 2) {
        platform::View::animateWithDuration(kMoveDuration, [this, x] { moVeCardArtAccordingtoGesture(x); });
      }
      break;
    case State::Changed:
      // The card is centred on the finger, so x has to exceed half its width, 37.1, to keep the
      // left edge inside. The upper limit keeps the right edge more than 2 points short of the
      // end. The alpha therefore stays above 0, and setTransparencyForLogo does not open the card
      // in the middle of a drag.
      if (x > 0 && x > c / 2 && x < w - c / 2 - 2) moVeCardArtAccordingtoGesture(x);
      break;
    case State::Ended: {
      // Whole numbers throughout: a width of 330.5 is cut to 330 and gives a threshold of 247. The
      // finger's position counts here, not the card's.
      const long threshold = static_cast<long>(w) * 3 / 4;
      if (x > threshold) {
        moveCardToRight();
      } else {
        moveCardToLeft();
      }
      break;
    }
    default:
      break;
  }
}

void QuorExpressCheckoutView::moVeCardArtAccordingtoGesture(double x) {
  const platform::Rect card = cardArtImage_->frame();
  cardArtImage_->setFrame(platform::Rect(x - card.width() / 2, card.y(), card.width(), card.height()));
  // The field follows the card during the drag, but it is shown only to a remembered customer.
  if (isUserRemebered()) placePasswordField();
  auto container = cardArtImage_->superview();
  const double containerWidth = container ? container->bounds().width() : bounds().width();
  const float alpha = 1.0f - static_cast<float>(cardArtImage_->frame().maxX() / containerWidth);
  // Queued so that, when this runs inside the animation block of a starting press, the logo's
  // change is not animated with it.
  later(0, [alpha](QuorExpressCheckoutView& panel) { panel.setTransparencyForLogo(alpha); });
}

// The alpha also carries the card's state. Anything above 0 means the card is not open: GO and the
// forgot label hide and a typed password is lost. Exactly 0 means it has reached the right. Both
// the card's pan and the press on the bar report through here.
void QuorExpressCheckoutView::setTransparencyForLogo(float alpha) {
  if (expressCheckoutButton_) expressCheckoutButton_->setTransparencyForLogoImage(alpha);
  if (alpha > 0) {
    if (cardArtImage_) cardArtImage_->showGoLabel(false);
    resetPasswordField();
    if (forgotLabel_) forgotLabel_->setHidden(true);
    cardMovedToRight_ = false;
  } else {
    // Runs the full arrival even if the card already stands at the right. This does not loop,
    // because the arrival sets the logo on the bar directly and does not come back through this
    // method.
    moveCardToRight();
  }
  if (isUserRemebered()) placePasswordField();
}

// ---------------------------------------------------------------- transitions

void QuorExpressCheckoutView::moveCardToRight() {
  later(0, [](QuorExpressCheckoutView& panel) {
    // Before the children are built there is nothing to move, and the request is dropped.
    if (!panel.cardArtImage_) return;
    // A customer remembered (or forgotten) since the panel was built: the rows follow, so the
    // password field the arrival asks for is there.
    panel.showRememberedRows();
    auto weak = panel.weakSelf();
    platform::View::animateWithDuration(
        kMoveDuration,
        [&panel] {
          const platform::Rect card = panel.cardArtImage_->frame();
          panel.cardArtImage_->setFrame(
              platform::Rect(panel.topView_->frame().width() - card.width(), card.y(), card.width(), card.height()));
          // Placed inside the block, so the field slides along with the card instead of jumping.
          panel.placePasswordField();
          if (auto logo = panel.expressCheckoutButton_->imageView()) logo->setAlpha(0);
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          // An open card takes no touches; cardBackAtLeft turns them on again.
          self->cardArtImage_->setUserInteractionEnabled(false);
          self->cardMovedToRight_ = true;
          self->forgotLabel_->setHidden(false);
          // The field is hidden when nobody is remembered, and then no keyboard is asked for.
          if (!self->passwordTextField_->isHidden()) self->passwordTextField_->becomeFirstResponder();
          // Puts the gear back in case the card was opened while the sign-in link was on offer. It
          // stands before setUserId, which reads the flag.
          self->isSettingsVisible_ = true;
          self->signInButton_->setHidden(true);
          self->settingsButton_->setHidden(false);
          self->expressCheckoutButton_->setTransparencyForLogoImage(0);
          self->setUserId(formatUserName(self->getRememberedUserName().value_or("")));
          // From here the customer has kTimerSeconds to begin; the first edit replaces this
          // countdown.
          self->setTimerAction(kTimerSeconds, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
          // Runs last, when the open state, the row and the timer are already in place.
          self->arrivalActions();
        });
  });
}

void QuorExpressCheckoutView::moveCardToLeft() {
  if (cardArtImage_) {
    // GO and the spinner go at once and do not wait for the queued animation.
    cardArtImage_->showGoLabel(false);
    cardArtImage_->showSpinner(false);
  }
  later(0, [](QuorExpressCheckoutView& panel) {
    if (!panel.cardArtImage_) return;
    auto weak = panel.weakSelf();
    platform::View::animateWithDuration(
        kMoveDuration,
        [&panel] {
          const platform::Rect card = panel.cardArtImage_->frame();
          const platform::Rect top = panel.topView_->frame();
          panel.cardArtImage_->setFrame(platform::Rect(top.x(), top.y(), card.width(), card.height()));
          panel.placePasswordField();
          if (auto logo = panel.expressCheckoutButton_->imageView()) logo->setAlpha(1);
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          // Clears the password first, so the regular font set below applies to an empty field.
          self->cardBackAtLeft();
          self->isSettingsVisible_ = true;
          self->signInButton_->setHidden(true);
          self->settingsButton_->setHidden(false);
          self->expressCheckoutButton_->setTransparencyForLogoImage(1);
          self->cardMovedToRight_ = false;
          self->setUserId(formatUserName(self->getRememberedUserName().value_or("")));
          self->passwordTextField_->setFont(self->font_);
          self->passwordTextField_->resignFirstResponder();
        });
  });
}

// Takes the same way left as moveCardToLeft, but ends with the sign-in link in place of the gear,
// so the customer can switch accounts.
void QuorExpressCheckoutView::settingsClick() {
  later(0, [](QuorExpressCheckoutView& panel) {
    if (!panel.cardArtImage_) return;
    auto weak = panel.weakSelf();
    platform::View::animateWithDuration(
        kMoveDuration,
        [&panel] {
          panel.cardArtImage_->showGoLabel(false);
          panel.cardArtImage_->showSpinner(false);
          const platform::Rect card = panel.cardArtImage_->frame();
          const platform::Rect top = panel.topView_->frame();
          panel.cardArtImage_->setFrame(platform::Rect(top.x(), top.y(), card.width(), card.height()));
          panel.placePasswordField();
          panel.expressCheckoutButton_->setTransparencyForLogoImage(1);
          panel.cardMovedToRight_ = false;
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          self->cardBackAtLeft();
          // If the card arrived at the right while this animation ran, the flag is true again, and
          // the row keeps the gear that belongs to the open card.
          if (!self->cardMovedToRight_) {
            self->isSettingsVisible_ = false;
            self->signInButton_->setHidden(false);
            self->settingsButton_->setHidden(true);
            self->setUserId(formatUserName(self->getRememberedUserName().value_or("")));
          }
          self->expressCheckoutButton_->setTransparencyForLogoImage(1);
          self->passwordTextField_->setFont(self->font_);
          if (self->passwordTextField_->isFirstResponder()) self->passwordTextField_->resignFirstResponder();
        });
  });
}

// The clean-up shared by both ways back to the left. A typed password does not survive it, and the
// card can be tapped and dragged again.
void QuorExpressCheckoutView::cardBackAtLeft() {
  cardArtImage_->setUserInteractionEnabled(true);
  forgotLabel_->setHidden(true);
  resetPasswordField();
  cardArtImage_->showGoLabel(false);
  cardArtImage_->showSpinner(false);
}

// ---------------------------------------------------------------- timer

void QuorExpressCheckoutView::setTimerAction(int seconds, std::function<void(QuorExpressCheckoutView&)> action) {
  // The number is drawn at the time of the call, not in the queued block, so calls keep their
  // order. If this is request 5 and stopTimer raises the count to 6 before the block runs, the
  // block sees the difference and starts no timer.
  const std::uint64_t request = ++timerRequest_;
  later(0, [seconds, request, action = std::move(action)](QuorExpressCheckoutView& panel) {
    // A stop (or a newer request) made meanwhile wins over this one.
    if (request != panel.timerRequest_) return;
    if (panel.timer_) panel.timer_->invalidate();
    std::weak_ptr<QuorExpressCheckoutView> weak = panel.weakSelf();
    // Fires once and holds the panel weakly, so a pending countdown does not keep alive a panel
    // that has been let go.
    panel.timer_ = platform::Timer::scheduledTimer(seconds, false, [weak, action](platform::Timer&) {
      if (auto self = weak.lock()) action(*self);
    });
  });
}

void QuorExpressCheckoutView::stopTimer() {
  // Raising the number cancels a request still in the queue; invalidating stops a timer already
  // running. Either one alone would miss the other case.
  ++timerRequest_;
  if (timer_) timer_->invalidate();
}

// ---------------------------------------------------------------- card art, reset, merchant status

void QuorExpressCheckoutView::showRememberedRows() {
  // Brings the rows in line with the session, since a customer can be remembered or forgotten
  // after the panel was built.
  if (isUserRemebered()) {
    bottomView_->setHidden(false);
    isSettingsVisible_ = true;
    settingsButton_->setHidden(false);
    passwordTextField_->setHidden(false);
    signInButton_->setHidden(true);
    // The gear's picture is chosen again, so a colour set after the build takes effect here.
    settingsButton_->setBackgroundImage(SDKImage::sdkImageNamed(
        color_ == QuorCheckoutButton::kColorNeutral ? "express_neutral_gear" : "express_standard_gear"));
    setUserId(formatUserName(getRememberedUserName().value_or("")));
  } else {
    bottomView_->setHidden(true);
    passwordTextField_->setHidden(true);
    settingsButton_->setHidden(true);
    signInButton_->setHidden(true);
    // With nobody remembered there is neither gear nor link, and the field is out of sight too.
    isSettingsVisible_ = false;
  }
}

void QuorExpressCheckoutView::updateExpressCheckoutCardArt(const std::shared_ptr<platform::Image>& image) {
  // A picture that comes before the children exist is not kept here; setupChildViews asks the
  // button manager for the cached one.
  if (!cardArtImage_) return;
  showRememberedRows();
  // No picture, or one higher than wide, brings back the default card, by the same test as in
  // setupChildViews.
  if (image && image->size().width >= image->size().height) {
    cardArtImage_->setIsDynamicCardArt(true);
    cardArtImage_->setQcardArtImage(image);
  } else {
    showDefaultCard();
  }
  setNeedsDisplay();
}

void QuorExpressCheckoutView::resetCheckoutButtonImage() {
  // The null picture selects the default card and also brings the rows up to date.
  updateExpressCheckoutCardArt(nullptr);
  QCheckoutButtonManager::clearCardArtImage(nullptr);
}

void QuorExpressCheckoutView::changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t status,
                                                                                           bool enabled) {
  // The status changes just the looks: shown, hidden, or dimmed to 0.6 with the disabled picture.
  // An unlisted status leaves them as they are. Whether the panel can be touched comes from
  // `enabled` alone.
  switch (status) {
    case 100:
    case 104:
    case 105:
      setHidden(false);
      break;
    case 102:
      setHidden(true);
      break;
    case 101:
    case 103:
      if (cardArtImage_) {
        cardArtImage_->setIsDynamicCardArt(false);
        cardArtImage_->setQcardArtImage(SDKImage::sdkImageNamed("disabled_cardArt.png"));
      }
      setAlpha(0.6);
      break;
    default:
      break;
  }
  // Ends the block that setupChildViews put on touches. Touches still need the bar to be enabled
  // too, as isUserInteractionEnabled checks both.
  setUserInteractionEnabled(enabled);
  if (cardArtImage_) cardArtImage_->setUserInteractionEnabled(enabled);
  // An open card goes through its arrival again and so stays open; a closed one gets its logo back
  // at full strength.
  setTransparencyForLogo(cardMovedToRight_ ? 0 : 1);
}

// ---------------------------------------------------------------- keyboard

void QuorExpressCheckoutView::addNotificationtosetViews() {
  // Calling this again must not register the observers twice, or each keyboard notice would move
  // the panel twice.
  if (observesKeyboard_) return;
  observesKeyboard_ = true;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  center.addObserver(this, platform::kKeyboardWillShowNotification, [weak](const platform::Notification& note) {
    auto self = weak.lock();
    const auto* end = note.value<platform::Rect>(platform::kKeyboardFrameEndUserInfoKey);
    // A notice without an end frame gives no place to move to and is ignored.
    if (self && end) self->keyboardWillShow(*end);
  });
  center.addObserver(this, platform::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->keyboardWillHide();
  });
}

void QuorExpressCheckoutView::keyboardWillShow(const platform::Rect& keyboardEndFrame) {
  // With the field hidden the keyboard is not for this panel, which then stays where it is.
  if (!passwordTextField_ || passwordTextField_->isHidden()) return;
  later(kKeyboardDelay, [keyboardEndFrame](QuorExpressCheckoutView& panel) {
    platform::View::animateWithDuration(kMoveDuration, [&panel, keyboardEndFrame] {
      // Puts the panel 10 points above the keyboard: with the keyboard's top at 500 and a panel 80
      // high, y becomes 410. If there is too little room it stops at the top edge.
      double y = keyboardEndFrame.y() - panel.frame().height() - 10;
      if (y <= 0) y = 0;
      panel.setFrame(platform::Rect(panel.frame().x(), y, panel.previousRect_.width(), panel.previousRect_.height()));
    });
  });
}

void QuorExpressCheckoutView::keyboardWillHide() {
  later(kKeyboardDelay, [](QuorExpressCheckoutView& panel) {
    platform::View::animateWithDuration(kMoveDuration, [&panel] {
      const platform::Rect previous = panel.previousRect_;
      // The height on the screen comes from the remembered frame, but x is the current one, so a
      // sideways move made meanwhile is kept.
      panel.setFrame(platform::Rect(panel.frame().x(), previous.y(), previous.width(), previous.height()));
    });
  });
}

// ---------------------------------------------------------------- dump

void QuorExpressCheckoutView::describeAttributes(std::vector<std::string>& out) const {
  platform::View::describeAttributes(out);
  // The states below read the card, so a panel whose children are not built yet reports just this
  // and stops.
  if (!cardArtImage_) {
    out.push_back("building");
    return;
  }
  if (!isUserRemebered()) {
    out.push_back("not remembered");
  } else if (cardMovedToRight_) {
    // "busy" is an open card whose spinner shows; a spinner on a closed card is not reported here.
    out.push_back(cardArtImage_->spinnerView() && !cardArtImage_->spinnerView()->isHidden() ? "busy" : "expanded");
  } else {
    out.push_back(isSettingsVisible_ ? "collapsed" : "switch offer");
  }
  if (alpha() < 1) {
    char text[24];
    std::snprintf(text, sizeof text, "alpha=%g", alpha());
    out.push_back(text);
  }
  // Uses the combined check, so a disabled bar is reported even when the panel's own setting
  // allows touches.
  if (!isUserInteractionEnabled()) out.push_back("untouchable");
}

}  // namespace quor
