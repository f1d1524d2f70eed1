/*
 * Connects a loaded layout to its owner in two directions. The owner asks for objects by name
 * through outlet and registers callbacks through action; the loader then fetches those callbacks
 * and reads which names were asked for and what went wrong. Failed lookups are collected as text
 * instead of thrown.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutOwner.h"
#include "platform/ui/View.h"

namespace quor::platform {

class Control;

// Hands a layout's named objects to their owner (outlets) and takes the owner's handlers for
// the layout's named actions. A handler runs only while its owner is alive.
class LayoutBinder {
 public:
  using Handler = std::function<void(Control*, GestureRecognizer*)>;

  LayoutBinder(std::weak_ptr<LayoutOwner> owner, std::map<std::string, std::shared_ptr<View>> views,
               std::map<std::string, std::shared_ptr<LayoutConstraint>> constraints,
               std::map<std::string, std::shared_ptr<GestureRecognizer>> recognizers);

  // Fills `slot` with the named object when it exists and has the slot's type; answers whether.
  template <typename T>
  bool outlet(const std::string& name, std::shared_ptr<T>& slot) {
    // On failure the slot keeps its old value, so check the answer, not the slot.
    auto found = find<T>(name);
    if (found) slot = found;
    return found != nullptr;
  }
  template <typename T>
  bool outlet(const std::string& name, std::weak_ptr<T>& slot) {
    // The slot does not own the object: once the binder and its maps are gone, something else must
    // hold it.
    auto found = find<T>(name);
    if (found) slot = found;
    return found != nullptr;
  }

  // The callable's parameter picks the overload: a lambda taking Control& fits only the second,
  // one without parameters only the first.
  void action(const std::string& name, std::function<void()> handler);
  void action(const std::string& name, std::function<void(Control&)> handler);
  void action(const std::string& name, std::function<void(GestureRecognizer&)> handler);

  // Loader side.
  const Handler* handlerFor(const std::string& name) const;
  const std::set<std::string>& requestedOutlets() const { return requested_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  template <typename T>
  std::shared_ptr<T> find(const std::string& name) {
    // Noted before the lookup, so names that fail count as requested too.
    requested_.insert(name);
    std::shared_ptr<T> found;
    bool exists = false;
    // The slot's type picks the map at compile time, so the same name may stand for a view and a
    // constraint without a clash.
    if constexpr (std::is_base_of_v<View, T>) {
      auto it = views_.find(name);
      exists = it != views_.end();
      if (exists) found = std::dynamic_pointer_cast<T>(it->second);
    } else if constexpr (std::is_base_of_v<LayoutConstraint, T>) {
      auto it = constraints_.find(name);
      exists = it != constraints_.end();
      // No cast here, so a slot for a class derived from LayoutConstraint would not compile.
      if (exists) found = it->second;
    } else {
      static_assert(std::is_base_of_v<GestureRecognizer, T>, "outlets are views, constraints or recognisers");
      auto it = recognizers_.find(name);
      exists = it != recognizers_.end();
      if (exists) found = std::dynamic_pointer_cast<T>(it->second);
    }
    // Asking for "title" as a Label when it is an ImageView ends here: the name exists but the
    // cast gave null. Asking again adds the same problem again.
    if (exists && !found) problems_.push_back("outlet " + name + " has another class");
    if (!exists) problems_.push_back("outlet " + name + " is not in the layout");
    return found;
  }
  Handler guarded(Handler handler) const;

  // Weak, so that handlers stored for an owner do not keep it alive.
  std::weak_ptr<LayoutOwner> owner_;
  std::map<std::string, std::shared_ptr<View>> views_;
  std::map<std::string, std::shared_ptr<LayoutConstraint>> constraints_;
  std::map<std::string, std::shared_ptr<GestureRecognizer>> recognizers_;
  // One handler for each action name, already wrapped by guarded.
  std::map<std::string, Handler> handlers_;
  std::set<std::string> requested_;
  std::vector<std::string> problems_;
};

}  // namespace quor::platform
