#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace quor::platform {

class View;

inline constexpr const char* kAccessibilityVoiceOverStatusChanged = "UIAccessibilityVoiceOverStatusChanged";

enum class AccessibilityNotification { ScreenChanged, LayoutChanged, Announcement, PageScrolled };

// One posted accessibility notification.
struct AccessibilityPost {
  AccessibilityNotification kind;
  std::string announcement;     // for announcements
  std::weak_ptr<View> element;  // the element to focus, if any
  std::string elementDescription;
};

// VoiceOver as the screens see it: a running switch (its change is posted) and the
// notifications they post, kept in a log that tests and the dump read (the latest
// `kKeptPosts`).
class Accessibility {
 public:
  static constexpr std::size_t kKeptPosts = 64;

  static bool isVoiceOverRunning();
  // Posts kAccessibilityVoiceOverStatusChanged when the value changes.
  static void setVoiceOverRunning(bool running);

  static void postAnnouncement(const std::string& text);
  static void postNotification(AccessibilityNotification kind, const std::shared_ptr<View>& element = nullptr);
  static std::vector<AccessibilityPost> log();
  static void clearLog();
};

}  // namespace quor::platform
