// A small JSON GET to the loopback sandbox: through the HTTP client (background transfer
// thread, completion on the main queue, JSON parse) against a bare libcurl handle reused in a
// loop. Compare the medians of the two: "Time" is wall time, "CPU" the whole process's CPU
// time (the sandbox runs in a process of its own, so that is the client's alone, every thread
// of it), and "main_cpu_us" the calling thread's share. The memory case reports resident-size
// growth over ten thousand client requests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "platform/base/RunLoop.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"

using namespace quor;

namespace {

// The sandbox program in a process of its own: the resident size and the CPU time measured here
// are then the client's alone. (The in-process sandbox's worker threads each warm up an
// allocator arena of their own over the first few tens of thousands of requests.)
class SandboxProcess {
 public:
  SandboxProcess() {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quor-sandbox").string();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
    if (!spawned || !output_) return;
    // "quor-sandbox listening on http://127.0.0.1:PORT"
    char line[256] = {};
    if (!std::fgets(line, sizeof line, output_)) return;
    std::string text(line);
    const std::size_t at = text.find("http://");
    if (at != std::string::npos) baseURL_ = text.substr(at, text.find_first_of("\r\n", at) - at);
  }
  ~SandboxProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) std::fclose(output_);
  }
  const std::string& baseURL() const { return baseURL_; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  std::string baseURL_;
};

// One sandbox process for the timed cases, stopped when the program ends.
const std::string& sandboxURL() {
  platform::RunLoop::main().bindToCurrentThread();
  static SandboxProcess process;
  return process.baseURL();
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
  for (auto _ : state) {
    if (!clientGet(*client)) state.SkipWithError("request failed");
  }
  state.counters["main_cpu_us"] =
      benchmark::Counter((threadCpuSeconds() - cpuBefore) * 1e6, benchmark::Counter::kAvgIterations);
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
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["main_cpu_us"] =
      benchmark::Counter((threadCpuSeconds() - cpuBefore) * 1e6, benchmark::Counter::kAvgIterations);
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
