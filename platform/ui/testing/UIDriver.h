#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "platform/base/Geometry.h"

namespace quor::platform {

class View;
class ViewController;
class Window;
class TextField;
class BarButtonItem;
class TableView;
class TableViewCell;

// Drives the headless UI as a customer would: finds views by what they show, taps them through
// the hit test and the recognisers, types key by key into the first responder, answers alerts,
// posts life-cycle notifications, switches VoiceOver, and moves the clock. Every action ends by
// running what it posted to the main queue (and the layout passes that follow).
//
// Customer pace (`actAsCustomer`), for journeys that cross screens and for programs that drive the
// screens on the real clock: screen tests act in one turn of the run loop, which hides what a
// delayed handler does between two actions. At customer pace:
// - after each action (a tap, a typed text, return, backspace, paste, the back or cancel button,
//   an alert answer, a turned wheel, a followed link) the main run loop runs for the customer's
//   pause, and between two keys for a key press, on the clock in force (the virtual clock moves
//   on; on the real clock that time passes);
// - with patience, the customer first waits, at most that long, until the app is at rest (no
//   push, pop or presentation animating, nothing due on the main run loop within a tenth of a
//   second) and what they act on is there: the view shown, within reach and enabled, a focused
//   field with the keyboard, the alert's button, the bar's button. Otherwise the action does not
//   happen: it answers false and `lastFailure()` says why;
// - a tap reaches only a view that is visible in the window (not hidden or transparent, inside
//   every clipping ancestor and the window, not under the keyboard) and not covered (the hit test
//   at the point lands on it, inside it or on an ancestor that takes its touches); where the view
//   lies out of sight in a scroll view the customer can scroll, the driver scrolls it into sight
//   first (within the content and its insets, so a form without keyboard insets keeps a field
//   under the keyboard out of reach); a tap that cannot reach its view sends no touch and answers
//   false;
// - typed text goes to the first responder only, as a keyboard does (no responder, nothing typed;
//   while an alert is up, only into the alert);
// - `waitFor` lets the app run, replies of the network included, while the customer watches.
// On the real clock (a merchant's program) a driver starts at `kRealClockPace`; on the virtual
// clock it acts at once until asked.
//
// Views are found by what they show with the text's surrounding blanks ignored (" Sign In " is
// found as "Sign In").
class QUOR_EXPORT UIDriver {
 public:
  // Uses the key window, making one (with no root) when there is none.
  UIDriver();

  std::shared_ptr<Window> window() const;

  // ---- customer pace (see above); off until asked for.
  struct CustomerPace {
    double pause = 0.5;        // after each action
    double keyInterval = 0.1;  // between two keys of a typed text
    double patience = 0;       // the longest wait before an action (0: acts at once)
  };
  // On the real clock: a short pause, and patience for the network's answers.
  static constexpr CustomerPace kRealClockPace{0.3, 0.05, 30};
  void actAsCustomer(CustomerPace pace);
  void actAsCustomer() { actAsCustomer(CustomerPace{}); }
  bool actsAsCustomer() const { return customer_.has_value(); }
  // The window point a customer's finger would touch to reach `view` (scrolling it into sight
  // first where it can); none when the view is out of reach. Touches nothing.
  std::optional<Point> reachablePoint(const std::shared_ptr<View>& view);
  // Runs the app (posted work, the network's replies, timers as virtual time moves on in small
  // steps) until `done` holds; false after `appSeconds` of app time (on the virtual clock, also
  // after 20 real seconds).
  bool waitFor(const std::function<bool()>& done, double appSeconds = 30);
  // Why the last action did not happen, in words ("nothing on the screen shows \"Pay\"",
  // "\"Sign In\" is disabled", "an alert has the keyboard"...); "" when it did.
  const std::string& lastFailure() const { return lastFailure_; }
  // Makes `controller` the key window's root and lets it appear.
  void setRootViewController(const std::shared_ptr<ViewController>& controller);

  // Finding (visible views of the key window, front to back; texts without their surrounding
  // blanks).
  std::shared_ptr<View> findByText(const std::string& text) const;
  std::shared_ptr<View> findByAccessibilityLabel(const std::string& label) const;
  std::shared_ptr<View> findByOutlet(const std::string& name) const;
  // Text, then accessibility label, then outlet name.
  std::shared_ptr<View> find(const std::string& what) const;
  template <typename T>
  std::shared_ptr<T> findAs(const std::string& what) const {
    return std::dynamic_pointer_cast<T>(find(what));
  }
  std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& match) const;

  // Touching. Answers whether the touch reached the view (or a view inside or around it).
  bool tap(const std::shared_ptr<View>& view);
  bool tap(const std::string& what);
  std::shared_ptr<View> tapAt(Point windowPoint);
  // A finger drag from one window point to another: down, `steps` even moves over `seconds` of
  // the clock, then the lift, at once (a fling at the drag's speed) or after resting still
  // (`rest` seconds, no speed). What follows the lift (deceleration, snapping) runs as the clock
  // is advanced. Answers the view the finger went down on.
  struct DragOptions {
    double seconds = 0.2;
    int steps = 8;
    double rest = 0;
  };
  std::shared_ptr<View> dragFrom(Point from, Point to, DragOptions options);
  std::shared_ptr<View> dragFrom(Point from, Point to) { return dragFrom(from, to, DragOptions{}); }
  // From the middle of the view, by (dx, dy).
  bool drag(const std::shared_ptr<View>& view, double dx, double dy, DragOptions options);
  bool drag(const std::shared_ptr<View>& view, double dx, double dy) { return drag(view, dx, dy, DragOptions{}); }
  // ---- touch sequences: one finger put down, moved and lifted step by step, the clock moved
  // between steps by the caller (long presses begin after their duration, pans after 10 points).
  // Down answers the view the finger landed on (null: nothing took it).
  std::shared_ptr<View> touchDown(Point windowPoint);
  std::shared_ptr<View> touchDownOn(const std::shared_ptr<View>& view, Point inView);
  void moveTouchTo(Point windowPoint);
  void liftTouch();
  // A long press: down on `view` at `inView` (its coordinates), held `seconds` on the clock, moved
  // by (dx, dy) in `steps` even moves, lifted. Answers whether the finger landed on the view.
  bool longPress(const std::shared_ptr<View>& view, Point inView, double seconds, double dx = 0, double dy = 0,
                 int steps = 4);
  // ---- end of touch sequences
  // A bar item: its custom view is tapped like any view; a plain item runs its action.
  bool tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
  // The left or right item of the navigation bar over the top screen (as the dump shows them).
  bool tapLeftBarButton();
  bool tapRightBarButton();

  // Web pages: follows the link with that text, or submits form `index` with `values` typed into
  // its fields by name, on the visible web view that has it. Answers false when no page has it or
  // a tap there does not reach the page (a web view that takes no touches).
  bool tapWebLink(const std::string& text);
  bool submitWebForm(const std::map<std::string, std::string>& values = {}, std::size_t index = 0);

  // Links of attributed-text labels: taps the first visible link with that text, where the label
  // draws it (through the hit test, so whatever covers the link takes the tap instead). Answers
  // whether the tap reached the label.
  bool tapLink(const std::string& text);

  // Picker wheels: the customer turns the wheel found by `what` (text, label or outlet) to a row,
  // by index or by title; the wheel's delegate hears of it. Answers false when the wheel is not
  // visible or reachable, or has no such row.
  bool turnWheel(const std::string& what, long row, long component = 0);
  bool turnWheelTo(const std::string& what, const std::string& title, long component = 0);

  // Tables: a row is tapped where no control lies (the cell itself or a label in it), through the
  // window like any tap; a row out of view is first scrolled into view, as a customer would.
  // `table` names the table by outlet; empty means the first visible table. Each answers whether
  // the touch reached the row (or the view in it).
  bool tapRow(long section, long row, const std::string& table = "");
  // The first row, top to bottom in the first table that has one, showing the text (a label or
  // a button title in the cell).
  bool tapRowWithText(const std::string& text);
  // A view inside a row found by text, accessibility label or outlet: a button in a cell.
  bool tapInRow(long section, long row, const std::string& what, const std::string& table = "");
  std::shared_ptr<TableView> findTable(const std::string& table = "") const;

  // Typing into the first responder: one key at a time (one should-change call each).
  // Answers whether every key went in.
  bool type(const std::string& text);
  bool typeInto(const std::string& what, const std::string& text);
  // Edit-menu paste: refused when the field's menu does not offer it.
  bool paste(const std::string& text);
  // Backspace at the caret (or over the selection), `count` times.
  bool deleteBackward(int count = 1);
  bool pressReturn();
  // The caret and the selection of the focused field, as offsets in UTF-16 units.
  bool moveCaret(std::size_t offset);
  bool select(std::size_t location, std::size_t length);
  // Edit-menu select-all: refused when the menu does not offer it.
  bool selectAll();
  // The actions a long press on the focused field offers ("cut", "copy", "paste", ...).
  std::vector<std::string> editMenu() const;
  std::shared_ptr<TextField> focusedField() const;

  // Alerts: presses the button with that title on the newest alert that has one.
  bool chooseAlertButton(const std::string& title);

  // Life cycle and accessibility.
  void resignActive();     // will-resign-active
  void becomeActive();     // did-become-active
  void enterBackground();  // will-resign-active, did-enter-background
  void enterForeground();  // will-enter-foreground, did-become-active
  void terminate();        // will-terminate
  void setVoiceOverRunning(bool running);

  // Time.
  void advance(double seconds);
  void drain();

  // Runs after every action, once the action's pause is over: what a test holds true after any
  // step (a journey's checks). It must only read. None by default.
  void setAfterEachAction(std::function<void()> check) { afterEachAction_ = std::move(check); }

  std::string describe() const;

 private:
  bool tapRowOf(const std::shared_ptr<TableView>& table, long section, long row);
  // What ends every action: the customer's pause at customer pace, else the posted work.
  void afterAction();
  // Between two keys of a typed text.
  void betweenKeys();
  // Lets `seconds` of the clock in force pass with the app running.
  void letTimePass(double seconds);
  // What begins every action: with patience, waits until the app is at rest and `obstacle`
  // answers "" (nothing in the way); answers whether the customer may act, else records why not.
  bool awaitChance(const std::function<std::string()>& obstacle);
  // What keeps a finger from `view` ("" when nothing does); `what` names it as the customer did.
  std::string obstacleToTapping(const std::shared_ptr<View>& view, const std::string& what);
  // What keeps keys from the focused field ("" when nothing does).
  std::string obstacleToTyping() const;
  // Records why the action did not happen; answers false.
  bool fail(std::string why);

  std::shared_ptr<Window> window_;
  std::optional<CustomerPace> customer_;
  std::string lastFailure_;
  std::function<void()> afterEachAction_;
};

}  // namespace quor::platform
