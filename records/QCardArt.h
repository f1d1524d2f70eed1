#pragma once

#include <optional>
#include <string>

#include "records/QJSONSerializable.h"

namespace quor {

// One card image reference.
struct QCardArt : QJSONSerializable {
  std::optional<std::string> url;
  std::optional<std::string> height;
  std::optional<std::string> width;

  // Takes a list of art objects and reads its first element.
  void readFromJSONDictionary(const nlohmann::json& list) override;
};

}  // namespace quor
