// Resident memory over many checkouts in one process, each made as a customer makes it through
// the screens (bench/InProcessCheckout.h), with the sandbox inside this process. After a warm-up
// (pools, caches, allocator arenas, the sandbox's own compressor memory), the resident size is
// read every thousand checkouts.
//
// Counters: "rss_growth_kb" the resident growth from the end of the warm-up to the last checkout,
// "rss_growth_per_checkout_b" that per checkout, "heap_growth_kb" the allocator's bytes in use over
// the same span (the live objects alone), "rss_<n>_kb" the resident size after n checkouts.
// `--benchmark_filter=/1000/` runs a short case.
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/InProcessCheckout.h"

namespace {

constexpr int kWarmUpCheckouts = 300;

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapKilobytes() { return static_cast<long>(mallinfo2().uordblks / 1024); }

quor::bench::InProcessCheckout* made = nullptr;  // lives to the end of the process

void BM_ResidentMemoryOverCheckouts(benchmark::State& state) {
  if (!made) made = new quor::bench::InProcessCheckout();
  auto& shop = *made;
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
    for (long i = 1; i <= checkouts; ++i) {
      if (!shop.checkout()) {
        state.SkipWithError(("checkout " + std::to_string(i) + " did not finish").c_str());
        return;
      }
      if (i % 1000 == 0) state.counters["rss_" + std::to_string(i) + "_kb"] = static_cast<double>(residentKilobytes());
    }
    const long growth = residentKilobytes() - before;
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
    state.counters["rss_growth_per_checkout_b"] = 1024.0 * static_cast<double>(growth) / static_cast<double>(checkouts);
    state.counters["heap_growth_kb"] = static_cast<double>(heapKilobytes() - heapBefore);
  }
}
BENCHMARK(BM_ResidentMemoryOverCheckouts)->Arg(10000)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete made;
  benchmark::Shutdown();
  return 0;
}
