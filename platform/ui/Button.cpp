/*
 * Keeps a button's label and image view in step with values stored per control state. Each setter
 * for titles, colours and images writes or erases an entry in one map and then calls refresh(),
 * which looks up the values for the current state and pushes them into the two child objects.
 * Changes of enabled, selected or highlighted arrive through stateChanged() and end in the same
 * refresh(). Layout properties go through the public setters too, so a button built from JSON
 * behaves like one built in code.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutContext.h"

namespace quor::platform {

namespace {
// The state names a layout may use under "states". Combined states have no name here, so a layout
// cannot set a value for, say, disabled and selected together.
const std::map<std::string, ControlState>& stateNames() {
  static const std::map<std::string, ControlState> names = {{"normal", kControlStateNormal},
                                                            {"highlighted", kControlStateHighlighted},
                                                            {"disabled", kControlStateDisabled},
                                                            {"selected", kControlStateSelected}};
  return names;
}
}  // namespace

// Both children exist from here on and are not replaced, which is why refresh() uses them without
// a null check. The other constructors delegate to this one first for the same reason.
Button::Button() : titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(Font::systemFontOfSize(15));
}
Button::Button(Rect frame) : Button() { setFrame(frame); }
Button::Button(ButtonType type) : Button() {
  type_ = type;
  if (type == ButtonType::System) setTitleColor(Color::rgba(0, 0.478, 1), kControlStateNormal);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

// Tries the exact state first, then its single bits in the order disabled, selected, highlighted,
// then normal. For state 3 (disabled and highlighted) with values stored for 1 and 2, the answer
// is the value for 2, because disabled is tried before highlighted.
template <typename T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
  if (auto it = values.find(state); it != values.end()) return it->second;
  // A combined state falls back to its parts, then to normal.
  for (ControlState part : {kControlStateDisabled, kControlStateSelected, kControlStateHighlighted}) {
    // A state that is itself a single bit was already looked up above, so it goes straight on to
    // normal.
    if ((state & part) && state != part) {
      if (auto it = values.find(part); it != values.end()) return it->second;
    }
  }
  if (auto it = values.find(kControlStateNormal); it != values.end()) return it->second;
  return std::nullopt;
}

// No title erases the entry, so the state falls back again. An empty string is stored as a value
// and hides the fallback.
void Button::setTitle(const std::optional<std::string>& title, ControlState state) {
  if (title)
    titles_[state] = *title;
  else
    titles_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(titles_, state); }

// An attributed title wins even when it is only found by fallback: one set for normal hides a
// plain title set for highlighted. refresh() follows the same order, so this matches what the
// label shows.
std::string Button::currentTitle() const {
  if (auto a = lookup(attributedTitles_, state())) return a->string();
  return titleForState(state()).value_or("");
}

void Button::setAttributedTitle(const std::optional<AttributedString>& title, ControlState state) {
  if (title)
    attributedTitles_[state] = *title;
  else
    attributedTitles_.erase(state);
  refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(ControlState state) const {
  return lookup(attributedTitles_, state);
}

void Button::setTitleColor(const std::optional<Color>& color, ControlState state) {
  if (color)
    titleColors_[state] = *color;
  else
    titleColors_.erase(state);
  refresh();
}

std::optional<Color> Button::titleColorForState(ControlState state) const { return lookup(titleColors_, state); }

// A null image erases the entry, so a stored image is non-null and imageForState() gives null only
// when no fallback exists.
void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
  refresh();
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const {
  return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
  refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

void Button::stateChanged() { refresh(); }

void Button::refresh() {
  if (auto a = lookup(attributedTitles_, state()))
    titleLabel_->setAttributedText(*a);
  else
    titleLabel_->setText(titleForState(state()).value_or(""));
  if (auto c = currentTitleColor()) titleLabel_->setTextColor(*c);
  imageView_->setImage(currentImage());
  setNeedsDisplay();
}

// The offered size is ignored: title and image are measured side by side, and the content insets
// are added. A 40x18 title with a 20x24 image and insets of 8 on each side gives 40+20+16 = 76 by
// 24+16 = 40.
Size Button::sizeThatFits(Size size) const {
  (void)size;
  Size t = titleLabel_->textSizeForWidth(0);
  Size i = currentImage() ? currentImage()->size() : Size{};
  return {t.width + i.width + contentInsets_.left + contentInsets_.right,
          std::max(t.height, i.height) + contentInsets_.top + contentInsets_.bottom};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({}); }

bool Button::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  auto v = recognizer.view();
  // Refuses a single tap whose recogniser sits on another view, or on none. Recognisers attached
  // to this button, and other gestures, are left to Control.
  if (recognizer.isSingleTap() && v.get() != this) return false;
  return Control::gestureRecognizerShouldBegin(recognizer);
}

// An explicit label wins even when it is empty; the title serves only when none was set.
std::string Button::accessibilityLabel() const {
  if (auto& l = explicitAccessibilityLabel()) return *l;
  return currentTitle();
}

AccessibilityTraits Button::accessibilityTraits() const {
  return Control::accessibilityTraits() | kAccessibilityTraitButton;
}

void Button::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  // Runs first so that enabled and selected are already set. The values read next go to the normal
  // state.
  Control::applyLayoutProperties(node, context);
  using C = LayoutContext;
  if (auto v = C::string(node, "title")) setTitle(*v);
  if (auto v = C::color(node, "titleColor")) setTitleColor(*v);
  if (auto v = C::font(node, "font")) titleLabel_->setFont(*v);
  if (auto v = C::image(node, "image")) setImage(v);
  if (auto v = C::image(node, "backgroundImage")) setBackgroundImage(v);
  if (auto v = C::insets(node, "contentEdgeInsets")) setContentEdgeInsets(*v);
  if (auto v = C::insets(node, "titleEdgeInsets")) setTitleEdgeInsets(*v);
  if (auto v = C::insets(node, "imageEdgeInsets")) setImageEdgeInsets(*v);
  // Per-state values: "states": {"disabled": {"title": ..., "titleColor": ..., "image": ...}}
  if (auto it = node.find("states"); it != node.end() && it->is_object()) {
    // Comes after the top-level values, so "states.normal.title" replaces "title". Names in the
    // layout that are not in the table are ignored.
    for (const auto& [name, st] : stateNames()) {
      auto s = it->find(name);
      if (s == it->end()) continue;
      if (auto v = C::string(*s, "title")) setTitle(*v, st);
      if (auto v = C::color(*s, "titleColor")) setTitleColor(*v, st);
      if (auto v = C::image(*s, "image")) setImage(v, st);
      if (auto v = C::image(*s, "backgroundImage")) setBackgroundImage(v, st);
    }
  }
}

void Button::describeAttributes(std::vector<std::string>& out) const {
  // Calls View's version and not Control's, which would add "disabled" and "selected" ahead of the
  // title and a second time below.
  View::describeAttributes(out);
  auto title = currentTitle();
  auto label = accessibilityLabel();
  if (title.empty() && !label.empty())
    out.push_back("label=\"" + label + "\"");
  else
    out.push_back("\"" + title + "\"");
  if (auto img = currentImage()) out.push_back("image=" + img->name());
  if (!isEnabled()) out.push_back("disabled");
  if (isSelected()) out.push_back("selected");
}

}  // namespace quor::platform
