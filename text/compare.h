#pragma once

#include <optional>
#include <string>

namespace quor::compare {

// Same text, an absent argument counting as the empty text; an absent receiver equals nothing.
bool isEqualToSecondString(const std::optional<std::string>& receiver, const std::optional<std::string>& second);

}  // namespace quor::compare
