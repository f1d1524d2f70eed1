/*
 * Builds a table row from subviews that are created lazily and placed by one layout pass. The cell
 * itself holds the content view and any custom accessory; the labels and the image view sit inside
 * the content view. Accessors and accessory setters call setNeedsLayout, and layoutSubviews later
 * computes the frames from the bounds, the style and the width given up to the accessory. For a
 * cell described by a layout, properties are read by applyLayoutProperties, and awakeFromLayout
 * then moves the declared subviews into the content view.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/TableView.h"

namespace quor::platform {

namespace {

// The platform's margins: 15 points of inset, and the room a standard accessory takes.
constexpr double kMargin = 15;
constexpr double kStandardAccessoryWidth = 38;

}  // namespace

TableViewCell::TableViewCell() : View(Rect(0, 0, 320, 44)) {}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewCell::~TableViewCell() = default;

// Building the labels or the image view comes through here, so the first such request also creates
// the container. Index 0 puts it beneath subviews the cell already has, such as a custom
// accessory. The initial frame already leaves out the accessory's width: 320 - 38 = 282 points for
// a standard accessory.
std::shared_ptr<View> TableViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<View>(Rect(0, 0, bounds().width() - accessoryWidth(), bounds().height()));
    contentView_->setLayoutName("contentView");
    insertSubviewAtIndex(contentView_, 0);
  }
  return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setLayoutName("textLabel");
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

// Callers must handle null, which the default style returns before anything is built. Subtitle
// gets a smaller font; Value1 and Value2 share the gray text, and Value1 also aligns right so that
// the detail ends at the far edge of its half.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setLayoutName("detailTextLabel");
    if (style_ == TableViewCellStyle::Subtitle) {
      detailTextLabel_->setFont(Font::systemFontOfSize(12));
    } else {
      detailTextLabel_->setTextColor(Color::grayColor());
      if (style_ == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    }
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    imageView_->setLayoutName("imageView");
    // Index 0 keeps the image beneath the labels, whichever of them was asked for first.
    contentView()->insertSubviewAtIndex(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

// Needs a layout pass because the type decides how much width the content view loses. While a
// custom accessory view is set, accessoryWidth ignores the type.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (view == accessoryView_) return;
  // The old view is detached only if it is still a child of this cell. If it has since been given
  // to another parent, removing it here would pull it out of that parent.
  if (accessoryView_ && accessoryView_->superview().get() == this) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  highlighted_ = highlighted;
  // Uses the fields and not the accessors, so highlighting a row doesn't create labels or an image
  // view that it never needed. One made later, while the cell is highlighted, doesn't pick up the
  // state here.
  if (textLabel_) textLabel_->setHighlighted(highlighted);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(highlighted);
  if (imageView_) imageView_->setHighlighted(highlighted);
}

// Goes through the virtual setters, so a subclass that overrides them also sees the reset. Text,
// image and accessory are left as they were, so whoever fills the reused row must set them again.
void TableViewCell::prepareForReuse() {
  setHighlighted(false);
  setSelected(false);
}

// Looks at the direct superview only; the result is null when there is none or when it isn't a
// table.
std::shared_ptr<TableView> TableViewCell::tableView() const {
  return std::dynamic_pointer_cast<TableView>(superview());
}

// A custom view reserves a margin on both sides: one 20 points wide takes 20 + 2 * 15 = 50.
// Otherwise the answer is 0 for no accessory and 38 for any standard type.
double TableViewCell::accessoryWidth() const {
  if (accessoryView_) return accessoryView_->frame().width() + 2 * kMargin;
  return accessoryType_ == TableViewCellAccessoryType::None ? 0 : kStandardAccessoryWidth;
}

void TableViewCell::adoptSubviews() {
  auto content = contentView();
  // The list is copied because moving a subview changes the cell's own list during the loop. The
  // content view is fetched first, so it exists by now and is skipped below. Running this again
  // moves just what was added to the cell since.
  auto subs = subviews();
  for (auto& sub : subs) {
    if (sub == content || sub == accessoryView_) continue;
    Rect f = sub->frame();
    content->addSubview(sub);  // the content view starts at the cell's origin: frames stay
    sub->setFrame(f);
  }
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  double accessory = accessoryWidth();
  auto content = contentView();
  // The clamp gives a zero width, not a negative one, when the cell is narrower than its
  // accessory.
  content->setFrame({0, 0, std::max(0.0, b.width() - accessory), b.height()});
  if (accessoryView_) {
    Rect a = accessoryView_->frame();
    // Keeps the accessory's own size, centres it vertically and leaves one margin at the right. In
    // a 320-point cell, a 20-point view starts at 285 and the content ends at 270, so 15 points
    // separate them.
    accessoryView_->setFrame({b.width() - kMargin - a.width(), (b.height() - a.height()) / 2, a.width(), a.height()});
  }
  // Text starts after the margin, or after the image and a second margin. A 30-point image moves x
  // from 15 to 60. An image view without an image takes no room and keeps its frame.
  double x = kMargin;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame({kMargin, (b.height() - s.height) / 2, s.width, s.height});
    x += s.width + kMargin;
  }
  // With a content width of 282 and no image this is 282 - 15 - 15 = 252. The cases below split
  // that width or the height, and the null checks avoid creating labels just to place them.
  double width = std::max(0.0, content->bounds().width() - x - kMargin);
  double h = b.height();
  switch (style_) {
    case TableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame({x, 0, width, h});
      break;
    case TableViewCellStyle::Subtitle:
      if (textLabel_) textLabel_->setFrame({x, 0, width, h * 0.55});
      if (detailTextLabel_) detailTextLabel_->setFrame({x, h * 0.55, width, h * 0.45});
      break;
    case TableViewCellStyle::Value1:
      if (textLabel_) textLabel_->setFrame({x, 0, width / 2, h});
      if (detailTextLabel_) detailTextLabel_->setFrame({x + width / 2, 0, width / 2, h});
      break;
    case TableViewCellStyle::Value2:
      if (textLabel_) textLabel_->setFrame({x, 0, width / 3, h});
      // The 6-point gap comes out of the detail label's share, so the right edge stays put. For x
      // = 15 and width = 252 the text gets 84 points, and the detail starts at 105 and is 162
      // wide, ending at 267.
      if (detailTextLabel_) detailTextLabel_->setFrame({x + width / 3 + 6, 0, width * 2 / 3 - 6, h});
      break;
  }
}

void TableViewCell::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  using C = LayoutContext;
  if (auto v = C::string(node, "reuseIdentifier")) reuseIdentifier_ = *v;
  // An absent key leaves the current value alone, while an unrecognised string falls through to
  // the last alternative. The accessory type and selection style below follow the same rule.
  if (auto v = C::string(node, "style")) {
    style_ = *v == "value1"     ? TableViewCellStyle::Value1
             : *v == "value2"   ? TableViewCellStyle::Value2
             : *v == "subtitle" ? TableViewCellStyle::Subtitle
                                : TableViewCellStyle::Default;
  }
  if (auto v = C::string(node, "accessoryType")) {
    accessoryType_ = *v == "disclosureIndicator"      ? TableViewCellAccessoryType::DisclosureIndicator
                     : *v == "detailDisclosureButton" ? TableViewCellAccessoryType::DetailDisclosureButton
                     : *v == "checkmark"              ? TableViewCellAccessoryType::Checkmark
                     : *v == "detailButton"           ? TableViewCellAccessoryType::DetailButton
                                                      : TableViewCellAccessoryType::None;
  }
  if (auto v = C::string(node, "selectionStyle")) {
    selectionStyle_ = *v == "none"   ? TableViewCellSelectionStyle::None
                      : *v == "blue" ? TableViewCellSelectionStyle::Blue
                      : *v == "gray" ? TableViewCellSelectionStyle::Gray
                                     : TableViewCellSelectionStyle::Default;
  }
}

void TableViewCell::awakeFromLayout() { adoptSubviews(); }

// These names are for the dump and differ from the ones a layout uses: "disclosure" here is
// "disclosureIndicator" in applyLayoutProperties, which would read "disclosure" as None.
const char* TableViewCell::accessoryName(TableViewCellAccessoryType type) {
  switch (type) {
    case TableViewCellAccessoryType::None:
      return "none";
    case TableViewCellAccessoryType::DisclosureIndicator:
      return "disclosure";
    case TableViewCellAccessoryType::DetailDisclosureButton:
      return "detail-disclosure";
    case TableViewCellAccessoryType::Checkmark:
      return "checkmark";
    case TableViewCellAccessoryType::DetailButton:
      return "detail";
  }
  return "none";
}

void TableViewCell::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  // A custom view replaces the standard accessory, so the type isn't reported while one is set.
  if (!accessoryView_ && accessoryType_ != TableViewCellAccessoryType::None)
    out.push_back(std::string("accessory=") + accessoryName(accessoryType_));
  if (highlighted_) out.push_back("highlighted");
  if (selected_) out.push_back("selected");
}

}  // namespace quor::platform
