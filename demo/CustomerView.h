#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace quor::platform {
class View;
}

namespace quor::demo {

// What the customer has typed into the fields of the web page on screen (a web page keeps no
// typed text of its own here): values by field name, and the field being typed into.
struct WebFormDraft {
  std::map<std::string, std::string> values;
  std::string focused;
};

// One thing the customer sees on the screen, in the words the screen shows.
struct ShownThing {
  enum class Kind { Text, Button, Field, Switch, Wheel, Tile, Row, Banner, Link, WebField, Busy };
  Kind kind = Kind::Text;
  // What a tap goes to (null for what cannot be tapped).
  std::shared_ptr<platform::View> view;
  // As printed.
  std::string line;
  // What the customer may call it: its text, title or placeholder (as shown, blanks and all).
  std::vector<std::string> names;
  // Window coordinates; `outOfView` when its scroll view has it scrolled away (`above`: scrolled
  // past, else further down).
  platform::Rect frame;
  bool outOfView = false;
  bool above = false;
  // 0 the screen, 1 a view over it (the sandbox's banner, the keyboard's bar): the layers never
  // share a line.
  int layer = 0;
  // A link: its text as the label or page holds it; a web page's field: the page's name for it.
  std::string webName;
};

// Everything the screen on top shows (the shop's screen when no checkout is open, else the
// checkout's top screen, with the views over it), top to bottom as the customer reads it. The
// navigation bar and alerts are not part of it (see customerView).
std::vector<ShownThing> shownThings(const WebFormDraft* draft = nullptr);

// The screen as the customer sees it: the navigation bar's title and buttons, then each text,
// field (title or placeholder, value, error), button (enabled or not), switch, tile, banner and
// row top to bottom (what is scrolled out of view under a marker), then alerts and the keyboard.
// No class names, outlets, tags or modes: `ScreenDump::describe()` is the view tree.
std::string customerView(const WebFormDraft* draft = nullptr);

// "  Sign In " and "sign in" name the same thing: blanks trimmed and collapsed, lower case.
std::string normalizedName(const std::string& text);

}  // namespace quor::demo
