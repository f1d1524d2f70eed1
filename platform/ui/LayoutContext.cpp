/*
 * Reads typed values out of JSON layout nodes for views and the loader. Each reader goes through
 * one member lookup, then checks the JSON type before converting, so malformed input gives an
 * absent value instead of an exception from the JSON library. The compound readers for rectangles,
 * colours and fonts are built on the simple ones.
 */
#include "platform/ui/LayoutContext.h"

#include "platform/ui/Image.h"

namespace quor::platform {

namespace {
// Treats an explicit JSON null like a missing key, and a node that is not an object as having no
// members. The pointer refers into node and is valid only as long as node is.
const nlohmann::json* member(const nlohmann::json& node, const char* key) {
  if (!node.is_object()) return nullptr;
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return nullptr;
  return &*it;
}
}  // namespace

std::optional<std::string> LayoutContext::string(const nlohmann::json& node, const char* key) {
  auto* m = member(node, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<double> LayoutContext::number(const nlohmann::json& node, const char* key) {
  auto* m = member(node, key);
  if (!m || !m->is_number()) return std::nullopt;
  return m->get<double>();
}

std::optional<bool> LayoutContext::boolean(const nlohmann::json& node, const char* key) {
  auto* m = member(node, key);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

namespace {
// Accepts an array of min to max numbers, both inclusive. One element of another type rejects the
// whole array, so callers can index up to min without further checks.
std::optional<std::vector<double>> numbers(const nlohmann::json& node, const char* key, std::size_t min,
                                           std::size_t max) {
  auto* m = member(node, key);
  if (!m || !m->is_array() || m->size() < min || m->size() > max) return std::nullopt;
  std::vector<double> out;
  for (const auto& v : *m) {
    if (!v.is_number()) return std::nullopt;
    out.push_back(v.get<double>());
  }
  return out;
}
}  // namespace

std::optional<Rect> LayoutContext::rect(const nlohmann::json& node, const char* key) {
  auto v = numbers(node, key, 4, 4);
  if (!v) return std::nullopt;
  return Rect((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<Size> LayoutContext::size(const nlohmann::json& node, const char* key) {
  auto v = numbers(node, key, 2, 2);
  if (!v) return std::nullopt;
  return Size{(*v)[0], (*v)[1]};
}

std::optional<EdgeInsets> LayoutContext::insets(const nlohmann::json& node, const char* key) {
  auto v = numbers(node, key, 4, 4);
  if (!v) return std::nullopt;
  return EdgeInsets{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<Color> LayoutContext::color(const nlohmann::json& node, const char* key) {
  auto* m = member(node, key);
  if (!m) return std::nullopt;
  // The JSON type picks the form: string, object or array. An object without a usable "pattern"
  // image ends here and is not tried as an array.
  if (m->is_string()) return Color::fromString(m->get<std::string>());
  if (m->is_object()) {
    if (auto img = image(*m, "pattern")) return Color::colorWithPatternImage(img);
    return std::nullopt;
  }
  // Alpha is optional: [1, 0.5, 0] has three entries and gets alpha 1, while [1, 0.5, 0, 0.2]
  // keeps 0.2.
  if (auto v = numbers(node, key, 3, 4)) return Color::rgba((*v)[0], (*v)[1], (*v)[2], v->size() == 4 ? (*v)[3] : 1);
  return std::nullopt;
}

std::optional<Font> LayoutContext::font(const nlohmann::json& node, const char* key) {
  auto* m = member(node, key);
  if (!m || !m->is_object()) return std::nullopt;
  // Both members are optional, so an empty object asks for "System" at 17. The size is settled
  // first because the fallback below needs it too.
  double size = number(*m, "size").value_or(17);
  auto name = string(*m, "name").value_or("System");
  if (auto f = Font::fontWithName(name, size)) return f;
  return Font::systemFontOfSize(size);
}

std::shared_ptr<Image> LayoutContext::image(const nlohmann::json& node, const char* key) {
  auto name = string(node, key);
  // An empty name counts as missing, so no image lookup is made for it.
  if (!name || name->empty()) return nullptr;
  return Image::imageNamed(*name);
}

}  // namespace quor::platform
