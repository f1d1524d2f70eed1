/*
 * Compares bytes, so letter case and differently composed accents count as differences.
 */
#include "text/compare.h"

namespace quor::compare {

bool isEqualToSecondString(const std::optional<std::string>& receiver, const std::optional<std::string>& second) {
  if (!receiver) return false;
  return *receiver == second.value_or(std::string());
}

}  // namespace quor::compare
