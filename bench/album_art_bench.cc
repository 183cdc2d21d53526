// The album-art cache delivering covers that are all on disk, against
// reading the same files directly, measured in the same run:
//
//   build/release/bench/album_art_bench
//
// One iteration asks a fresh cache for 1,000 covers and waits until every
// promise holds its picture; the baseline reads the 1,000 files in a loop.
// Both report ns_per_cover; the cache's run also reports "ratio": its time
// over the baseline's (the price of the promises, executors, file checks and
// trims).

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "bench/support/plain_reads.h"
#include "core/app/cached_album_art_stash.h"
#include "core/base/global_locale.h"
#include "core/linux/posix_file_manager.h"

namespace {

int const kCovers = 1000;
std::size_t const kCoverSize = 8 * 1024;

std::string artist(int i) { return "artist" + std::to_string(i); }

// A JPEG header of 300 by 300 pixels, padded to the cover size.
std::string coverBytes() {
  std::string bytes("\xFF\xD8\xFF\xC0\x00\x0B\x08\x01\x2C\x01\x2C", 11);
  bytes.resize(kCoverSize, '\x55');
  return bytes;
}

class CoverFolder {
 public:
  CoverFolder() {
    std::string pattern = "/tmp/album-art-bench-XXXXXX";
    _path = ::mkdtemp(&pattern[0]);
    std::string const bytes = coverBytes();
    for (int i = 0; i < kCovers; ++i) {
      std::ofstream(path(i), std::ios::binary) << bytes;
    }
  }
  ~CoverFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
  }
  std::string const& path() const { return _path; }
  std::string path(int i) const {
    return _path + "/" + Tulk::CachedAlbumArtStash::cacheKey(artist(i), "album", "") + ".jpg";
  }

 private:
  std::string _path;
};

CoverFolder& folder() {
  static CoverFolder* instance = [] {
    Base::initGlobalLocale();
    return new CoverFolder;
  }();
  return *instance;
}

double g_baseline = 0;

double report(benchmark::State& state, std::chrono::steady_clock::duration total,
              double baseline) {
  return Tulk::reportNanosPerItem(state, total, kCovers, "ns_per_cover", baseline);
}

void BM_ReadTheCoverFilesDirectly(benchmark::State& state) {
  CoverFolder& covers = folder();
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCovers; ++i)
      benchmark::DoNotOptimize(Tulk::readFileDirectly(covers.path(i)));
    total += std::chrono::steady_clock::now() - start;
  }
  g_baseline = report(state, total, 0);
}

void BM_DeliverCachedCovers(benchmark::State& state) {
  CoverFolder& covers = folder();
  boost::shared_ptr<Tulk::PosixFileManager> files = boost::make_shared<Tulk::PosixFileManager>();
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    boost::shared_ptr<Tulk::CachedAlbumArtStash> stash =
        boost::make_shared<Tulk::CachedAlbumArtStash>(covers.path(), files);
    std::vector<boost::shared_ptr<Tulk::PromisedImage>> promises;
    promises.reserve(kCovers);
    for (int i = 0; i < kCovers; ++i) {
      promises.push_back(stash->art(artist(i), "album", "", "", 0));
    }
    // The disk step runs in request order: the last delivery ends the run.
    for (boost::shared_ptr<Tulk::PromisedImage> const& promise : promises) {
      while (!promise->image()) std::this_thread::yield();
    }
    total += std::chrono::steady_clock::now() - start;
  }
  report(state, total, g_baseline);
}

}  // namespace

BENCHMARK(BM_ReadTheCoverFilesDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverCachedCovers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
