// Throughput of one 100 MB download over loopback, against the curl command
// line fetching the same bytes from the same stand-in server in the same run.
// The "vs_curl" counter is our throughput divided by curl's, the median over
// pairs of runs (goal: >= 0.8).
//
// Run: build/release/bench/download_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/contracts/downloads.h"
#include "standin/standin_server.h"

namespace {

constexpr std::size_t kSize = 100 * 1000 * 1000;

Standin::Server& server() {
  static Standin::Server* server = [] {
    Standin::Server* made = new Standin::Server(4);
    made->serveBytes("/big", Standin::Server::patternBytes(kSize, 5));
    return made;
  }();
  return *server;
}

double curlSeconds() {
  std::string command = "curl -s -o /dev/null " + server().url("/big");
  auto begin = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
      .count();
}

double tulkSeconds() {
  auto begin = std::chrono::steady_clock::now();
  boost::shared_ptr<Tulk::IDownloader> download =
      Tulk::createGetDownloader(server().url("/big"));
  download->waitFinished();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  if (download->hasFailed() ||
      download->availableFrom(0) != static_cast<int>(kSize)) {
    return -1;
  }
  return seconds;
}

void BM_CurlCommandLine(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = curlSeconds();
    if (seconds < 0) {
      state.SkipWithError("curl failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_TulkDownload(benchmark::State& state) {
  // Each iteration runs curl right before our download, so both meet the
  // same machine load; the ratio is the median of the pairs.
  std::vector<double> ratios;
  for (auto _ : state) {
    double baseline = curlSeconds();
    double seconds = tulkSeconds();
    if (baseline <= 0 || seconds < 0) {
      state.SkipWithError(baseline <= 0 ? "curl failed" : "download failed");
      return;
    }
    ratios.push_back(baseline / seconds);
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  std::sort(ratios.begin(), ratios.end());
  state.counters["vs_curl"] = ratios[ratios.size() / 2];
}

BENCHMARK(BM_CurlCommandLine)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_TulkDownload)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
