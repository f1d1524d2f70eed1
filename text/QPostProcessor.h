#pragma once

#include <functional>
#include <string>

namespace quor {

// Post-processing blocks a form field runs over its value before reporting it.
class QPostProcessor {
 public:
  // A block that removes the given characters from both ends of its argument.
  static std::function<std::string(const std::string&)> trimFunction(const std::string& characters);
};

}  // namespace quor
