// The album-art cache's file operations against doing the same work on the
// folder directly, measured in the same run on a folder of 2,000 files:
//
//   build/release/bench/file_manager_bench
//
// Baselines list the folder (and stat its files) on every call, which is what
// the file manager's listing cache saves. Each benchmark reports ns_per_call;
// the file manager's runs also report "ratio": their cost per call over their
// baseline's (below 1 is faster).

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/plain_reads.h"
#include "core/linux/posix_file_manager.h"

namespace {

int const kFiles = 2000;
std::size_t const kFileSize = 8 * 1024;

// A folder of cache files named like album-art keys, removed at exit.
class ArtFolder {
 public:
  ArtFolder() {
    std::string pattern = "/tmp/file-manager-bench-XXXXXX";
    _path = ::mkdtemp(&pattern[0]);
    std::string const bytes(kFileSize, 'x');
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(_path + "/" + key(i) + ".jpg", std::ios::binary) << bytes;
    }
  }
  ~ArtFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
  }
  std::string const& path() const { return _path; }
  static std::string key(int i) { return "artist_" + std::to_string(i) + "-album"; }

 private:
  std::string _path;
};

ArtFolder& folder() {
  static ArtFolder instance;
  return instance;
}

struct Baselines {
  double read = 0;
  double trim = 0;
};
Baselines g_baseline;

double report(benchmark::State& state,
              std::chrono::steady_clock::duration total, double baseline) {
  return Tulk::reportNanosPerItem(state, total, 1, "ns_per_call", baseline);
}

// Lists the folder, takes the first name with the prefix, reads that file.
std::vector<char> readByListing(std::string const& path, std::string const& prefix) {
  std::vector<char> bytes;
  DIR* directory = ::opendir(path.c_str());
  if (!directory) return bytes;
  while (dirent* item = ::readdir(directory)) {
    std::string const name = item->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0) {
      bytes = Tulk::readFileDirectly(path + "/" + name);
      break;
    }
  }
  ::closedir(directory);
  return bytes;
}

// Lists the folder and sums the sizes of its files: a trim that fits.
unsigned long long sumByListing(std::string const& path) {
  unsigned long long sum = 0;
  DIR* directory = ::opendir(path.c_str());
  if (!directory) return 0;
  while (dirent* item = ::readdir(directory)) {
    struct stat status;
    if (::fstatat(::dirfd(directory), item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      sum += status.st_size;
    }
  }
  ::closedir(directory);
  return sum;
}

void BM_ReadByListingTheFolder(benchmark::State& state) {
  std::string const path = folder().path();
  int i = 0;
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readByListing(path, ArtFolder::key(i++ % kFiles)));
    total += std::chrono::steady_clock::now() - start;
  }
  g_baseline.read = report(state, total, 0);
}

void BM_ReadFileWithPrefix(benchmark::State& state) {
  std::string const path = folder().path();
  Tulk::PosixFileManager manager;
  manager.readFileWithPrefix(path, "none");  // the one listing
  int i = 0;
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(manager.readFileWithPrefix(path, ArtFolder::key(i++ % kFiles)));
    total += std::chrono::steady_clock::now() - start;
  }
  report(state, total, g_baseline.read);
}

void BM_TrimWithinLimitByListingTheFolder(benchmark::State& state) {
  std::string const path = folder().path();
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sumByListing(path) <= 100000000ull);
    total += std::chrono::steady_clock::now() - start;
  }
  g_baseline.trim = report(state, total, 0);
}

void BM_TrimDirectoryWithinLimit(benchmark::State& state) {
  std::string const path = folder().path();
  Tulk::PosixFileManager manager;
  manager.trimDirectory(path, 100000000);  // the one listing
  auto total = std::chrono::steady_clock::duration::zero();
  for (auto _ : state) {
    auto const start = std::chrono::steady_clock::now();
    manager.trimDirectory(path, 100000000);
    total += std::chrono::steady_clock::now() - start;
  }
  report(state, total, g_baseline.trim);
}

}  // namespace

BENCHMARK(BM_ReadByListingTheFolder);
BENCHMARK(BM_ReadFileWithPrefix);
BENCHMARK(BM_TrimWithinLimitByListingTheFolder);
BENCHMARK(BM_TrimDirectoryWithinLimit);

BENCHMARK_MAIN();
