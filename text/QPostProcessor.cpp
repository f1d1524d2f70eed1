#include "text/QPostProcessor.h"

#include "text/QGlobalTextFieldFormatter.h"

namespace quor {

std::function<std::string(const std::string&)> QPostProcessor::trimFunction(const std::string& characters) {
  // The formatter's trimming step after editing is exactly this: both ends, as a set.
  QGlobalTextFieldFormatter trimmer(std::nullopt, 0, 0, std::nullopt, characters);
  return [trimmer](const std::string& text) {
    std::string out = text;
    trimmer.processedWithNotAllowedTrimCharacters(out, false);
    return out;
  };
}

}  // namespace quor
