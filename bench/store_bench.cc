// Object store throughput over 50,000 song-like records, each measured
// against raw LevelDB work on the same bytes in the same run:
//   Save:   PersistentStore::save of every record vs. raw puts of its bytes.
//   Insert: Document insert + change of every record until the save sweep
//           has written them all (includes up to one second of sweep
//           latency) vs. raw puts.
//   Load:   reopening a document and fetching every record for a live owner
//           vs. opening the database and scanning the same entries. The
//           counter jsoncpp_ratio is the time jsoncpp alone takes to parse
//           the same records, against the same scan: the floor for a load
//           that reads its records with jsoncpp.
// Counters: records_per_s for the store, ratio = store time / raw time.

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <boost/make_shared.hpp>
#include <leveldb/db.h>
#include <leveldb/options.h>
#include <stdlib.h>

#include "core/base/serial_executor.h"
#include "core/store/attribute_description.h"
#include "core/store/document.h"
#include "core/store/persistent_store.h"
#include "core/store/record_writer.h"
#include "core/store/relationship_description.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Clock = std::chrono::steady_clock;

// Shared by the generator, the rates in report, and the exact checks in rawScan and
// BM_DocumentLoad, which abort when they find any other number of records.
int const recordCount = 50000;

// Declares just the key attribute and the playlist relationship. The records carry many more
// values, such as title and rating, under names that this description doesn't list.
Base::EntityDescription songEntity() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::EntityDescription::Attributes attributes;
  attributes.insert(id);
  Base::EntityDescription::Relationships relationships;
  relationships.insert(Base::RelationshipDescription(
      "playlist", Base::RelationshipDescription::ToOne, "Playlist"));
  return Base::EntityDescription("Song", attributes, relationships);
}

Base::ManagedObjectModel model() {
  Base::ManagedObjectModel::Entities entities;
  entities.insert(songEntity());
  return Base::ManagedObjectModel(entities);
}

// Joins count pool words with single spaces and raises the first letter. It draws once from random
// per word, so a change here shifts all values generated afterwards.
std::string words(std::minstd_rand& random, int count) {
  static char const* const pool[] = {
      "love", "night", "blue", "road", "heart", "fire", "dream", "river",
      "light", "ghost", "summer", "city", "gold", "rain", "song", "wild",
      "échappée", "Straße", "moon", "stone", "away", "home", "little", "big"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    // The division gives the pool's length, 24, so the index stays in range when words are added:
    // a draw of 50 picks index 2, "blue".
    text += pool[random() % (sizeof pool / sizeof *pool)];
  }
  // The inner cast matters because toupper is undefined for negative values, and the first byte of
  // "échappée" is negative where char is signed. In the default C locale that byte comes back
  // unchanged, so the UTF-8 sequence stays whole.
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Gives "T" and 26 hex digits, 27 characters in all. The ids must be distinct: two equal ones
// would share a database key and the record counts would fall short.
std::string songId(std::minstd_rand& random) {
  static char const hex[] = "0123456789abcdef";
  std::string id = "T";
  for (int i = 0; i < 26; ++i) id += hex[random() % 16];
  return id;
}

// Song records as the service sends them: ids, texts, counts, times.
std::vector<AttributeValues> const& songs() {
  // Built on the first call and deliberately never freed, so no destructor runs at exit. Since
  // that first call is slow, a benchmark makes it before starting its clock.
  static std::vector<AttributeValues> const* const records = [] {
    // The fixed seed gives the same records in each run, which keeps figures from different runs
    // comparable.
    std::minstd_rand random(42);
    auto* all = new std::vector<AttributeValues>;
    for (int i = 0; i < recordCount; ++i) {
      AttributeValues values;
      values.emplace("id", AttributeValue(songId(random)));
      // All records share one playlist, so the single predicate in BM_DocumentLoad matches the
      // whole set.
      values.emplace("playlist", AttributeValue("all"));
      // The word count, one to four, is drawn before words starts drawing, because arguments are
      // evaluated before the call.
      values.emplace("title", AttributeValue(words(random, 1 + random() % 4)));
      values.emplace("artist", AttributeValue("The " + words(random, 2)));
      values.emplace("albumArtist", AttributeValue("The " + words(random, 2)));
      values.emplace("album", AttributeValue(words(random, 3)));
      values.emplace("genre", AttributeValue(words(random, 1)));
      values.emplace("composer", AttributeValue(words(random, 2)));
      values.emplace("albumArtRef", AttributeValue(
          "http://127.0.0.1/art/" + songId(random)));
      // Ranges from 120000 to 419999, that is from two minutes to just under seven.
      values.emplace("durationMillis",
                     AttributeValue(std::int64_t(120000 + random() % 300000)));
      values.emplace("trackNumber", AttributeValue(std::int64_t(1 + random() % 20)));
      values.emplace("discNumber", AttributeValue(std::int64_t(1)));
      values.emplace("year", AttributeValue(std::int64_t(1960 + random() % 60)));
      values.emplace("playCount", AttributeValue(std::int64_t(random() % 200)));
      values.emplace("rating", AttributeValue(float(random() % 6)));
      values.emplace("creationDate", AttributeValue(
          std::int64_t(1400000000000000LL + random() % 100000000000000LL)));
      values.emplace("lastPlayed", AttributeValue(
          std::int64_t(1500000000000000LL + random() % 100000000000000LL)));
      all->push_back(values);
    }
    return all;
  }();
  return *records;
}

// Each record's key and stored bytes, for the raw baselines.
std::vector<std::pair<std::string, std::string>> const& rawRecords() {
  static auto const* const records = [] {
    auto* all = new std::vector<std::pair<std::string, std::string>>;
    // The key joins entity name, playlist and id, as in "Song/all/T3f...". BM_DocumentLoad puts
    // these pairs straight into a database and reads them back through a Document, so both key
    // layout and bytes must be what the store itself expects.
    for (AttributeValues const& values : songs())
      all->emplace_back("Song/all/" + values.at("id").toString(),
                        Base::RecordWriter::write(values));
    return all;
  }();
  return *records;
}

// Declare it before whatever opens a database inside it: locals are destroyed in reverse order, so
// the directory then goes last.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tulk-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, hence the writable string rather than a literal.
    _path = mkdtemp(&pattern[0]);
  }
  ~ScratchDir() {
    // With an error_code, remove_all reports file system errors there instead of throwing, and an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  std::string db(std::string const& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

// Compression is off so that the baselines time the records' bytes as they are, with no
// compressor's work mixed in.
leveldb::Options rawOptions() {
  leveldb::Options options;
  options.create_if_missing = true;
  options.compression = leveldb::kNoCompression;
  return options;
}

double seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Times the puts alone: the clock starts once the database is open, and the result is computed
// before owned closes it. The default WriteOptions don't wait for each put to reach the disk.
double rawWrite(std::string const& path) {
  leveldb::DB* db = nullptr;
  leveldb::DB::Open(rawOptions(), path, &db);
  std::unique_ptr<leveldb::DB> owned(db);
  Clock::time_point const start = Clock::now();
  for (auto const& record : rawRecords())
    db->Put(leveldb::WriteOptions(), record.first, record.second);
  return seconds(Clock::now() - start);
}

// Here the clock starts before the open, unlike in rawWrite, because the load it is compared with
// also counts opening its document.
double rawScan(std::string const& path) {
  Clock::time_point const start = Clock::now();
  leveldb::DB* db = nullptr;
  leveldb::DB::Open(rawOptions(), path, &db);
  std::unique_ptr<leveldb::DB> owned(db);
  // Declared after owned so that it is destroyed first: LevelDB requires iterators to be deleted
  // before their database.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  std::size_t bytes = 0;
  int count = 0;
  // Keys are sorted bytewise, so Seek lands on the first "Song/" key and the loop can stop at the
  // first key without that prefix.
  for (it->Seek("Song/"); it->Valid() && it->key().starts_with("Song/"); it->Next()) {
    bytes += it->key().size() + it->value().size();
    ++count;
  }
  benchmark::DoNotOptimize(bytes);
  if (count != recordCount) std::abort();
  return seconds(Clock::now() - start);
}

// Waits first for the last reference, then for the database lock. Callers must drop their own
// references beforehand, or the first loop never ends.
void waitUntilClosed(boost::weak_ptr<Base::Document> const& document,
                     std::string const& path) {
  while (!document.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (;;) {
    leveldb::DB* db = nullptr;
    // An expired weak pointer doesn't prove the files are free, as the destructor may still be
    // running. LevelDB lets one holder at a time open a database, so a successful open does. The
    // default options don't create a missing database.
    if (leveldb::DB::Open(leveldb::Options(), path, &db).ok()) {
      delete db;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Both times are sums over all iterations, so the record count is multiplied by the runs. With 3
// runs, a subject of 1.5 s and a baseline of 0.6 s, this gives 100,000 and 250,000 records per
// second and a ratio of 2.5.
void report(benchmark::State& state, double subject, double baseline) {
  double const runs = static_cast<double>(state.iterations());
  state.counters["records_per_s"] = recordCount * runs / subject;
  state.counters["raw_records_per_s"] = recordCount * runs / baseline;
  state.counters["ratio"] = subject / baseline;
}

void BM_StoreSave(benchmark::State& state) {
  // Builds both lazy tables now, so their cost doesn't land in the first timed section.
  songs();
  rawRecords();
  double subject = 0, baseline = 0;
  Base::EntityDescription const entity = songEntity();
  boost::shared_ptr<Base::IExecutor> executor =
      boost::make_shared<Base::SerialExecutor>();
  for (auto _ : state) {
    ScratchDir dir;
    baseline += rawWrite(dir.db("raw"));
    // The origins are made ahead of the clock, leaving only the save calls in the measured time.
    // They belong to no document.
    std::vector<boost::shared_ptr<Base::ManagedObjectOrigin>> origins;
    for (AttributeValues const& values : songs())
      origins.push_back(Base::ManagedObjectOrigin::create(
          entity, executor, boost::weak_ptr<Base::Document>(), values));
    boost::shared_ptr<Base::PersistentStore> store =
        Base::PersistentStore::create(dir.db("store"));
    store->open();
    Clock::time_point const start = Clock::now();
    std::string key;
    for (auto const& origin : origins) store->save(origin, "", &key);
    subject += seconds(Clock::now() - start);
  }
  report(state, subject, baseline);
}
// The iteration count is fixed because each round prepares two new databases. The library's own
// time includes that preparation; the counters hold the measured parts.
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DocumentInsertAndSave(benchmark::State& state) {
  songs();
  double subject = 0, baseline = 0;
  Base::EntityDescription const entity = songEntity();
  for (auto _ : state) {
    ScratchDir dir;
    baseline += rawWrite(dir.db("raw"));
    // A bare token whose lifetime stands for the objects' owner. It has to live until the sentinel
    // has been found.
    boost::shared_ptr<void const> owner = boost::make_shared<int>(0);
    boost::shared_ptr<Base::Document> document = Base::Document::create(model());
    document->open(dir.db("store"));
    std::vector<boost::shared_ptr<Base::ManagedObject>> objects;
    objects.reserve(recordCount);
    Clock::time_point const start = Clock::now();
    for (AttributeValues const& values : songs()) {
      objects.push_back(document->insert(entity, values, owner));
      // Sets the value the record was inserted with, so the record's contents still match those
      // the baseline wrote.
      objects.back()->setValueForKey("playCount", values.at("playCount"));
    }
    // Saves follow the order of the changes: once the last object changed
    // is on disk, all are.
    AttributeValues sentinel;
    sentinel.emplace("id", AttributeValue("last"));
    // A playlist of its own lets the poll below look for this one object instead of fetching all
    // 50,000 each time.
    sentinel.emplace("playlist", AttributeValue("sentinel"));
    objects.push_back(document->insert(entity, sentinel, owner));
    objects.back()->setValueForKey("done", AttributeValue(std::int64_t(1)));
    Base::DbPredicate const last("playlist", "sentinel", 0);
    while (document->fetch(entity, last, boost::weak_ptr<void const>()).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    subject += seconds(Clock::now() - start);
    owner.reset();
    objects.clear();
    // Taken before the reset, since afterwards no pointer is left to make it from. The wait must
    // finish before dir deletes the directory at the end of the round.
    boost::weak_ptr<Base::Document> weak = document;
    document.reset();
    waitUntilClosed(weak, dir.db("store"));
  }
  report(state, subject, baseline);
}
BENCHMARK(BM_DocumentInsertAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Times parsing alone: the reader is set up before the clock starts and serves all records.
double jsoncppParse() {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Clock::time_point const start = Clock::now();
  for (auto const& record : rawRecords()) {
    // A fresh root per record, so building and freeing each tree are both counted.
    Json::Value root;
    reader->parse(record.second.data(),
                  record.second.data() + record.second.size(), &root, nullptr);
    benchmark::DoNotOptimize(root);
  }
  return seconds(Clock::now() - start);
}

void BM_DocumentLoad(benchmark::State& state) {
  ScratchDir dir;
  std::string const path = dir.db("store");
  {
    leveldb::DB* db = nullptr;
    leveldb::DB::Open(rawOptions(), path, &db);
    std::unique_ptr<leveldb::DB> owned(db);
    for (auto const& record : rawRecords())
      db->Put(leveldb::WriteOptions(), record.first, record.second);
    // Moves the puts from the log into sorted table files, so no measured open has to replay them.
    // The enclosing block then closes the database, releasing its lock for the rounds below.
    db->CompactRange(nullptr, nullptr);
  }
  Base::EntityDescription const entity = songEntity();
  double subject = 0, baseline = 0, parsing = 0;
  for (auto _ : state) {
    // Scan, parse and load run next to each other in each round, so a change in the machine's load
    // affects all three alike.
    baseline += rawScan(path);
    parsing += jsoncppParse();
    boost::shared_ptr<void const> owner = boost::make_shared<int>(0);
    Clock::time_point const start = Clock::now();
    boost::shared_ptr<Base::Document> document = Base::Document::create(model());
    document->open(path);
    Base::Document::Objects objects =
        document->fetch(entity, Base::DbPredicate("playlist", "all", 0), owner);
    subject += seconds(Clock::now() - start);
    // A wrong count would make the time meaningless, so the run stops. The check sits outside the
    // measured time.
    if (objects.size() != std::size_t(recordCount)) std::abort();
    owner.reset();
    objects.clear();
    boost::weak_ptr<Base::Document> weak = document;
    document.reset();
    // The next round's rawScan opens the same path, which it can't do while this document still
    // holds the lock.
    waitUntilClosed(weak, path);
  }
  report(state, subject, baseline);
  // Uses the same baseline as ratio, so the two compare directly: with a scan of 0.1 s, parsing of
  // 0.4 s and a load of 0.6 s, they are 4 and 6.
  state.counters["jsoncpp_ratio"] = parsing / baseline;
}
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
