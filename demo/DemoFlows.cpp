/*
 * Keeps the registered flows in one shared list and finds them by id or number.
 */
#include "demo/DemoFlows.h"

#include <algorithm>

namespace quor::demo {

namespace {

std::vector<DemoFlow>& registry() {
  // Built on the first call, so flows registering from other files' static initializers find it
  // ready.
  static std::vector<DemoFlow> flows;
  return flows;
}

}  // namespace

bool registerDemoFlow(DemoFlow flow) {
  registry().push_back(std::move(flow));
  return true;
}

std::vector<DemoFlow> demoFlows() {
  auto flows = registry();
  std::sort(flows.begin(), flows.end(), [](const DemoFlow& a, const DemoFlow& b) { return a.id < b.id; });
  return flows;
}

// An id without a dash is returned whole.
std::string demoFlowNumber(const std::string& id) { return id.substr(0, id.find('-')); }

std::optional<DemoFlow> demoFlowNamed(const std::string& idOrNumber) {
  for (const auto& flow : registry()) {
    if (flow.id == idOrNumber || demoFlowNumber(flow.id) == idOrNumber) return flow;
  }
  return std::nullopt;
}

}  // namespace quor::demo
