#include "platform/ui/testing/UIDriver.h"

#include <algorithm>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace quor::platform {

namespace {

bool visibleIn(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

void collect(const std::shared_ptr<View>& v, const std::function<bool(const View&)>& match,
             std::vector<std::shared_ptr<View>>& out) {
  if (!v || !visibleIn(*v)) return;
  auto subs = v->subviewsInDrawingOrder();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, match, out);
  if (match(*v)) out.push_back(v);
}

std::string shownText(const View& v) {
  if (auto* l = dynamic_cast<const Label*>(&v)) return l->text();
  if (auto* b = dynamic_cast<const Button*>(&v)) return b->currentTitle();
  return "";
}

}  // namespace

UIDriver::UIDriver() {
  window_ = Application::sharedApplication().keyWindow();
  if (!window_) {
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
  }
}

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

std::shared_ptr<View> UIDriver::findByText(const std::string& text) const {
  auto all = findAll([&](const View& v) {
    if (auto* f = dynamic_cast<const TextField*>(&v))
      return (!f->isSecureTextEntry() && !text.empty() && f->text() == text) ||
             (f->storedText().empty() && f->placeholder() == text);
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

std::shared_ptr<View> UIDriver::find(const std::string& what) const {
  if (auto v = findByText(what)) return v;
  if (auto v = findByAccessibilityLabel(what)) return v;
  return findByOutlet(what);
}

bool UIDriver::tap(const std::shared_ptr<View>& view) {
  if (!view || !view->window()) return false;
  Rect b = view->bounds();
  Point p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
  auto hit = view->window()->sendTouch(p);
  drain();
  return hit && (hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()));
}

bool UIDriver::tap(const std::string& what) { return tap(find(what)); }

std::shared_ptr<View> UIDriver::tapAt(Point windowPoint) {
  auto hit = window()->sendTouch(windowPoint);
  drain();
  return hit;
}

std::shared_ptr<View> UIDriver::dragFrom(Point from, Point to, DragOptions options) {
  auto w = window();
  auto hit = w->touchDown(from);
  drain();
  if (!hit) return nullptr;
  int steps = std::max(1, options.steps);
  for (int i = 1; i <= steps; ++i) {
    advance(std::max(0.0, options.seconds) / steps);
    double t = static_cast<double>(i) / steps;
    w->touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    drain();
  }
  if (options.rest > 0) advance(options.rest);
  w->touchUp();
  drain();
  return hit;
}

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
    auto buttons = findAll([&](const View& v) {
      return dynamic_cast<const Button*>(&v) && (&v == custom.get() || v.isDescendantOfView(custom.get()));
    });
    return tap(buttons.empty() ? custom : buttons.front());
  }
  bool ran = item->performAction();
  drain();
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
    if (!reachable(web)) return false;
    web->clickLinkWithText(text);
    drain();
    return true;
  }
  return false;
}

bool UIDriver::submitWebForm(const std::map<std::string, std::string>& values, std::size_t index) {
  for (const auto& v : findAll([](const View& v) { return dynamic_cast<const WebView*>(&v) != nullptr; })) {
    auto web = std::static_pointer_cast<WebView>(v);
    if (index >= web->document().forms.size()) continue;
    if (!reachable(web)) return false;
    bool ok = web->submitForm(index, values);
    drain();
    return ok;
  }
  return false;
}

bool UIDriver::tapLink(const std::string& text) {
  for (const auto& v : findAll([](const View& v) { return dynamic_cast<const AttributedLabel*>(&v) != nullptr; })) {
    auto label = std::static_pointer_cast<AttributedLabel>(v);
    const TextLink* link = label->linkWithText(text);
    if (!link) continue;
    // The middle of the link's first shown character.
    std::optional<Rect> where;
    for (std::size_t i = link->range.location; i < link->range.max() && !where; ++i)
      where = label->rectForCharacterAtIndex(i);
    if (!where) return false;
    auto window = label->window();
    if (!window) return false;
    auto hit = window->sendTouch(label->convertPointToView({where->midX(), where->midY()}, nullptr));
    drain();
    return hit == label;
  }
  return false;
}

bool UIDriver::turnWheel(const std::string& what, long row, long component) {
  auto wheel = std::dynamic_pointer_cast<PickerView>(find(what));
  if (!wheel || !reachable(wheel)) return false;
  bool ok = wheel->turnToRow(row, component);
  drain();
  return ok;
}

bool UIDriver::turnWheelTo(const std::string& what, const std::string& title, long component) {
  auto wheel = std::dynamic_pointer_cast<PickerView>(find(what));
  if (!wheel) return false;
  long rows = wheel->numberOfRowsInComponent(component);
  for (long row = 0; row < rows; ++row)
    if (wheel->titleForRow(row, component) == title) return turnWheel(what, row, component);
  return false;
}

namespace {

std::shared_ptr<NavigationItem> topBarItem() {
  auto top = ScreenDump::topScreen();
  auto nav = top ? top->navigationController() : nullptr;
  if (!nav || nav->isNavigationBarHidden()) return nullptr;
  return nav->navigationBar()->topItem();
}

}  // namespace

bool UIDriver::tapLeftBarButton() {
  auto item = topBarItem();
  return item && tapBarButtonItem(item->leftBarButtonItem());
}

bool UIDriver::tapRightBarButton() {
  auto item = topBarItem();
  return item && tapBarButtonItem(item->rightBarButtonItem());
}

std::shared_ptr<TextField> UIDriver::focusedField() const {
  return std::dynamic_pointer_cast<TextField>(View::currentFirstResponder());
}

bool UIDriver::type(const std::string& text) {
  bool all = true;
  for (const auto& key : TextField::keyPresses(text)) {
    auto field = focusedField();
    if (!field) {
      all = false;
      break;
    }
    all = field->insertText(key) && all;
    drain();
  }
  return all;
}

bool UIDriver::typeInto(const std::string& what, const std::string& text) {
  auto view = find(what);
  if (!view) return false;
  tap(view);
  if (!view->isFirstResponder()) return false;
  return type(text);
}

bool UIDriver::paste(const std::string& text) {
  auto field = focusedField();
  bool ok = field && field->paste(text);
  drain();
  return ok;
}

bool UIDriver::deleteBackward(int count) {
  bool all = true;
  for (int i = 0; i < count; ++i) {
    auto field = focusedField();
    all = field && field->deleteBackward() && all;
    drain();
  }
  return all;
}

bool UIDriver::pressReturn() {
  auto field = focusedField();
  bool ok = field && field->pressReturn();
  drain();
  return ok;
}

bool UIDriver::moveCaret(std::size_t offset) { return select(offset, 0); }

bool UIDriver::select(std::size_t location, std::size_t length) {
  auto field = focusedField();
  if (!field) return false;
  field->setSelectedRange({location, length});
  drain();
  return field->selectedRange() == TextRange{location, length};
}

bool UIDriver::selectAll() {
  auto field = focusedField();
  bool ok = field && field->selectAll();
  drain();
  return ok;
}

std::vector<std::string> UIDriver::editMenu() const {
  std::vector<std::string> names;
  if (auto field = focusedField())
    for (auto action : field->editMenuActions()) names.push_back(editActionName(action));
  return names;
}

bool UIDriver::chooseAlertButton(const std::string& title) {
  auto alerts = AlertStack::shared().visible();
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    auto titles = (*it)->alertButtonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] == title) {
        bool ok = (*it)->pressButtonAtIndex(static_cast<long>(i));
        drain();
        return ok;
      }
    }
  }
  return false;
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
    if (!hit || (hit != cell && !hit->isDescendantOfView(cell.get()))) continue;
    bool onControl = false;
    for (auto v = hit; v && v != cell; v = v->superview())
      if (dynamic_cast<Control*>(v.get())) onControl = true;
    if (!onControl) return at;
  }
  return std::nullopt;
}

bool showsText(const std::shared_ptr<View>& view, const std::string& text) {
  if (!visibleIn(*view)) return false;
  if (!text.empty() && shownText(*view) == text) return true;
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
  t->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
  drain();
  auto cell = t->cellForRowAtIndexPath(indexPath);
  auto w = t->window();
  if (!cell || !w) return false;
  auto at = rowPoint(cell, *w);
  if (!at) return false;
  auto hit = w->sendTouch(*at);
  drain();
  return hit && (hit == cell || hit->isDescendantOfView(cell.get()));
}

bool UIDriver::tapRowWithText(const std::string& text) {
  for (auto& found : findAll([](const View& v) { return dynamic_cast<const TableView*>(&v) != nullptr; })) {
    auto t = std::static_pointer_cast<TableView>(found);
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
  auto byText = [&](const View& v) { return !what.empty() && shownText(v) == what; };
  auto byLabel = [&](const View& v) { return !what.empty() && v.accessibilityLabel() == what; };
  std::vector<std::shared_ptr<View>> matches;
  collect(cell, byText, matches);
  if (matches.empty()) collect(cell, byLabel, matches);
  if (matches.empty()) matches = inside;
  return !matches.empty() && tap(matches.front());
}

}  // namespace quor::platform
