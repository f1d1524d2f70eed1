/*
 * Builds a card tile and keeps its labels, drop-down and frames in step with the values it is
 * given. A setter first makes sure the set-up has run, then stores its value and refreshes
 * whatever shows it. The set-up creates the subviews once and sends placeholder values through
 * those same setters. Frames are worked out by hand from the bounds, and the constant of the
 * drop-down's width constraint is the shared record of how much room the drop-down takes from the
 * title.
 */
#include "flows/review/QCarouselPIView.h"

#include <algorithm>

#include "platform/base/Utf16.h"
#include "platform/ui/Font.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"

namespace quor {

using platform::LayoutConstraint;
using platform::Rect;

namespace {

// Height of the card art as a share of its width: a tile 100 wide gets art about 63.06 high.
constexpr double kArtRatio = 0.6305637982195845;

}  // namespace

// The set-up cannot run in the constructor, because it calls shared_from_this(), which needs a
// shared pointer that already owns the object.
std::shared_ptr<QCarouselPIView> QCarouselPIView::initWithFrame(Rect frame) {
  auto view = std::make_shared<QCarouselPIView>(frame);
  view->sharedInit();
  return view;
}

QCarouselPIView::QCarouselPIView(Rect frame) : View(frame) {}

// Guards the setters, the move to a superview and the layout, so whichever comes first builds the
// subviews and later calls do nothing.
void QCarouselPIView::ensureSetUp() {
  if (!setUp_) sharedInit();
}

void QCarouselPIView::didMoveToSuperview() { ensureSetUp(); }

void QCarouselPIView::sharedInit() {
  // Raised before any other work because the setters called below go through ensureSetUp(); raised
  // at the end, it would let them start the set-up again without end.
  setUp_ = true;
  errorView_ = QCarouselErrorView::init();
  cardImageView_ = std::make_shared<platform::ImageView>();
  comboDropDownButton_ = std::make_shared<platform::Button>();
  cardTitleLabel_ = std::make_shared<platform::Label>();
  cardDescriptionLabel_ = std::make_shared<platform::Label>();
  preferredProportions_ = {5.0, 5.0};

  // View tree: the card art behind the banner, then the banner frame, drop-down and labels.
  errorView_->addContentView(cardImageView_);
  addSubview(errorView_);
  addSubview(comboDropDownButton_);
  addSubview(cardTitleLabel_);
  addSubview(cardDescriptionLabel_);

  // Starts at width 0. updateForComboCard() changes the constant, and layoutSubviews() reads it
  // back to place the drop-down and the title.
  comboDropDownButtonWidthConstraint_ = LayoutConstraint::constraintWithItem(
      comboDropDownButton_, LayoutConstraint::Attribute::Width, LayoutConstraint::Relation::Equal, nullptr,
      LayoutConstraint::Attribute::NotAnAttribute, 1, 0);
  addConstraint(comboDropDownButtonWidthConstraint_);

  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  errorView_->setClipsToBounds(true);
  errorView_->layer().cornerRadius = 6;
  errorView_->setUserInteractionEnabled(true);
  cardImageView_->setBackgroundColor(platform::Color::lightGrayColor());
  cardImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  cardImageView_->setImage(SDKImage::sdkImageNamed("card_generic_infocus.png"));
  cardTitleLabel_->setTextAlignment(platform::TextAlignment::Center);
  cardTitleLabel_->setFont(platform::Font("Helvetica-Bold", 12));
  cardTitleLabel_->setTextColor(platform::Color::blackColor());
  cardTitleLabel_->setAdjustsFontSizeToFitWidth(true);
  cardTitleLabel_->setNumberOfLines(1);
  cardTitleLabel_->setUserInteractionEnabled(false);
  cardDescriptionLabel_->setTextAlignment(platform::TextAlignment::Center);
  cardDescriptionLabel_->setFont(platform::Font("Helvetica-Bold", 10));
  cardDescriptionLabel_->setTextColor(platform::Color::darkGrayColor());
  cardDescriptionLabel_->setAdjustsFontSizeToFitWidth(true);
  cardDescriptionLabel_->setNumberOfLines(2);
  cardDescriptionLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  cardDescriptionLabel_->setUserInteractionEnabled(false);
  comboDropDownButton_->setImage(SDKImage::sdkImageNamed("btn_drop_down_arrow.png"));
  comboDropDownButton_->setContentMode(platform::ContentMode::ScaleAspectFit);
  comboDropDownButton_->setAccessibilityLabel(localized("Funding option"));
  // The tile owns the button and the button keeps this action, so a strong pointer here would form
  // a cycle and the tile would never be freed.
  std::weak_ptr<QCarouselPIView> weak = std::static_pointer_cast<QCarouselPIView>(shared_from_this());
  comboDropDownButton_->addTarget(
      this,
      [weak](platform::Control&) {
        if (auto s = weak.lock()) s->didTouchComboCardDropDown();
      },
      platform::kControlEventTouchUpInside, "didTouchComboCardDropDown");

  // This block stays last: the combination-card setters can lay the tile out at once, which needs
  // the subviews and the width constraint made above.
  updateTitleLabel();
  updateDescriptionLabel();
  setCardLastFourDigits("XXXX");
  setCardNickName(std::nullopt);
  setIsComboCard(false);
  setComboCardType("Credit");
  setCardBrand("QUOR");
  setCardExpirationString("Expires 00/00");
  setErrorMessage("");
  setShortErrorMessage("Not Available");
}

void QCarouselPIView::setCardLastFourDigits(const std::string& digits) {
  ensureSetUp();
  cardLastFourDigits_ = digits;
  updateTitleLabel();
}

void QCarouselPIView::setCardNickName(const std::optional<std::string>& nickName) {
  ensureSetUp();
  cardNickName_ = nickName;
  updateTitleLabel();
}

void QCarouselPIView::setIsComboCard(bool combo) {
  ensureSetUp();
  isComboCard_ = combo;
  updateForComboCard();
}

void QCarouselPIView::setComboCardType(const std::string& type) {
  ensureSetUp();
  comboCardType_ = type;
  updateForComboCard();
}

void QCarouselPIView::setCardBrand(const std::string& brand) {
  ensureSetUp();
  cardBrand_ = brand;
  updateTitleLabel();
}

void QCarouselPIView::setCardExpirationString(const std::string& expiry) {
  ensureSetUp();
  cardExpirationString_ = expiry;
  updateDescriptionLabel();
}

void QCarouselPIView::setErrorMessage(const std::string& message) {
  ensureSetUp();
  errorMessage_ = message;
  errorView_->setSpecificErrorMessage(message);
}

void QCarouselPIView::setShortErrorMessage(const std::string& message) {
  ensureSetUp();
  shortErrorMessage_ = message;
  errorView_->setShortErrorMessage(message);
}

void QCarouselPIView::setCardArtImage(std::shared_ptr<platform::Image> image) {
  ensureSetUp();
  cardImageView_->setImage(std::move(image));
}

// Rebuilds the whole title from the stored values, so the setters may be called in any order. Only
// an absent nickname falls back to the brand; an empty one still counts as a nickname. The
// placeholders give "QUOR (x-XXXX)", or "QUOR Credit (x-XXXX)" for a combination card.
void QCarouselPIView::updateTitleLabel() {
  if (!cardTitleLabel_) return;
  std::string title;
  if (!cardNickName_) {
    if (isComboCard_ && !comboCardType_.empty())
      title = cardBrand_ + " " + comboCardType_ + " (x-" + cardLastFourDigits_ + ")";
    else
      title = cardBrand_ + " (x-" + cardLastFourDigits_ + ")";
  } else if (!isComboCard_) {
    title = *cardNickName_ + " (x-" + cardLastFourDigits_ + ")";
  } else {
    // Nickname and type are cut together, so the last four digits keep their place at the end.
    // "Travel Credit" has 13 UTF-16 units and ends up as "Travel Cre... (x-1234)"; a text of 10
    // units stays whole.
    std::string first = *cardNickName_ + " " + comboCardType_;
    if (platform::Utf16::length(first) >= 11) first = platform::Utf16::substring(first, 0, 10) + "...";
    title = first + " (x-" + cardLastFourDigits_ + ")";
  }
  cardTitleLabel_->setText(title);
  cardTitleLabel_->setTextAlignment(platform::TextAlignment::Center);
}

void QCarouselPIView::updateDescriptionLabel() {
  if (!cardDescriptionLabel_) return;
  cardDescriptionLabel_->setText(cardExpirationString_);
  cardDescriptionLabel_->setTextAlignment(platform::TextAlignment::Center);
}

void QCarouselPIView::updateForComboCard() {
  updateTitleLabel();
  if (!comboDropDownButtonWidthConstraint_) return;
  comboDropDownButtonWidthConstraint_->setConstant(isComboCard_ ? 20 : 0);
  // Without a combination card there is no drop-down at all: no control of no size for a tap or
  // for VoiceOver to land on.
  comboDropDownButton_->setHidden(!isComboCard_);
  // The frames come from layoutSubviews(), so a pass is requested and run here, after the constant
  // has changed; on return the title already has its new width.
  setNeedsLayout();
  layoutIfNeeded();
}

// The delegate is held weakly, so a tap after it has gone does nothing.
void QCarouselPIView::didTouchComboCardDropDown() {
  if (auto d = delegate()) d->didSelectComboCardDropDownFromSelectedView(*this);
}

void QCarouselPIView::layoutSubviews() {
  ensureSetUp();
  if (!errorView_) return;
  Rect b = bounds();
  double artHeight = b.width() * kArtRatio;
  errorView_->setFrame(Rect(0, 0, b.width(), artHeight));
  cardImageView_->setFrame(Rect(0, 0, b.width(), artHeight));
  double dropWidth = comboDropDownButtonWidthConstraint_->constant();
  double lineTop = artHeight + 5;
  comboDropDownButton_->setFrame(Rect(b.width() - dropWidth, lineTop, dropWidth, 20));
  cardTitleLabel_->setFrame(Rect(0, lineTop, std::max(0.0, b.width() - dropWidth), 20));
  cardDescriptionLabel_->setFrame(Rect(0, lineTop + 20, b.width(), std::max(0.0, b.height() - lineTop - 20)));
}

// The subviews are left out of the dump, so what they show has to be told here. Art, drop-down and
// banner add an entry only when there is something to report.
void QCarouselPIView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back("title=" + quotedForDump(cardTitleLabel_ ? cardTitleLabel_->text() : ""));
  out.push_back("description=" + quotedForDump(cardDescriptionLabel_ ? cardDescriptionLabel_->text() : ""));
  if (auto art = cardArtImage()) out.push_back("art=" + art->name());
  if (isComboCard_) out.push_back("drop-down");
  if (errorView_) {
    if (auto banner = errorView_->bannerDescription(); !banner.empty()) out.push_back(banner);
  }
}

}  // namespace quor
