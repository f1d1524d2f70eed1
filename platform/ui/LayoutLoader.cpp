/*
 * Turns a JSON layout document into a tree of views with constraints, gesture recognisers and
 * actions attached. Bundle files are parsed once into a shared, mutex-guarded store, and each load
 * builds fresh views from the stored document. A build first creates the whole tree while queueing
 * constraints and actions, then resolves the constraints, binds the owner, connects the actions
 * and finally wakes the views. That order matters, because each step uses what the earlier ones
 * put into the result. Problems inside a layout become warnings; only a document that is missing
 * or cannot be parsed gives no result.
 */
#include "platform/ui/LayoutLoader.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/ResetRegistry.h"
#include "platform/ui/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewClassRegistry.h"

namespace quor::platform {

namespace {

using json = nlohmann::json;

const std::map<std::string, ControlEvents>& eventNames() {
  static const std::map<std::string, ControlEvents> names = {{"touchDown", kControlEventTouchDown},
                                                             {"touchUpInside", kControlEventTouchUpInside},
                                                             {"touchUpOutside", kControlEventTouchUpOutside},
                                                             {"touchCancel", kControlEventTouchCancel},
                                                             {"valueChanged", kControlEventValueChanged},
                                                             {"editingDidBegin", kControlEventEditingDidBegin},
                                                             {"editingChanged", kControlEventEditingChanged},
                                                             {"editingDidEnd", kControlEventEditingDidEnd},
                                                             {"editingDidEndOnExit", kControlEventEditingDidEndOnExit}};
  return names;
}

// An action waiting for its handler, which is known only after the owner has bound the layout.
// Either control or recognizer is set, not both; events is used for controls and stays 0 for
// recognisers.
struct PendingAction {
  std::shared_ptr<Control> control;
  std::shared_ptr<GestureRecognizer> recognizer;
  ControlEvents events = 0;
  std::string name;
};

struct PendingConstraint {
  std::shared_ptr<View> owner;  // the view that declares it
  const json* node;             // in the document being built, which outlives the builder
};

// Carries the state of one build. Call build for every top-level node, then resolveConstraints,
// then bindAndConnect. It writes into the LoadedLayout it was given by reference, which must
// outlive it.
class Builder {
 public:
  Builder(const std::shared_ptr<LayoutOwner>& owner, LoadedLayout& out) : out_(out) {
    context_.owner = owner;
    context_.warnings = &out.warnings;
  }

  // Builds one view and, by recursion, everything below it. A null parent marks a top-level view.
  // Only an entry that is not an object gives null; its siblings are still built.
  std::shared_ptr<View> build(const json& node, const std::shared_ptr<View>& parent) {
    if (!node.is_object()) {
      out_.warnings.push_back("a view entry is not an object");
      return nullptr;
    }
    std::string cls = LayoutContext::string(node, "class").value_or("View");
    auto view = ViewClassRegistry::create(cls);
    if (!view) {
      out_.warnings.push_back("unknown class " + cls);
      // A plain view stands in for the unknown class, so its subviews, names and constraints still
      // load.
      view = std::make_shared<View>();
    }
    auto outlet = LayoutContext::string(node, "outlet");
    auto id = LayoutContext::string(node, "id");
    // The outlet name wins over the id, so a view with both can be found only by its outlet.
    std::string name = outlet ? *outlet : id.value_or("");
    if (!name.empty()) {
      view->setLayoutName(name);
      if (out_.views.count(name)) out_.warnings.push_back("name used twice: " + name);
      // With a repeated name the later view takes the map entry; the earlier one stays in the tree
      // but can no longer be looked up by that name.
      out_.views[name] = view;
    }
    // Makes the first top-level view the owner when asked to. It must happen before the properties
    // and gestures are read, since those may refer to the owner. Once set, the owner is not
    // replaced, so later top-level views do not take over.
    if (!parent && ownedByTopView_ && !context_.owner) context_.owner = view;
    view->applyLayoutProperties(node, context_);
    // Added only after its own properties are applied, but before its subviews are built, so the
    // tree grows from the top down.
    if (parent) parent->addSubview(view);

    if (auto it = node.find("actions"); it != node.end()) readActions(*it, view);
    if (auto it = node.find("subviews"); it != node.end() && it->is_array())
      for (const auto& sub : *it) build(sub, view);
    // Only queued here, because a constraint may name a view that appears later in the document.
    if (auto it = node.find("constraints"); it != node.end() && it->is_array())
      for (const auto& c : *it) constraints_.push_back({view, &c});
    if (auto it = node.find("gestures"); it != node.end() && it->is_array())
      for (const auto& g : *it) readGesture(g, view);
    return view;
  }

  // Accepts an object such as {"touchUpInside": "save"}, or an array of {"event": ..., "action":
  // ...} entries. The array form can give one event several actions, which object keys cannot.
  // Entries without the needed strings are skipped without a warning.
  void readActions(const json& actions, const std::shared_ptr<View>& view) {
    auto control = std::dynamic_pointer_cast<Control>(view);
    auto add = [&](const std::string& event, const std::string& action) {
      auto ev = eventNames().find(event);
      // The cast gives null for a view that is not a Control, so each action declared on such a
      // view ends in this warning, as does an unknown event name.
      if (!control || ev == eventNames().end()) {
        out_.warnings.push_back("action " + action + " on " + event + " cannot be sent");
        return;
      }
      actions_.push_back({control, nullptr, ev->second, action});
    };
    if (actions.is_object()) {
      for (auto it = actions.begin(); it != actions.end(); ++it)
        if (it->is_string()) add(it.key(), it->get<std::string>());
    } else if (actions.is_array()) {
      for (const auto& a : actions) {
        auto event = LayoutContext::string(a, "event");
        auto action = LayoutContext::string(a, "action");
        if (event && action) add(*event, *action);
      }
    }
  }

  void readGesture(const json& g, const std::shared_ptr<View>& view) {
    std::string cls = LayoutContext::string(g, "class").value_or("TapGestureRecognizer");
    std::shared_ptr<GestureRecognizer> r;
    if (cls == "TapGestureRecognizer") {
      auto tap = std::make_shared<TapGestureRecognizer>();
      if (auto v = LayoutContext::number(g, "taps")) tap->setNumberOfTapsRequired(static_cast<int>(*v));
      if (auto v = LayoutContext::number(g, "touches")) tap->setNumberOfTouchesRequired(static_cast<int>(*v));
      r = tap;
    } else if (cls == "LongPressGestureRecognizer") {
      auto press = std::make_shared<LongPressGestureRecognizer>();
      if (auto v = LayoutContext::number(g, "minimumPressDuration")) press->setMinimumPressDuration(*v);
      r = press;
    } else {
      out_.warnings.push_back("unknown recogniser class " + cls);
      return;
    }
    if (auto v = LayoutContext::boolean(g, "cancelsTouchesInView")) r->setCancelsTouchesInView(*v);
    if (auto v = LayoutContext::boolean(g, "enabled")) r->setEnabled(*v);
    if (LayoutContext::string(g, "delegate").value_or("") == "owner")
      r->setDelegate(std::dynamic_pointer_cast<GestureRecognizerDelegate>(context_.owner));
    if (auto outlet = LayoutContext::string(g, "outlet")) {
      r->setLayoutName(*outlet);
      out_.recognizers[*outlet] = r;
    }
    view->addGestureRecognizer(r);
    // A recogniser without an action is still attached to its view and can be reached through its
    // outlet.
    if (auto action = LayoutContext::string(g, "action")) actions_.push_back({nullptr, r, 0, *action});
  }

  // "self" and "superview" are reserved and win over a view that has such a name. Both are
  // relative to the view declaring the constraint; other names are searched in the whole layout.
  std::shared_ptr<View> resolve(const std::string& name, const std::shared_ptr<View>& self) {
    if (name == "self") return self;
    if (name == "superview") return self->superview();
    auto it = out_.views.find(name);
    return it == out_.views.end() ? nullptr : it->second;
  }

  // Runs once the whole tree exists. For example, {"attribute": "height", "constant": 44} has no
  // "item", so it applies to the declaring view, with no second view, relation Equal, multiplier 1
  // and constant 44.
  void resolveConstraints() {
    for (auto& pc : constraints_) {
      const json& c = *pc.node;
      auto first = resolve(LayoutContext::string(c, "item").value_or("self"), pc.owner);
      auto secondName = LayoutContext::string(c, "toItem");
      auto second = secondName ? resolve(*secondName, pc.owner) : nullptr;
      // A missing "toItem" is valid and leaves the second view null; a "toItem" that names no view
      // drops the constraint.
      if (!first || (secondName && !second)) {
        out_.warnings.push_back("constraint refers to a view not in the layout");
        continue;
      }
      auto relation = LayoutContext::string(c, "relation").value_or("equal");
      auto rel = relation == "lessThanOrEqual"      ? LayoutConstraint::Relation::LessThanOrEqual
                 : relation == "greaterThanOrEqual" ? LayoutConstraint::Relation::GreaterThanOrEqual
                                                    : LayoutConstraint::Relation::Equal;
      // A missing attribute is looked up as an empty name, which is not in the table and so gives
      // NotAnAttribute.
      auto constraint = LayoutConstraint::constraintWithItem(
          first, LayoutConstraint::attributeNamed(LayoutContext::string(c, "attribute").value_or("")), rel, second,
          LayoutConstraint::attributeNamed(LayoutContext::string(c, "toAttribute").value_or("")),
          LayoutContext::number(c, "multiplier").value_or(1), LayoutContext::number(c, "constant").value_or(0));
      if (auto p = LayoutContext::number(c, "priority")) constraint->setPriority(*p);
      if (auto outlet = LayoutContext::string(c, "outlet")) {
        constraint->setIdentifier(*outlet);
        out_.constraints[*outlet] = constraint;
      }
      // The constraint goes to the view that declared it, even when "item" names another view.
      pc.owner->addConstraint(constraint);
    }
  }

  // The owner must bind first, since the binder is then asked for the handler of each queued
  // action. An action without a handler gives a warning and the rest are still connected.
  void bindAndConnect(const std::shared_ptr<LayoutOwner>& owner) {
    LayoutBinder binder(owner, out_.views, out_.constraints, out_.recognizers);
    if (owner) owner->bindLayout(binder);
    for (const auto& p : binder.problems()) out_.warnings.push_back(p);
    // Casting to void pointer gives the address of the complete object, so the target is the same
    // whichever base class the owner is seen through.
    const void* target = owner ? dynamic_cast<const void*>(owner.get()) : nullptr;
    for (auto& a : actions_) {
      const auto* handler = binder.handlerFor(a.name);
      if (!handler) {
        out_.warnings.push_back("action " + a.name + " has no handler");
        continue;
      }
      // Copied so that the closures below own their handler; the binder is local and gone when
      // this function returns. A handler gets the control or the recogniser as its argument, and
      // null for the other.
      auto h = *handler;
      if (a.control) {
        a.control->addTarget(
            target, [h](Control& c) { h(&c, nullptr); }, a.events, a.name);
      } else if (a.recognizer) {
        a.recognizer->addTarget(target, [h](GestureRecognizer& g) { h(nullptr, &g); });
      }
    }
  }

  std::shared_ptr<LayoutOwner> owner() const { return context_.owner; }

  bool ownedByTopView_ = false;
  std::vector<PendingConstraint> constraints_;
  std::vector<PendingAction> actions_;
  LoadedLayout& out_;
  LayoutContext context_;
};

// Wakes subviews before their parent, so a view's awakeFromLayout runs when everything below it is
// already awake.
void wake(const std::shared_ptr<View>& view) {
  for (auto& sub : view->subviews()) wake(sub);
  view->awakeFromLayout();
}

}  // namespace

namespace {

std::shared_ptr<const json> parseLayout(const std::string& text) {
  // The last argument turns exceptions off, so bad text comes back as a discarded value. Valid
  // JSON whose root is not an object is refused as well.
  auto doc = std::make_shared<json>(json::parse(text, nullptr, false));
  if (doc->is_discarded() || !doc->is_object()) return nullptr;
  return doc;
}

// Layout files as parsed, by bundle folder and name: a screen opened again (in this checkout or a
// later one) builds from the document it was built from before instead of reading and parsing the
// file again. Bundle files do not change while the app runs; the test reset forgets them.
struct ParsedLayouts {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const json>> documents;
  std::size_t reads = 0;
};

ParsedLayouts& parsedLayouts() {
  // The reset hook is registered inside the initialiser, so this happens once, and it can hold the
  // raw pointer because the store is never deleted.
  static ParsedLayouts* layouts = [] {
    auto* made = new ParsedLayouts();  // lives for the process
    registerResetHook("ParsedLayouts", [made] {
      std::lock_guard lock(made->mutex);
      made->documents.clear();
      made->reads = 0;
    });
    return made;
  }();
  return *layouts;
}

// The parsed layout file `name` of the bundle, or null when there is none or it does not parse.
std::shared_ptr<const json> bundleLayout(const std::string& name) {
  auto& parsed = parsedLayouts();
  // The folder is part of the key, so the same layout name under another bundle folder gets its
  // own entry.
  const std::string key = Bundle::sdkBundle().path().string() + '\n' + name;
  {
    // The lock covers only the lookup. Reading and parsing run without it, so a slow file does not
    // hold up other threads.
    std::lock_guard lock(parsed.mutex);
    if (auto it = parsed.documents.find(key); it != parsed.documents.end()) return it->second;
  }
  auto path = Bundle::sdkBundle().layoutPath(name);
  if (!path) return nullptr;
  auto text = Bundle::sdkBundle().contentsOfFile(*path);
  if (!text) return nullptr;
  auto doc = parseLayout(*text);
  if (!doc) return nullptr;
  std::lock_guard lock(parsed.mutex);
  ++parsed.reads;
  // If two threads parsed the same file at once, emplace keeps the first document and both get
  // that one, though both reads were counted. The shared pointer keeps a document alive for a
  // build in progress even if a reset clears the map.
  return parsed.documents.emplace(key, std::move(doc)).first->second;
}

std::optional<LoadedLayout> buildLayout(const json& doc, const std::shared_ptr<LayoutOwner>& owner, bool ownedByTopView) {
  LoadedLayout out;
  Builder builder(owner, out);
  builder.ownedByTopView_ = ownedByTopView;
  // A "views" array takes precedence; the single "view" entry is read only when there is no such
  // array.
  if (auto it = doc.find("views"); it != doc.end() && it->is_array()) {
    for (const auto& node : *it)
      if (auto view = builder.build(node, nullptr)) out.topLevelViews.push_back(view);
  } else if (auto v = doc.find("view"); v != doc.end()) {
    if (auto view = builder.build(*v, nullptr)) out.topLevelViews.push_back(view);
  }
  builder.resolveConstraints();
  // Uses the builder's owner, not the parameter, because the build may have made the first
  // top-level view the owner. Constraints are resolved before this so that the binder can see
  // those with an outlet.
  builder.bindAndConnect(builder.owner());
  for (auto& top : out.topLevelViews) wake(top);
  return out;
}

}  // namespace

// Layout problems do not make this empty: a returned layout may still carry warnings, and the
// caller has to look at them.
std::optional<LoadedLayout> LayoutLoader::loadLayout(const std::string& name,
                                                     const std::shared_ptr<LayoutOwner>& owner) {
  auto doc = bundleLayout(name);
  if (!doc) return std::nullopt;
  return buildLayout(*doc, owner, false);
}

std::optional<LoadedLayout> LayoutLoader::loadLayoutFromString(const std::string& text,
                                                               const std::shared_ptr<LayoutOwner>& owner) {
  auto doc = parseLayout(text);
  if (!doc) return std::nullopt;
  return buildLayout(*doc, owner, false);
}

std::optional<LoadedLayout> LayoutLoader::loadLayoutOwnedByTopView(const std::string& name) {
  auto doc = bundleLayout(name);
  if (!doc) return std::nullopt;
  // No owner is passed in, which leaves the place free for the first top-level view.
  return buildLayout(*doc, nullptr, true);
}

bool LayoutLoader::layoutExists(const std::string& name) { return Bundle::sdkBundle().layoutPath(name).has_value(); }

void LayoutLoader::preloadBundleLayouts() {
  const auto folder = Bundle::sdkBundle().path();
  if (folder.empty()) return;
  std::error_code ec;
  // The error code overloads keep a missing or unreadable folder from throwing; any error ends the
  // loop.
  for (auto it = std::filesystem::directory_iterator(folder / "layouts", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // The stem is the layout name, so "home.json" is loaded as "home". Files already stored return
    // at once, and one that does not parse is passed over.
    if (it->path().extension() == ".json") (void)bundleLayout(it->path().stem().string());
  }
}

std::size_t LayoutLoader::layoutFileReads() {
  auto& parsed = parsedLayouts();
  std::lock_guard lock(parsed.mutex);
  return parsed.reads;
}

}  // namespace quor::platform
