/*
 * Acts on the app as its user: finds views in the key window by what they show, touches them,
 * types into the focused field and lets app time pass afterwards. With a pace in customer_, many
 * actions first wait in awaitChance until nothing stands in the way and the app is at rest, and
 * taps on views look for a point that is really in sight. Without a pace they act at once and then
 * drain the main run loop. Touches go through Window, keys through the first responder. Several
 * failing actions leave a reason in lastFailure_, which the next awaitChance clears.
 */
#include "platform/ui/testing/UIDriver.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace quor::platform {

namespace {

// Looks at the view alone; collect and seenPart apply it along the tree, so a hidden ancestor
// hides what is inside it.
bool visibleIn(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// Visits the front-most subviews first and a view after its subviews, so the first match is the
// one on top and deepest. If a button and the label inside it both show "OK", the label comes
// first.
void collect(const std::shared_ptr<View>& v, const std::function<bool(const View&)>& match,
             std::vector<std::shared_ptr<View>>& out) {
  if (!v || !visibleIn(*v)) return;
  auto subs = v->subviewsInDrawingOrder();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, match, out);
  if (match(*v)) out.push_back(v);
}

// The text without its surrounding blanks: a label padded as " Sign In " shows "Sign In".
std::string unpadded(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return "";
  // For two blanks, "Hi" and one blank, the first kept character is at 2 and the last at 3, so the
  // length is 3 - 2 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// Covers labels and buttons only. Text fields answer with an empty string here and are matched
// separately in findByText.
std::string shownText(const View& v) {
  if (auto* l = dynamic_cast<const Label*>(&v)) return unpadded(l->text());
  if (auto* b = dynamic_cast<const Button*>(&v)) return unpadded(b->currentTitle());
  return "";
}

std::string quotedName(const std::string& text) { return "\"" + text + "\""; }

// How the customer would name the view: what it shows, else its label or outlet.
std::string nameOf(const View& v) {
  if (auto text = shownText(v); !text.empty()) return quotedName(text);
  if (auto* f = dynamic_cast<const TextField*>(&v); f && !f->placeholder().empty()) return quotedName(f->placeholder());
  if (!v.accessibilityLabel().empty()) return quotedName(v.accessibilityLabel());
  return v.layoutName().empty() ? "the " + v.className() : v.layoutName();
}

}  // namespace

UIDriver::UIDriver() {
  window_ = Application::sharedApplication().keyWindow();
  if (!window_) {
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
  }
  // A program on the real clock gives the app no other time to run than the driver's.
  if (!Clock::current().isVirtual()) customer_ = kRealClockPace;
}

// Asked anew at each use, because the app may make another window key; the window found or made at
// the start is the fallback.
std::shared_ptr<Window> UIDriver::window() const {
  auto key = Application::sharedApplication().keyWindow();
  return key ? key : window_;
}

void UIDriver::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  window()->setRootViewController(controller);
  window()->makeKeyAndVisible();
  drain();
}

std::vector<std::shared_ptr<View>> UIDriver::findAll(const std::function<bool(const View&)>& match) const {
  std::vector<std::shared_ptr<View>> out;
  collect(window(), match, out);
  return out;
}

std::shared_ptr<View> UIDriver::findByText(const std::string& shown) const {
  const std::string text = unpadded(shown);
  auto all = findAll([&](const View& v) {
    // A secure field cannot be found by what was typed into it, but like other fields it is found
    // by its placeholder while it is empty.
    if (auto* f = dynamic_cast<const TextField*>(&v))
      return (!f->isSecureTextEntry() && !text.empty() && unpadded(f->text()) == text) ||
             (f->storedText().empty() && unpadded(f->placeholder()) == text);
    return !text.empty() && shownText(v) == text;
  });
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> UIDriver::findByAccessibilityLabel(const std::string& label) const {
  auto all = findAll([&](const View& v) { return !label.empty() && v.accessibilityLabel() == label; });
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> UIDriver::findByOutlet(const std::string& name) const {
  auto all = findAll([&](const View& v) { return !name.empty() && v.layoutName() == name; });
  return all.empty() ? nullptr : all.front();
}

// Shown text wins over an accessibility label, and that over an outlet name, so a view showing
// "Send" is chosen before another whose outlet is called "Send".
std::shared_ptr<View> UIDriver::find(const std::string& what) const {
  if (auto v = findByText(what)) return v;
  if (auto v = findByAccessibilityLabel(what)) return v;
  return findByOutlet(what);
}

namespace {

// Relations in both directions count: a tap aimed at a button may hit a label inside it, and one
// aimed at a label may be taken by the button around it.
bool landsOn(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& view) {
  return hit && (hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()));
}

// Spans 0 to 100 and 60 to 160 share 60 to 100, a width of 40. Rectangles that only touch have a
// width or height of 0 and give an empty result.
Rect overlap(const Rect& a, const Rect& b) {
  const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
  const double w = std::min(a.maxX(), b.maxX()) - x, h = std::min(a.maxY(), b.maxY()) - y;
  return w > 0 && h > 0 ? Rect(x, y, w, h) : Rect();
}

// The part of `view` a customer sees, in window coordinates: inside every clipping ancestor (a
// scroll view always clips) and the window, above the keyboard. Empty when hidden anywhere.
Rect seenPart(const std::shared_ptr<View>& view, const Window& window) {
  for (auto v = view; v; v = v->superview())
    if (!visibleIn(*v)) return {};
  Rect seen = view->convertRectToView(view->bounds(), nullptr);
  // Each ancestor's bounds are converted to window coordinates before cutting, so all rectangles
  // are compared in one system.
  for (auto a = view->superview(); a; a = a->superview())
    if (a->clipsToBounds() || dynamic_cast<const ScrollView*>(a.get()))
      seen = overlap(seen, a->convertRectToView(a->bounds(), nullptr));
  seen = overlap(seen, window.bounds());
  const auto& keyboard = Keyboard::shared();
  // The rectangle reaches as far right as `seen` does, so only the bottom is cut: a view from 300
  // to 500 with the keyboard's top at 420 keeps 300 to 420.
  if (keyboard.isVisible() && !seen.isEmpty()) seen = overlap(seen, Rect(0, 0, seen.maxX(), keyboard.frame().minY()));
  return seen;
}

// How far a customer can scroll `scroll` down: to the end of its content (the content size, or
// where its subviews end when no size is set) and its bottom inset.
double furthestOffsetY(const ScrollView& scroll) {
  double contentHeight = scroll.contentSize().height;
  if (contentHeight <= 0)
    for (const auto& sub : scroll.subviews())
      if (!sub->isHidden()) contentHeight = std::max(contentHeight, sub->frame().maxY());
  // Content of 1000 with a bottom inset of 20 in a view 600 high gives 420. Content shorter than
  // the view stays at its top position, minus the top inset.
  return std::max(-scroll.contentInset().top, contentHeight + scroll.contentInset().bottom - scroll.bounds().height());
}

// Scrolls the enclosing scroll views, innermost first, as far as a customer can, so that `view`
// comes into sight above the keyboard. Answers whether anything moved.
bool scrollIntoSight(const std::shared_ptr<View>& view) {
  bool moved = false;
  for (auto a = view->superview(); a; a = a->superview()) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(a);
    if (!scroll || !scroll->isScrollEnabled() || !scroll->window()) continue;
    // Converted inside the loop, so an outer scroll view works from where the inner ones have
    // already moved the target.
    const Rect target = view->convertRectToView(view->bounds(), scroll.get());
    // A scroll view's bounds start at its content offset, so minY is the current scroll position
    // and also the top of what is shown.
    const Rect shown = scroll->bounds();
    double height = shown.height();
    const auto& keyboard = Keyboard::shared();
    if (keyboard.isVisible()) {
      const double keyboardTop = scroll->convertPointFromView({0, keyboard.frame().minY()}, nullptr).y;
      height = std::min(height, keyboardTop - shown.minY());
    }
    if (height <= 0) continue;
    double y = shown.minY();
    // The bottom is brought in first, then the top, which wins when both do not fit. With 400 in
    // sight from 0, a target from 450 to 500 gives 100; one from 450 to 950 gives 550, then 450.
    if (target.maxY() > y + height) y = target.maxY() - height;
    if (target.minY() < y) y = target.minY();
    // Kept within the scroll view's own limits, so a target that needs more than that stays partly
    // or wholly out of sight.
    y = std::clamp(y, -scroll->contentInset().top, std::max(-scroll->contentInset().top, furthestOffsetY(*scroll)));
    if (y != shown.minY()) {
      scroll->setContentOffset({shown.minX(), y}, false);
      moved = true;
    }
  }
  return moved;
}

// Tries the middle and then a grid of nine points, so a view with its middle covered can still be
// tapped at a free spot. It only hit-tests and sends no touch.
std::optional<Point> pointThatLands(const std::shared_ptr<View>& view, Window& window) {
  const Rect seen = seenPart(view, window);
  if (seen.isEmpty()) return std::nullopt;
  std::vector<Point> candidates = {{seen.midX(), seen.midY()}};
  for (double fy : {0.2, 0.5, 0.8})
    for (double fx : {0.15, 0.5, 0.85}) candidates.push_back({seen.minX() + seen.width() * fx, seen.minY() + seen.height() * fy});
  for (const auto& p : candidates)
    if (landsOn(window.hitTest(p), view)) return p;
  return std::nullopt;
}

}  // namespace

void UIDriver::actAsCustomer(CustomerPace pace) { customer_ = pace; }

// The callback comes last, when the pause or the drain has let the app react to the action.
void UIDriver::afterAction() {
  if (customer_) {
    letTimePass(customer_->pause);
  } else {
    drain();
  }
  if (afterEachAction_) afterEachAction_();
}

void UIDriver::betweenKeys() {
  if (customer_) {
    letTimePass(customer_->keyInterval);
  } else {
    drain();
  }
}

void UIDriver::letTimePass(double seconds) {
  if (Clock::current().isVirtual()) {
    advance(seconds);
  } else {
    // On the real clock the condition is never met, so the main loop keeps running for the whole
    // time instead of the thread sleeping.
    RunLoop::main().runUntil([] { return false; }, seconds);
  }
}

namespace {

// No push, pop or presentation animating, and nothing due on the main run loop within a tenth of
// a second (a field's deferred check, a button enabling itself).
bool appAtRest() {
  if (ViewController::hasPendingTransitions()) return false;
  const auto next = RunLoop::main().nextDueTime();
  // Work due in 0.05 s keeps the app from counting as at rest; work due in 0.3 s does not, so a
  // slow repeating timer does not block an action for good.
  return !next || *next - Clock::current().monotonicTime() > 0.1;
}

}  // namespace

// Answers false so that a caller can record the reason and give up in one statement.
bool UIDriver::fail(std::string why) {
  lastFailure_ = std::move(why);
  return false;
}

bool UIDriver::awaitChance(const std::function<std::string()>& obstacle) {
  lastFailure_.clear();
  // Without a pace or patience nothing is checked here, which is why callers test their own
  // conditions again after a true answer.
  if (!customer_ || customer_->patience <= 0) return true;
  std::string why;
  // The obstacle is worked out afresh at each poll, so views that appear during the wait are
  // found. `why` keeps the last answer, which becomes the failure reason when patience runs out.
  const bool ready = waitFor(
      [&] {
        why = obstacle();
        if (why.empty() && !appAtRest()) why = "the app did not come to rest";
        return why.empty();
      },
      customer_->patience);
  return ready || fail(why);
}

std::string UIDriver::obstacleToTapping(const std::shared_ptr<View>& view, const std::string& what) {
  if (!view || !view->window())
    return what.empty() ? "the view is not on the screen" : "nothing on the screen shows " + quotedName(what);
  const std::string name = nameOf(*view);
  // A disabled control anywhere above the view blocks it too, such as the disabled button around a
  // label. This is tested before reach, so the reason names the real cause.
  for (auto v = view; v; v = v->superview()) {
    if (auto* control = dynamic_cast<const Control*>(v.get()); control && !control->isEnabled())
      return name + " is disabled";
  }
  if (reachablePoint(view)) return "";
  if (!AlertStack::shared().visible().empty()) return "an alert is open over " + name;
  return name + " is out of reach (hidden, covered or under the keyboard)";
}

std::string UIDriver::obstacleToTyping() const {
  auto field = focusedField();
  if (!field) return "no field is being typed into";
  if (!Keyboard::shared().takesKeysFor(*field)) return "an alert has the keyboard";
  return "";
}

// This can move the screen: it may scroll and drain before it looks for a point. Null means no
// tried point lands on the view.
std::optional<Point> UIDriver::reachablePoint(const std::shared_ptr<View>& view) {
  if (!view) return std::nullopt;
  auto w = view->window();
  if (!w) return std::nullopt;
  const Rect whole = view->convertRectToView(view->bounds(), nullptr);
  const Rect seen = seenPart(view, *w);
  // A customer scrolls a field or link that is out of sight, or only partly in sight, into view.
  if (seen.isEmpty() || seen.height() < std::min(whole.height(), 20.0)) {
    if (scrollIntoSight(view)) drain();
  }
  return pointThatLands(view, *w);
}

bool UIDriver::waitFor(const std::function<bool()>& done, double appSeconds) {
  auto& loop = RunLoop::main();
  const bool virtualTime = Clock::current().isVirtual();
  const double start = Clock::current().monotonicTime();
  // A second limit in real time for the virtual clock, so a wait still ends if app time fails to
  // reach `appSeconds`.
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // The condition is tested before the time limit, so even a limit of 0 gives it one chance.
    // Each round then moves app time on by 0.05 s.
    if (loop.runUntil(done, 0.005)) return true;
    if (Clock::current().monotonicTime() - start >= appSeconds) return false;
    if (virtualTime && std::chrono::steady_clock::now() >= realDeadline) return false;
    loop.advance(0.05);
  }
}

bool UIDriver::tap(const std::shared_ptr<View>& view) {
  if (!awaitChance([&] { return obstacleToTapping(view, ""); })) return false;
  if (!view || !view->window()) return fail("the view is not on the screen");
  Point p;
  if (customer_) {
    auto reached = reachablePoint(view);
    if (!reached) return fail(nameOf(*view) + " is out of reach (hidden, covered or under the keyboard)");
    p = *reached;
  } else {
    // Without a pace the middle is touched even if something covers it; the touch then goes to
    // whatever is there, and landsOn decides the answer.
    Rect b = view->bounds();
    p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
  }
  auto hit = view->window()->sendTouch(p);
  afterAction();
  return landsOn(hit, view);
}

bool UIDriver::tap(const std::string& what) {
  if (!awaitChance([&] { return obstacleToTapping(find(what), what); })) return false;
  // Looked up again, because the view seen during the wait may have been replaced by the time it
  // ends.
  auto view = find(what);
  if (!view) return fail("nothing on the screen shows " + quotedName(what));
  return tap(view);
}

std::shared_ptr<View> UIDriver::tapAt(Point windowPoint) {
  auto hit = window()->sendTouch(windowPoint);
  afterAction();
  return hit;
}

std::shared_ptr<View> UIDriver::dragFrom(Point from, Point to, DragOptions options) {
  // Held for the whole drag, so all phases reach the same window even if another becomes key
  // halfway.
  auto w = window();
  auto hit = w->touchDown(from);
  drain();
  if (!hit) return nullptr;
  int steps = std::max(1, options.steps);
  for (int i = 1; i <= steps; ++i) {
    // Time passes before each move, which sets the speed at the lift: on the virtual clock, 100
    // points in 0.2 s over 4 steps is 25 points each 0.05 s, or 500 points a second.
    advance(std::max(0.0, options.seconds) / steps);
    double t = static_cast<double>(i) / steps;
    w->touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    drain();
  }
  // A rest of 0.1 s or more makes touchUp end a scroll with no speed.
  if (options.rest > 0) advance(options.rest);
  w->touchUp();
  afterAction();
  return hit;
}

// ---- touch sequences

std::shared_ptr<View> UIDriver::touchDown(Point windowPoint) {
  auto hit = window()->touchDown(windowPoint);
  drain();
  return hit;
}

std::shared_ptr<View> UIDriver::touchDownOn(const std::shared_ptr<View>& view, Point inView) {
  if (!view || !view->window()) return nullptr;
  return touchDown(view->convertPointToView(inView, nullptr));
}

void UIDriver::moveTouchTo(Point windowPoint) {
  window()->touchMoved(windowPoint);
  drain();
}

// Like the other single phases this only drains; neither the pace's pause nor the after-action
// callback runs.
void UIDriver::liftTouch() {
  window()->touchUp();
  drain();
}

bool UIDriver::longPress(const std::shared_ptr<View>& view, Point inView, double seconds, double dx, double dy,
                         int steps) {
  auto hit = touchDownOn(view, inView);
  if (!hit) return false;
  // Lets the long press timer set by touchDown come due while the finger rests.
  advance(seconds);
  // Converted again after the press, since what the press started may have moved the view.
  const Point from = view->window() ? view->convertPointToView(inView, nullptr) : Point{};
  if (dx != 0 || dy != 0) {
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      moveTouchTo({from.x + dx * t, from.y + dy * t});
    }
  }
  liftTouch();
  // Stricter than landsOn: a touch taken by an ancestor of the view does not count.
  return hit == view || hit->isDescendantOfView(view.get());
}

// ---- end of touch sequences

bool UIDriver::drag(const std::shared_ptr<View>& view, double dx, double dy, DragOptions options) {
  if (!view || !view->window()) return false;
  Rect b = view->bounds();
  Point p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
  auto hit = dragFrom(p, {p.x + dx, p.y + dy}, options);
  return hit && (hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()));
}

bool UIDriver::tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
  if (!item) return false;
  if (auto custom = item->customView()) {
    // The custom view may itself be a button or may hold one; if it does neither, it is tapped as
    // it is.
    auto buttons = findAll([&](const View& v) {
      return dynamic_cast<const Button*>(&v) && (&v == custom.get() || v.isDescendantOfView(custom.get()));
    });
    return tap(buttons.empty() ? custom : buttons.front());
  }
  // A plain item has no view to aim at here, so its action runs directly, with no touch or hit
  // test.
  bool ran = item->performAction();
  afterAction();
  return ran;
}

namespace {

// Whether a tap in the middle of the view lands on it (or inside it).
bool reachable(const std::shared_ptr<View>& view) {
  auto window = view->window();
  if (!window) return false;
  Rect b = view->bounds();
  auto hit = window->hitTest(view->convertPointToView({b.midX(), b.midY()}, nullptr));
  return hit && (hit == view || hit->isDescendantOfView(view.get()));
}

}  // namespace

bool UIDriver::tapWebLink(const std::string& text) {
  for (const auto& v : findAll([](const View& v) { return dynamic_cast<const WebView*>(&v) != nullptr; })) {
    auto web = std::static_pointer_cast<WebView>(v);
    const auto& links = web->document().links;
    if (std::none_of(links.begin(), links.end(), [&](const HTMLLink& l) { return l.text == text; })) continue;
    // The first web view that has the link settles the answer; if it is covered, those behind it
    // are not tried.
    if (!reachable(web)) return false;
    web->clickLinkWithText(text);
    afterAction();
    return true;
  }
  return false;
}

bool UIDriver::submitWebForm(const std::map<std::string, std::string>& values, std::size_t index) {
  for (const auto& v : findAll([](const View& v) { return dynamic_cast<const WebView*>(&v) != nullptr; })) {
    auto web = std::static_pointer_cast<WebView>(v);
    // The index counts within one page, so a web view with too few forms is passed over: index 1
    // needs a page with at least two.
    if (index >= web->document().forms.size()) continue;
    if (!reachable(web)) return false;
    bool ok = web->submitForm(index, values);
    afterAction();
    return ok;
  }
  return false;
}

bool UIDriver::tapLink(const std::string& text) {
  auto labelWithLink = [&] {
    for (const auto& v : findAll([](const View& v) { return dynamic_cast<const AttributedLabel*>(&v) != nullptr; }))
      if (std::static_pointer_cast<AttributedLabel>(v)->linkWithText(text)) return true;
    return false;
  };
  const std::string why = "no link on the screen reads " + quotedName(text);
  // The wait is only for a label with the link to appear; whether it can be reached is tested
  // below.
  if (!awaitChance([&] { return labelWithLink() ? "" : why; })) return false;
  for (const auto& v : findAll([](const View& v) { return dynamic_cast<const AttributedLabel*>(&v) != nullptr; })) {
    auto label = std::static_pointer_cast<AttributedLabel>(v);
    const TextLink* link = label->linkWithText(text);
    if (!link) continue;
    // A customer first brings the label into sight.
    if (customer_ && !reachablePoint(label)) return fail("the link " + quotedName(text) + " is out of reach");
    // The middle of the link's first shown character.
    std::optional<Rect> where;
    // Characters without a rectangle are passed over until one has a place on the screen.
    for (std::size_t i = link->range.location; i < link->range.max() && !where; ++i)
      where = label->rectForCharacterAtIndex(i);
    if (!where) return false;
    auto window = label->window();
    if (!window) return false;
    const Point at = label->convertPointToView({where->midX(), where->midY()}, nullptr);
    // The label may be partly in sight while this link in it is cut off or under the keyboard, so
    // the exact point is tested too.
    if (customer_ && !seenPart(label, *window).contains(at)) return false;
    auto hit = window->sendTouch(at);
    afterAction();
    return hit == label;
  }
  return fail(why);
}

bool UIDriver::turnWheel(const std::string& what, long row, long component) {
  auto wheel = std::dynamic_pointer_cast<PickerView>(find(what));
  if (!wheel || !reachable(wheel)) return false;
  bool ok = wheel->turnToRow(row, component);
  afterAction();
  return ok;
}

bool UIDriver::turnWheelTo(const std::string& what, const std::string& title, long component) {
  auto wheel = std::dynamic_pointer_cast<PickerView>(find(what));
  if (!wheel) return false;
  long rows = wheel->numberOfRowsInComponent(component);
  // The first row with the title is used when several share it. An unknown title turns nothing and
  // runs no after-action step.
  for (long row = 0; row < rows; ++row)
    if (wheel->titleForRow(row, component) == title) return turnWheel(what, row, component);
  return false;
}

namespace {

std::shared_ptr<NavigationItem> topBarItem() {
  auto top = ScreenDump::topScreen();
  auto nav = top ? top->navigationController() : nullptr;
  // A hidden bar counts as no bar, so its buttons cannot be tapped.
  if (!nav || nav->isNavigationBarHidden()) return nullptr;
  return nav->navigationBar()->topItem();
}

}  // namespace

bool UIDriver::tapLeftBarButton() {
  // Reads the bar again at each call, because a push or pop during the wait changes the top item.
  auto left = [] {
    auto item = topBarItem();
    return item ? item->leftBarButtonItem() : nullptr;
  };
  if (!awaitChance([&] { return left() ? "" : "the bar has no button on the left"; })) return false;
  if (!left()) return fail("the bar has no button on the left");
  return tapBarButtonItem(left());
}

bool UIDriver::tapRightBarButton() {
  auto right = [] {
    auto item = topBarItem();
    return item ? item->rightBarButtonItem() : nullptr;
  };
  if (!awaitChance([&] { return right() ? "" : "the bar has no button on the right"; })) return false;
  if (!right()) return fail("the bar has no button on the right");
  return tapBarButtonItem(right());
}

std::shared_ptr<TextField> UIDriver::focusedField() const {
  return std::dynamic_pointer_cast<TextField>(View::currentFirstResponder());
}

bool UIDriver::type(const std::string& text) {
  if (!awaitChance([&] { return obstacleToTyping(); })) return false;
  // Without a pace awaitChance did not look, so the reason is noted here, but typing still goes
  // ahead.
  if (auto why = obstacleToTyping(); !why.empty()) lastFailure_ = why;
  bool all = true;
  const auto keys = TextField::keyPresses(text);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A keyboard types into whatever holds the focus now, or nowhere.
    auto field = focusedField();
    if (!field) {
      all = false;
      break;
    }
    // insertText stands before `all`, so a refused key makes the answer false without stopping the
    // keys after it.
    all = field->insertText(keys[i]) && all;
    // The interval falls between keys only: three keys have two intervals, then the pause of
    // afterAction.
    if (i + 1 < keys.size()) betweenKeys();
  }
  afterAction();
  return all;
}

bool UIDriver::typeInto(const std::string& what, const std::string& text) {
  if (!awaitChance([&] { return obstacleToTapping(find(what), what); })) return false;
  auto view = find(what);
  if (!view) return fail("nothing on the screen shows " + quotedName(what));
  // The tap's answer is not used, since what matters is whether the view took the focus. A reason
  // the tap recorded is kept over the general one.
  tap(view);
  if (!view->isFirstResponder()) return fail(lastFailure_.empty() ? nameOf(*view) + " did not take the focus" : lastFailure_);
  return type(text);
}

bool UIDriver::paste(const std::string& text) {
  if (!awaitChance([&] { return obstacleToTyping(); })) return false;
  auto field = focusedField();
  bool ok = field && field->paste(text);
  afterAction();
  return ok;
}

bool UIDriver::deleteBackward(int count) {
  if (!awaitChance([&] { return obstacleToTyping(); })) return false;
  if (auto why = obstacleToTyping(); !why.empty()) lastFailure_ = why;
  bool all = true;
  for (int i = 0; i < count; ++i) {
    auto field = focusedField();
    // The focus is looked up for each stroke; a stroke without a field makes the answer false but
    // the loop goes on. A count of 0 deletes nothing and answers true.
    all = field && field->deleteBackward() && all;
    if (i + 1 < count) betweenKeys();
  }
  afterAction();
  return all;
}

bool UIDriver::pressReturn() {
  if (!awaitChance([&] { return obstacleToTyping(); })) return false;
  if (auto why = obstacleToTyping(); !why.empty()) lastFailure_ = why;
  auto field = focusedField();
  bool ok = field && field->pressReturn();
  // A reason noted earlier is kept; this one is for a field that had the keyboard and still
  // answered no.
  if (field && !ok && lastFailure_.empty()) lastFailure_ = nameOf(*field) + " refused the return key";
  afterAction();
  return ok;
}

bool UIDriver::moveCaret(std::size_t offset) { return select(offset, 0); }

bool UIDriver::select(std::size_t location, std::size_t length) {
  auto field = focusedField();
  if (!field) return false;
  field->setSelectedRange({location, length});
  afterAction();
  // Compares with the range the field really took, so one that adjusted the request gives false.
  return field->selectedRange() == TextRange{location, length};
}

bool UIDriver::selectAll() {
  auto field = focusedField();
  bool ok = field && field->selectAll();
  afterAction();
  return ok;
}

std::vector<std::string> UIDriver::editMenu() const {
  std::vector<std::string> names;
  if (auto field = focusedField())
    for (auto action : field->editMenuActions()) names.push_back(editActionName(action));
  return names;
}

bool UIDriver::chooseAlertButton(const std::string& title) {
  auto offered = [&] {
    for (const auto& alert : AlertStack::shared().visible()) {
      const auto titles = alert->alertButtonTitles();
      if (std::find(titles.begin(), titles.end(), title) != titles.end()) return true;
    }
    return false;
  };
  const std::string why = "no alert offers " + quotedName(title);
  if (!awaitChance([&] { return offered() ? "" : why; })) return false;
  auto alerts = AlertStack::shared().visible();
  // Goes from the end of the list, so if two open alerts both offer "OK", the later one is
  // pressed.
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    auto titles = (*it)->alertButtonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] == title) {
        bool ok = (*it)->pressButtonAtIndex(static_cast<long>(i));
        afterAction();
        return ok;
      }
    }
  }
  return fail(why);
}

void UIDriver::resignActive() {
  Application::sharedApplication().willResignActive();
  drain();
}

void UIDriver::becomeActive() {
  Application::sharedApplication().didBecomeActive();
  drain();
}

void UIDriver::enterBackground() {
  // Both calls are made before the drain, so work they queue on the main loop runs with the app
  // already in the background. enterForeground does the same in the other direction.
  Application::sharedApplication().willResignActive();
  Application::sharedApplication().didEnterBackground();
  drain();
}

void UIDriver::enterForeground() {
  Application::sharedApplication().willEnterForeground();
  Application::sharedApplication().didBecomeActive();
  drain();
}

void UIDriver::terminate() {
  Application::sharedApplication().willTerminate();
  drain();
}

void UIDriver::setVoiceOverRunning(bool running) {
  Accessibility::setVoiceOverRunning(running);
  drain();
}

void UIDriver::advance(double seconds) { RunLoop::main().advance(seconds); }

void UIDriver::drain() { RunLoop::main().drain(); }

std::string UIDriver::describe() const { return ScreenDump::describe(); }

// ---- tables ----

namespace {

// A point of the cell (window coordinates) whose touch lands on the cell and not on a control
// inside it: the middle, else along the cell's left edge, else anywhere on a coarse grid.
std::optional<Point> rowPoint(const std::shared_ptr<TableViewCell>& cell, Window& window) {
  Rect b = cell->bounds();
  std::vector<Point> candidates = {{b.midX(), b.midY()}, {8, b.midY()}, {b.maxX() - 8, b.midY()}};
  for (double fy : {0.15, 0.5, 0.85})
    for (double fx : {0.1, 0.3, 0.5, 0.7, 0.9}) candidates.push_back({b.width() * fx, b.height() * fy});
  for (auto& p : candidates) {
    Point at = cell->convertPointToView(p, nullptr);
    auto hit = window.hitTest(at);
    // The hit must be the cell or something inside it; a view lying over the cell rules the point
    // out.
    if (!hit || (hit != cell && !hit->isDescendantOfView(cell.get()))) continue;
    bool onControl = false;
    // Climbs from the hit view to the cell, so a label inside a button counts as on a control as
    // well.
    for (auto v = hit; v && v != cell; v = v->superview())
      if (dynamic_cast<Control*>(v.get())) onControl = true;
    if (!onControl) return at;
  }
  return std::nullopt;
}

bool showsText(const std::shared_ptr<View>& view, const std::string& text) {
  // A hidden view ends the search of its branch, so text left in hidden subviews does not match.
  if (!visibleIn(*view)) return false;
  if (!text.empty() && shownText(*view) == unpadded(text)) return true;
  for (auto& sub : view->subviews())
    if (showsText(sub, text)) return true;
  return false;
}

}  // namespace

std::shared_ptr<TableView> UIDriver::findTable(const std::string& table) const {
  auto all = findAll(
      [&](const View& v) { return dynamic_cast<const TableView*>(&v) && (table.empty() || v.layoutName() == table); });
  return all.empty() ? nullptr : std::static_pointer_cast<TableView>(all.front());
}

bool UIDriver::tapRow(long section, long row, const std::string& table) {
  return tapRowOf(findTable(table), section, row);
}

bool UIDriver::tapRowOf(const std::shared_ptr<TableView>& t, long section, long row) {
  IndexPath indexPath{section, row};
  if (!t || row < 0 || row >= t->numberOfRowsInSection(section)) return false;
  // The row is brought on screen without animation and the loop drained first, so that the cell
  // asked for below is in place.
  t->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
  drain();
  auto cell = t->cellForRowAtIndexPath(indexPath);
  auto w = t->window();
  if (!cell || !w) return false;
  auto at = rowPoint(cell, *w);
  if (!at) return false;
  // Scrolling the table does not account for the keyboard, so a customer's tap also needs the
  // point itself in sight.
  if (customer_ && !seenPart(cell, *w).contains(*at)) return false;
  auto hit = w->sendTouch(*at);
  afterAction();
  return hit && (hit == cell || hit->isDescendantOfView(cell.get()));
}

bool UIDriver::tapRowWithText(const std::string& text) {
  for (auto& found : findAll([](const View& v) { return dynamic_cast<const TableView*>(&v) != nullptr; })) {
    auto t = std::static_pointer_cast<TableView>(found);
    // Searches only the rows now visible, so a row further down must be scrolled to first or
    // tapped by its index.
    for (auto& indexPath : t->indexPathsForVisibleRows()) {
      auto cell = t->cellForRowAtIndexPath(indexPath);
      if (cell && showsText(cell, text)) return tapRowOf(t, indexPath.section, indexPath.row);
    }
  }
  return false;
}

bool UIDriver::tapInRow(long section, long row, const std::string& what, const std::string& table) {
  auto t = findTable(table);
  IndexPath indexPath{section, row};
  if (!t || row < 0 || row >= t->numberOfRowsInSection(section)) return false;
  t->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
  drain();
  auto cell = t->cellForRowAtIndexPath(indexPath);
  if (!cell) return false;
  std::vector<std::shared_ptr<View>> inside;
  collect(
      cell, [&](const View& v) { return v.layoutName() == what; }, inside);
  auto byText = [&](const View& v) { return !what.empty() && shownText(v) == unpadded(what); };
  auto byLabel = [&](const View& v) { return !what.empty() && v.accessibilityLabel() == what; };
  std::vector<std::shared_ptr<View>> matches;
  collect(cell, byText, matches);
  if (matches.empty()) collect(cell, byLabel, matches);
  // Outlet names come last, although they are gathered first: text shown in the row wins, then
  // accessibility labels. tap then applies its own waiting and reach rules.
  if (matches.empty()) matches = inside;
  return !matches.empty() && tap(matches.front());
}

}  // namespace quor::platform
