// A small JSON GET to the loopback sandbox: through the HTTP client (background transfer
// thread, completion on the main queue, JSON parse) against a bare libcurl handle reused in a
// loop. Compare the medians of the two: "Time" is wall time, "CPU" the whole process's CPU
// time (the sandbox runs in a process of its own, so that is the client's alone, every thread
// of it), "main_cpu_us" the calling thread's share and "kernel_cpu_us" the part spent in the kernel. The memory case
// reports resident-size growth over ten thousand client requests.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/SandboxProcess.h"
#include "platform/base/RunLoop.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"

using namespace quor;

namespace {

using bench::SandboxProcess;

// One sandbox process for the timed cases, stopped when the program ends.
const std::string& sandboxURL() {
  platform::RunLoop::main().bindToCurrentThread();
  static SandboxProcess process;
  return process.baseURL();
}

// The process's CPU time spent in the kernel (system calls, wake-ups), every thread of it.
double kernelCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::shared_ptr<platform::SessionManager> makeClient(const std::string& baseURL) {
  auto client = platform::SessionManager::managerWithBaseURL(baseURL);
  auto serializer = platform::JSONRequestSerializer::serializer();
  serializer->setTimeoutInterval(30);
  serializer->setHTTPShouldHandleCookies(false);
  serializer->setValue("application/json", "Accept");
  client->setRequestSerializer(serializer);
  return client;
}

bool clientGet(platform::SessionManager& client) {
  bool done = false;
  bool ok = false;
  client.GET(
      "mobile-sdk-version", nullptr,
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
          const platform::ResponseObject& body) {
        ok = body.isJSON();
        done = true;
      },
      [&](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::Error&,
          const platform::ResponseObject&) { done = true; });
  platform::RunLoop::main().runUntil([&] { return done; }, 10);
  return ok;
}

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ClientGet(benchmark::State& state) {
  if (sandboxURL().empty()) {
    state.SkipWithError("the sandbox program did not start");
    return;
  }
  auto client = makeClient(sandboxURL());
  clientGet(*client);  // connect once outside the measurement
  const double cpuBefore = threadCpuSeconds();
  const double kernelBefore = kernelCpuSeconds();
  for (auto _ : state) {
    if (!clientGet(*client)) state.SkipWithError("request failed");
  }
  state.counters["main_cpu_us"] =
      benchmark::Counter((threadCpuSeconds() - cpuBefore) * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["kernel_cpu_us"] =
      benchmark::Counter((kernelCpuSeconds() - kernelBefore) * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientGet)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_BareHandleGet(benchmark::State& state) {
  if (sandboxURL().empty()) {
    state.SkipWithError("the sandbox program did not start");
    return;
  }
  CURL* easy = curl_easy_init();
  const std::string url = sandboxURL() + "/mobile-sdk-version";
  std::string body;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  const double cpuBefore = threadCpuSeconds();
  const double kernelBefore = kernelCpuSeconds();
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["main_cpu_us"] =
      benchmark::Counter((threadCpuSeconds() - cpuBefore) * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["kernel_cpu_us"] =
      benchmark::Counter((kernelCpuSeconds() - kernelBefore) * 1e6, benchmark::Counter::kAvgIterations);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareHandleGet)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ClientMemoryOverTenThousandRequests(benchmark::State& state) {
  platform::RunLoop::main().bindToCurrentThread();
  SandboxProcess sandbox;
  if (sandbox.baseURL().empty()) {
    state.SkipWithError("the sandbox program did not start");
    return;
  }
  auto client = makeClient(sandbox.baseURL());
  for (int i = 0; i < 1000; ++i) clientGet(*client);  // warm pools and caches
  for (auto _ : state) {
    const long before = residentKilobytes();
    for (int i = 0; i < 10000; ++i) clientGet(*client);
    const long after = residentKilobytes();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
  }
}
BENCHMARK(BM_ClientMemoryOverTenThousandRequests)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
