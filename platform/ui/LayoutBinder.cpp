/*
 * Wraps the owner's handlers so that they can be stored under action names and called later by the
 * loader. The three action overloads bring different signatures to one handler type, and guarded
 * adds the check on the owner.
 */
#include "platform/ui/LayoutBinder.h"

#include "platform/ui/Control.h"

namespace quor::platform {

LayoutBinder::LayoutBinder(std::weak_ptr<LayoutOwner> owner, std::map<std::string, std::shared_ptr<View>> views,
                           std::map<std::string, std::shared_ptr<LayoutConstraint>> constraints,
                           std::map<std::string, std::shared_ptr<GestureRecognizer>> recognizers)
    : owner_(std::move(owner)),
      views_(std::move(views)),
      constraints_(std::move(constraints)),
      recognizers_(std::move(recognizers)) {}

LayoutBinder::Handler LayoutBinder::guarded(Handler handler) const {
  // Captures the weak owner rather than the binder, so the handler can outlive the binder. The
  // locked pointer keeps the owner alive until the handler returns.
  return [owner = owner_, handler = std::move(handler)](Control* c, GestureRecognizer* g) {
    auto keep = owner.lock();
    if (!keep) return;
    handler(c, g);
  };
}

void LayoutBinder::action(const std::string& name, std::function<void()> handler) {
  // An empty function is ignored and leaves an earlier handler in place; a real one replaces it.
  if (!handler) return;
  handlers_[name] = guarded([h = std::move(handler)](Control*, GestureRecognizer*) { h(); });
}

void LayoutBinder::action(const std::string& name, std::function<void(Control&)> handler) {
  if (!handler) return;
  handlers_[name] = guarded([h = std::move(handler)](Control* c, GestureRecognizer*) {
    // Does nothing when the action was not sent by a control.
    if (c) h(*c);
  });
}

void LayoutBinder::action(const std::string& name, std::function<void(GestureRecognizer&)> handler) {
  if (!handler) return;
  handlers_[name] = guarded([h = std::move(handler)](Control*, GestureRecognizer* g) {
    if (g) h(*g);
  });
}

const LayoutBinder::Handler* LayoutBinder::handlerFor(const std::string& name) const {
  auto it = handlers_.find(name);
  // The pointer leads into the map, so it must not be used after the binder is gone.
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace quor::platform
