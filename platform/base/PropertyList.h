#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quor::platform {

// Property lists (the platform's XML and binary forms) through libplist. Values are carried in
// nlohmann::json with the conventions of platform/base/Json.h: dictionaries, arrays, strings,
// booleans, integers, reals, data (binary values) and dates ({"$date": seconds since 1970}).
class PropertyList {
 public:
  enum class Format { Xml, Binary };

  // Either form, told apart by its content. Absent for bytes that are not a property list.
  static std::optional<nlohmann::json> read(std::string_view bytes);
  // Absent when the value holds what a property list cannot (JSON null).
  static std::optional<std::string> write(const nlohmann::json& value, Format format = Format::Xml);

  static std::optional<nlohmann::json> readFile(const std::filesystem::path& path);
  // Written atomically: the file keeps its old contents when anything fails.
  // `mode`: the file's exact permission bits (see AtomicFile::write).
  static bool writeFile(const std::filesystem::path& path, const nlohmann::json& value, Format format = Format::Xml,
                        std::optional<mode_t> mode = std::nullopt);
};

}  // namespace quor::platform
