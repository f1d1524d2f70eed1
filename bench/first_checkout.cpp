// The first checkout of a process against a later one: each iteration starts a fresh process
// (this program again, with --one-process), which makes two checkouts through the screens at a
// customer's pace (bench/InProcessCheckout.h, the sandbox inside the process; the customer looks
// at the shop and at each screen for 0.3 s) and reports, for each, the main thread's longest
// unbroken stretch (a block or timer of the run loop, a touch, a key), its busy time in all, the
// stretches over 8 ms, and the layout files it read.
//
// Counters (medians over the processes): "first_longest_ms" (wall time), "first_longest_cpu_ms"
// (the longest stretch in the main thread's own CPU time), "first_busy_ms",
// "first_over_8ms", "first_layout_reads", and the same for the second checkout ("later_...").
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/InProcessCheckout.h"
#include "platform/ui/LayoutLoader.h"

namespace {

constexpr const char* kChildFlag = "--one-process";
constexpr int kFigures = 10;
constexpr double kLookSeconds = 0.3;

// The child: two checkouts, one line of figures on standard output.
int runOneProcess() {
  quor::bench::InProcessCheckout shop;
  if (!shop.ready()) return 1;
  double figures[kFigures] = {};
  for (int round = 0; round < 2; ++round) {
    shop.stretches.clear();
    const std::size_t readsBefore = quor::platform::LayoutLoader::layoutFileReads();
    if (!shop.checkout(kLookSeconds)) return 1;
    double* f = figures + 5 * round;
    f[0] = shop.stretches.longest * 1000;
    f[1] = shop.stretches.longestCpu * 1000;
    f[2] = shop.stretches.total * 1000;
    f[3] = shop.stretches.overMilliseconds8;
    f[4] = static_cast<double>(quor::platform::LayoutLoader::layoutFileReads() - readsBefore);
  }
  for (double f : figures) std::printf("%.3f ", f);
  std::printf("\n");
  return 0;
}

// Runs the child and reads its figures; false when it failed.
bool oneProcess(double (&figures)[kFigures]) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(kChildFlag), nullptr};
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  FILE* in = fdopen(out[0], "r");
  int read = 0;
  for (int i = 0; in && i < kFigures; ++i) read += std::fscanf(in, "%lf", &figures[i]) == 1 ? 1 : 0;
  if (in) std::fclose(in);
  int status = 1;
  if (spawned) waitpid(pid, &status, 0);
  return spawned && status == 0 && read == kFigures;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_FirstCheckoutOfAProcess(benchmark::State& state) {
  std::vector<double> columns[kFigures];
  for (auto _ : state) {
    double figures[kFigures];
    if (!oneProcess(figures)) {
      state.SkipWithError("a checkout did not finish");
      return;
    }
    for (int i = 0; i < kFigures; ++i) columns[i].push_back(figures[i]);
  }
  const char* names[kFigures] = {"first_longest_ms", "first_longest_cpu_ms", "first_busy_ms",   "first_over_8ms",
                                 "first_layout_reads", "later_longest_ms", "later_longest_cpu_ms", "later_busy_ms",
                                 "later_over_8ms",   "later_layout_reads"};
  for (int i = 0; i < kFigures; ++i) state.counters[names[i]] = median(columns[i]);
}
BENCHMARK(BM_FirstCheckoutOfAProcess)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) return runOneProcess();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
