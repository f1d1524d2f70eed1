#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quor::demo {

class DemoRun;

// One unattended checkout of `scripts/demo --auto`. Flows run in the order of their ids, each on
// a fresh device unless it says otherwise; a flow answers whether everything went as expected.
struct DemoFlow {
  std::string id;     // "10-sign-in-password": the number (unique) orders the flows and names one
  std::string title;  // printed as the flow's heading
  std::function<bool(DemoRun&)> run;
};

// Flows register themselves from their own files (see QUOR_DEMO_FLOW).
bool registerDemoFlow(DemoFlow flow);
// Every registered flow, ordered by id.
std::vector<DemoFlow> demoFlows();
// The number of a flow's id ("10" for "10-sign-in-password").
std::string demoFlowNumber(const std::string& id);
// The flow with that id or number ("10-sign-in-password" or "10"); none when no flow has it.
std::optional<DemoFlow> demoFlowNamed(const std::string& idOrNumber);

}  // namespace quor::demo

#define QUOR_DEMO_FLOW_CONCAT2(a, b) a##b
#define QUOR_DEMO_FLOW_CONCAT(a, b) QUOR_DEMO_FLOW_CONCAT2(a, b)
// QUOR_DEMO_FLOW("10-sign-in", "A returning customer signs in") { ...body using `run`...; return true; }
// The names come from __COUNTER__, so they stay unique when several flow files share a unit.
#define QUOR_DEMO_FLOW(id, title) QUOR_DEMO_FLOW_NUMBERED(id, title, __COUNTER__)
#define QUOR_DEMO_FLOW_NUMBERED(id, title, n)                                               \
  static bool QUOR_DEMO_FLOW_CONCAT(demoFlowBody, n)(::quor::demo::DemoRun & run);          \
  [[maybe_unused]] static const bool QUOR_DEMO_FLOW_CONCAT(demoFlowRegistered, n) =         \
      ::quor::demo::registerDemoFlow({id, title, &QUOR_DEMO_FLOW_CONCAT(demoFlowBody, n)}); \
  static bool QUOR_DEMO_FLOW_CONCAT(demoFlowBody, n)(::quor::demo::DemoRun & run)
