// Sorting and filtering a 50,000-song library through the song list the
// song table reads (Tulk::SortedSongArray over stored songs), each measured
// against a baseline in the same run: std::stable_sort (or a plain scan)
// over keys computed beforehand.
//
//   BM_SortByColumn/<column>: the complete order after the user clicks a
//     column (setSortDescriptors, then indexOf of the last entry, which
//     sorts the whole list at once); goal 30 ms.
//   BM_FirstRowsAfterSortChange: the first screen after a click.
//   BM_KeystrokeSeries: typing "summer love" and deleting it again, one
//     filter and first screen per keystroke; ms is the mean, max_ms the
//     slowest keystroke; goal 10 ms for the slowest.
// Counters: ms, baseline_ms, ratio, goal_ms and met (1 met, 0 not).
//
// The list fills as the session fills it and is shown (its first screen
// read); the songs' keys are then made as the list's background preparations
// make them, before anything is timed.
//
//   build/release/bench/model_bench
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "bench/support/stored_song_library.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/music_sort.h"
#include "core/model/song_keys.h"
#include "core/model/song_order.h"
#include "core/model/sorted_song_array.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tulk::SongEntry;

std::size_t const kSongs = 50000;
double const kSortGoalMs = 30;
double const kKeystrokeGoalMs = 10;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The library with its songs' keys made.
std::vector<SongEntry> const& library() {
  static std::vector<SongEntry> const songs = [] {
    std::vector<SongEntry> made = Tulk::makeStoredSongLibrary(kSongs);
    Tulk::SongKeys::prepare(made);
    return made;
  }();
  return songs;
}

void waitBetweenActions();

// The list the song table reads, filled as the session fills it.
boost::shared_ptr<Tulk::SortedSongArray> filledList() {
  boost::shared_ptr<Tulk::SortedSongArray> list(new Tulk::SortedSongArray());
  list->addEntries(library());
  // The table shows it: its first screen, sorted. The list's own keys and
  // search texts are then made in the background; a user types long after
  // that.
  list->entryAt(0);
  waitBetweenActions();
  return list;
}

// The baseline key of one song under the first descriptor only.
struct PrecomputedKey {
  std::string text;
  double number = 0;
};

std::vector<PrecomputedKey> precomputedKeys(std::vector<SongEntry> const& songs,
                                            std::string const& key) {
  std::vector<PrecomputedKey> keys(songs.size());
  bool numeric = Tulk::SongOrder::isNumericKey(key);
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (numeric) {
      keys[i].number = static_cast<double>(songs[i].song()->uintForKey(key));
    } else {
      keys[i].text = Tulk::MusicSort::collationKey(
          Tulk::MusicSort::strip(songs[i].song()->stringForKey(key)));
    }
  }
  return keys;
}

double baselineSort(std::vector<PrecomputedKey> const& keys) {
  std::vector<std::size_t> index(keys.size());
  std::iota(index.begin(), index.end(), std::size_t(0));
  Clock::time_point const start = Clock::now();
  std::stable_sort(index.begin(), index.end(), [&keys](std::size_t a, std::size_t b) {
    return keys[a].text < keys[b].text ||
           (keys[a].text == keys[b].text && keys[a].number < keys[b].number);
  });
  double const ms = millisSince(start);
  benchmark::DoNotOptimize(index.data());
  return ms;
}

// A user clicks a few times a second: the background sort of the previous
// action has its time to finish and install, outside the timing.
void waitBetweenActions() {
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
}

void report(benchmark::State& state, double ours, double baseline, double goal) {
  double const n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["baseline_ms"] = baseline / n;
  state.counters["ratio"] = ours / baseline;
  state.counters["goal_ms"] = goal;
  state.counters["met"] = ours / n < goal ? 1 : 0;
}

char const* const kColumns[] = {"artist", "title", "album", "genre", "albumArtist",
                                "year", "track", "durationMillis", "creationDate"};

void BM_SortByColumn(benchmark::State& state) {
  std::string const column = kColumns[state.range(0)];
  state.SetLabel(column);
  boost::shared_ptr<Tulk::SortedSongArray> list = filledList();
  SongEntry const last = library().back();
  std::string const firstKey = Tulk::SortedSongArray::sortDescriptorsForKey(column, true)[0].first;
  std::vector<PrecomputedKey> const keys = precomputedKeys(library(), firstKey);
  bool ascending = false;
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    ascending = !ascending;
    Clock::time_point const start = Clock::now();
    list->setSortDescriptors(Tulk::SortedSongArray::sortDescriptorsForKey(column, ascending));
    benchmark::DoNotOptimize(list->indexOf(last));
    double const elapsed = millisSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed / 1000);
    baseline += baselineSort(keys);
    waitBetweenActions();
  }
  report(state, ours, baseline, kSortGoalMs);
}

// What the user waits for after clicking a column: the first screen.
void BM_FirstRowsAfterSortChange(benchmark::State& state) {
  boost::shared_ptr<Tulk::SortedSongArray> list = filledList();
  std::vector<PrecomputedKey> const keys = precomputedKeys(library(), "artistNorm");
  bool ascending = true;
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    ascending = !ascending;
    Clock::time_point start = Clock::now();
    list->setSortDescriptors(Tulk::SortedSongArray::sortDescriptorsForKey("artist", ascending));
    benchmark::DoNotOptimize(list->entryAt(0));
    double elapsed = millisSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed / 1000);

    std::vector<std::size_t> index(keys.size());
    std::iota(index.begin(), index.end(), std::size_t(0));
    start = Clock::now();
    std::partial_sort(index.begin(), index.begin() + 500, index.end(),
                      [&keys](std::size_t a, std::size_t b) { return keys[a].text < keys[b].text; });
    baseline += millisSince(start);
    benchmark::DoNotOptimize(index.data());
    waitBetweenActions();
  }
  report(state, ours, baseline, kSortGoalMs);
}

// Typing "summer love" into the search field and deleting it again: one
// filter per keystroke and the first screen of the result.
void BM_KeystrokeSeries(benchmark::State& state) {
  boost::shared_ptr<Tulk::SortedSongArray> list = filledList();
  std::string const typed = "summer love";
  std::vector<std::string> texts;
  for (std::size_t n = 1; n <= typed.size(); ++n) texts.push_back(typed.substr(0, n));
  for (std::size_t n = typed.size() - 1; n > 0; --n) texts.push_back(typed.substr(0, n));
  texts.push_back(std::string());
  std::vector<std::string> lowered;
  for (auto const& e : library())
    lowered.push_back(Base::lowercase(e.song()->artist() + "\n" + e.song()->album() + "\n" +
                                      e.song()->title() + "\n" + e.song()->stringForKey("genre")));
  double ours = 0, baseline = 0, slowest = 0;
  std::size_t keystrokes = 0;
  for (auto _ : state) {
    double series = 0;
    for (std::string const& text : texts) {
      Clock::time_point start = Clock::now();
      list->setFilterPredicate(Tulk::SongPredicate(std::string(), text));
      benchmark::DoNotOptimize(list->entryAt(0));
      double const elapsed = millisSince(start);
      series += elapsed;
      ours += elapsed;
      slowest = std::max(slowest, elapsed);
      ++keystrokes;

      start = Clock::now();
      std::size_t hits = 0;
      std::string const word = text.substr(0, text.find(' '));
      for (auto const& fields : lowered) hits += fields.find(word) != std::string::npos;
      baseline += millisSince(start);
      benchmark::DoNotOptimize(hits);
      waitBetweenActions();
    }
    state.SetIterationTime(series / 1000);
  }
  double const n = static_cast<double>(keystrokes);
  state.counters["ms"] = ours / n;
  state.counters["max_ms"] = slowest;
  state.counters["baseline_ms"] = baseline / n;
  state.counters["ratio"] = ours / baseline;
  state.counters["goal_ms"] = kKeystrokeGoalMs;
  state.counters["met"] = slowest < kKeystrokeGoalMs ? 1 : 0;
}

BENCHMARK(BM_SortByColumn)->DenseRange(0, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FirstRowsAfterSortChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeystrokeSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
