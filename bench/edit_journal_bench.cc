// The cost of keeping an edit: EditJournal::append writes each entry to the
// account's store before it returns (not synced), against the way entries
// were kept before, in the same run: each set on its stored object for the
// store's sweep to write later (the append returned at once; the writes
// are counted here by one flush after the last). A third figure is the
// price a synced write would add: raw LevelDB puts of the same records
// with and without sync.
// Counters: us_per_edit (append), baseline_us_per_edit, ratio = append /
// baseline; raw_us_per_put, synced_us_per_put, sync_ratio = synced / raw.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/options.h>
#include <leveldb/write_batch.h>
#include <stdlib.h>

#include "core/model/edit_journal.h"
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

}  // namespace

BENCHMARK_MAIN();
