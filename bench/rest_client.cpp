// An operation sent through the catalogue and the REST client, against the same request sent
// through the bare HTTP client, both to the loopback sandbox.
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/SessionManager.h"
#include "sandbox/lib/Sandbox.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"

namespace {

using namespace quor;

// Set-up shared by both cases. The calling thread becomes the main run loop's thread first, since
// the waits below turn that loop. The sandbox's address goes into the settings for the catalogue's
// road and straight into the bare client, so both talk to one server.
struct Environment {
  Environment() {
    platform::RunLoop::main().bindToCurrentThread();
    sandbox = std::make_unique<sandbox::Sandbox>();
    sandbox->start();
    platform::Settings::set("SANDBOX_BASE_URL", sandbox->baseURL());
    bare = platform::SessionManager::managerWithBaseURL(sandbox->baseURL());
    bare->setResponseSerializer(platform::JSONResponseSerializer::serializer());
  }
  std::unique_ptr<sandbox::Sandbox> sandbox;
  std::shared_ptr<platform::SessionManager> bare;
};

// Built on first use and never deleted, so the two cases share one sandbox and no destructor runs
// for it at program exit.
Environment& environment() {
  static Environment* env = new Environment();
  return *env;
}

// The flag comes by reference because a completion changes it while the loop turns; a copy would
// stay false until the limit of 10 ran out.
void waitUntil(const bool& done) {
  platform::RunLoop::main().runUntil([&] { return done; }, 10);
}

void BM_CatalogueAndRestClient(benchmark::State& state) {
  auto& env = environment();
  auto catalogue = QDataAccessManager::sharedInstance();
  for (auto _ : state) {
    bool done = false;
    catalogue->sendRequestForEndpointKey(
        kFetchCardMetaData, std::nullopt, std::nullopt,
        [&](const auto&, const auto&, const auto& body) {
          benchmark::DoNotOptimize(body);
          // Success and failure both raise the flag, so a failed request ends the wait early and
          // still counts as an iteration.
          done = true;
        },
        [&](const auto&, const auto&, const auto&, const auto&) { done = true; });
    waitUntil(done);
    // Inside the timed loop in both cases, so its cost falls on both sides of the comparison.
    env.sandbox->clearRecord();
  }
}

void BM_BareHttpClient(benchmark::State& state) {
  auto& env = environment();
  for (auto _ : state) {
    bool done = false;
    platform::URLRequest request(env.sandbox->baseURL() + "/cardMetadataSvc/cardBins");
    request.setValue("application/json", "Accept");
    request.setValue("application/json", "Content-Type");
    request.setValue("3.8", "x-sdk-version");
    auto task = env.bare->dataTaskWithRequest(
        request, platform::SessionManager::completionFor(
                     request,
                     [&](const auto&, const auto&, const auto& body) {
                       benchmark::DoNotOptimize(body);
                       done = true;
                     },
                     [&](const auto&, const auto&, const auto&, const auto&) { done = true; }));
    task->resume();
    waitUntil(done);
    env.sandbox->clearRecord();
  }
}

// Real time is the measure because the calling thread's CPU time would leave out what it spends
// waiting for the answer.
BENCHMARK(BM_BareHttpClient)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_CatalogueAndRestClient)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
