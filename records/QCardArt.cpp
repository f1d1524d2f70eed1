#include "records/QCardArt.h"

namespace quor {

void QCardArt::readFromJSONDictionary(const nlohmann::json& list) {
  // The first element is read in place, never copied.
  static const nlohmann::json none;
  const nlohmann::json& first = list.is_array() && !list.empty() ? list.front() : none;
  url = textForKey(first, "baseImageFileName");
  height = textForKey(first, "height");
  width = textForKey(first, "width");
}

}  // namespace quor
