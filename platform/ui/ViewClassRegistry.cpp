/*
 * Builds views from class names through one process-wide table of factories, guarded by a single
 * mutex. The first call of any method here fills the table with the built-in views, so later
 * registrations add to these or replace them. Creation looks the name up, then runs the factory it
 * found, giving a new view for each call of a built-in one.
 */
#include "platform/ui/ViewClassRegistry.h"

#include <map>
#include <mutex>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace quor::platform {

namespace {

struct ViewClasses {
  std::mutex mutex;
  std::map<std::string, ViewClassRegistry::Factory> factories;
};

ViewClasses& viewClasses() {
  // Allocated once and never deleted, so the table stays usable by code that runs during static
  // destruction. Filling it needs no lock, as initialisation of a function-local static is
  // thread-safe.
  static ViewClasses* r = [] {
    auto* made = new ViewClasses;
    auto add = [made](const std::string& name, ViewClassRegistry::Factory f) { made->factories[name] = std::move(f); };
    add("View", [] { return std::make_shared<View>(); });
    add("Label", [] { return std::make_shared<Label>(); });
    add("Button", [] { return std::make_shared<Button>(); });
    add("TextField", [] { return std::make_shared<TextField>(); });
    add("ImageView", [] { return std::make_shared<ImageView>(); });
    add("ActivityIndicatorView", [] { return std::make_shared<ActivityIndicatorView>(); });
    add("ScrollView", [] { return std::make_shared<ScrollView>(); });
    add("NavigationBar", [] { return std::make_shared<NavigationBar>(); });
    add("SegmentedControl", [] { return std::make_shared<SegmentedControl>(); });
    add("Toolbar", [] { return std::make_shared<Toolbar>(); });
    add("Switch", [] { return std::make_shared<Switch>(); });
    add("StackView", [] { return std::make_shared<StackView>(); });
    add("WebView", [] { return std::make_shared<WebView>(); });
    add("PickerView", [] { return std::make_shared<PickerView>(); });
    add("AttributedLabel", [] { return std::make_shared<AttributedLabel>(); });
    add("TableView", [] { return std::make_shared<TableView>(); });
    add("TableViewCell", [] { return std::make_shared<TableViewCell>(); });
    return made;
  }();
  return *r;
}

}  // namespace

// The last registration of a name wins: registering "Label" again replaces the built-in factory,
// and views already made stay as they are.
void ViewClassRegistry::registerClass(const std::string& name, Factory factory) {
  auto& r = viewClasses();
  std::lock_guard lock(r.mutex);
  r.factories[name] = std::move(factory);
}

std::shared_ptr<View> ViewClassRegistry::create(const std::string& name) {
  // Copied out so that the factory runs after the lock is released; the mutex is not recursive,
  // and a factory that itself creates or registers a class would otherwise deadlock.
  Factory f;
  {
    auto& r = viewClasses();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    f = it->second;
  }
  return f ? f() : nullptr;
}

// Tests for the name alone: a name registered with an empty factory gives true here, while create
// returns null for it.
bool ViewClassRegistry::isRegistered(const std::string& name) {
  auto& r = viewClasses();
  std::lock_guard lock(r.mutex);
  return r.factories.count(name) > 0;
}

}  // namespace quor::platform
