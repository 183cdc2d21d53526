// The merged library: how long from a 50,000-song session being added to
// the session manager (on a service's thread, as at sign-in) until all four
// groupings (artists, albums, genres, album artists) are published, the
// main thread meanwhile merging the categories as the application does.
//
// Baseline, measured in the same run: the least work any grouping needs -
// reading the four keys of every song, lower-casing them with the global
// locale and counting them in a hash map per key. Reported: our
// milliseconds, the baseline's, and the ratio.
//
//   build/release/bench/library_bench
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/session_manager.h"
#include "tests/support/fake_app.h"
#include "tests/support/account_library.h"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t const kSongs = 50000;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Setup {
  Setup() {
    Base::initGlobalLocale();
    app = Tulk::FakeApp::install();
    library = Tulk::makeLargeLibrary(app, kSongs);
  }
  boost::shared_ptr<Tulk::FakeApp> app;
  Tulk::LargeLibrary library;
};

Setup& setup() {
  static Setup instance;
  return instance;
}

std::vector<std::size_t> groupingCounts(
    std::vector<boost::shared_ptr<Tulk::IPlaylist>> const& grouped) {
  std::vector<std::size_t> counts;
  for (boost::shared_ptr<Tulk::IPlaylist> const& playlist : grouped)
    counts.push_back(playlist->groupings().lastValue().size());
  return counts;
}

// One sign-in: a fresh manager, the session added on another thread, the
// main queue drained until every grouping is there. Milliseconds.
double signIn() {
  Setup& s = setup();
  boost::shared_ptr<Tulk::SessionManager> const manager = Tulk::SessionManager::create(s.app);
  boost::weak_ptr<Tulk::SessionManager> const weak = manager;
  auto const token = manager->categoriesChanged().connect(
      [weak] {
        if (boost::shared_ptr<Tulk::SessionManager> const m = weak.lock()) m->categories();
      },
      Base::defaultExecutor());
  std::vector<Tulk::PlaylistCategory> const start = manager->categories();
  std::vector<boost::shared_ptr<Tulk::IPlaylist>> grouped(start[0].playlists().begin() + 1,
                                                          start[0].playlists().end());
  std::vector<std::size_t> const expected = {s.library.artists, s.library.albums,
                                             s.library.genres, s.library.albumArtists};
  // Groupings of the empty library first, so that they do not count.
  Base::MainQueue::runUntil([&] { return groupingCounts(grouped).size() == 4; },
                            std::chrono::seconds(10));

  Clock::time_point const begin = Clock::now();
  std::thread([&] { manager->addSession(s.library.session); }).join();
  Base::MainQueue::runUntil([&] { return groupingCounts(grouped) == expected; },
                            std::chrono::seconds(300));
  double const ms = millisSince(begin);

  manager->removeSession(s.library.session);
  Base::MainQueue::runUntil(
      [&] { return groupingCounts(grouped) == std::vector<std::size_t>(4, 0); },
      std::chrono::seconds(300));
  return ms;
}

double baseline() {
  Setup& s = setup();
  Clock::time_point const begin = Clock::now();
  std::size_t total = 0;
  std::vector<Tulk::SongEntry> const entries = s.library.songs->allEntries();
  for (char const* key : {"artist", "album", "genre", "albumArtist"}) {
    std::unordered_map<std::string, std::size_t> counts;
    for (Tulk::SongEntry const& entry : entries)
      ++counts[Base::lowercase(entry.song()->stringForKey(key))];
    total += counts.size();
  }
  benchmark::DoNotOptimize(total);
  return millisSince(begin);
}

void BM_SessionAddedToAllGroupingsPublished(benchmark::State& state) {
  setup();
  double ours = 0, base = 0;
  for (auto _ : state) {
    double const ms = signIn();
    ours += ms;
    base += baseline();
    state.SetIterationTime(ms / 1000.0);
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["baseline_ms"] = base / n;
  state.counters["ratio"] = ours / base;
}

}  // namespace

BENCHMARK(BM_SessionAddedToAllGroupingsPublished)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
