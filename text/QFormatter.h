#pragma once

#include <string>

namespace quor {

// Display formatting of typed numbers.
class QFormatter {
 public:
  // Brazilian taxpayer number: "." after the 3rd and 6th character, "-" after the 9th and every
  // further third, never after the last (eleven digits read ddd.ddd.ddd-dd).
  static std::string formatCPF(const std::string& digits);
};

}  // namespace quor
