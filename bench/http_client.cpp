// A small JSON GET to the loopback sandbox: through the HTTP client (background transfer
// thread, completion on the main queue, JSON parse) against a bare libcurl handle reused in a
// loop. Compare the medians of the two; the memory case reports resident-size growth over
// ten thousand client requests.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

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

std::shared_ptr<platform::SessionManager> makeClient() {
  auto client = platform::SessionManager::managerWithBaseURL(services().baseURL());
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
  auto client = makeClient();
  for (int i = 0; i < 1000; ++i) clientGet(*client);  // warm pools and caches
  services().clearRecord();
  for (auto _ : state) {
    const long before = residentKilobytes();
    for (int i = 0; i < 10000; ++i) {
      clientGet(*client);
      // The sandbox keeps a record of every request; it is not the client's memory.
      if (i % 1000 == 999) services().clearRecord();
    }
    const long after = residentKilobytes();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
  }
}
BENCHMARK(BM_ClientMemoryOverTenThousandRequests)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
