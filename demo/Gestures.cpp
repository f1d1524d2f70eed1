#include "demo/Gestures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "demo/CustomerView.h"
#include "demo/DemoRun.h"
#include "flows/review/QCarousel.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace quor::demo {

using platform::Rect;
using platform::View;

namespace {

// Whether `part` lies in `text` as whole words: "ok" is not in "cookies".
bool holdsWords(const std::string& text, const std::string& part) {
  auto wordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    const std::size_t end = at + part.size();
    if ((at == 0 || !wordCharacter(text[at - 1])) && (end == text.size() || !wordCharacter(text[end]))) return true;
  }
  return false;
}

// How well a shown name answers what the customer typed: 3 the same, 2 starts with it, 1 holds
// it as whole words, 0 not at all.
int matchOf(const ShownThing& thing, const std::string& wanted) {
  int best = 0;
  for (const auto& name : thing.names) {
    const std::string shown = normalizedName(name);
    if (shown.empty()) continue;
    if (shown == wanted) return 3;
    if (shown.rfind(wanted, 0) == 0) best = std::max(best, 2);
    else if (holdsWords(shown, wanted)) best = std::max(best, 1);
  }
  return best;
}

// Among things with the same name, what a customer most likely means: a button before a row,
// tile or tick box, those before a field, and plain text last.
int kindRank(const ShownThing& thing) {
  using Kind = ShownThing::Kind;
  switch (thing.kind) {
    case Kind::Button:
      return 0;
    case Kind::Switch:
    case Kind::Row:
    case Kind::Tile:
    case Kind::Link:
      return 1;
    case Kind::Field:
    case Kind::WebField:
    case Kind::Wheel:
      return 2;
    case Kind::Banner:
      return 3;
    case Kind::Text:
    case Kind::Busy:
      return 4;
  }
  return 4;
}

// The n-th best match among the things `accept` lets through; null when none.
const ShownThing* findShown(const std::vector<ShownThing>& things, const std::string& what, int ordinal,
                            bool (*accept)(const ShownThing&)) {
  const std::string wanted = normalizedName(what);
  if (wanted.empty()) return nullptr;
  struct Candidate {
    int level, rank;
    std::size_t order;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < things.size(); ++i) {
    if (things[i].kind == ShownThing::Kind::Busy || !accept(things[i])) continue;
    if (const int level = matchOf(things[i], wanted); level > 0) candidates.push_back({level, kindRank(things[i]), i});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.level != b.level ? a.level > b.level : a.rank < b.rank;
  });
  if (ordinal < 1 || static_cast<std::size_t>(ordinal) > candidates.size()) return nullptr;
  // Only as good a match as the best one counts: "Pay #2" is the second "Pay", not a "Payment".
  const auto& chosen = candidates[static_cast<std::size_t>(ordinal - 1)];
  if (chosen.level != candidates.front().level || chosen.rank != candidates.front().rank) return nullptr;
  return &things[chosen.order];
}

bool anything(const ShownThing&) { return true; }
bool isLink(const ShownThing& thing) { return thing.kind == ShownThing::Kind::Link; }

Rect windowFrame(const std::shared_ptr<View>& view) { return view->convertRectToView(view->bounds(), nullptr); }

Rect overlapOf(const Rect& a, const Rect& b) {
  const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
  return Rect(x, y, std::max(0.0, std::min(a.maxX(), b.maxX()) - x), std::max(0.0, std::min(a.maxY(), b.maxY()) - y));
}

// The part of the window where `view` can be seen: the window less what its scrolling areas cut.
Rect visibleRegion(const std::shared_ptr<View>& view) {
  auto window = view->window();
  Rect region = window ? window->bounds() : Rect();
  for (auto outer = view->superview(); outer; outer = outer->superview()) {
    if (std::dynamic_pointer_cast<platform::ScrollView>(outer) || outer->clipsToBounds())
      region = overlapOf(region, windowFrame(outer));
  }
  return region;
}

// Scrolls every scrolling area around `view` that has it (partly) out of sight until it shows,
// as a finger would move the content; answers whether anything moved.
bool scrollIntoView(const std::shared_ptr<View>& view) {
  bool moved = false;
  for (auto outer = view->superview(); outer; outer = outer->superview()) {
    auto area = std::dynamic_pointer_cast<platform::ScrollView>(outer);
    if (!area || !area->window()) continue;
    const Rect visible = overlapOf(windowFrame(area), area->window()->bounds());
    const Rect wanted = windowFrame(view);
    double dy = 0;
    if (wanted.maxY() > visible.maxY()) dy = std::min(wanted.maxY() - visible.maxY(), wanted.minY() - visible.minY());
    if (wanted.minY() < visible.minY()) dy = wanted.minY() - visible.minY();
    const double most = std::max(0.0, area->contentSize().height - area->bounds().height());
    const double y = std::clamp(area->contentOffset().y + dy, 0.0, most);
    if (y == area->contentOffset().y) continue;
    area->setContentOffset({area->contentOffset().x, y}, false);
    moved = true;
  }
  if (moved) platform::RunLoop::main().drain();
  return moved;
}

// A tap in the middle of what shows of the view (a button half under the screen's edge is
// tapped on its visible half); answers whether the touch reached it.
bool tapWhereShown(DemoRun& run, const std::shared_ptr<View>& view) {
  const Rect part = overlapOf(windowFrame(view), visibleRegion(view));
  if (part.isEmpty()) return false;
  auto hit = run.ui().tapAt({part.midX(), part.midY()});
  return hit && (hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()));
}

std::shared_ptr<platform::WebView> webViewOf(const ShownThing& thing) {
  return std::dynamic_pointer_cast<platform::WebView>(thing.view);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

GestureResult nothingShows(const std::string& what) {
  return {false, "Nothing on the screen shows " + quoted(what) + "."};
}

// Alerts take every tap while they are up: a button of the newest one with that title.
GestureResult tapAlertButton(DemoRun& run, const std::string& what) {
  auto alerts = platform::AlertStack::shared().visible();
  const std::string wanted = normalizedName(what);
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    for (const auto& title : (*it)->alertButtonTitles()) {
      if (normalizedName(title) == wanted) return {run.ui().chooseAlertButton(title), ""};
    }
  }
  std::string titles;
  for (const auto& title : alerts.back()->alertButtonTitles()) titles += " [" + title + "]";
  return {false, "An alert is open: only its buttons answer:" + titles + "."};
}

}  // namespace

GestureResult tapBarButton(DemoRun& run, bool left) {
  if (!platform::AlertStack::shared().visible().empty()) return {false, "An alert is open: answer it first."};
  const bool done = left ? run.ui().tapLeftBarButton() : run.ui().tapRightBarButton();
  if (done) return {true, ""};
  return {false, left ? "This screen has no button on the left of its bar." : "This screen has no close button."};
}

GestureResult tapShown(DemoRun& run, const std::string& what, int ordinal) {
  if (!platform::AlertStack::shared().visible().empty()) return tapAlertButton(run, what);
  auto things = shownThings(&run.webDraft());
  const ShownThing* found = findShown(things, what, ordinal, anything);
  if (!found) {
    // The bar's buttons by what they show or say.
    const std::string wanted = normalizedName(what);
    for (const char* back : {"back", "cancel", "‹", "<"}) {
      if (wanted == back && run.ui().tapLeftBarButton()) return {true, ""};
    }
    for (const char* close : {"close", "✕", "x"}) {
      if (wanted == close && run.ui().tapRightBarButton()) return {true, ""};
    }
    return nothingShows(what);
  }
  if (found->view && scrollIntoView(found->view)) {
    run.settle(0.3);
    things = shownThings(&run.webDraft());
    found = findShown(things, what, ordinal, anything);
    if (!found) return nothingShows(what);
  }
  const ShownThing thing = *found;
  if (auto web = webViewOf(thing)) {
    auto& draft = run.webDraft();
    if (thing.kind == ShownThing::Kind::WebField) {
      draft.focused = thing.webName;
      return {true, ""};
    }
    if (thing.kind == ShownThing::Kind::Link) return {run.ui().tapWebLink(thing.webName), ""};
    const bool sent = run.ui().submitWebForm(draft.values);
    draft = {};
    return {sent, sent ? "" : "The page did not take the form."};
  }
  if (thing.kind == ShownThing::Kind::Link) return tapLinkShown(run, what);
  if (!thing.view) {
    const Rect at = thing.frame;
    run.ui().tapAt({at.midX(), at.midY()});
    return {true, ""};
  }
  if (auto button = std::dynamic_pointer_cast<platform::Button>(thing.view); button && !button->isEnabled()) {
    tapWhereShown(run, button);
    return {true, quoted(thing.names.empty() ? what : thing.names.front()) + " is disabled: nothing happens."};
  }
  if (!tapWhereShown(run, thing.view)) return {false, "Something covers " + quoted(what) + ": the tap did not reach it."};
  return {true, ""};
}

GestureResult tapLinkShown(DemoRun& run, const std::string& text) {
  if (!platform::AlertStack::shared().visible().empty()) return tapAlertButton(run, text);
  auto things = shownThings(&run.webDraft());
  const ShownThing* found = findShown(things, text, 1, isLink);
  // A footer's "Cookies" is a button that reads like a link: the customer means it.
  if (!found && findShown(things, text, 1, anything)) return tapShown(run, text);
  if (!found) return {false, "No link on the screen reads " + quoted(text) + "."};
  if (scrollIntoView(found->view)) {
    run.settle(0.3);
    things = shownThings(&run.webDraft());
    found = findShown(things, text, 1, isLink);
    if (!found) return {false, "No link on the screen reads " + quoted(text) + "."};
  }
  if (webViewOf(*found)) return {run.ui().tapWebLink(found->webName), ""};
  if (!run.ui().tapLink(found->webName)) return {false, "Something covers the link " + quoted(text) + "."};
  return {true, ""};
}

GestureResult pickRow(DemoRun& run, const std::string& row) {
  std::shared_ptr<platform::PickerView> wheel;
  for (const auto& thing : shownThings(&run.webDraft())) {
    if (thing.kind == ShownThing::Kind::Wheel) {
      wheel = std::dynamic_pointer_cast<platform::PickerView>(thing.view);
      break;
    }
  }
  if (!wheel) return {false, "No wheel is open: tap a picker (a country or a state) to open one."};
  const long rows = wheel->numberOfRowsInComponent(0);
  long chosen = -1;
  const std::string wanted = normalizedName(row);
  for (long r = 0; r < rows && chosen < 0; ++r) {
    if (normalizedName(wheel->titleForRow(r, 0).value_or("")) == wanted) chosen = r;
  }
  for (long r = 0; r < rows && chosen < 0; ++r) {
    if (normalizedName(wheel->titleForRow(r, 0).value_or("")).rfind(wanted, 0) == 0) chosen = r;
  }
  if (chosen < 0 && !row.empty() && row.find_first_not_of("0123456789") == std::string::npos) {
    chosen = std::strtol(row.c_str(), nullptr, 10) - 1;
  }
  if (chosen < 0 || chosen >= rows) return {false, "The wheel has no row " + quoted(row) + "."};
  // The finger turns the wheel where it shows: nothing may cover it.
  const Rect at = windowFrame(wheel);
  auto hit = wheel->window() ? wheel->window()->hitTest({at.midX(), at.midY()}) : nullptr;
  if (!hit || (hit != wheel && !hit->isDescendantOfView(wheel.get()))) return {false, "Something covers the wheel."};
  const bool turned = wheel->turnToRow(chosen, 0);
  platform::RunLoop::main().drain();
  return {turned, ""};
}

GestureResult scrollShown(DemoRun& run, const std::string& direction, const std::string& what) {
  const auto things = shownThings(&run.webDraft());
  if (direction == "left" || direction == "right") {
    std::shared_ptr<QCarousel> tiles;
    for (const auto& thing : things) {
      if (thing.kind != ShownThing::Kind::Tile || (!what.empty() && matchOf(thing, normalizedName(what)) == 0)) continue;
      for (auto outer = thing.view; outer && !tiles; outer = outer->superview())
        tiles = std::dynamic_pointer_cast<QCarousel>(outer);
      if (tiles) break;
    }
    if (!tiles) return {false, what.empty() ? "No tiles on the screen." : "No tiles show " + quoted(what) + "."};
    const auto before = tiles->currentIndex();
    // One pitch (half the carousel's width), the finger resting before it lifts.
    platform::UIDriver::DragOptions slow;
    slow.seconds = 0.3;
    slow.rest = 0.2;
    const double pitch = tiles->frame().width() / 2;
    run.ui().drag(tiles, direction == "left" ? -pitch : pitch, 0, slow);
    run.settle(0.5);
    if (tiles->currentIndex() == before) return {false, "The tiles go no further that way."};
    return {true, ""};
  }
  if (direction != "down" && direction != "up") return {false, "Scroll down, up, left or right."};
  // The largest area on screen whose content is taller than it is.
  std::shared_ptr<platform::ScrollView> area;
  double largest = 0;
  for (const auto& thing : things) {
    for (auto outer = thing.view; outer; outer = outer->superview()) {
      auto candidate = std::dynamic_pointer_cast<platform::ScrollView>(outer);
      if (!candidate || !candidate->isScrollEnabled()) continue;
      if (candidate->contentSize().height <= candidate->bounds().height() + 1) continue;
      const double size = candidate->bounds().width() * candidate->bounds().height();
      if (size > largest) {
        largest = size;
        area = candidate;
      }
    }
  }
  if (!area) return {false, "Everything on this screen is in view: there is nothing to scroll."};
  const double before = area->contentOffset().y;
  const double page = area->bounds().height() * 0.6;
  platform::UIDriver::DragOptions slow;
  slow.seconds = 0.4;
  slow.rest = 0.2;
  const double dy = direction == "down" ? -page : page;
  // The finger goes down where no field or button lies: a control keeps a drag that starts on it.
  const Rect shown = overlapOf(windowFrame(area), area->window()->bounds());
  std::optional<platform::Point> start;
  for (double y = shown.midY(); !start && y < shown.maxY() - 10; y += 12) {
    for (double x : {shown.midX(), shown.minX() + 8, shown.maxX() - 8}) {
      auto hit = area->window()->hitTest({x, y});
      bool onControl = false;
      for (auto v = hit; v && v != area; v = v->superview())
        onControl = onControl || std::dynamic_pointer_cast<platform::Control>(v) != nullptr;
      if (hit && !onControl && (hit == area || hit->isDescendantOfView(area.get()))) {
        start = platform::Point{x, y};
        break;
      }
    }
  }
  if (start) {
    run.ui().dragFrom(*start, {start->x, start->y + dy}, slow);
  } else {
    run.ui().drag(area, 0, dy, slow);
  }
  run.settle(0.5);
  if (area->contentOffset().y == before) {
    return {false, direction == "down" ? "Already at the bottom." : "Already at the top."};
  }
  return {true, ""};
}

namespace {

// An alert has the keyboard while it is up: keys reach no field behind it.
constexpr const char* kAlertHasTheKeyboard = "An alert is open: it has the keyboard. Answer it first.";

bool alertIsOpen() { return !platform::AlertStack::shared().visible().empty(); }

}  // namespace

GestureResult typeText(DemoRun& run, const std::string& text) {
  if (alertIsOpen()) return {false, kAlertHasTheKeyboard};
  auto& draft = run.webDraft();
  if (!draft.focused.empty()) {
    draft.values[draft.focused] += text;
    return {true, ""};
  }
  auto field = run.ui().focusedField();
  if (!field) return {false, "No field is being typed into: tap a field first."};
  const std::string before = field->text();
  const bool all = run.ui().type(text);
  if (all) return {true, ""};
  // A field that formats what is typed (spaces in a card number) or hands the focus on when it
  // is full takes keys its own way: only a field that kept none of them refused the text.
  auto now = run.ui().focusedField();
  if (now == field && field->text() == before) return {false, "The field took none of " + quoted(text) + "."};
  return {true, ""};
}

GestureResult deleteBackward(DemoRun& run, int count) {
  if (alertIsOpen()) return {false, kAlertHasTheKeyboard};
  auto field = run.ui().focusedField();
  if (!field) return {false, "No field is being typed into: tap a field first."};
  const std::string before = field->text();
  if (run.ui().deleteBackward(count)) return {true, ""};
  // A field that formats its text (a card number) takes the key its own way.
  if (field->text() != before) return {true, ""};
  return {false, before.empty() ? "The field is empty: nothing to delete." : "The field kept its text."};
}

GestureResult pressReturnKey(DemoRun& run) {
  if (alertIsOpen()) return {false, kAlertHasTheKeyboard};
  auto field = run.ui().focusedField();
  if (!field) return {false, "No field is being typed into: the keyboard is down."};
  const auto type = field->keyboardType();
  if (type == platform::KeyboardType::NumberPad || type == platform::KeyboardType::PhonePad) {
    return {false, "The number pad has no return key: tap the next field or a button."};
  }
  run.ui().pressReturn();
  return {true, ""};
}

}  // namespace quor::demo
