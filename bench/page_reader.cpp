// The web view's page reader on pages built to make reading slow: one element with N attributes
// (the issuer page that froze the 3-D Secure screen had 200,000), N links nested in each other
// around one long text, and N elements in a row (below the element limit). Reading stays linear:
// time per byte of page ("bytes_per_second") holds as N grows, and the fitted complexity is O(N).
#include <string>

#include <benchmark/benchmark.h>

#include "platform/ui/HTMLDocument.h"

namespace {

using quor::platform::HTMLDocument;

void readPage(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    auto document = HTMLDocument::parseHTML(page);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.SetComplexityN(state.range(0));
}

void BM_AttributesOnOneElement(benchmark::State& state) {
  std::string page = "<html><body onload=\"document.forms[0].submit()\"><div";
  for (std::int64_t i = 0; i < state.range(0); ++i) page += " onx" + std::to_string(i) + "=\"go()\"";
  page += ">text</div></body></html>";
  readPage(state, page);
}

void BM_NestedLinksAroundALongText(benchmark::State& state) {
  std::string page = "<html><body>";
  for (std::int64_t i = 0; i < state.range(0); ++i) page += "<a href=\"/x\">";
  page += std::string(200000, 'x') + "</body></html>";
  readPage(state, page);
}

void BM_ElementsInARow(benchmark::State& state) {
  std::string page = "<html><body>";
  for (std::int64_t i = 0; i < state.range(0); ++i) page += "<p title=\"t\">word</p>";
  page += "</body></html>";
  readPage(state, page);
}

}  // namespace

BENCHMARK(BM_AttributesOnOneElement)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedLinksAroundALongText)->RangeMultiplier(2)->Range(1 << 2, 1 << 7)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementsInARow)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
