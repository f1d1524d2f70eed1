/*
 * Shows up to four centred lines of text on a panel supplied by an error view, whose banner can
 * cover them. A line setter stores its text and calls updateAddress, which writes the label texts
 * and puts heights and gaps into constraint constants; layoutSubviews then reads those constants
 * to stack the lines. The setters, the layout and the move to a superview all run the set-up first
 * if it has not run yet, and the flag setUp_ keeps them from repeating it.
 */
#include "flows/review/QCarouselAddressView.h"

#include <algorithm>

#include "platform/base/Utf16.h"
#include "platform/ui/Font.h"

namespace quor {

using platform::LayoutConstraint;
using platform::Rect;
using Attr = LayoutConstraint::Attribute;

namespace {

constexpr double kPanelRatio = 0.6305637982195845;
constexpr double kLineGap = 5;

bool shown(const std::optional<std::string>& line) { return line && !line->empty(); }

}  // namespace

std::shared_ptr<QCarouselAddressView> QCarouselAddressView::initWithFrame(Rect frame) {
  auto view = std::make_shared<QCarouselAddressView>(frame);
  view->sharedInit();
  return view;
}

QCarouselAddressView::QCarouselAddressView(Rect frame) : View(frame) {}

void QCarouselAddressView::ensureSetUp() {
  if (!setUp_) sharedInit();
}

void QCarouselAddressView::didMoveToSuperview() { ensureSetUp(); }

void QCarouselAddressView::sharedInit() {
  // Set before anything else: setErrorMessage and setShortErrorMessage below call ensureSetUp,
  // which would otherwise enter this method again without end.
  setUp_ = true;
  preferredProportions_ = {1.0, 0.7628205128205128};
  errorView_ = QCarouselErrorView::init();
  addressView_ = std::make_shared<platform::View>();
  for (int i = 0; i < 4; ++i) labels_.push_back(std::make_shared<platform::Label>());
  addressLineInset_ = 5;
  addressLineHeight_ = 14;
  fontSize_ = 11;
  setErrorMessage("");
  setShortErrorMessage("Not Available");
  line1_ = "Line 1";
  line2_ = "Line 2";
  line3_ = "Line 3";
  line4_ = "Line 4";

  for (auto& label : labels_) addressView_->addSubview(label);
  // The lines go inside the error view, so their frames are relative to the panel and the banner
  // can slide over them.
  errorView_->addContentView(addressView_);
  addSubview(errorView_);

  for (int i = 0; i < 4; ++i) {
    auto height = LayoutConstraint::constraintWithItem(labels_[static_cast<std::size_t>(i)], Attr::Height,
                                                       LayoutConstraint::Relation::Equal, nullptr, Attr::NotAnAttribute,
                                                       1, addressLineHeight_);
    heightConstraints_.push_back(height);
    addConstraint(height);
    std::shared_ptr<LayoutConstraint> top;
    if (i > 0) {
      top = LayoutConstraint::constraintWithItem(labels_[static_cast<std::size_t>(i)], Attr::Top,
                                                 LayoutConstraint::Relation::Equal,
                                                 labels_[static_cast<std::size_t>(i - 1)], Attr::Bottom, 1, kLineGap);
      addConstraint(top);
    }
    topConstraints_.push_back(top);
  }

  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  errorView_->setClipsToBounds(true);
  errorView_->setUserInteractionEnabled(true);
  errorView_->layer().cornerRadius = 6;
  errorView_->setBackgroundColor(colorWithHexString("DBE9FD", 1));
  addressView_->setBackgroundColor(platform::Color::clearColor());
  auto color = colorWithHexString("333333", 1);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    auto& label = labels_[i];
    label->setFont(platform::Font(i == 0 ? "Helvetica-Bold" : "Helvetica", fontSize_));
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(false);
    label->setUserInteractionEnabled(false);
  }
  // Has to follow the loops above, because updateAddress indexes the labels and both constraint
  // lists.
  updateAddress();
}

void QCarouselAddressView::setErrorMessage(const std::string& message) {
  ensureSetUp();
  errorMessage_ = message;
  if (errorView_) errorView_->setSpecificErrorMessage(message);
}

void QCarouselAddressView::setShortErrorMessage(const std::string& message) {
  ensureSetUp();
  shortErrorMessage_ = message;
  if (errorView_) errorView_->setShortErrorMessage(message);
}

void QCarouselAddressView::setLine1(std::optional<std::string> line) {
  // The set-up comes before the assignment because sharedInit fills the four lines with
  // placeholder text and would overwrite a line stored earlier. The other line setters keep the
  // same order.
  ensureSetUp();
  line1_ = std::move(line);
  updateAddress();
}
void QCarouselAddressView::setLine2(std::optional<std::string> line) {
  ensureSetUp();
  line2_ = std::move(line);
  updateAddress();
}
void QCarouselAddressView::setLine3(std::optional<std::string> line) {
  ensureSetUp();
  line3_ = std::move(line);
  updateAddress();
}
void QCarouselAddressView::setLine4(std::optional<std::string> line) {
  ensureSetUp();
  line4_ = std::move(line);
  updateAddress();
}

platform::AttributedString QCarouselAddressView::formatTextWith(const std::string& text, bool showFirstLabel) {
  std::size_t limit = showFirstLabel ? 19 : 21;
  std::string shownText = text;
  if (platform::Utf16::length(text) >= limit) shownText = platform::Utf16::substring(text, 0, limit - 2) + "...";
  return platform::AttributedString(shownText);
}

void QCarouselAddressView::updateAddress() {
  if (labels_.empty()) return;
  labels_[0]->setAttributedText(formatTextWith(line1_.value_or(""), true));
  labels_[0]->setTextAlignment(platform::TextAlignment::Center);
  const std::optional<std::string>* later[3] = {&line2_, &line3_, &line4_};
  for (int i = 0; i < 3; ++i) {
    // An absent line is passed over here and its label keeps the old text, which stays out of
    // sight because the height is set to 0 below. An empty line does replace the text.
    if (!*later[i]) continue;
    labels_[static_cast<std::size_t>(i + 1)]->setAttributedText(formatTextWith(**later[i], false));
    labels_[static_cast<std::size_t>(i + 1)]->setTextAlignment(platform::TextAlignment::Center);
  }
  heightConstraints_[0]->setConstant(line1_ && line1_->empty() ? 0 : addressLineHeight_);
  for (int i = 0; i < 3; ++i) {
    bool visible = shown(*later[i]);
    heightConstraints_[static_cast<std::size_t>(i + 1)]->setConstant(visible ? addressLineHeight_ : 0);
    topConstraints_[static_cast<std::size_t>(i + 1)]->setConstant(visible ? kLineGap : 0);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

double QCarouselAddressView::lineHeight(int index) const {
  return heightConstraints_.at(static_cast<std::size_t>(index))->constant();
}

double QCarouselAddressView::lineGap(int index) const {
  auto& top = topConstraints_.at(static_cast<std::size_t>(index));
  return top ? top->constant() : 0;
}

void QCarouselAddressView::layoutSubviews() {
  ensureSetUp();
  if (!errorView_) return;
  Rect b = bounds();
  double panelHeight = b.width() * kPanelRatio;
  // The panel is centred vertically in the tile: at 156 by 119 it is about 98.4 high and starts
  // about 10.3 down.
  errorView_->setFrame(Rect(0, (b.height() - panelHeight) / 2, b.width(), panelHeight));
  double block = 0;
  for (int i = 0; i < 4; ++i) block += lineGap(i) + lineHeight(i);
  double width = std::max(0.0, b.width() - 2 * addressLineInset_);
  // The block of lines is centred in the panel. Four lines take 4 * 14 + 3 * 5 = 71, so in a panel
  // 98.4 high they start at about 13.7; two lines take 33 and start at about 32.7.
  addressView_->setFrame(Rect(addressLineInset_, (panelHeight - block) / 2, width, block));
  double y = 0;
  for (int i = 0; i < 4; ++i) {
    y += lineGap(i);
    labels_[static_cast<std::size_t>(i)]->setFrame(Rect(0, y, width, lineHeight(i)));
    y += lineHeight(i);
  }
}

void QCarouselAddressView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  for (int i = 0; i < 4; ++i) {
    // Collapsed lines are left out by their height, not their text, since a collapsed label can
    // still hold an old line.
    if (lineHeight(i) > 0) out.push_back(quotedForDump(labels_[static_cast<std::size_t>(i)]->text()));
  }
  if (auto banner = errorView_->bannerDescription(); !banner.empty()) out.push_back(banner);
}

}  // namespace quor
