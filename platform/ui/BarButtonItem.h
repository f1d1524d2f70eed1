/*
 * Describes one button of a bar as plain data plus a callback. The setters only store values and
 * notify nobody, so a bar has to read the item again to see a change. A tap goes through
 * performAction(), which checks the enabled flag and the stored action before calling it with the
 * item itself.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace quor::platform {

// Forward declarations are enough because the item only holds shared pointers to these types.
class View;
class Image;

// An item of a navigation bar or toolbar: a title or image with a target-action, or a custom view.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class Style { Plain = 0, Bordered = 1, Done = 2 };
  // None is the value of an item that was not made from a system kind.
  enum class SystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace };
  using Action = std::function<void(BarButtonItem&)>;

  BarButtonItem() = default;
  BarButtonItem(std::string title, Style style, const void* target, Action action);
  BarButtonItem(std::shared_ptr<Image> image, Style style, const void* target, Action action);
  explicit BarButtonItem(std::shared_ptr<View> customView);
  BarButtonItem(SystemItem systemItem, const void* target, Action action);

  const std::string& title() const { return title_; }
  // Title, image and custom view are independent: setting one does not clear the others.
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  // Has no setter, as the kind is used only at construction to choose the title, style and
  // accessibility flag. Later changes to those do not alter it.
  SystemItem systemItem() const { return systemItem_; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  double width() const { return width_; }
  void setWidth(double width) { width_ = width; }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) { tintColor_ = std::move(color); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  const std::string& accessibilityHint() const { return accessibilityHint_; }
  void setAccessibilityHint(std::string hint) { accessibilityHint_ = std::move(hint); }
  bool isAccessibilityElement() const { return isAccessibilityElement_; }
  void setIsAccessibilityElement(bool element) { isAccessibilityElement_ = element; }

  // Replaces target and action together, so the pair stays matched. The target is not passed to
  // the action, which must capture whatever it needs; an empty action makes performAction() answer
  // false.
  void setTarget(const void* target, Action action) {
    target_ = target;
    action_ = std::move(action);
  }
  const void* target() const { return target_; }
  // Tells only whether an action is stored; a disabled item can answer true here and still not run
  // it.
  bool hasAction() const { return static_cast<bool>(action_); }
  // A tap on an item without a custom view: runs the action when enabled. Answers whether it ran.
  bool performAction();

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  Style style_ = Style::Plain;
  SystemItem systemItem_ = SystemItem::None;
  std::shared_ptr<View> customView_;
  bool enabled_ = true;
  long tag_ = 0;
  double width_ = 0;
  std::optional<Color> tintColor_;
  std::string accessibilityLabel_;
  std::string accessibilityHint_;
  // On by default, and switched off by the system-item constructor for kinds without a title.
  bool isAccessibilityElement_ = true;
  // Not owned and not dereferenced by the item. It does not keep the target alive, so a caller
  // must know the target still exists before using it for more than comparison.
  const void* target_ = nullptr;
  Action action_;
};

}  // namespace quor::platform
