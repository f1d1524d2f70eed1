/*
 * Turns the views on screen into the text a customer would read, and into a list of things that
 * can be found by name. shownThings() sends a Walker through the top screen and the views laid
 * over it; the Walker records each thing with its line, names, frame and whether it is scrolled
 * out of view. readingOrder() then groups the things into lines by position, and customerView()
 * prints them between the navigation bar and any alerts and keyboard note. The Walker's layer and
 * current cell are state that shapes what it records, so they must be right before a view is
 * walked.
 */
#include "demo/CustomerView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

#include "flows/review/QCardLogoImageView.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselAddView.h"
#include "flows/review/QCarouselAddressView.h"
#include "flows/review/QCarouselErrorView.h"
#include "flows/review/QCarouselPIView.h"
#include "platform/base/Utf16.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "session/express/QCardArtView.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QNotificationView.h"

namespace quor::demo {

using platform::Rect;
using platform::View;

namespace {

// Drops blanks at both ends and turns each run of blanks inside into one space: "  Pay \n now "
// gives "Pay now". A blank is only noted when met and written before the next visible character,
// so one at the end never appears.
std::string trimmed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    // The cast matters because isspace() is undefined for the negative values a char can take in
    // UTF-8 text.
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Looks at the view's own settings only; walk() stops at a hidden view, so what lies inside one is
// never reached.
bool isShown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// Rectangles that do not meet give a width or height of 0, never a negative one: spans 0 to 10 and
// 20 to 30 start at 20 with width 0.
Rect overlap(const Rect& a, const Rect& b) {
  const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
  return Rect(x, y, std::max(0.0, std::min(a.maxX(), b.maxX()) - x), std::max(0.0, std::min(a.maxY(), b.maxY()) - y));
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What an image means to the customer: a tick, a box, an arrow (nothing for pictures).
std::string imageSymbol(const std::shared_ptr<platform::Image>& image) {
  // The tests run from top to bottom and the first match decides, so a name with both "cross" and
  // "back" gives "✕".
  if (!image) return "";
  const std::string& name = image->name();
  if (contains(name, "ckbx_selected")) return "[x]";
  if (contains(name, "ckbx_not_selected") || contains(name, "ckbx_unselected")) return "[ ]";
  if (contains(name, "checkmark")) return "✓";
  if (contains(name, "drop_down") || contains(name, "dropdown")) return "▾";
  if (contains(name, "disclosure") || contains(name, "chevron")) return "›";
  if (contains(name, "cross") || contains(name, "close")) return "✕";
  if (contains(name, "back")) return "‹";
  if (contains(name, "gear")) return "⚙";
  if (contains(name, "plus")) return "+";
  if (contains(name, "error") || contains(name, "alert")) return "⚠";
  return "";
}

// The brand a card logo shows ("logo_card_mastercard.png": "Mastercard").
std::string brandOf(const std::string& imageName) {
  std::string name = imageName;
  // The 10 is the length of "logo_card_". A name without that lead is kept from its start, so
  // "visa.png" gives "Visa".
  if (auto at = name.rfind("logo_card_"); at != std::string::npos) name = name.substr(at + 10);
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// The token `key="..."` of a dump description, without its quotes; none when absent.
std::optional<std::string> token(const std::vector<std::string>& attrs, const std::string& key) {
  // An empty key looks for a token that is nothing but a quoted text, which is how a field
  // describes its value.
  const std::string lead = key.empty() ? "\"" : key + "=\"";
  for (const auto& a : attrs) {
    // The size test keeps the opening quote from also passing as the closing one. For title="Card"
    // the lead has 7 characters and the token 12, so 4 characters are cut out: Card.
    if (a.size() >= lead.size() + 1 && a.compare(0, lead.size(), lead) == 0 && a.back() == '"')
      return a.substr(lead.size(), a.size() - lead.size() - 1);
  }
  return std::nullopt;
}

bool hasFlag(const std::vector<std::string>& attrs, const char* flag) {
  return std::find(attrs.begin(), attrs.end(), flag) != attrs.end();
}

// Searches depth first and starts with the view itself, which must not be null.
std::shared_ptr<platform::TextField> firstTextField(const std::shared_ptr<View>& view) {
  if (auto field = std::dynamic_pointer_cast<platform::TextField>(view)) return field;
  for (const auto& sub : view->subviews()) {
    if (auto field = firstTextField(sub)) return field;
  }
  return nullptr;
}

// A form field as one piece: a text field, or a composite that shows one with its title and
// error (it describes itself in one line).
bool isFormField(const std::shared_ptr<View>& view) {
  if (std::dynamic_pointer_cast<platform::TextField>(view)) return true;
  return !view->dumpsSubviews() && firstTextField(view) != nullptr;
}

// A label the customer taps: one with a tap of its own, or a link-like label (its text padded
// with blanks, " Sign In ") in a view that takes taps.
bool tappableLabel(const platform::Label& label) {
  if (label.isUserInteractionEnabled() && !label.gestureRecognizers().empty()) return true;
  const std::string& text = label.text();
  // Needs a blank at each end and at least one character between them.
  if (text.size() < 3 || text.front() != ' ' || text.back() != ' ') return false;
  int levels = 0;
  // Looks at the two nearest enclosing views only, so a tap on a whole screen does not turn its
  // padded labels into buttons.
  for (auto outer = label.superview(); outer && levels < 2; outer = outer->superview(), ++levels) {
    if (outer->isUserInteractionEnabled() && !outer->gestureRecognizers().empty()) return true;
  }
  return false;
}

// Collects the things in the order the views are drawn. The clip passed along is the part of the
// window still visible inside the enclosing scrolling or clipping views.
class Walker {
 public:
  // The draft holds what was typed into a web form so far. It may be null, is not owned and must
  // outlive the walker.
  explicit Walker(const WebFormDraft* draft) : draft_(draft) {}

  void walk(const std::shared_ptr<View>& v, Rect clip);
  std::vector<ShownThing> things;
  // 0 for the top screen and 1 for views laid over it; readingOrder() never joins things of
  // different layers in one line.
  int layer = 0;

 private:
  // The returned reference points into the vector, so it is good only until the next add().
  ShownThing& add(ShownThing::Kind kind, const std::shared_ptr<View>& view, std::string line, Rect frame, Rect clip) {
    ShownThing thing;
    thing.kind = kind;
    thing.view = view;
    thing.line = std::move(line);
    thing.frame = frame;
    // A frame wholly outside the clip is out of view, and above when it ends at or before the
    // clip's top. With a clip from 64 to 568, a frame from 20 to 50 is above, while one starting
    // at 600 is not.
    thing.outOfView = !frame.intersects(clip);
    thing.above = thing.outOfView && frame.maxY() <= clip.minY();
    thing.layer = layer;
    things.push_back(std::move(thing));
    return things.back();
  }
  void field(const std::shared_ptr<View>& v, Rect frame, Rect clip);
  void carousel(const std::shared_ptr<QCarousel>& carousel, Rect clip);
  void webPage(const std::shared_ptr<platform::WebView>& web, Rect frame, Rect clip);
  void button(const std::shared_ptr<platform::Button>& button, Rect frame, Rect clip);
  void label(const std::shared_ptr<platform::Label>& label, Rect frame, Rect clip);

  const WebFormDraft* draft_;
  // The table cell being walked: its texts are rows the customer taps.
  std::shared_ptr<platform::TableViewCell> cell_;
};

// Prints a field as one line from the way it describes itself, such as "Card number: [____]" while
// it is empty, followed by its marks and error.
void Walker::field(const std::shared_ptr<View>& v, Rect frame, Rect clip) {
  std::vector<std::string> attrs;
  v->describeAttributes(attrs);
  auto input = firstTextField(v);
  const auto value = token(attrs, "");
  const auto title = token(attrs, "title");
  const auto error = token(attrs, "error");
  // The name falls back step by step: title, described placeholder, the inner field's placeholder,
  // its accessibility label, and last the label of the outer view.
  std::string name = title.value_or(token(attrs, "placeholder").value_or(""));
  if (name.empty() && input) name = input->placeholder();
  if (name.empty() && input) name = input->accessibilityLabel();
  if (name.empty()) name = v->accessibilityLabel();
  name = trimmed(name);
  std::string line = (name.empty() ? std::string("field") : name) + ": [" +
                     (value && !value->empty() ? *value : std::string("____")) + "]";
  if (hasFlag(attrs, "disabled") || hasFlag(attrs, "read-only")) line += " (read-only)";
  if (hasFlag(attrs, "verified")) line += " ✓";
  if (error) line += "  ⚠ " + trimmed(*error);
  if (auto more = token(attrs, "learn-more")) line += "  [" + *more + "]";
  // Behind an alert the field keeps its focus, but the keyboard is the alert's.
  if (hasFlag(attrs, "first-responder") && platform::Keyboard::shared().isVisible()) line += "  ◀ typing here";
  // The thing points at the inner text field where there is one, so that a tap reaches the input
  // and not the composite around it.
  auto& thing = add(ShownThing::Kind::Field, input ? std::static_pointer_cast<View>(input) : v, line, frame, clip);
  // The field can be found by its printed name, its title or its placeholder; empty texts are left
  // out because they name nothing.
  for (const auto& n : {name, title.value_or(""), token(attrs, "placeholder").value_or("")}) {
    if (!n.empty()) thing.names.push_back(n);
  }
  if (input && !input->placeholder().empty()) thing.names.push_back(input->placeholder());
}

// Prints the tiles that can be seen, the current one as "[text]" and its neighbours as "‹text›".
void Walker::carousel(const std::shared_ptr<QCarousel>& carousel, Rect clip) {
  auto content = carousel->contentView();
  if (!content) return;
  // The tiles read as one line, left to right, whatever their scale.
  const Rect row = carousel->convertRectToView(carousel->bounds(), nullptr);
  for (const auto& item : content->subviewsInDrawingOrder()) {
    // An item without subviews has no tile in it yet.
    if (!isShown(*item) || item->subviews().empty()) continue;
    const Rect tile = item->convertRectToView(item->bounds(), nullptr);
    // Tiles beside the carousel are out of sight, not out of view: the carousel shows them when
    // it turns.
    if (!tile.intersects(row)) continue;
    // The row's top and height replace the tile's own, so a tile drawn smaller still lands on the
    // same line in readingOrder().
    const Rect frame(tile.x(), row.y(), tile.width(), row.height());
    std::string text;
    std::vector<std::string> names;
    std::string banner;
    for (const auto& tile : item->subviews()) {
      if (!isShown(*tile)) continue;
      std::vector<std::string> attrs;
      tile->describeAttributes(attrs);
      if (std::dynamic_pointer_cast<QCarouselAddView>(tile)) {
        text = "+";
        names = {"+", "add"};
      } else if (std::dynamic_pointer_cast<QCarouselPIView>(tile)) {
        const std::string cardTitle = token(attrs, "title").value_or("");
        text = cardTitle;
        if (auto d = token(attrs, "description"); d && !d->empty()) text += ", " + *d;
        if (hasFlag(attrs, "drop-down")) text += " ▾";
        names = {cardTitle, text};
      } else if (std::dynamic_pointer_cast<QCarouselAddressView>(tile)) {
        // The address tile describes itself in bare quoted texts, which are joined: "First" and
        // "Second" give "First, Second". Each part and the joined text become names.
        for (const auto& a : attrs) {
          if (a.size() >= 2 && a.front() == '"' && a.back() == '"') {
            const std::string part = trimmed(a.substr(1, a.size() - 2));
            if (part.empty()) continue;
            text += (text.empty() ? "" : ", ") + part;
            names.push_back(part);
          }
        }
        names.push_back(text);
      }
      for (const auto& a : attrs) {
        // Noted for tiles of any kind; when several are found the last one stays.
        if (a.rfind("banner=", 0) == 0) banner = a;
      }
    }
    // A tile of another kind has no text and is left out, along with its banner.
    if (text.empty()) continue;
    const bool front = item->tag() == carousel->currentIndex();
    std::string line = front ? "[" + text + "]" : "‹" + text + "›";
    if (auto q = banner.find('"'); q != std::string::npos) {
      // Takes what lies between the first and the last quote; with just one quote it takes the
      // rest.
      const auto end = banner.rfind('"');
      line += "  ⚠ " + banner.substr(q + 1, end > q ? end - q - 1 : std::string::npos);
    }
    auto& thing = add(ShownThing::Kind::Tile, item, line, frame, clip);
    thing.names = names;
    // Overrides what add() worked out from the single tile: the whole row decides, so all its
    // tiles fall into the same section.
    thing.outOfView = !row.intersects(clip);
    thing.above = thing.outOfView && row.maxY() <= clip.minY();
  }
}

// Lists a web page as text, links, buttons and fields. They all share the web view as their
// target, and webName tells which part of the page is meant.
void Walker::webPage(const std::shared_ptr<platform::WebView>& web, Rect frame, Rect clip) {
  // The page's parts, one under the other in the web view's place.
  double y = frame.y();
  // Each part gets a strip 1 high, just below the one before. From 100 on, the strips run 100 to
  // 101 and 101 to 102, and the second one's middle, 101.5, lies outside the first, so
  // readingOrder() keeps them on separate lines.
  auto part = [&](ShownThing::Kind kind, std::string line) -> ShownThing& {
    auto& thing = add(kind, web, std::move(line), Rect(frame.x(), y, frame.width(), 1), clip);
    y += 1;
    return thing;
  };
  // A page still loading gives just the busy line, and its old or partial content is not read.
  if (web->isLoading()) {
    part(ShownThing::Kind::Busy, "(the page is loading…)");
    return;
  }
  const auto& page = web->document();
  const std::string title = trimmed(page.title);
  if (!title.empty()) part(ShownThing::Kind::Text, "page: " + title);
  // The page's text without what prints on its own: a heading that repeats the title, and the
  // form's buttons at its end.
  std::string text = trimmed(page.text);
  if (!title.empty() && text.rfind(title, 0) == 0) text = trimmed(text.substr(title.size()));
  for (const auto& form : page.forms) {
    for (const auto& control : form.controls) {
      if (control.tag != "button" && control.type != "submit") continue;
      const std::string label = trimmed(control.value.empty() ? "Submit" : control.value);
      // Cuts a button's label only where it ends the text: "Enter the code Submit" with a button
      // "Submit" leaves "Enter the code".
      if (text.size() >= label.size() && text.compare(text.size() - label.size(), label.size(), label) == 0)
        text = trimmed(text.substr(0, text.size() - label.size()));
    }
  }
  if (!text.empty()) part(ShownThing::Kind::Text, text);
  for (const auto& link : page.links) {
    auto& thing = part(ShownThing::Kind::Link, "link: " + trimmed(link.text));
    thing.names = {link.text};
    // The page's own text of the link, untrimmed, so that it can be matched against the page
    // again.
    thing.webName = link.text;
  }
  for (const auto& form : page.forms) {
    for (const auto& control : form.controls) {
      if (control.type == "hidden") continue;
      if (control.tag == "button" || control.type == "submit") {
        const std::string title = trimmed(control.value.empty() ? "Submit" : control.value);
        auto& thing = part(ShownThing::Kind::Button, "[ " + title + " ]");
        thing.names = {title, "submit"};
        // Submit buttons go by the fixed name "submit", whatever their title says.
        thing.webName = "submit";
        continue;
      }
      std::string value = control.value;
      const bool focused = draft_ && draft_->focused == control.name;
      if (draft_) {
        // A typed value wins over the page's own even when it is empty, so a field the customer
        // cleared shows as empty.
        if (auto typed = draft_->values.find(control.name); typed != draft_->values.end()) value = typed->second;
      }
      // One star per byte, so "abc" shows as "***" and the real text never gets into the line.
      if (control.type == "password") value = std::string(value.size(), '*');
      auto& thing = part(ShownThing::Kind::WebField, control.name + ": [" + (value.empty() ? "____" : value) + "]" +
                                                         (focused ? "  ◀ typing here" : ""));
      thing.names = {control.name};
      thing.webName = control.name;
    }
  }
}

// Prints a button by its title or accessibility label with the symbol of its image in front: a
// gear labelled "Settings" gives "[ ⚙ Settings ]".
void Walker::button(const std::shared_ptr<platform::Button>& b, Rect frame, Rect clip) {
  std::string title = trimmed(b->currentTitle());
  std::string symbol = imageSymbol(b->currentImage());
  // The background image counts only when the front image says nothing.
  if (symbol.empty()) symbol = imageSymbol(b->currentBackgroundImage());
  const std::string label = trimmed(b->accessibilityLabel());
  // A button drawn as a tick box is reported as a switch. It may have no name yet; shownThings()
  // adds the words beside it.
  if (symbol == "[x]" || symbol == "[ ]") {
    auto& thing = add(ShownThing::Kind::Switch, b, symbol, frame, clip);
    if (!label.empty()) thing.names.push_back(label);
    return;
  }
  std::string shown = title;
  if (shown.empty()) shown = label;
  if (!symbol.empty()) shown = shown.empty() ? symbol : symbol + " " + shown;
  // With no title, label or known symbol there is nothing to print, so the button is not listed.
  if (shown.empty()) return;
  std::string line = "[ " + shown + " ]";
  if (!b->isEnabled()) line += " (disabled)";
  if (b->isSelected()) line += " (selected)";
  auto& thing = add(ShownThing::Kind::Button, b, line, frame, clip);
  for (const auto& n : {title, label, symbol}) {
    if (!n.empty()) thing.names.push_back(n);
  }
  // Lets the gear be found by a word even when the button has no label.
  if (symbol == "⚙") thing.names.push_back("settings");
}

// Lists a label as plain text, as a row inside a table cell or as a button when it takes taps,
// with its links named at the end.
void Walker::label(const std::shared_ptr<platform::Label>& l, Rect frame, Rect clip) {
  const std::string text = trimmed(l->text());
  if (text.empty()) return;
  std::vector<std::string> links, rawLinks;
  if (auto attributed = std::dynamic_pointer_cast<platform::AttributedLabel>(l)) {
    for (const auto& link : attributed->links()) {
      // Link ranges count UTF-16 units, so cutting the UTF-8 text by bytes would go wrong after
      // any character that is not ASCII. The raw text is kept beside the trimmed one for finding
      // the link again.
      rawLinks.push_back(platform::Utf16::substring(l->text(), link.range.location, link.range.length));
      links.push_back(trimmed(rawLinks.back()));
    }
  }
  std::string line = text;
  ShownThing::Kind kind = ShownThing::Kind::Text;
  // Stays null for plain text, which gives a tap no target.
  std::shared_ptr<View> target;
  if (cell_) {
    // A row: the tap lands on its text and goes through to the row.
    kind = ShownThing::Kind::Row;
    target = l;
  } else if (tappableLabel(*l)) {
    kind = ShownThing::Kind::Button;
    target = l;
    line = "[ " + text + " ]";
  }
  // Two links print as "(link: "Terms", "Privacy")" behind the text.
  for (std::size_t i = 0; i < links.size(); ++i) line += (i == 0 ? "  (link: \"" : ", \"") + links[i] + "\"";
  if (!links.empty()) line += ")";
  auto& thing = add(kind, target, line, frame, clip);
  // Must come before the loop below, whose add() calls may move the vector and leave the reference
  // dangling.
  thing.names.push_back(text);
  for (std::size_t i = 0; i < links.size(); ++i) {
    // The empty line keeps the link out of the printed view, yet it can still be found by name and
    // tapped.
    auto& linked = add(ShownThing::Kind::Link, l, "", frame, clip);
    linked.names.push_back(links[i]);
    linked.webName = rawLinks[i];
  }
}

// Goes through the tree depth first. A view known as one piece is recorded and left at once, so
// its subviews are not listed a second time; other views are only containers to look into. A null
// view, such as that of a screen not loaded yet, is ignored.
void Walker::walk(const std::shared_ptr<View>& v, Rect clip) {
  if (!v || !isShown(*v)) return;
  // In window coordinates, like the clip, so frames from different parents can be compared.
  const Rect frame = v->convertRectToView(v->bounds(), nullptr);
  // A view with a background of its own hides what lies wholly under it (a panel or a dimming
  // view over the screen): it is drawn over what was walked before it.
  if (const auto& fill = v->backgroundColor(); fill && fill->alpha * v->alpha() >= 0.3 && !things.empty()) {
    std::erase_if(things, [&](const ShownThing& under) {
      // Only frames covered completely go; a thing that sticks out on one side stays listed.
      return under.frame.minX() >= frame.minX() && under.frame.maxX() <= frame.maxX() &&
             under.frame.minY() >= frame.minY() && under.frame.maxY() <= frame.maxY();
    });
  }

  if (auto banner = std::dynamic_pointer_cast<QNotificationView>(v)) {
    auto text = banner->notificationLabel();
    if (text && !trimmed(text->text()).empty()) {
      // The frame comes from the text and not from the whole banner, so the line is placed where
      // the words are.
      const Rect at = text->convertRectToView(text->bounds(), nullptr);
      auto& thing = add(ShownThing::Kind::Banner, banner, "▌" + trimmed(text->text()) + "▐", at, clip);
      thing.names.push_back(trimmed(text->text()));
      // Kept as an index because the add() calls for the links may move the vector.
      const std::size_t bannerAt = things.size() - 1;
      if (auto attributed = std::dynamic_pointer_cast<platform::AttributedLabel>(text)) {
        for (const auto& link : attributed->links()) {
          const std::string raw = platform::Utf16::substring(text->text(), link.range.location, link.range.length);
          things[bannerAt].line += "  (link: \"" + trimmed(raw) + "\")";
          auto& linked = add(ShownThing::Kind::Link, text, "", at, clip);
          linked.names.push_back(trimmed(raw));
          linked.webName = raw;
        }
      }
    }
    // Leaves even when the banner has no text, so its parts are never listed on their own.
    return;
  }
  if (auto c = std::dynamic_pointer_cast<QCarousel>(v)) return carousel(c, clip);
  if (auto web = std::dynamic_pointer_cast<platform::WebView>(v)) return webPage(web, frame, clip);
  if (auto wheel = std::dynamic_pointer_cast<platform::PickerView>(v)) {
    const long rows = wheel->numberOfRowsInComponent(0);
    const long row = wheel->selectedRowInComponent(0);
    // A selected row below 0 means no selection and shows an empty text.
    const std::string at = row >= 0 ? trimmed(wheel->titleForRow(row, 0).value_or("")) : "";
    std::string line = "wheel: [" + at + "]";
    std::string around;
    // Shows up to two rows on either side, cut at the ends of the wheel: with row 1 of 10 selected
    // these are rows 0, 2 and 3.
    for (long r = std::max(0L, row - 2); r < std::min(rows, row + 3); ++r) {
      if (r == row) continue;
      around += (around.empty() ? "" : ", ") + trimmed(wheel->titleForRow(r, 0).value_or(""));
    }
    if (!around.empty()) line += "  near it: " + around;
    line += "  (" + std::to_string(rows) + " rows: pick <row>)";
    auto& thing = add(ShownThing::Kind::Wheel, wheel, line, frame, clip);
    thing.names = {at, "wheel"};
    return;
  }
  // The card art counts as one button whose title depends on its state: "GO" when it describes
  // itself so, the customer's card otherwise.
  if (auto art = std::dynamic_pointer_cast<QCardArtView>(v)) {
    std::vector<std::string> attrs;
    art->describeAttributes(attrs);
    const bool go = hasFlag(attrs, "GO");
    auto& thing = add(ShownThing::Kind::Button, art, go ? "[ GO ]" : "[ ▭ your card › ]", frame, clip);
    thing.names = go ? std::vector<std::string>{"GO", "card"} : std::vector<std::string>{"card", "your card"};
    if (hasFlag(attrs, "spinner")) thing.line += " (busy…)";
    return;
  }
  // Tested ahead of the simpler controls, so a composite field stays one line with its title and
  // error.
  if (isFormField(v)) return field(v, frame, clip);
  if (auto toggle = std::dynamic_pointer_cast<platform::Switch>(v)) {
    auto& thing = add(ShownThing::Kind::Switch, toggle, toggle->isOn() ? "[x]" : "[ ]", frame, clip);
    if (!toggle->accessibilityLabel().empty()) thing.names.push_back(toggle->accessibilityLabel());
    return;
  }
  if (auto toggle = std::dynamic_pointer_cast<QGlobalCTASwitch>(v)) {
    auto& thing = add(ShownThing::Kind::Switch, toggle, toggle->isOn() ? "[x]" : "[ ]", frame, clip);
    if (!toggle->accessibilityLabel().empty()) thing.names.push_back(toggle->accessibilityLabel());
    return;
  }
  if (auto b = std::dynamic_pointer_cast<platform::Button>(v)) return button(b, frame, clip);
  if (auto l = std::dynamic_pointer_cast<platform::Label>(v)) return label(l, frame, clip);
  if (auto logo = std::dynamic_pointer_cast<QCardLogoImageView>(v)) {
    if (logo->image()) {
      const std::string brand = brandOf(logo->image()->name());
      // A faded logo prints in brackets, as in "(Visa)", so it can be told from a fully visible
      // one.
      add(ShownThing::Kind::Text, nullptr, logo->alpha() >= 1.0 ? brand : "(" + brand + ")", frame, clip);
    }
    return;
  }
  if (auto image = std::dynamic_pointer_cast<platform::ImageView>(v)) {
    const std::string symbol = imageSymbol(image->image());
    // Pictures without a known symbol print nothing. Inside a cell the symbol counts as part of
    // the row, so a tap on it works like one on the row's text.
    if (!symbol.empty()) add(cell_ ? ShownThing::Kind::Row : ShownThing::Kind::Text, image, symbol, frame, clip);
    return;
  }
  if (auto spinner = std::dynamic_pointer_cast<platform::ActivityIndicatorView>(v)) {
    // A spinner that stands still adds nothing.
    if (spinner->isAnimating()) add(ShownThing::Kind::Busy, nullptr, "(busy…)", frame, clip);
    return;
  }

  // Put back after the subviews are done, so that labels walked after the cell are not taken for
  // rows.
  const auto outerCell = cell_;
  if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(v)) cell_ = cell;
  Rect inner = clip;
  // Only a scroll view or a clipping view narrows the visible part. Others pass the clip on
  // unchanged, because their subviews may be seen beyond their edges.
  if (std::dynamic_pointer_cast<platform::ScrollView>(v) || v->clipsToBounds()) inner = overlap(clip, frame);
  // Drawing order matters: a covering view can only remove what was recorded before it.
  for (const auto& sub : v->subviewsInDrawingOrder()) walk(sub, inner);
  cell_ = outerCell;
}

// ---- reading order

struct Line {
  // The frame of the part that opened the line; it does not grow when more parts join.
  Rect first;
  int section;  // -1 scrolled past, 0 in view, 1 further down
  // These point into the vector given to readingOrder(), which must stay alive and unchanged while
  // the lines are used.
  std::vector<const ShownThing*> parts;
};

int sectionOf(const ShownThing& thing) {
  // A thing out of view to the side is not above either, so it is listed with those further down.
  if (!thing.outOfView) return 0;
  return thing.above ? -1 : 1;
}

// Sorts the things from top to bottom, gathers neighbours into lines, orders each line from left
// to right and at last puts the sections in order.
std::vector<Line> readingOrder(const std::vector<ShownThing>& things) {
  std::vector<const ShownThing*> sorted;
  for (const auto& thing : things) {
    // Things that print nothing are left out; shownThings() adds them back at its end.
    if (!thing.line.empty()) sorted.push_back(&thing);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const ShownThing* a, const ShownThing* b) {
    // Tops are compared as whole numbers, so tiny differences do not shuffle things, and equal
    // ones keep the order of the walk.
    return std::lround(a->frame.y()) < std::lround(b->frame.y());
  });
  std::vector<Line> lines;
  for (const auto* thing : sorted) {
    const int section = sectionOf(*thing);
    // Only the latest line can be joined, and only within the same section and layer, so text over
    // the screen never mixes with text beneath it.
    if (!lines.empty() && lines.back().section == section && lines.back().parts.front()->layer == thing->layer) {
      const Rect& first = lines.back().first;
      const double middle = thing->frame.midY();
      // A thing joins when its middle lies within the first part's height: with a first part from
      // 100 to 144, a middle of 122 joins and one of 150 does not. For a first part taller than 80
      // that would draw in whatever stands beside it, so there the tops must lie within 4 of each
      // other.
      const bool sameLine = first.height() <= 80 ? (middle >= first.y() && middle <= first.maxY())
                                                 : std::fabs(thing->frame.y() - first.y()) <= 4;
      if (sameLine) {
        lines.back().parts.push_back(thing);
        continue;
      }
    }
    lines.push_back({thing->frame, section, {thing}});
  }
  for (auto& line : lines) {
    std::stable_sort(line.parts.begin(), line.parts.end(),
                     [](const ShownThing* a, const ShownThing* b) { return a->frame.x() < b->frame.x(); });
  }
  // Stable, so each section keeps its order from top to bottom.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.section < b.section; });
  return lines;
}

// ---- the bar, alerts and keyboard

std::string barButton(const std::shared_ptr<platform::BarButtonItem>& item) {
  // An empty result means there is nothing to show on that side of the bar.
  if (!item) return "";
  std::string title = item->title(), label = item->accessibilityLabel(), symbol = imageSymbol(item->image());
  bool shown = true, enabled = item->isEnabled();
  if (auto custom = item->customView()) {
    shown = isShown(*custom);
    std::shared_ptr<platform::Button> b = std::dynamic_pointer_cast<platform::Button>(custom);
    // The button may be wrapped in a plain view; only direct subviews are searched, and the first
    // button found counts.
    for (std::size_t i = 0; !b && i < custom->subviews().size(); ++i)
      b = std::dynamic_pointer_cast<platform::Button>(custom->subviews()[i]);
    if (b) {
      shown = shown && isShown(*b);
      enabled = enabled && b->isEnabled();
      // What the item says itself comes first, and the inner button only fills the gaps.
      if (title.empty()) title = b->currentTitle();
      if (label.empty()) label = b->accessibilityLabel();
      if (symbol.empty()) symbol = imageSymbol(b->currentImage());
    }
  }
  title = trimmed(title);
  if (!shown || (title.empty() && symbol.empty() && trimmed(label).empty())) return "";
  std::string text = symbol;
  const std::string words = title.empty() ? trimmed(label) : title;
  // A close symbol prints alone as "[✕]"; other symbols get their words, as in "[‹ Back]".
  if (!words.empty() && symbol != "✕") text += (text.empty() ? "" : " ") + words;
  return "[" + text + "]" + (enabled ? "" : " (disabled)");
}

std::string keyboardNote() {
  // A first responder that is not a text field gives no note.
  auto field = std::dynamic_pointer_cast<platform::TextField>(View::currentFirstResponder());
  if (!field || !platform::Keyboard::shared().isVisible()) return "";
  using platform::KeyboardType;
  const auto type = field->keyboardType();
  if (type == KeyboardType::NumberPad || type == KeyboardType::PhonePad)
    return "keyboard: number pad (no return key)";
  std::string key = platform::TextField::returnKeyTypeName(field->returnKeyType());
  // The plain type is named after what the key says, so the note reads "Return".
  if (key == "default") key = "return";
  if (!key.empty()) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return "keyboard: return key \"" + key + "\"";
}

}  // namespace

// Gives the form in which names are compared: trimmed, in lower case and with straight quotes.
std::string normalizedName(const std::string& text) {
  std::string out = trimmed(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Curly quotes as a keyboard types them: "Don’t" is "don't".
  static const std::pair<const char*, const char*> kStraight[] = {
      {"\u2018", "'"}, {"\u2019", "'"}, {"\u201C", "\""}, {"\u201D", "\""}};
  for (const auto& [curly, straight] : kStraight) {
    // The search goes on one byte after the hit because a straight quote takes one byte, so two
    // curly quotes in a row are both replaced.
    for (auto at = out.find(curly); at != std::string::npos; at = out.find(curly, at + 1))
      out.replace(at, std::strlen(curly), straight);
  }
  return out;
}

// Walks the screen first and what lies over it afterwards, since later views may hide earlier
// things. The result is in reading order and holds copies, so it does not depend on the walker.
std::vector<ShownThing> shownThings(const WebFormDraft* draft) {
  Walker walker(draft);
  auto window = platform::Application::sharedApplication().keyWindow();
  if (!window) return {};
  const Rect screen = window->bounds();
  auto top = platform::ScreenDump::topScreen();
  if (top) walker.walk(top->viewIfLoaded(), screen);
  walker.layer = 1;
  // Views over the screen: on the navigation container (the sandbox's banner) or on the window.
  auto nav = top ? top->navigationController() : nullptr;
  if (auto container = nav ? nav->viewIfLoaded() : nullptr) {
    for (const auto& sub : container->subviews()) {
      // The bar is left out because customerView() prints it apart, and "content" because it holds
      // the screen already walked.
      if (sub != nav->navigationBar() && sub->layoutName() != "content") walker.walk(sub, screen);
    }
  }
  auto root = window->rootViewController();
  auto rootView = root ? root->viewIfLoaded() : nullptr;
  for (const auto& sub : window->subviews()) {
    // The root view contains the screen walked above, and alerts are printed from the alert stack,
    // so walking them here would list them twice.
    if (sub == rootView || sub->layoutName() == "alert" || sub->layoutName() == "presentation") continue;
    walker.walk(sub, screen);
  }
  if (auto accessory = platform::Keyboard::shared().accessoryView()) walker.walk(accessory, screen);
  // Held in a local because the lines below point into it.
  auto things = std::move(walker.things);
  std::vector<ShownThing> ordered;
  for (const auto& line : readingOrder(things)) {
    for (std::size_t i = 0; i < line.parts.size(); ++i) {
      ordered.push_back(*line.parts[i]);
      // A tick box is called by the words beside it ("Remember me on this device").
      const bool textBeside = i + 1 < line.parts.size() && line.parts[i + 1]->kind == ShownThing::Kind::Text;
      // Only text directly to the right on the same line lends its names. They are read from the
      // original list, so growing the ordered one does not disturb them.
      if (ordered.back().kind == ShownThing::Kind::Switch && textBeside) {
        for (const auto& name : line.parts[i + 1]->names) ordered.back().names.push_back(name);
      }
    }
  }
  // What prints nothing (links inside texts) keeps its place after its text.
  for (const auto& thing : things) {
    if (thing.line.empty()) ordered.push_back(thing);
  }
  return ordered;
}

// Puts the whole picture together from top to bottom: bar or title, the screen's lines by section,
// alerts, and the keyboard note.
std::string customerView(const WebFormDraft* draft) {
  std::ostringstream out;
  auto window = platform::Application::sharedApplication().keyWindow();
  if (!window) return "(no screen)\n";
  auto top = platform::ScreenDump::topScreen();
  auto nav = top ? top->navigationController() : nullptr;
  if (nav && !nav->isNavigationBarHidden()) {
    auto item = nav->navigationBar()->topItem();
    const std::string left = item ? barButton(item->leftBarButtonItem()) : "";
    const std::string right = item ? barButton(item->rightBarButtonItem()) : "";
    const std::string title = item ? trimmed(item->title()) : "";
    std::string bar = left;
    // Each part is set off by three spaces only if something stands before it, as in "[‹ Back]
    // Review   [✕]".
    if (!title.empty()) bar += (bar.empty() ? "" : "   ") + title;
    if (!right.empty()) bar += (bar.empty() ? "" : "   ") + right;
    out << "  " << bar << "\n  " << std::string(40, '-') << "\n";
  } else if (top && !top->title().empty()) {
    out << "  " << top->title() << "\n  " << std::string(40, '-') << "\n";
  }

  // The things in lines, so that what sits side by side prints on one line.
  std::vector<ShownThing> things = shownThings(draft);
  int section = 0;
  // The list is already ordered, but the line breaks are not kept in it, so they are worked out
  // again.
  for (const auto& line : readingOrder(things)) {
    // Starting from 0, a screen with everything in view prints no heading. "On screen" appears
    // only after a part that was scrolled past.
    if (line.section != section) {
      out << (line.section < 0   ? "  ↑ scrolled past (scroll up to see it):\n"
              : line.section > 0 ? "  ↓ further down (scroll down to see it):\n"
                                 : "  ── on screen ──\n");
      section = line.section;
    }
    std::string text;
    for (const auto* part : line.parts) text += (text.empty() ? "" : "  ") + part->line;
    out << "  " << text << "\n";
  }

  for (const auto& alert : platform::AlertStack::shared().visible()) {
    out << "  ┌ " << (alert->alertKind() == "action-sheet" ? "choices" : "alert");
    if (!trimmed(alert->alertTitle()).empty()) out << ": " << trimmed(alert->alertTitle());
    out << "\n";
    // A message may have several lines; each is printed behind its own bar and blank ones are
    // dropped.
    std::istringstream message(alert->alertMessage());
    for (std::string part; std::getline(message, part);) {
      if (!trimmed(part).empty()) out << "  │ " << trimmed(part) << "\n";
    }
    out << "  └";
    for (const auto& title : alert->alertButtonTitles()) out << " [" << trimmed(title) << "]";
    out << "\n";
  }
  if (auto note = keyboardNote(); !note.empty()) out << "  " << note << "\n";
  return out.str();
}

}  // namespace quor::demo
