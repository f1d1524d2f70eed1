#pragma once

#include <vector>

namespace quor::ArrayReversal {

// A new list with the elements in reverse order (the carousels show their lists this way).
template <typename T>
std::vector<T> reversedArray(const std::vector<T>& list) {
  return std::vector<T>(list.rbegin(), list.rend());
}

}  // namespace quor::ArrayReversal
