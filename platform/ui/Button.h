/*
 * Declares a control whose look is a function of its state bits: maps keyed by ControlState hold
 * what was set, and the current... accessors read them through state(). Nothing resolved is cached
 * apart from what refresh() has pushed into the title label and image view. Text or an image set
 * directly on those two objects therefore lasts only until the next setter call or state change.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Export.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"

namespace quor::platform {

// Forward declarations are enough here because the header handles these types only through shared
// pointers.
class Image;
class ImageView;
class Label;

// During construction only System has an effect, giving the normal state a blue title colour; the
// other types are just recorded.
enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

// A button: per-state title, title colour, image, background image and attributed title; the
// value for a state falls back to the normal state's. A single tap stays with the button: a
// single-tap recogniser of an ancestor does not recognise a tap on it.
class QUOR_EXPORT Button : public Control {
 public:
  Button();
  explicit Button(Rect frame);
  explicit Button(ButtonType type);
  static std::shared_ptr<Button> buttonWithType(ButtonType type);

  ButtonType buttonType() const { return type_; }

  // Passing no value removes the entry for that exact state. Entries for other states, including
  // those it falls back to, stay as they are.
  void setTitle(const std::optional<std::string>& title, ControlState state = kControlStateNormal);
  std::optional<std::string> titleForState(ControlState state) const;
  std::string currentTitle() const;
  void setAttributedTitle(const std::optional<AttributedString>& title, ControlState state = kControlStateNormal);
  std::optional<AttributedString> attributedTitleForState(ControlState state) const;
  void setTitleColor(const std::optional<Color>& color, ControlState state = kControlStateNormal);
  std::optional<Color> titleColorForState(ControlState state) const;
  // Absent when neither the current state nor any fallback has a colour, so callers must handle
  // that case.
  std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
  void setImage(std::shared_ptr<Image> image, ControlState state = kControlStateNormal);
  std::shared_ptr<Image> imageForState(ControlState state) const;
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = kControlStateNormal);
  std::shared_ptr<Image> backgroundImageForState(ControlState state) const;
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The title's label (its font is the button's title font) and the image view.
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }

  // Content insets add to the measured size. Title and image insets do not, so changing them
  // leaves sizeThatFits() the same.
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets) { contentInsets_ = insets; }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets) { titleInsets_ = insets; }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets) { imageInsets_ = insets; }
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImage_ = adjusts; }

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
  std::string accessibilityLabel() const override;
  AccessibilityTraits accessibilityTraits() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 protected:
  // Called by Control after its enabled, selected and highlighted setters. A subclass that
  // overrides it must call this version, or the label and image keep the look of the previous
  // state.
  void stateChanged() override;

 private:
  // Defined in the source file, so it can be instantiated only there; an inline method in this
  // header could not rely on it for a new value type.
  template <typename T>
  static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);
  void refresh();

  ButtonType type_ = ButtonType::Custom;
  // Each map is keyed by the whole bit mask, so a combined state can have an entry of its own,
  // which then wins over those of its parts.
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, AttributedString> attributedTitles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, std::shared_ptr<Image>> images_;
  std::map<ControlState, std::shared_ptr<Image>> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  bool adjustsImage_ = true;
};

}  // namespace quor::platform
