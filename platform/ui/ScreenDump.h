#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Export.h"

namespace quor::platform {

class View;
class ViewController;

// The visible state as indented text, stable enough for golden files: the presented stack, the
// navigation bar, the top screen's visible view tree, overlays, the alert stack and the
// accessibility log. Secure text shows as dots. No frames, addresses or times.
class QUOR_EXPORT ScreenDump {
 public:
  // The key window's state.
  static std::string describe();
  // One view tree (visible views only), indented from `indent`.
  static std::string describeView(const std::shared_ptr<View>& view, int indent = 0);
  // The screen shown on top: the top of the presented chain, looking into navigation stacks.
  static std::shared_ptr<ViewController> topScreen();
  // The texts a dump shows in quotes (labels, titles, placeholders, hints, alert texts), as they
  // were before quoting.
  static std::vector<std::string> quotedTexts(const std::string& dump);
};

// The dump of the key window (ScreenDump::describe).
inline std::string describe() { return ScreenDump::describe(); }

}  // namespace quor::platform
