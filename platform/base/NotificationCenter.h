#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quor::platform {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by identity only
  UserInfo userInfo;

  // The user-information value under `key` when it holds a T.
  template <typename T>
  const T* value(const std::string& key) const {
    auto it = userInfo.find(key);
    return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

// Named notifications delivered synchronously on the posting thread.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // `observer` identifies the registration for removal; `object` (when not null) limits it to
  // notifications from that sender.
  void addObserver(const void* observer, const std::string& name, Handler handler, const void* object = nullptr);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  // Only the registrations of `observer` for `name` limited to the sender `object`.
  void removeObserver(const void* observer, const std::string& name, const void* object);
  bool isObserving(const void* observer, const std::string& name) const;
  std::size_t observationCount(const void* observer, const std::string& name) const;

  void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});

  // Drops every registration (test fixtures).
  void reset();

 private:
  struct Entry {
    const void* observer;
    std::string name;
    const void* object;
    std::shared_ptr<Handler> handler;
    std::shared_ptr<bool> alive;
  };
  void removeMatching(const std::function<bool(const Entry&)>& match);
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Application life-cycle notification names.
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

}  // namespace quor::platform
