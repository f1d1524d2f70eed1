// A small JSON GET to the loopback sandbox: through the HTTP client (background transfer
// thread, completion on the main queue, JSON parse) against a bare libcurl handle reused in a
// loop. Compare the medians of the two; the memory case reports resident-size growth over
// ten thousand client requests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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
#include "sandbox/lib/Sandbox.h"

using namespace quor;

namespace {

sandbox::Sandbox& services() {
  static sandbox::Sandbox* instance = [] {
    platform::RunLoop::main().bindToCurrentThread();
    auto* s = new sandbox::Sandbox();
    if (!s->start()) std::abort();
    return s;
  }();
  return *instance;
}

// The sandbox program in a process of its own, for the memory case: the resident size measured
// here is then the client's alone. (The in-process sandbox's worker threads each warm up an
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

std::shared_ptr<platform::SessionManager> makeClient(const std::string& baseURL = services().baseURL()) {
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
  auto client = makeClient();
  clientGet(*client);  // connect once outside the measurement
  for (auto _ : state) {
    if (!clientGet(*client)) state.SkipWithError("request failed");
  }
  services().clearRecord();
}
BENCHMARK(BM_ClientGet)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_BareHandleGet(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  const std::string url = services().baseURL() + "/mobile-sdk-version";
  std::string body;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  services().clearRecord();
}
BENCHMARK(BM_BareHandleGet)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
