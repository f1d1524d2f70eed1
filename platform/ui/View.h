#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Export.h"
#include "platform/base/Geometry.h"
#include "platform/ui/AffineTransform.h"
#include "platform/ui/Color.h"
#include "platform/ui/LayoutOwner.h"
#include "platform/ui/Touch.h"

namespace quor::platform {

class Window;
class ViewController;
class GestureRecognizer;
class LayoutConstraint;
struct LayoutContext;

// A basic animation added to a layer, kept as state (the headless layer draws nothing).
struct QUOR_EXPORT LayerAnimation {
  std::string keyPath;
  float fromValue = 0;
  float toValue = 0;
  double duration = 0;
  float repeatCount = 0;
};

// The view's backing layer: what the screens set on it.
struct QUOR_EXPORT Layer {
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::blackColor();
  double opacity = 1;
  bool masksToBounds = false;
  std::optional<Color> shadowColor;
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;
  // Drawing and touch order among siblings: a higher position lies above, equal ones keep their
  // order in the subview list.
  double zPosition = 0;
  // Animations by key, and the layer's own timing (speed 0 pauses it).
  std::map<std::string, LayerAnimation> animations;
  float speed = 1;
  double timeOffset = 0;
  double beginTime = 0;
  // Media time (the monotonic clock) as this layer's local time.
  double convertMediaTime(double mediaTime) const { return (mediaTime - beginTime) * speed + timeOffset; }
};

enum class ContentMode {
  ScaleToFill = 0,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

using AccessibilityTraits = std::uint64_t;
inline constexpr AccessibilityTraits kAccessibilityTraitNone = 0;
inline constexpr AccessibilityTraits kAccessibilityTraitButton = 1 << 0;
inline constexpr AccessibilityTraits kAccessibilityTraitLink = 1 << 1;
inline constexpr AccessibilityTraits kAccessibilityTraitImage = 1 << 2;
inline constexpr AccessibilityTraits kAccessibilityTraitSelected = 1 << 3;
inline constexpr AccessibilityTraits kAccessibilityTraitKeyboardKey = 1 << 5;
inline constexpr AccessibilityTraits kAccessibilityTraitStaticText = 1 << 6;
inline constexpr AccessibilityTraits kAccessibilityTraitNotEnabled = 1 << 8;
inline constexpr AccessibilityTraits kAccessibilityTraitUpdatesFrequently = 1 << 9;
inline constexpr AccessibilityTraits kAccessibilityTraitSearchField = 1 << 10;
inline constexpr AccessibilityTraits kAccessibilityTraitAdjustable = 1 << 12;
inline constexpr AccessibilityTraits kAccessibilityTraitHeader = 1 << 16;

// Animation and transition options (bit mask).
using AnimationOptions = std::uint32_t;
inline constexpr AnimationOptions kAnimationOptionNone = 0;
inline constexpr AnimationOptions kAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr AnimationOptions kAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr AnimationOptions kAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr AnimationOptions kAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr AnimationOptions kAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr AnimationOptions kAnimationOptionCurveLinear = 3 << 16;
inline constexpr AnimationOptions kAnimationOptionTransitionFlipFromLeft = 1 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionFlipFromRight = 2 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionCurlUp = 3 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionCurlDown = 4 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionCrossDissolve = 5 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionFlipFromTop = 6 << 20;
inline constexpr AnimationOptions kAnimationOptionTransitionFlipFromBottom = 7 << 20;

// How a view follows its superview's size (bit mask): the flexible parts among its left margin,
// width and right margin (and top margin, height, bottom margin) take up a change of the
// superview's width (height), shared in proportion to their lengths; with none flexible the view
// keeps its place and size.
using AutoresizingMask = std::uint32_t;
inline constexpr AutoresizingMask kAutoresizingNone = 0;
inline constexpr AutoresizingMask kAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr AutoresizingMask kAutoresizingFlexibleWidth = 1 << 1;
inline constexpr AutoresizingMask kAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr AutoresizingMask kAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr AutoresizingMask kAutoresizingFlexibleHeight = 1 << 4;
inline constexpr AutoresizingMask kAutoresizingFlexibleBottomMargin = 1 << 5;

// "No intrinsic size" in one dimension.
inline constexpr double kViewNoIntrinsicMetric = -1;

// A rectangle of the screen, kept as plain state: geometry, appearance, subviews, gesture
// recognisers, constraints and accessibility data. Views are held by shared_ptr; the superview
// holds its subviews, a subview knows its superview weakly.
class QUOR_EXPORT View : public std::enable_shared_from_this<View>, public LayoutOwner {
 public:
  View();
  explicit View(Rect frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The class name a dump shows (the C++ class name without namespaces).
  virtual std::string className() const;

  // Geometry. The frame is derived from centre, bounds and transform as on the platform.
  Rect frame() const;
  virtual void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(Rect bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  // Appearance.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);

  // Key-value observation of `hidden` and `bounds`: every assignment (also a frame that sets the
  // bounds' size) tells the observers the old and the new value, equal or not. `observer`
  // identifies the registration for removal; a handler removed during a notice is not called.
  using HiddenObserver = std::function<void(bool oldValue, bool newValue)>;
  using BoundsObserver = std::function<void(Rect oldValue, Rect newValue)>;
  void addHiddenObserver(const void* observer, HiddenObserver handler);
  void removeHiddenObserver(const void* observer);
  void addBoundsObserver(const void* observer, BoundsObserver handler);
  void removeBoundsObserver(const void* observer);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);
  std::optional<Color> tintColor() const;  // inherited from the superview when unset
  void setTintColor(std::optional<Color> color) { tintColor_ = std::move(color); }
  std::int64_t tag() const { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  // Whether the view takes touches (the hit test asks this); a subclass may answer otherwise than
  // its own setting, which stays readable as userInteractionSetting().
  virtual bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  bool userInteractionSetting() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  void setNeedsDisplay() { ++displayRequests_; }
  int displayRequests() const { return displayRequests_; }

  // Hierarchy.
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The subviews back to front as they are drawn: by their layers' z position, then list order.
  std::vector<std::shared_ptr<View>> subviewsInDrawingOrder() const;
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  bool isDescendantOfView(const View* view) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(std::int64_t tag);
  // The window at the root of this view's tree, if the root is a window.
  std::shared_ptr<Window> window() const;
  // The view controller whose root view this is (its next responder), if any.
  std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

  // Hierarchy hooks for subclasses.
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}

  // Coordinates. A null view means the root of this view's tree (the window).
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(Rect rect, const View* view) const;
  Rect convertRectFromView(Rect rect, const View* view) const;

  // Touches. hitTest answers the deepest visible, interactive view containing the point (in
  // this view's coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // Default: passed on to the superview.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);
  // Asked before a recogniser of this view or an ancestor recognises a touch on this view.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

  // Gesture recognisers (held by the view).
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // Sizing and layout.
  // How this view follows a change of its superview's size; layouts give it as "autoresizingMask":
  // ["flexibleWidth", "flexibleLeftMargin", ...].
  AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  virtual Size intrinsicContentSize() const { return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric}; }
  virtual void layoutSubviews() {}
  // Marks the view; a layout pass runs on the next turn of the main run loop or at layoutIfNeeded.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view (when marked) and then its subviews (when marked).
  void layoutIfNeeded();
  int layoutPasses() const { return layoutPasses_; }

  // Constraints the layout file declares (state; no solver).
  void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

  // Responder chain: one first responder for the process (the key window's). Focus moves in the
  // platform's order: the new responder is asked canBecomeFirstResponder, the old one
  // canResignFirstResponder, then the old one resigns (didResign) and the new one takes over
  // (didBecome). Both questions may have side effects (a picker opens or closes its wheel there),
  // so they are not const. A refusal of either leaves the focus where it was.
  virtual bool canBecomeFirstResponder() { return false; }
  virtual bool canResignFirstResponder() { return true; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<View> currentFirstResponder();
  // Makes the first responder resign when it is this view or inside it. `force` still asks
  // canResignFirstResponder (for its side effects) but ignores a refusal.
  bool endEditing(bool force);
  // Whether this responder brings up the keyboard: moving focus between two such responders keeps
  // the keyboard up.
  virtual bool usesKeyboard() const { return false; }

  // Accessibility.
  virtual std::string accessibilityLabel() const;
  void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
  const std::string& accessibilityHint() const { return accessibilityHint_; }
  void setAccessibilityHint(std::string hint) { accessibilityHint_ = std::move(hint); }
  virtual std::string accessibilityValue() const { return accessibilityValue_; }
  void setAccessibilityValue(std::string value) { accessibilityValue_ = std::move(value); }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  virtual AccessibilityTraits accessibilityTraits() const { return accessibilityTraits_; }
  void setAccessibilityTraits(AccessibilityTraits traits) { accessibilityTraits_ = traits; }
  virtual bool isAccessibilityElement() const;
  void setIsAccessibilityElement(bool element) { isAccessibilityElement_ = element; }
  bool accessibilityElementsHidden() const { return accessibilityElementsHidden_; }
  void setAccessibilityElementsHidden(bool hidden) { accessibilityElementsHidden_ = hidden; }

  // The outlet (or id) name this view has in its layout file; empty for views made in code.
  const std::string& layoutName() const { return layoutName_; }
  void setLayoutName(std::string name) { layoutName_ = std::move(name); }
  // Applies the layout file's properties of this view (subclasses read their own, then call up).
  virtual void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context);
  // Called once the layout's whole tree is built and its outlets are bound.
  virtual void awakeFromLayout() {}
  // What a dump shows of this view besides its class and outlet ("\"Sign In\"", "disabled"...).
  virtual void describeAttributes(std::vector<std::string>& out) const;
  // A text as a dump shows it: in double quotes.
  static std::string quotedForDump(const std::string& text) { return "\"" + text + "\""; }
  // Whether a dump walks into the subviews.
  virtual bool dumpsSubviews() const { return true; }

  // Animations: the end state applies at once; the completion runs after delay + duration on the
  // clock, with finished = false when an animated view left its window meanwhile.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                  const std::function<void()>& animations, std::function<void(bool)> completion);
  static void transitionWithView(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion);
  // Replaces `from` by `to` in from's superview.
  static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                                 AnimationOptions options, std::function<void(bool)> completion);
  // The transitions run on this view so far ("flip-from-left 0.75"...), for tests.
  const std::vector<std::string>& transitionLog() const { return transitionLog_; }

 protected:
  const std::optional<bool>& explicitAccessibilityElement() const { return isAccessibilityElement_; }
  const std::optional<std::string>& explicitAccessibilityLabel() const { return accessibilityLabel_; }
  // Called once this view has become, or stopped being, the first responder.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  // Records that an animatable property changed (inside an animation block).
  void noteAnimatedChange();
  static void setCurrentFirstResponder(const std::shared_ptr<View>& view);

 private:
  friend class ViewController;
  void setViewController(const std::shared_ptr<ViewController>& vc) { viewController_ = vc; }
  void detach(View* child);
  void attach(const std::shared_ptr<View>& child, std::size_t index);
  void notifyWindowChange(bool hadWindow);
  // Gives up the focus: asks canResignFirstResponder, ignores a refusal when forced.
  bool resign(bool force);
  void runLayout();
  // The subviews with an autoresizing mask follow a change of this view's size from `old`.
  void resizeSubviews(Size old);
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;

  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  bool hidden_ = false;
  double alpha_ = 1;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  std::int64_t tag_ = 0;
  bool opaque_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  Layer layer_;
  int displayRequests_ = 0;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<ViewController> viewController_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  AutoresizingMask autoresizingMask_ = kAutoresizingNone;
  bool needsLayout_ = false;
  bool layoutPosted_ = false;
  bool inLayout_ = false;
  int layoutPasses_ = 0;
  std::optional<std::string> accessibilityLabel_;
  std::string accessibilityHint_;
  std::string accessibilityValue_;
  std::string accessibilityIdentifier_;
  AccessibilityTraits accessibilityTraits_ = kAccessibilityTraitNone;
  std::optional<bool> isAccessibilityElement_;
  bool accessibilityElementsHidden_ = false;
  std::string layoutName_;
  std::vector<std::string> transitionLog_;
  std::vector<std::pair<const void*, HiddenObserver>> hiddenObservers_;
  std::vector<std::pair<const void*, BoundsObserver>> boundsObservers_;
};

}  // namespace quor::platform
