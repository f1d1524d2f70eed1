/*
 * Writes the current interface as indented text, and reads quoted strings back out of such text.
 * describe starts at the key window, lists the chain of presented controllers, then finds the top
 * screen and prints its bar, its view tree and whatever lies over it, followed by the keyboard
 * accessory, alerts and accessibility log. View trees go through dumpView, which hands tables to
 * dumpTable and gets the contents of their cells back. Sections without content are left out, so
 * their headings are not always present.
 */
#include "platform/ui/ScreenDump.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quor::platform {

namespace {

// Escapes line breaks and quotes, so each text stays on one line and its end can be found by
// quotedTexts.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

// Looks at this view alone. Hidden parents are dealt with by dumpView, which stops at the first
// view that does not show.
bool shows(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// Declared early because dumpView and dumpTable call each other.
void dumpTable(std::ostringstream& out, TableView& table, int indent);

// A view that does not show takes its whole subtree out of the dump. Each indent step is two
// spaces.
void dumpView(std::ostringstream& out, const std::shared_ptr<View>& view, int indent) {
  if (!view || !shows(*view)) return;
  out << std::string(static_cast<std::size_t>(indent) * 2, ' ') << view->className();
  if (!view->layoutName().empty()) out << " " << view->layoutName();
  std::vector<std::string> attrs;
  view->describeAttributes(attrs);
  for (auto& a : attrs) out << " " << a;
  out << "\n";
  // A table is printed by sections and rows, so its subviews are not walked here as well.
  if (auto* table = dynamic_cast<TableView*>(view.get())) {
    dumpTable(out, *table, indent + 1);
    return;
  }
  // Lets a view class print itself as a single line and keep its inner views out of the dump.
  if (!view->dumpsSubviews()) return;
  for (auto& sub : view->subviewsInDrawingOrder()) dumpView(out, sub, indent + 1);
}

// ---- tables ----
// The table header, then each section with something in view: its row count and titles, its
// header view, each visible row (index path, height, the cell's class and state, then what its
// content view and accessory show), its footer view; then the table footer.

void dumpTable(std::ostringstream& out, TableView& table, int indent) {
  std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
  Rect visible = table.bounds();
  // Prints a named part only if it shows and its frame meets the table's bounds; the view goes one
  // step deeper than its name.
  auto dumpPart = [&](const char* name, const std::shared_ptr<View>& view, int at) {
    if (!view || !shows(*view) || !view->frame().intersects(visible)) return;
    out << std::string(static_cast<std::size_t>(at) * 2, ' ') << name << ":\n";
    dumpView(out, view, at + 1);
  };
  dumpPart("table header", table.tableHeaderView(), indent);
  auto rows = table.indexPathsForVisibleRows();
  for (long s = 0; s < table.numberOfSections(); ++s) {
    auto header = table.headerViewForSection(s);
    auto footer = table.footerViewForSection(s);
    bool anyRow = std::any_of(rows.begin(), rows.end(), [s](const IndexPath& p) { return p.section == s; });
    // A section with neither header view, footer view nor visible row is skipped, yet s still
    // counts it, so printed section numbers match the table's own.
    if (!header && !footer && !anyRow) continue;
    out << pad << "section " << s << " rows=" << table.numberOfRowsInSection(s);
    if (auto title = table.titleForHeaderInSection(s)) out << " header=" << quote(*title);
    if (auto title = table.titleForFooterInSection(s)) out << " footer=" << quote(*title);
    out << "\n";
    // A header with this layout name is left out, as its title is printed on the section line; the
    // footer below follows the same rule.
    if (header && header->layoutName() != "titleHeader") dumpPart("header", header, indent + 1);
    for (auto& indexPath : rows) {
      if (indexPath.section != s) continue;
      auto cell = table.cellForRowAtIndexPath(indexPath);
      if (!cell || !shows(*cell)) continue;
      char height[32];
      // %g drops trailing zeros, so a height of 44 prints as "44" and 44.5 as "44.5".
      std::snprintf(height, sizeof height, "%g", table.rectForRowAtIndexPath(indexPath).height());
      out << pad << "  row " << indexPath.description() << " height=" << height << " " << cell->className();
      if (!cell->layoutName().empty()) out << " " << cell->layoutName();
      std::vector<std::string> attrs;
      cell->describeAttributes(attrs);
      for (auto& a : attrs) out << " " << a;
      out << "\n";
      auto content = cell->contentView();
      for (auto& sub : cell->subviewsInDrawingOrder()) {
        // The content view gets no line of its own. Its children are printed at the same depth as
        // the cell's other subviews, at the place the content view has in the drawing order.
        if (sub != content) {
          dumpView(out, sub, indent + 2);
          continue;
        }
        if (!shows(*sub)) continue;
        for (auto& inner : content->subviewsInDrawingOrder()) dumpView(out, inner, indent + 2);
      }
    }
    if (footer && footer->layoutName() != "titleFooter") dumpPart("footer", footer, indent + 1);
  }
  dumpPart("table footer", table.tableFooterView(), indent);
}

std::string presentationName(ModalPresentationStyle s) {
  switch (s) {
    case ModalPresentationStyle::FullScreen:
      return "full-screen";
    case ModalPresentationStyle::PageSheet:
      return "page-sheet";
    case ModalPresentationStyle::FormSheet:
      return "form-sheet";
    case ModalPresentationStyle::CurrentContext:
      return "current-context";
    case ModalPresentationStyle::Custom:
      return "custom";
    case ModalPresentationStyle::OverFullScreen:
      return "over-full-screen";
    case ModalPresentationStyle::OverCurrentContext:
      return "over-current-context";
    case ModalPresentationStyle::Popover:
      return "popover";
  }
  // Reached only by a value outside the listed styles.
  return "full-screen";
}

// Depth first, starting with the view itself, so a button nested in an earlier subview is found
// before a later sibling.
std::shared_ptr<Button> firstButton(const std::shared_ptr<View>& v) {
  if (!v) return nullptr;
  if (auto b = std::dynamic_pointer_cast<Button>(v)) return b;
  for (auto& s : v->subviews())
    if (auto b = firstButton(s)) return b;
  return nullptr;
}

// The item's own title, label and hint win, and a button inside its custom view fills only the
// empty ones. Such a slot counts as enabled only if item and button both are, and as hidden if
// either the custom view or the button does not show. A plain item could print as: left: "Edit"
// enabled.
void dumpBarItem(std::ostringstream& out, const char* side, const std::shared_ptr<BarButtonItem>& item) {
  out << "  " << side << ":";
  if (!item) {
    out << " none\n";
    return;
  }
  bool enabled = item->isEnabled();
  std::string title = item->title(), label = item->accessibilityLabel(), hint = item->accessibilityHint(), image;
  bool hidden = false;
  if (auto view = item->customView()) {
    hidden = !shows(*view);
    if (auto b = firstButton(view)) {
      enabled = enabled && b->isEnabled();
      if (title.empty()) title = b->currentTitle();
      if (label.empty()) label = b->accessibilityLabel();
      if (hint.empty()) hint = b->accessibilityHint();
      if (auto img = b->currentImage()) image = img->name();
      hidden = hidden || !shows(*b);
    }
  } else if (item->image()) {
    image = item->image()->name();
  }
  if (!title.empty()) out << " " << quote(title);
  // A label equal to the title adds nothing and is left out.
  if (!label.empty() && label != title) out << " label=" << quote(label);
  out << (enabled ? " enabled" : " disabled");
  if (hidden) out << " hidden";
  if (!hint.empty()) out << " hint=" << quote(hint);
  if (!image.empty()) out << " image=" << image;
  out << "\n";
}

bool isAlertContainer(const std::shared_ptr<View>& v) { return v->layoutName() == "alert"; }
bool isPresentationContainer(const std::shared_ptr<View>& v) { return v->layoutName() == "presentation"; }

}  // namespace

// Walks down until nothing lies further on, trying a presented controller before a navigation
// stack. If a container holding {A, B} presents another holding {C}, the answer is C and not B.
std::shared_ptr<ViewController> ScreenDump::topScreen() {
  auto window = Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  auto vc = window->rootViewController();
  if (!vc) return nullptr;
  while (true) {
    auto presented = vc->presentedViewController();
    // A presented alert is not followed, so the screen beneath it stays the top screen while the
    // alert is up.
    if (presented && !dynamic_cast<PresentedAlert*>(presented.get())) {
      vc = presented;
      continue;
    }
    // An empty navigation controller is its own answer, since it has no top screen to step into.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc); nav && nav->topViewController()) {
      vc = nav->topViewController();
      continue;
    }
    return vc;
  }
}

std::string ScreenDump::describeView(const std::shared_ptr<View>& view, int indent) {
  std::ostringstream out;
  dumpView(out, view, indent);
  return out.str();
}

std::string ScreenDump::describe() {
  std::ostringstream out;
  auto window = Application::sharedApplication().keyWindow();
  if (!window) return "no key window\n";
  auto root = window->rootViewController();

  // The presented stack.
  std::vector<std::shared_ptr<ViewController>> chain;
  // Unlike topScreen, this chain includes presented alert controllers and does not step into
  // navigation stacks; their screens are listed in brackets instead.
  for (auto vc = root; vc; vc = vc->presentedViewController()) chain.push_back(vc);
  out << "presented:\n";
  for (std::size_t i = 0; i < chain.size(); ++i) {
    auto& vc = chain[i];
    out << "  " << vc->className();
    // The root was not presented, so it has no style to print.
    if (i > 0) out << " " << presentationName(vc->modalPresentationStyle());
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
      out << " [";
      bool first = true;
      for (auto& s : nav->viewControllers()) {
        out << (first ? "" : ", ") << s->className();
        first = false;
      }
      out << "]";
    }
    out << "\n";
  }

  auto top = topScreen();
  std::shared_ptr<NavigationController> nav = top ? top->navigationController() : nullptr;
  if (nav && !nav->isNavigationBarHidden()) {
    auto bar = nav->navigationBar();
    auto item = bar->topItem();
    out << "navigation bar " << bar->className() << ":\n";
    if (item && !item->title().empty()) out << "  title: " << quote(item->title()) << "\n";
    dumpBarItem(out, "left", item ? item->leftBarButtonItem() : nullptr);
    dumpBarItem(out, "right", item ? item->rightBarButtonItem() : nullptr);
  }

  if (top) {
    out << "screen " << top->className() << ":\n";
    // Uses only a view that is already loaded, so taking a dump does not itself load the screen.
    if (auto v = top->viewIfLoaded()) dumpView(out, v, 1);
  }

  // Views over the screen: added to the navigation container or to the window.
  std::vector<std::shared_ptr<View>> overlays;
  if (nav) {
    if (auto nv = nav->viewIfLoaded()) {
      for (auto& s : nv->subviews())
        if (s != nav->navigationBar() && s->layoutName() != "content") overlays.push_back(s);
    }
  }
  std::shared_ptr<View> rootView = root ? root->viewIfLoaded() : nullptr;
  for (auto& s : window->subviews()) {
    // The root's view, alert containers and presentation containers are not overlays: what they
    // hold belongs to the other sections.
    if (s == rootView || isAlertContainer(s) || isPresentationContainer(s)) continue;
    if (chain.size() > 1 && s == rootView) continue;
    overlays.push_back(s);
  }
  bool any = false;
  for (auto& o : overlays) {
    if (!shows(*o)) continue;
    // The heading waits for the first overlay that shows, so a list of hidden ones prints nothing.
    if (!any) out << "overlays:\n";
    any = true;
    dumpView(out, o, 1);
  }

  // The bar over the keyboard while a text input has the keyboard up.
  if (auto accessory = Keyboard::shared().accessoryView()) {
    out << "keyboard accessory:\n";
    dumpView(out, accessory, 1);
  }

  auto alerts = AlertStack::shared().visible();
  if (!alerts.empty()) {
    out << "alerts:\n";
    for (auto& a : alerts) {
      out << "  " << a->alertKind();
      // A tag of 0 is treated as unset and left out, as are an empty title and message.
      if (a->alertTag() != 0) out << " tag=" << a->alertTag();
      if (!a->alertTitle().empty()) out << " title=" << quote(a->alertTitle());
      if (!a->alertMessage().empty()) out << " message=" << quote(a->alertMessage());
      out << " buttons:";
      bool first = true;
      for (auto& b : a->alertButtonTitles()) {
        out << (first ? " " : " | ") << quote(b);
        first = false;
      }
      out << "\n";
    }
  }

  // The log is copied or bound once, then printed in its own order; the section is dropped when it
  // is empty.
  auto log = Accessibility::log();
  if (!log.empty()) {
    out << "accessibility:\n";
    for (auto& p : log) {
      switch (p.kind) {
        case AccessibilityNotification::Announcement:
          out << "  announcement " << quote(p.announcement);
          break;
        case AccessibilityNotification::ScreenChanged:
          out << "  screen-changed";
          break;
        case AccessibilityNotification::LayoutChanged:
          out << "  layout-changed";
          break;
        case AccessibilityNotification::PageScrolled:
          out << "  page-scrolled";
          break;
      }
      if (!p.elementDescription.empty()) out << " " << p.elementDescription;
      out << "\n";
    }
  }
  return out.str();
}

// Collects each quoted text in order of appearance: a line holding "Save" and "a\"b" gives Save
// and a"b. An empty pair of quotes gives an empty text.
std::vector<std::string> ScreenDump::quotedTexts(const std::string& dump) {
  // The reverse of `quote`: "\n" and "\"" inside the quotes are a line break and a quote.
  std::vector<std::string> texts;
  // Each search resumes after the closing quote, so that quote is not mistaken for the next
  // opening one.
  for (std::size_t i = dump.find('"'); i != std::string::npos; i = dump.find('"', i + 1)) {
    std::string text;
    for (++i; i < dump.size() && dump[i] != '"'; ++i) {
      if (dump[i] == '\\' && i + 1 < dump.size() && (dump[i + 1] == 'n' || dump[i + 1] == '"')) {
        // The extra step consumes the escaped character too; otherwise an escaped quote would end
        // the text early. A backslash before anything else is kept as it is.
        text += dump[++i] == 'n' ? '\n' : '"';
      } else {
        text += dump[i];
      }
    }
    // Text cut off before its closing quote is dropped, not returned in part.
    if (i >= dump.size()) break;  // no closing quote
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace quor::platform
