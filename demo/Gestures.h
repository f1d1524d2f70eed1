#pragma once

#include <string>

namespace quor::demo {

class DemoRun;

// What a customer's gesture did: `done` when something took it; `note` says in words what
// happened when that is not plain from the screen (nothing there, a disabled button, a wheel
// without such a row).
struct GestureResult {
  bool done = false;
  std::string note;
};

// The customer's gestures, by what the screen shows (ShownThing names): blanks and case do not
// matter, an exact name wins over one that starts with the text, which wins over one that holds
// it. `ordinal` picks the n-th match top to bottom. What is scrolled out of view is scrolled in
// first, as a customer would. An alert on screen takes every tap: only its buttons answer.
GestureResult tapShown(DemoRun& run, const std::string& what, int ordinal = 1);
// A link inside a text (or on a web page).
GestureResult tapLinkShown(DemoRun& run, const std::string& text);
// Turns the wheel on screen to a row: its title, or its number counted from 1.
GestureResult pickRow(DemoRun& run, const std::string& row);
// "down" (the default), "up": a page of the screen's scrolling area; "left", "right": the tiles
// that show `what` (else the first tiles on screen) one tile along.
GestureResult scrollShown(DemoRun& run, const std::string& direction, const std::string& what = "");
// Key by key into the field being typed into (a web page's field included).
GestureResult typeText(DemoRun& run, const std::string& text);
GestureResult pressReturnKey(DemoRun& run);
// Backspace `count` times in the field being typed into.
GestureResult deleteBackward(DemoRun& run, int count);
// The bar's left ("back") or right ("close") button.
GestureResult tapBarButton(DemoRun& run, bool left);

}  // namespace quor::demo
