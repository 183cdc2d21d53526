// The cost of keeping an edit: EditJournal::append writes each entry to the
// account's store before it returns (not synced), against the way entries
// were kept before, in the same run: each set on its stored object for the
// store's sweep to write later (the append returned at once; the writes
// are counted here by one flush after the last). A third figure is the
// price a synced write would add: raw LevelDB puts of the same records
// with and without sync.
// Counters: us_per_edit (append), baseline_us_per_edit, ratio = append /
// baseline; raw_us_per_put, synced_us_per_put, sync_ratio = synced / raw.
//
// JournalAppendWhileLibraryLoads: what an edit made in the window costs the
// window while the store reads a 50,000-song library (the fetch of a
// start, for a live owner, running on the store's executor), against the
// same edits on the idle store of the same account in the same run: each
// an append, one a millisecond, timed one by one. Counters: busy_median_ms,
// busy_worst_ms, idle_median_ms, idle_worst_ms, median_ratio = busy /
// idle; the goal is a worst wait under one frame (16 ms) and a median
// under 1 ms (met_worst, met_median).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <leveldb/db.h>
#include <leveldb/options.h>
#include <leveldb/write_batch.h>
#include <stdlib.h>

#include "core/model/edit_journal.h"
#include "core/model/library_schema.h"
#include "core/store/document.h"

namespace {

using Clock = std::chrono::steady_clock;

int const editCount = 2000;
int const syncedCount = 200;

double seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tulk-journal-bench-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) std::abort();
    _path = pattern;
  }
  ~ScratchDir() { std::filesystem::remove_all(_path); }
  std::string db(std::string const& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

Tulk::JournalEntry edit(int i) {
  if (i % 2 == 0)
    return Tulk::JournalEntry::songFields({"song-" + std::to_string(i)}, {},
                                          {{"rating", static_cast<unsigned long long>(i % 6)}});
  return Tulk::JournalEntry::playlistRename("pl-" + std::to_string(i % 40),
                                            "Evening " + std::to_string(i), "Morning");
}

boost::shared_ptr<Base::Document> openDocument(std::string const& path) {
  boost::shared_ptr<Base::Document> document = Base::Document::create(
      Base::ManagedObjectModel({Tulk::EditJournal::entity(),
                                Tulk::EditJournal::legacySongEditEntity()}));
  document->open(path);
  if (!document->isOpen()) std::abort();
  return document;
}

void closeDocument(boost::shared_ptr<Base::Document>& document) {
  document->close();
  document.reset();
}

double journalAppends(std::string const& path) {
  Tulk::EditJournal::forgetAllForTests();
  boost::shared_ptr<Base::Document> document = openDocument(path);
  boost::shared_ptr<Tulk::EditJournal> const journal =
      Tulk::EditJournal::forStore(path, "bench@example.com");
  journal->attach(document);
  std::vector<Tulk::JournalEntry> entries;
  for (int i = 0; i < editCount; ++i) entries.push_back(edit(i));
  Clock::time_point const start = Clock::now();
  for (Tulk::JournalEntry const& entry : entries) journal->append(entry);
  double const elapsed = seconds(Clock::now() - start);
  journal->detach(document);
  closeDocument(document);
  Tulk::EditJournal::forgetAllForTests();
  return elapsed;
}

// As the journal kept its entries before: each set on a stored object,
// written by the store's sweep; here by a flush once the last is set.
double sweptRecords(std::string const& path) {
  boost::shared_ptr<Base::Document> document = openDocument(path);
  Base::EntityDescription const entity = Tulk::EditJournal::entity();
  std::vector<Tulk::JournalEntry> entries;
  for (int i = 0; i < editCount; ++i) entries.push_back(edit(i));
  std::vector<boost::shared_ptr<Base::ManagedObject>> records;
  records.reserve(entries.size());
  Clock::time_point const start = Clock::now();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "%020zu", i + 1);
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue(std::string(key))));
    records.push_back(document->insert(entity, values, boost::weak_ptr<void const>()));
    records.back()->setValueForKey("entry", Base::AttributeValue(entries[i].storedText()));
  }
  document->flush();
  double const elapsed = seconds(Clock::now() - start);
  records.clear();
  closeDocument(document);
  return elapsed;
}

double rawPuts(std::string const& path, bool sync, int count) {
  leveldb::Options options;
  options.create_if_missing = true;
  options.compression = leveldb::kNoCompression;
  leveldb::DB* db = nullptr;
  if (!leveldb::DB::Open(options, path, &db).ok()) std::abort();
  leveldb::WriteOptions write;
  write.sync = sync;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(edit(i).storedText());
  Clock::time_point const start = Clock::now();
  for (int i = 0; i < count; ++i) {
    char key[48];
    std::snprintf(key, sizeof key, "JournalEntry//%020d", i + 1);
    if (!db->Put(write, key, texts[i]).ok()) std::abort();
  }
  double const elapsed = seconds(Clock::now() - start);
  delete db;
  return elapsed;
}

void BM_JournalAppend(benchmark::State& state) {
  double subject = 0, baseline = 0, raw = 0, synced = 0;
  for (auto _ : state) {
    ScratchDir dir;
    baseline += sweptRecords(dir.db("swept"));
    subject += journalAppends(dir.db("journal"));
    raw += rawPuts(dir.db("raw"), false, syncedCount);
    synced += rawPuts(dir.db("synced"), true, syncedCount);
  }
  double const runs = static_cast<double>(state.iterations());
  state.counters["us_per_edit"] = 1e6 * subject / (editCount * runs);
  state.counters["baseline_us_per_edit"] = 1e6 * baseline / (editCount * runs);
  state.counters["ratio"] = subject / baseline;
  state.counters["raw_us_per_put"] = 1e6 * raw / (syncedCount * runs);
  state.counters["synced_us_per_put"] = 1e6 * synced / (syncedCount * runs);
  state.counters["sync_ratio"] = synced / raw;
}
BENCHMARK(BM_JournalAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::size_t const kLibrarySongs = 50000;
std::size_t const kTimedEdits = 300;
double const kGoalWorstMs = 16.0;
double const kGoalMedianMs = 1.0;

// The account's store as the program opens it: songs, playlists, journal.
boost::shared_ptr<Base::Document> openAccountDocument(std::string const& path) {
  boost::shared_ptr<Base::Document> document = Base::Document::create(Base::ManagedObjectModel(
      {Tulk::songEntityDescription(), Tulk::playlistEntityDescription(),
       Tulk::EditJournal::entity(), Tulk::EditJournal::legacySongEditEntity()}));
  document->open(path);
  if (!document->isOpen()) std::abort();
  return document;
}

// A stored library of count songs with the values a library song has.
void storeLibrary(std::string const& path, std::size_t count) {
  boost::shared_ptr<Base::Document> document = openAccountDocument(path);
  Base::EntityDescription const song = Tulk::songEntityDescription();
  std::mt19937 random(7);
  char const* const words[] = {"love", "night", "Blue", "road", "Heart", "fire", "dream",
                               "river", "gold", "Summer", "rain", "caf\xc3\xa9", "Moon"};
  auto text = [&](int n) {
    std::string made;
    for (int i = 0; i < n; ++i) made += std::string(i ? " " : "") + words[random() % 13];
    return made;
  };
  std::vector<boost::shared_ptr<Base::ManagedObject>> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Base::AttributeValues values;
    char id[40];
    std::snprintf(id, sizeof id, "%08zx-1a2b-4c3d-9e8f-%012zx", i, i * 7919);
    values.emplace("id", Base::AttributeValue(std::string(id)));
    values.emplace("playlist", Base::AttributeValue(std::string("all")));
    values.emplace("title", Base::AttributeValue(text(1 + random() % 4)));
    values.emplace("artist", Base::AttributeValue(text(1 + random() % 2)));
    values.emplace("album", Base::AttributeValue(text(1 + random() % 3)));
    values.emplace("albumArtist", Base::AttributeValue(text(1 + random() % 2)));
    values.emplace("genre", Base::AttributeValue(text(1)));
    values.emplace("year", Base::AttributeValue(std::int64_t(1960 + random() % 60)));
    values.emplace("track", Base::AttributeValue(std::int64_t(1 + random() % 14)));
    values.emplace("durationMillis", Base::AttributeValue(std::int64_t(120000 + random() % 240000)));
    values.emplace("creationDate",
                   Base::AttributeValue(std::int64_t(1400000000000000LL + random() % 100000000)));
    records.push_back(document->insert(song, values, boost::weak_ptr<void const>()));
    // Changed once, so the sweep writes it.
    records.back()->setValueForKey("playCount", Base::AttributeValue(std::int64_t(random() % 50)));
  }
  document->flush();
  records.clear();
  closeDocument(document);
}

struct Waits {
  double median = 0;
  double worst = 0;
};

Waits waitsOf(std::vector<double> milliseconds) {
  Waits waits;
  if (milliseconds.empty()) return waits;
  std::sort(milliseconds.begin(), milliseconds.end());
  waits.median = milliseconds[milliseconds.size() / 2];
  waits.worst = milliseconds.back();
  return waits;
}

// Appends one edit a millisecond and times each; with busy, only those
// made while a fetch of the library was under way count.
std::vector<double> timedEdits(Tulk::EditJournal& journal, std::atomic<int> const* fetching,
                               int first) {
  std::vector<double> waits;
  Clock::time_point const giveUp = Clock::now() + std::chrono::seconds(30);
  for (int i = first; waits.size() < kTimedEdits && Clock::now() < giveUp; ++i) {
    Tulk::JournalEntry const entry = edit(i);
    bool const during = !fetching || fetching->load() > 0;
    Clock::time_point const start = Clock::now();
    journal.append(entry);
    double const waited = 1e3 * seconds(Clock::now() - start);
    if (during) waits.push_back(waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return waits;
}

void BM_JournalAppendWhileLibraryLoads(benchmark::State& state) {
  ScratchDir dir;
  std::string const path = dir.db("account");
  storeLibrary(path, kLibrarySongs);
  std::vector<double> idle, busy;
  std::size_t libraryReads = 0, songsRead = 0;
  for (auto _ : state) {
    Tulk::EditJournal::forgetAllForTests();
    boost::shared_ptr<Base::Document> document = openAccountDocument(path);
    boost::shared_ptr<Tulk::EditJournal> const journal =
        Tulk::EditJournal::forStore(path, "bench@example.com");
    journal->attach(document);

    std::vector<double> const idleWaits = timedEdits(*journal, nullptr, 0);
    idle.insert(idle.end(), idleWaits.begin(), idleWaits.end());

    // The library read again and again, as at a start, for an owner alive
    // while it reads (its objects are registered), each time a new one.
    std::atomic<int> fetching(0);
    std::atomic<bool> done(false);
    std::thread reader([&] {
      Base::EntityDescription const song = Tulk::songEntityDescription();
      while (!done.load()) {
        boost::shared_ptr<int> owner = boost::make_shared<int>(0);
        fetching.fetch_add(1);
        Base::Document::Objects songs = document->fetch(
            song, Base::DbPredicate("playlist", "all", 0), boost::weak_ptr<void const>(owner),
            2048, [](Base::Document::Objects const&) {});
        fetching.fetch_sub(1);
        ++libraryReads;
        songsRead += songs.size();
        // The owner first: its records stay.
        owner.reset();
        songs.clear();
      }
    });
    // The first read under way.
    while (fetching.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<double> const busyWaits = timedEdits(*journal, &fetching, 100000);
    busy.insert(busy.end(), busyWaits.begin(), busyWaits.end());
    done = true;
    reader.join();

    journal->detach(document);
    closeDocument(document);
    Tulk::EditJournal::forgetAllForTests();
  }
  Waits const idleWaits = waitsOf(idle), busyWaits = waitsOf(busy);
  state.counters["busy_median_ms"] = busyWaits.median;
  state.counters["busy_worst_ms"] = busyWaits.worst;
  state.counters["idle_median_ms"] = idleWaits.median;
  state.counters["idle_worst_ms"] = idleWaits.worst;
  state.counters["median_ratio"] = idleWaits.median > 0 ? busyWaits.median / idleWaits.median : 0;
  state.counters["busy_edits"] = static_cast<double>(busy.size());
  state.counters["library_reads"] = static_cast<double>(libraryReads);
  state.counters["songs_per_read"] =
      libraryReads ? static_cast<double>(songsRead) / libraryReads : 0;
  state.counters["met_worst"] = busyWaits.worst < kGoalWorstMs ? 1 : 0;
  state.counters["met_median"] = busyWaits.median < kGoalMedianMs ? 1 : 0;
}
BENCHMARK(BM_JournalAppendWhileLibraryLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
