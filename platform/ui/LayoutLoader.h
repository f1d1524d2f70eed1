#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quor::platform {

class View;
class LayoutConstraint;
class GestureRecognizer;
class LayoutOwner;

// What one layout file made.
struct LoadedLayout {
  std::vector<std::shared_ptr<View>> topLevelViews;
  std::map<std::string, std::shared_ptr<View>> views;  // by outlet or id
  std::map<std::string, std::shared_ptr<LayoutConstraint>> constraints;
  std::map<std::string, std::shared_ptr<GestureRecognizer>> recognizers;
  // Unknown classes, outlets the owner did not take, actions without a handler...
  std::vector<std::string> warnings;
};

// Builds view trees from the bundle's layout files (layouts/<name>.json, format in
// docs/ARCHITECTURE.md), binds outlets and actions to the owner through its bindLayout, and
// wakes the views. A missing or unreadable layout gives nothing.
class LayoutLoader {
 public:
  static std::optional<LoadedLayout> loadLayout(const std::string& name, const std::shared_ptr<LayoutOwner>& owner);
  static std::optional<LoadedLayout> loadLayoutFromString(const std::string& json,
                                                          const std::shared_ptr<LayoutOwner>& owner);
  static bool layoutExists(const std::string& name);
  // A layout whose first top-level view is its own owner (a table cell's layout): outlets,
  // actions and "owner" references bind to that view.
  static std::optional<LoadedLayout> loadLayoutOwnedByTopView(const std::string& name);

  // Bundle layout files are read and parsed once per process (per bundle folder) and kept; how
  // many have been read since the last reset (tests).
  static std::size_t layoutFileReads();
  // Reads and parses every layout file of the bundle not read yet (any thread), so that no screen
  // pays for it when it first opens.
  static void preloadBundleLayouts();
};

}  // namespace quor::platform
