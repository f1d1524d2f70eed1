#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Geometry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutOwner.h"

namespace quor::platform {

class Image;

// What a view sees while it reads its layout properties: the owner (for "delegate": "owner")
// and typed readers that answer absent for a missing member or one of the wrong type.
struct LayoutContext {
  std::shared_ptr<LayoutOwner> owner;
  std::vector<std::string>* warnings = nullptr;

  void warn(const std::string& message) const {
    if (warnings) warnings->push_back(message);
  }

  static std::optional<std::string> string(const nlohmann::json& node, const char* key);
  static std::optional<double> number(const nlohmann::json& node, const char* key);
  static std::optional<bool> boolean(const nlohmann::json& node, const char* key);
  // [x, y, width, height]
  static std::optional<Rect> rect(const nlohmann::json& node, const char* key);
  // [width, height]
  static std::optional<Size> size(const nlohmann::json& node, const char* key);
  // [top, left, bottom, right]
  static std::optional<EdgeInsets> insets(const nlohmann::json& node, const char* key);
  // "#RRGGBB", a colour name, [r, g, b(, a)] in 0..1, or {"pattern": "<image name>"}
  static std::optional<Color> color(const nlohmann::json& node, const char* key);
  // {"name": "...", "size": 12}; an unknown name falls back to the system font of that size.
  static std::optional<Font> font(const nlohmann::json& node, const char* key);
  // A bundle image name; null when missing.
  static std::shared_ptr<Image> image(const nlohmann::json& node, const char* key);
};

}  // namespace quor::platform
