/*
 * Fills a card picture's address and size from the first element of a list, ignoring later
 * elements.
 */
#include "core/QCardArt.h"

namespace quor {

void QCardArt::readFromJSONDictionary(const nlohmann::json& list) {
  const nlohmann::json first = list.is_array() && !list.empty() ? list.front() : nlohmann::json();
  url = textForKey(first, "baseImageFileName");
  height = textForKey(first, "height");
  width = textForKey(first, "width");
}

}  // namespace quor
