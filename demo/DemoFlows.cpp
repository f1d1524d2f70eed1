#include "demo/DemoFlows.h"

#include <algorithm>

namespace quor::demo {

namespace {

std::vector<DemoFlow>& registry() {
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

}  // namespace quor::demo
