/*
 * Records accessibility posts and a VoiceOver flag in one mutex-guarded state, created on first
 * use and cleared by a reset hook. Both posting calls pass a record to the same trimming helper,
 * and readers get a copy of the log.
 */
#include "platform/ui/Accessibility.h"

#include <deque>
#include <mutex>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/ui/View.h"

namespace quor::platform {

namespace {

struct State {
  std::mutex mutex;
  bool running = false;
  std::deque<AccessibilityPost> log;

  // The caller must hold the mutex. With 64 posts kept, the 65th pushes out the oldest.
  void keep(AccessibilityPost post) {
    log.push_back(std::move(post));
    // Only the latest posts: an app that checks out all day posts without end.
    while (log.size() > Accessibility::kKeptPosts) log.pop_front();
  }
};

State& state() {
  static State* s = [] {
    auto* made = new State;
    registerResetHook("Accessibility", [made] {
      std::lock_guard lock(made->mutex);
      made->running = false;
      made->log.clear();
    });
    return made;
  }();
  return *s;
}

std::string describeElement(const std::shared_ptr<View>& v) {
  if (!v) return "";
  std::string d = v->className();
  if (!v->layoutName().empty()) d += " " + v->layoutName();
  auto label = v->accessibilityLabel();
  if (!label.empty()) d += " \"" + label + "\"";
  return d;
}

}  // namespace

bool Accessibility::isVoiceOverRunning() {
  std::lock_guard lock(state().mutex);
  return state().running;
}

void Accessibility::setVoiceOverRunning(bool running) {
  {
    std::lock_guard lock(state().mutex);
    if (state().running == running) return;
    state().running = running;
  }
  // Posted after the lock is released: an observer run from here that asks isVoiceOverRunning()
  // would otherwise lock the same mutex twice.
  NotificationCenter::defaultCenter().post(kAccessibilityVoiceOverStatusChanged);
}

void Accessibility::postAnnouncement(const std::string& text) {
  std::lock_guard lock(state().mutex);
  state().keep({AccessibilityNotification::Announcement, text, {}, ""});
}

void Accessibility::postNotification(AccessibilityNotification kind, const std::shared_ptr<View>& element) {
  std::lock_guard lock(state().mutex);
  // The text is made now because the log holds the element weakly, and it may be gone when the log
  // is read.
  state().keep({kind, "", element, describeElement(element)});
}

std::vector<AccessibilityPost> Accessibility::log() {
  std::lock_guard lock(state().mutex);
  return {state().log.begin(), state().log.end()};
}

void Accessibility::clearLog() {
  std::lock_guard lock(state().mutex);
  state().log.clear();
}

}  // namespace quor::platform
