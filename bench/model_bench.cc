// Sorting and filtering a 50,000-song library, each measured against a
// baseline in the same run: std::stable_sort (or a plain scan) over keys
// computed beforehand. Reported: our milliseconds, the baseline's, and the
// ratio. Goals: a full sort under 100 ms, one keystroke under 20 ms.
//
// Each case runs over two kinds of song: /0 a lean record whose reads cost
// little (what the list's own work costs), /1 songs on the store's managed
// objects, as the library holds them (their reads then dominate).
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

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/music_sort.h"
#include "core/model/song_order.h"
#include "core/model/sorted_song_array.h"
#include "core/model/persistent_song.h"
#include "core/store/managed_object.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tulk::SongEntry;

std::size_t const kSongs = 50000;

// A library song: a stored record's attributes, read through the store.
class RecordSong : public Tulk::PersistentSong {
 public:
  RecordSong()
      : PersistentSong(boost::make_shared<Base::ManagedObject>(
            Base::EntityDescription("Song", {}, {}))) {}
  void save() override {}
  boost::shared_ptr<Tulk::ISession> session() const override { return {}; }
  boost::shared_ptr<Tulk::IPlaybackData> playbackData() const override { return {}; }
};

// A song with its attributes in plain members: reads cost a few string
// comparisons and a copy.
class LeanSong : public Tulk::ISong {
 public:
  explicit LeanSong(std::string const& id) : _id(id) {}
  void setString(std::string const& key, std::string const& value) override {
    std::string* field = text(key);
    if (!field) return;
    *field = value;
    if (std::string* norm = text(key + "Norm")) *norm = Base::lowercase(value);
  }
  std::string id() const override { return _id; }
  std::string stringForKey(std::string const& key) const override {
    std::string const* field = const_cast<LeanSong*>(this)->text(key);
    return field ? *field : std::string();
  }
  std::uint64_t uintForKey(std::string const& key) const override {
    std::uint64_t const* field = const_cast<LeanSong*>(this)->number(key);
    return field ? *field : 0;
  }
  float floatForKey(std::string const& key) const override {
    return static_cast<float>(uintForKey(key));
  }
  void setUint(std::string const& key, unsigned long long const& value) override {
    if (std::uint64_t* field = number(key)) *field = value;
  }
  void setFloat(std::string const&, float const&) override {}
  void save() override {}
  boost::shared_ptr<Tulk::ISession> session() const override { return {}; }
  boost::shared_ptr<Tulk::IPlaybackData> playbackData() const override { return {}; }

 private:
  std::string* text(std::string const& key) {
    if (key == "title") return &_title;
    if (key == "titleNorm") return &_titleNorm;
    if (key == "artist") return &_artist;
    if (key == "artistNorm") return &_artistNorm;
    if (key == "album") return &_album;
    if (key == "albumNorm") return &_albumNorm;
    if (key == "genre") return &_genre;
    return nullptr;
  }
  std::uint64_t* number(std::string const& key) {
    if (key == "year") return &_year;
    if (key == "track") return &_track;
    if (key == "disc") return &_disc;
    if (key == "durationMillis") return &_duration;
    if (key == "creationDate") return &_created;
    return nullptr;
  }
  std::string _id, _title, _titleNorm, _artist, _artistNorm, _album, _albumNorm, _genre;
  std::uint64_t _year = 0, _track = 0, _disc = 0, _duration = 0, _created = 0;
};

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
std::vector<SongEntry> makeLibrary(bool lean) {
  {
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
      std::string const id = "song-" + std::to_string(i);
      boost::shared_ptr<Tulk::ISong> song;
      if (lean) {
        song.reset(new LeanSong(id));
      } else {
        song.reset(new RecordSong());
        song->setString("id", id);
      }
      song->setString("title", pick(random, words, 1 + random() % 4));
      song->setString("artist", artists[album % artists.size()]);
      song->setString("album", albums[album]);
      song->setString("genre", genres[album % genres.size()]);
      song->setUint("year", 1960 + album % 60);
      song->setUint("track", 1 + random() % 14);
      song->setUint("disc", 1 + random() % 2);
      song->setUint("durationMillis", 120000 + random() % 240000);
      song->setUint("creationDate",
                    start + (static_cast<std::uint64_t>(random()) % 315360000ULL) * 1000000);
      list.push_back(SongEntry(song));
    }
    return list;
  }
}

std::vector<SongEntry> const& library(benchmark::State const& state) {
  static std::vector<SongEntry> const lean = makeLibrary(true);
  static std::vector<SongEntry> const stored = makeLibrary(false);
  return state.range(0) == 0 ? lean : stored;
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

// A user types or clicks a few times a second: the background sort of the
// previous action has its time to finish and install, outside the timing.
void waitBetweenActions() {
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
}

void report(benchmark::State& state, double ours, double baseline) {
  double const n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["baseline_ms"] = baseline / n;
  state.counters["ratio"] = ours / baseline;
}

void fullSort(benchmark::State& state, std::string const& column) {
  std::vector<SongEntry> const& songs = library(state);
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
  std::vector<SongEntry> const& songs = library(state);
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
    waitBetweenActions();
  }
  report(state, ours, baseline);
}

// Typing "summer love" into the search field: one filter per keystroke and
// the first screen of the result.
void BM_SearchKeystroke(benchmark::State& state) {
  std::vector<SongEntry> const& songs = library(state);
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
    waitBetweenActions();
  }
  report(state, ours, baseline);
}

BENCHMARK(BM_FullSortByArtist)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullSortByTitle)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullSortByDateAdded)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstRowsAfterSortChange)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(22);

}  // namespace

BENCHMARK_MAIN();
