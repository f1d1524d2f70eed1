#pragma once

#include <utility>

#include <nlohmann/json.hpp>

namespace quor::testing {

// {"a": {"a": ... {"a": 1}}}: `depth` objects inside each other. Built by moves, so even a value far
// deeper than the stack holds is made without recursion (nlohmann-json frees it without recursion too).
inline nlohmann::json nestedJson(int depth) {
  nlohmann::json value = 1;
  for (int i = 0; i < depth; ++i) {
    nlohmann::json outer = nlohmann::json::object();
    outer["a"] = std::move(value);
    value = std::move(outer);
  }
  return value;
}

}  // namespace quor::testing
