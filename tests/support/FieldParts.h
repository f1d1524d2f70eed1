#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor::testing {

// The parts of a form field (its text, title, borders, clear and add buttons, error icon,
// drop-down button; shown or hidden, as they show once needed) that reach out of the field
// sideways, each as "outlet [from, to]" in window points: none when the field holds them all.
inline std::vector<std::string> partsBesideField(const std::shared_ptr<platform::View>& field) {
  std::vector<std::string> beside;
  const platform::Rect outer = field->convertRectToView(field->bounds(), nullptr);
  std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
    for (const auto& part : v->subviews()) {
      const platform::Rect at = part->convertRectToView(part->bounds(), nullptr);
      if (at.width() > 0 && (at.minX() < outer.minX() - 0.5 || at.maxX() > outer.maxX() + 0.5)) {
        beside.push_back((part->layoutName().empty() ? part->className() : part->layoutName()) + " [" +
                         std::to_string(static_cast<int>(at.minX())) + ", " +
                         std::to_string(static_cast<int>(at.maxX())) + "]");
      }
      walk(part);
    }
  };
  walk(field);
  return beside;
}

}  // namespace quor::testing
