#pragma once

#include <functional>
#include <map>
#include <string>

namespace quor {

// Event-log record keys and values the screens use.
inline constexpr const char* ZNT_EVENT_KEY = "E";
inline constexpr const char* ZNT_EVENT_ACTION_KEY = "ACTION";
inline constexpr const char* ZNT_EVENT_STEP_KEY = "STEP";
inline constexpr const char* ZNT_EVENT_TYPE_KEY = "TYPE";
inline constexpr const char* ZNT_EVENT_NAME_SCREEN_LOAD_VALUE = "screen_load";
inline constexpr const char* ZNT_EVENT_NAME_BUTTON_CLICK_VALUE = "button_click";
inline constexpr const char* ZNT_EVENT_NAME_LINK_CLICK_VALUE = "link_click";
inline constexpr const char* ZNT_EVENT_NAME_FLOW_ABANDON_VALUE = "flow_abandoned";
inline constexpr const char* ZNT_ACTION_NAME_LOAD_VALUE = "load";
inline constexpr const char* ZNT_ACTION_NAME_CLICK_VALUE = "click";
inline constexpr const char* ZNT_SCREEN_VALUE = "screen";
inline constexpr const char* NOT_APPLICABLE = "N/A";

// The event log: screens hand it small records, fire and forget.
// So far only the hand-over exists: posting to the logging endpoint comes with the REST client.
class ZNTLogger {
 public:
  using Record = std::map<std::string, std::string>;

  static void sendZNTInfo(Record record);

  // Tests watch the records handed over (null to stop).
  static void setRecordObserverForTests(std::function<void(const Record&)> observer);
};

}  // namespace quor
