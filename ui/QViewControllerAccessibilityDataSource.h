#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor::platform {
class View;
}

namespace quor {

// A screen's VoiceOver set-up, its spoken name and its keyboard toolbar's field order.
class QViewControllerAccessibilityDataSource {
 public:
  virtual ~QViewControllerAccessibilityDataSource() = default;
  virtual void setupAccessibilityOnView() = 0;
  // Absent: the screen has no name (its title is announced instead).
  virtual std::optional<std::string> accessibilityScreenName() = 0;
  // The field to move to from the active one, or null.
  virtual std::shared_ptr<platform::View> getNextTextField(const std::shared_ptr<platform::View>& activeTextField) {
    (void)activeTextField;
    return nullptr;
  }
  virtual std::shared_ptr<platform::View> getPreviousTextField(const std::shared_ptr<platform::View>& activeTextField) {
    (void)activeTextField;
    return nullptr;
  }
};

}  // namespace quor
