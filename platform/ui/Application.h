#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/Export.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ViewController.h"

namespace quor::platform {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

// The host application: its windows and key window, life-cycle state and notifications,
// background tasks, status bar and the outside URLs it was asked to open. Main thread only.
class QUOR_EXPORT Application {
 public:
  static Application& sharedApplication();

  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& window);
  // Windows made key are kept by the application.
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

  // Life cycle: each call updates the state and posts the notification (the application is
  // the sender).
  ApplicationState applicationState() const { return state_; }
  void didBecomeActive();
  void willResignActive();
  void didEnterBackground();
  void willEnterForeground();
  void willTerminate();

  BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
  void endBackgroundTask(BackgroundTaskIdentifier identifier);
  std::vector<BackgroundTaskIdentifier> backgroundTasks() const;
  // The system's time is up: runs every open task's expiration handler.
  void expireBackgroundTasks();

  InterfaceOrientation statusBarOrientation() const;
  void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  Rect statusBarFrame() const;

  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }

  // Outside URLs are recorded, not opened.
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  // Brings everything back to a fresh application (reset hook).
  void reset();

 private:
  Application() = default;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::shared_ptr<Window>> windows_;
  ApplicationState state_ = ApplicationState::Active;
  BackgroundTaskIdentifier nextTask_ = 1;
  std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
  std::optional<InterfaceOrientation> orientation_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
  std::vector<std::string> openedURLs_;
};

}  // namespace quor::platform
