#pragma once

#include <compare>
#include <string>

namespace quor::platform {

// A row of a table: its section and its row within the section. Ordered section first.
struct IndexPath {
  long section = 0;
  long row = 0;

  static IndexPath indexPathForRow(long row, long section) { return IndexPath{section, row}; }

  auto operator<=>(const IndexPath&) const = default;
  bool operator==(const IndexPath&) const = default;

  // "section.row", as the screen dump prints it.
  std::string description() const { return std::to_string(section) + "." + std::to_string(row); }
};

}  // namespace quor::platform
