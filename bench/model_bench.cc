// Sorting and filtering a 50,000-song library, each measured against a
// baseline in the same run: std::stable_sort (or a plain scan) over keys
// computed beforehand. Reported: our milliseconds, the baseline's, and the
// ratio. Goals: a full sort under 100 ms, one keystroke under 20 ms.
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

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/music_sort.h"
#include "core/model/song_order.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_song.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tulk::SongEntry;

std::size_t const kSongs = 50000;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string pick(std::mt19937& random, std::vector<std::string> const& words, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[random() % words.size()];
  }
  return text;
}

// Realistic text: articles, accents, shared artists and albums, a spread of
// dates added over ten years.
std::vector<SongEntry> const& library() {
  static std::vector<SongEntry> const songs = [] {
    Base::initGlobalLocale();
    std::mt19937 random(42);
    std::vector<std::string> const words = {
        "love", "night", "Heart", "fire", "Blue", "dream", "Road", "river", "gold",
        "Summer", "rain", "shadow", "light", "Song", "dance", "Moon", "city", "Star",
        "caf\xc3\xa9", "Bj\xc3\xb6rk", "M\xc3\xbcller", "se\xc3\xb1or", "\xc3\x89t\xc3\xa9",
        "wild", "echo", "ocean", "Glass", "paper", "silver", "Thunder", "beat", "it"};
    std::vector<std::string> const articles = {"", "", "", "The ", "A ", "the "};
    std::vector<std::string> const genres = {"Rock", "Pop", "Jazz", "Hip-Hop", "Classical",
                                             "Electronic", "Folk", "Metal", "Soul", "Blues"};
    std::vector<std::string> artists, albums;
    for (int i = 0; i < 3000; ++i)
      artists.push_back(articles[random() % articles.size()] + pick(random, words, 1 + random() % 2));
    for (int i = 0; i < 5000; ++i) albums.push_back(pick(random, words, 1 + random() % 3));
    std::vector<SongEntry> list;
    std::uint64_t const start = 1400000000ULL * 1000000;
    for (std::size_t i = 0; i < kSongs; ++i) {
      std::size_t album = random() % albums.size();
      auto song = Tulk::FakeSong::create(
          "song-" + std::to_string(i),
          {{"title", pick(random, words, 1 + random() % 4)},
           {"artist", artists[album % artists.size()]},
           {"album", albums[album]},
           {"genre", genres[album % genres.size()]}},
          {{"year", 1960 + album % 60},
           {"track", 1 + random() % 14},
           {"disc", 1 + random() % 2},
           {"durationMillis", 120000 + random() % 240000},
           {"creationDate", start + (static_cast<std::uint64_t>(random()) % 315360000ULL) * 1000000}});
      list.push_back(SongEntry(song));
    }
    return list;
  }();
  return songs;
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

void report(benchmark::State& state, double ours, double baseline) {
  double const n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["baseline_ms"] = baseline / n;
  state.counters["ratio"] = ours / baseline;
}

void fullSort(benchmark::State& state, std::string const& column) {
  std::vector<SongEntry> const& songs = library();
  Tulk::SongOrder order(Tulk::SortedSongArray::sortDescriptorsForKey(column, true));
  std::string const firstKey = Tulk::SortedSongArray::sortDescriptorsForKey(column, true)[0].first;
  std::vector<PrecomputedKey> const keys = precomputedKeys(songs, firstKey);
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    std::vector<SongEntry> copy = songs;
    Clock::time_point start = Clock::now();
    order.sort(copy);
    double elapsed = millisSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed / 1000);
    benchmark::DoNotOptimize(copy.data());

    std::vector<std::size_t> index(songs.size());
    std::iota(index.begin(), index.end(), std::size_t(0));
    start = Clock::now();
    std::stable_sort(index.begin(), index.end(), [&keys](std::size_t a, std::size_t b) {
      return keys[a].text < keys[b].text || (keys[a].text == keys[b].text && keys[a].number < keys[b].number);
    });
    baseline += millisSince(start);
    benchmark::DoNotOptimize(index.data());
  }
  report(state, ours, baseline);
}

void BM_FullSortByArtist(benchmark::State& state) { fullSort(state, "artist"); }
void BM_FullSortByTitle(benchmark::State& state) { fullSort(state, "title"); }
void BM_FullSortByDateAdded(benchmark::State& state) { fullSort(state, "creationDate"); }

// What the user waits for after clicking a column: the first screen.
void BM_FirstRowsAfterSortChange(benchmark::State& state) {
  std::vector<SongEntry> const& songs = library();
  boost::shared_ptr<Tulk::SortedSongArray> list(new Tulk::SortedSongArray());
  list->addEntries(songs);
  list->count();
  std::vector<PrecomputedKey> const keys = precomputedKeys(songs, "artistNorm");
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

    std::vector<std::size_t> index(songs.size());
    std::iota(index.begin(), index.end(), std::size_t(0));
    start = Clock::now();
    std::partial_sort(index.begin(), index.begin() + 500, index.end(),
                      [&keys](std::size_t a, std::size_t b) { return keys[a].text < keys[b].text; });
    baseline += millisSince(start);
    benchmark::DoNotOptimize(index.data());
    Base::MainQueue::runPending();
  }
  report(state, ours, baseline);
}

// Typing "summer love" into the search field: one filter per keystroke and
// the first screen of the result.
void BM_SearchKeystroke(benchmark::State& state) {
  std::vector<SongEntry> const& songs = library();
  boost::shared_ptr<Tulk::SortedSongArray> list(new Tulk::SortedSongArray());
  list->addEntries(songs);
  std::string const typed = "summer love";
  std::vector<std::string> lowered;
  for (auto const& e : songs)
    lowered.push_back(Base::lowercase(e.song()->artist() + "\n" + e.song()->album() + "\n" +
                                      e.song()->title() + "\n" + e.song()->stringForKey("genre")));
  std::size_t keystroke = 0;
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    std::string const text = typed.substr(0, 1 + keystroke++ % typed.size());
    Clock::time_point start = Clock::now();
    list->setFilterPredicate(Tulk::SongPredicate(std::string(), text));
    benchmark::DoNotOptimize(list->entryAt(0));
    double elapsed = millisSince(start);
    ours += elapsed;
    state.SetIterationTime(elapsed / 1000);

    start = Clock::now();
    std::size_t hits = 0;
    std::string const word = text.substr(0, text.find(' '));
    for (auto const& fields : lowered) hits += fields.find(word) != std::string::npos;
    baseline += millisSince(start);
    benchmark::DoNotOptimize(hits);
    Base::MainQueue::runPending();
  }
  report(state, ours, baseline);
}

BENCHMARK(BM_FullSortByArtist)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullSortByTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullSortByDateAdded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstRowsAfterSortChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(22);

}  // namespace

BENCHMARK_MAIN();
