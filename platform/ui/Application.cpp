/*
 * Keeps the state of the single application object and announces its life-cycle changes. The state
 * is set before the notification is posted, so an observer that asks the application during the
 * post reads the new value; termination posts without touching the state. Background tasks sit in
 * a map under ids from a counter, and accepted URLs are appended to a list. A reset puts this same
 * object back to its starting values, so references to it stay good.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/ui/Window.h"

namespace quor::platform {

Application& Application::sharedApplication() {
  // Built on first use and not deleted here, so the pointer captured by the reset hook stays
  // valid.
  static Application* app = [] {
    auto* made = new Application;
    registerResetHook("Application", [made] { made->reset(); });
    return made;
  }();
  return *app;
}

void Application::reset() {
  keyWindow_.reset();
  // The old windows are held in a local until every field is reset. A window destroyed by the last
  // line that calls back into the application then finds fresh state, not a half-cleared list.
  auto windows = std::move(windows_);
  windows_.clear();
  state_ = ApplicationState::Active;
  nextTask_ = 1;
  tasks_.clear();
  orientation_.reset();
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  networkActivity_ = false;
  openedURLs_.clear();
  windows.clear();
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  keyWindow_ = window;
  // The key window itself is held weakly, so this list is what keeps it alive. Making a window key
  // twice adds one entry, and null clears the key window but leaves the list alone.
  if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::didBecomeActive() {
  state_ = ApplicationState::Active;
  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
}

void Application::willResignActive() {
  state_ = ApplicationState::Inactive;
  NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
}

void Application::didEnterBackground() {
  state_ = ApplicationState::Background;
  NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
}

void Application::willEnterForeground() {
  // Coming to the foreground gives Inactive; didBecomeActive() makes the later step to Active.
  state_ = ApplicationState::Inactive;
  NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification, this);
}

void Application::willTerminate() {
  NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, this);
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
  // Counting starts at 1, which leaves 0 free for kBackgroundTaskInvalid.
  auto id = nextTask_++;
  tasks_[id] = std::move(handler);
  return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) { tasks_.erase(identifier); }

std::vector<BackgroundTaskIdentifier> Application::backgroundTasks() const {
  std::vector<BackgroundTaskIdentifier> ids;
  for (const auto& [id, h] : tasks_) ids.push_back(id);
  return ids;
}

void Application::expireBackgroundTasks() {
  // Walks a copy of the ids because a handler may end its own or another task and so erase map
  // entries. Each id is looked up again, and the handler is copied so that erasing its entry does
  // not destroy the function while it runs.
  for (auto id : backgroundTasks()) {
    auto it = tasks_.find(id);
    if (it == tasks_.end()) continue;
    auto handler = it->second;
    if (handler) handler();
  }
}

InterfaceOrientation Application::statusBarOrientation() const {
  return orientation_.value_or(Device::current().statusBarOrientation);
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool animated) {
  (void)animated;
  orientation_ = orientation;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
  (void)animated;
  statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
  (void)animated;
  statusBarHidden_ = hidden;
}

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return {};
  const auto& d = Device::current();
  return Rect(0, 0, d.screenSize.width, d.statusBarHeight);
}

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  // Needs at least one character before the first colon: "tel:5" passes with the colon at 3, while
  // ":5" and "tel" fail.
  return colon != std::string::npos && colon > 0;
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  openedURLs_.push_back(url);
  return true;
}

}  // namespace quor::platform
