/*
 * Keeps registrations in one vector guarded by a mutex and calls matching handlers on the posting
 * thread in the order they were added. A post copies the matching entries under the lock and calls
 * them after releasing it, so a handler may add, remove or post again without deadlock. The copies
 * share the alive flag with the stored entries, which is how a removal reaches a post already
 * under way.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace quor::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler,
                                     const void* object) {
  std::lock_guard lock(mutex_);
  entries_.push_back(
      {observer, name, object, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(const void* observer) {
  removeMatching([&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  removeMatching([&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
  // A null `object` here matches only registrations made without a sender; it is not a wildcard.
  removeMatching([&](const Entry& e) { return e.observer == observer && e.name == name && e.object == object; });
}

void NotificationCenter::removeMatching(const std::function<bool(const Entry&)>& match) {
  std::vector<Entry> removed;  // handlers are released outside the lock
  // Taken after `removed` is declared: locals are destroyed in reverse order, so the mutex is
  // released before handler captures are destroyed, and their destructors may call this center.
  std::lock_guard lock(mutex_);
  // Stable, because the order of the remaining entries is the delivery order.
  auto it = std::stable_partition(entries_.begin(), entries_.end(), [&](const Entry& e) { return !match(e); });
  for (auto i = it; i != entries_.end(); ++i) {
    *i->alive = false;
    removed.push_back(std::move(*i));
  }
  entries_.erase(it, entries_.end());
}

bool NotificationCenter::isObserving(const void* observer, const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

std::size_t NotificationCenter::observationCount(const void* observer, const std::string& name) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](const Entry& e) { return e.observer == observer && e.name == name; }));
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
  // A snapshot, so an observer added by a handler during this post is first called by the next
  // one.
  std::vector<Entry> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (e.name == name && (e.object == nullptr || e.object == object)) matching.push_back(e);
    }
  }
  Notification note{name, object, std::move(userInfo)};
  for (const auto& e : matching) {
    // An observer removed by an earlier handler of this same post is not called.
    if (*e.alive) (*e.handler)(note);
  }
}

void NotificationCenter::reset() {
  std::vector<Entry> removed;
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) *e.alive = false;
  removed.swap(entries_);
}

}  // namespace quor::platform
