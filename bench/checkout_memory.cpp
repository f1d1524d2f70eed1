// Resident memory over many checkouts in one process, each made as a customer makes it through
// the screens (bench/InProcessCheckout.h). After a warm-up (pools, caches, allocator arenas), the
// resident size is read every thousand checkouts.
//
// Two cases: the sandbox in this process (its server threads' memory counts too), and the sandbox
// program in a process of its own (this process's memory is then the library's alone). Run each
// case by itself (`--benchmark_filter=sandbox_apart:1`): a case that follows another inherits the
// allocator arenas the first one grew. `--benchmark_filter=checkouts:1000/` runs a short case.
//
// Counters: "rss_growth_kb" the resident growth from the end of the warm-up to the last checkout,
// "rss_growth_per_checkout_b" that per checkout, "rss_trimmed_growth_kb" the same once the allocator
// has handed its free pages back (malloc_trim), "heap_growth_kb" the allocator's bytes in use over the
// same span (the live objects alone), "rss_anon_growth_kb" and "rss_file_growth_kb" the resident
// growth split into the process's own memory and pages of mapped files, "rss_<n>_kb" the resident
// size after n checkouts.
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/InProcessCheckout.h"
#include "bench/ProcessMemory.h"

namespace {

using quor::bench::InProcessCheckout;
using quor::bench::heapKilobytes;
using quor::bench::residentKilobytes;
using quor::bench::statusKilobytes;

constexpr int kWarmUpCheckouts = 1000;

// The resident size once the allocator has handed its free pages back to the system: what the
// process holds for live objects, without the free memory the allocator keeps in its arenas.
long trimmedResidentKilobytes() {
  malloc_trim(0);
  return residentKilobytes();
}


void BM_ResidentMemoryOverCheckouts(benchmark::State& state) {
  InProcessCheckout shop(state.range(1) ? InProcessCheckout::Sandbox::Apart : InProcessCheckout::Sandbox::InThisProcess);
  if (!shop.ready()) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const long checkouts = state.range(0);
  for (int i = 0; i < kWarmUpCheckouts; ++i) {
    if (!shop.checkout()) {
      state.SkipWithError("a warm-up checkout did not finish");
      return;
    }
  }
  for (auto _ : state) {
    const long before = residentKilobytes();
    const long heapBefore = heapKilobytes();
    const long trimmedBefore = trimmedResidentKilobytes();
    const long anonymousBefore = statusKilobytes("RssAnon");
    const long filesBefore = statusKilobytes("RssFile");
    for (long i = 1; i <= checkouts; ++i) {
      if (!shop.checkout()) {
        state.SkipWithError(("checkout " + std::to_string(i) + " did not finish").c_str());
        return;
      }
      if (i % 1000 == 0) state.counters["rss_" + std::to_string(i) + "_kb"] = static_cast<double>(residentKilobytes());
    }
    const long growth = residentKilobytes() - before;
    state.counters["rss_trimmed_growth_kb"] = static_cast<double>(trimmedResidentKilobytes() - trimmedBefore);
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
    state.counters["rss_growth_per_checkout_b"] = 1024.0 * static_cast<double>(growth) / static_cast<double>(checkouts);
    state.counters["heap_growth_kb"] = static_cast<double>(heapKilobytes() - heapBefore);
    state.counters["rss_anon_growth_kb"] = static_cast<double>(statusKilobytes("RssAnon") - anonymousBefore);
    state.counters["rss_file_growth_kb"] = static_cast<double>(statusKilobytes("RssFile") - filesBefore);
  }
}
BENCHMARK(BM_ResidentMemoryOverCheckouts)
    ->ArgNames({"checkouts", "sandbox_apart"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
