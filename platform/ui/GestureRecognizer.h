#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Touch.h"

namespace quor::platform {

class View;
class GestureRecognizer;

// Optional methods; the defaults are what the platform does when the delegate lacks them.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
  virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                                   GestureRecognizer& other) {
    (void)recognizer;
    (void)other;
    return false;
  }
};

// A recogniser attached to a view (the view holds it). The window offers each touch to the
// recognisers of the hit view and its ancestors before the view itself gets it.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  GestureRecognizer(const void* target, Action action) { addTarget(target, std::move(action)); }
  virtual ~GestureRecognizer() = default;

  // `target` identifies the action for removeTarget; the action itself carries what it needs.
  void addTarget(const void* target, Action action);
  void removeTarget(const void* target);
  std::size_t targetCount() const { return actions_.size(); }

  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
  State state() const { return state_; }
  // Where the last touch was, in `view`'s coordinates (the window's when null).
  Point locationInView(const View* view) const;
  Point lastTouchLocation() const { return lastTouch_.windowLocation; }
  // How many times it has recognised (tests read it).
  int recognitionCount() const { return recognized_; }
  const std::string& layoutName() const { return layoutName_; }
  void setLayoutName(std::string name) { layoutName_ = std::move(name); }

  // Whether this recogniser would recognise the finished touch (taps, press length).
  virtual bool matchesTouch(const Touch& touch) const = 0;
  // Whether it is a single-tap recogniser (controls keep single taps on themselves).
  virtual bool isSingleTap() const { return false; }
  // Continuous recognisers (long press, pan) follow the finger through a touch sequence: their
  // actions run at began, at each changed step and at ended (or cancelled).
  virtual bool isContinuous() const { return false; }
  bool hasBegun() const { return state_ == State::Began || state_ == State::Changed; }

  // Window side: the touch went down / moved / the recogniser recognised / failed.
  void touchBegan(const Touch& touch);
  virtual void touchMovedTo(const Touch& touch) { lastTouch_ = touch; }
  void recognize();
  void fail();
  void reset() { state_ = State::Possible; }
  // Window side, continuous recognisers: each sets the state and runs the actions.
  void begin();
  void change();
  void end();
  void cancel();

 private:
  friend class View;
  void setView(std::weak_ptr<View> view) { view_ = std::move(view); }

  std::vector<std::pair<const void*, Action>> actions_;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  void runActions();

  State state_ = State::Possible;
  Touch lastTouch_;
  int recognized_ = 0;
  std::string layoutName_;
};

}  // namespace quor::platform
