#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/Export.h"
#include "platform/base/Geometry.h"
#include "platform/ui/LayoutOwner.h"

namespace quor::platform {

class View;
class NavigationController;
class NavigationItem;

enum class ModalPresentationStyle {
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
  CurrentContext = 3,
  Custom = 4,
  OverFullScreen = 5,
  OverCurrentContext = 6,
  Popover = 7
};
enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

using InterfaceOrientationMask = std::uint32_t;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);

// How long a push, pop, present or dismiss with animation takes on the clock.
inline constexpr double kTransitionDuration = 0.35;

// A screen: its view is loaded lazily (from the layout file named after it, once, then
// viewDidLoad), and it is told of appearing, disappearing and layout in the platform's order.
// View controllers are held by shared_ptr; parents, presenters and delegates are weak.
class QUOR_EXPORT ViewController : public std::enable_shared_from_this<ViewController>, public LayoutOwner {
 public:
  // `nibName`: the layout file (without ".json"); empty means the class name.
  explicit ViewController(std::string nibName = "");
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  virtual std::string className() const;

  // The view, loaded on first use.
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { (void)view(); }
  // Replaces the view (the platform's setView:); viewDidLoad is not called for it.
  void setView(std::shared_ptr<View> view);
  // The layout file to load: the name given, else the class name.
  std::string nibName() const;
  // Loads the layout file (its first top-level view becomes the view), or makes a plain view
  // filling the application frame when there is no such file.
  virtual void loadView();

  // Life cycle (subclasses call the base versions).
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string title);
  std::shared_ptr<NavigationItem> navigationItem();

  // Containment.
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  std::shared_ptr<NavigationController> navigationController() const;
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();

  // Presentation.
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const;
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(Size size) { preferredContentSize_ = size; }
  // Presents over this screen's outermost container. Ignored (no completion) while that container
  // already presents something or is not in a window, as on the platform.
  virtual void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                     std::function<void()> completion = {});
  // Dismisses what this screen presents, or this screen (or its container) when it is presented.
  // With nothing to dismiss nothing happens and the completion is not called.
  virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // Orientation and status bar answers.
  virtual bool shouldAutorotate() const { return true; }
  virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }

  // Appearance state, driven by containers, windows and presentation.
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  Appearance appearance() const { return appearance_; }
  bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

  // Runs every push, pop or presentation still animating to its end now (tests and new
  // transitions use it; a transition started meanwhile never sees a half-done one).
  static void finishPendingTransitions();
  // Whether a push, pop or presentation is still animating.
  static bool hasPendingTransitions();

 protected:
  // The children that appear and disappear with this container (all children by default).
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }
  // Runs `finish` now, or after kTransitionDuration on the clock when animated.
  static void runTransition(bool animated, std::function<void()> finish);
  void setParent(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }
  void clearParent() { parent_.reset(); }

 private:
  friend class NavigationController;
  std::shared_ptr<ViewController> outermost();
  void finishDismissal(const std::shared_ptr<ViewController>& presenter, bool covered, bool animated,
                       std::function<void()> completion);

  std::string nibName_;
  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::shared_ptr<View> presentationContainer_;
  bool presentationCovers_ = false;
  std::weak_ptr<View> coveredHost_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  Size preferredContentSize_;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
};

}  // namespace quor::platform
