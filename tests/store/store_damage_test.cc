// A damaged database never opens as an empty or shrunken one in silence:
// each kind of damage ends in a log line and a repair, and the store then
// holds every record that LevelDB's own repair recovers from the same
// damaged files.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <leveldb/options.h>

#include "core/base/serial_executor.h"
#include "core/store/managed_object_origin.h"
#include "core/store/persistent_store.h"
#include "core/store/record_reader.h"
#include "tests/store/store_test_util.h"

namespace {

namespace fs = std::filesystem;
using Base::AttributeValue;
using Base::AttributeValues;
using Base::DbPredicate;
using Base::PersistentStore;
using StoreTest::rawEntries;

typedef std::map<std::string, std::string> Entries;

std::vector<fs::path> filesEndingIn(std::string const& folder,
                                    std::string const& suffix) {
  std::vector<fs::path> found;
  for (auto const& entry : fs::directory_iterator(folder)) {
    std::string const name = entry.path().filename().string();
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

fs::path largest(std::vector<fs::path> const& files) {
  fs::path best;
  for (fs::path const& file : files)
    if (best.empty() || fs::file_size(file) > fs::file_size(best)) best = file;
  return best;
}

// Overwrites count bytes in the middle of the file, keeping its size.
void garble(fs::path const& file, std::size_t count) {
  std::uintmax_t const size = fs::file_size(file);
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(size / 2 - count / 2));
  out << std::string(count, '\x5a');
}

struct Damage {
  char const* name;
  void (*apply)(std::string const& path);
  bool allSurvive;   // LevelDB's repair gets every record back
  bool seenByRead;   // only a read notices; the next open repairs
};

Damage const kDamages[] = {
    {"missing CURRENT",
     [](std::string const& path) { fs::remove(path + "/CURRENT"); }, true, false},
    {"garbled MANIFEST",
     [](std::string const& path) {
       for (fs::path const& file : filesEndingIn(path, ""))
         if (file.filename().string().rfind("MANIFEST-", 0) == 0)
           std::ofstream(file, std::ios::trunc) << "not a manifest";
     },
     true, false},
    {"table cut in half",
     [](std::string const& path) {
       fs::path const table = largest(filesEndingIn(path, ".ldb"));
       fs::resize_file(table, fs::file_size(table) / 2);
     },
     false, false},
    {"table missing",
     [](std::string const& path) { fs::remove(largest(filesEndingIn(path, ".ldb"))); },
     false, false},
    {"table garbled in the middle",
     [](std::string const& path) { garble(largest(filesEndingIn(path, ".ldb")), 64); },
     false, true},
    {"log garbled in the middle",
     [](std::string const& path) { garble(largest(filesEndingIn(path, ".log")), 64); },
     false, false},
};

class StoreDamageTest : public ::testing::Test {
 protected:
  StoreDamageTest()
      : _path(_dir.db()), _executor(boost::make_shared<Base::SerialExecutor>()) {}

  // Three sessions of 400 songs each, so that the first two sit in table
  // files and the last one in the log.
  void fill() {
    for (int session = 0; session < 3; ++session) {
      boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
      ASSERT_TRUE(store->open());
      for (int i = 0; i < 400; ++i) {
        AttributeValues values;
        std::string const id = "s" + std::to_string(session * 1000 + i);
        values.emplace("id", AttributeValue(id));
        values.emplace("playlist", AttributeValue(i % 3 ? "all" : "p1"));
        values.emplace("title", AttributeValue(std::string(200, 'a' + i % 26)));
        std::string key;
        ASSERT_TRUE(store->save(Base::ManagedObjectOrigin::create(
                                    StoreTest::songEntity(), _executor,
                                    boost::weak_ptr<Base::Document>(), values),
                                "", &key));
      }
    }
    ASSERT_EQ(2u, filesEndingIn(_path, ".ldb").size());
    ASSERT_EQ(1u, filesEndingIn(_path, ".log").size());
    // Read from a copy: opening the database itself would turn its log
    // into a table.
    std::string const copy = _dir.db("copy.db");
    fs::remove_all(copy);
    fs::copy(_path, copy);
    _all = rawEntries(copy);
    ASSERT_EQ(1200u, _all.size());
  }

  // What LevelDB's repair recovers from a copy of the damaged files, with
  // the store's options.
  Entries repairedCopy() {
    std::string const copy = _dir.db("copy.db");
    fs::remove_all(copy);
    fs::copy(_path, copy);
    leveldb::Options options;
    options.paranoid_checks = true;
    options.compression = leveldb::kNoCompression;
    leveldb::Status const status = leveldb::RepairDB(copy, options);
    EXPECT_TRUE(status.ok()) << status.ToString();
    return rawEntries(copy);
  }

  std::size_t fetchAll() {
    boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
    EXPECT_TRUE(store->open());
    return store->fetch(StoreTest::songEntity(), DbPredicate(), _executor, nullptr).size();
  }

  StoreTest::ScratchDir _dir;
  std::string const _path;
  boost::shared_ptr<Base::IExecutor> _executor;
  Entries _all;
};

TEST_F(StoreDamageTest, EachDamageIsLoggedAndRepairedKeepingWhatRepairRecovers) {
  for (Damage const& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(_path);
    fill();
    if (HasFatalFailure()) return;
    damage.apply(_path);
    Entries const recoverable = repairedCopy();
    if (damage.allSurvive) {
      EXPECT_EQ(_all, recoverable);
    } else {
      EXPECT_LT(recoverable.size(), _all.size());
      EXPECT_GT(recoverable.size(), 0u);
    }

    StoreTest::LogCapture log;
    std::size_t fetched = fetchAll();
    if (damage.seenByRead) {
      // The read meets the damage, reports it and leaves the repair to the
      // next open.
      EXPECT_EQ(1, log.count("error reading db: ")) << ::testing::PrintToString(log.lines());
      EXPECT_EQ(1, log.count("repairing at the next open"));
      EXPECT_EQ(0, log.count("successfully repaired"));
      fetched = fetchAll();
    }
    EXPECT_EQ(1, log.count("error opening db: ")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(1, log.count("successfully repaired, continuing"));
    EXPECT_EQ(recoverable, rawEntries(_path));
    // Repair may bring back a record garbled beyond reading; such records
    // are skipped, each with its log line, as any unreadable record is.
    std::size_t readable = 0;
    for (auto const& entry : recoverable) {
      AttributeValues values;
      readable += Base::RecordReader().read(entry.second.data(),
                                            entry.second.data() + entry.second.size(),
                                            &values) == Base::RecordReader::Read;
    }
    EXPECT_EQ(readable, fetched);
    EXPECT_FALSE(fs::exists(_path + "/REPAIR-PENDING"));

    // Repaired once: the next open is quiet.
    StoreTest::LogCapture quiet;
    EXPECT_EQ(readable, fetchAll());
    EXPECT_EQ(static_cast<int>(quiet.lines().size()), quiet.count("skipping stored record "))
        << ::testing::PrintToString(quiet.lines());
  }
}

TEST_F(StoreDamageTest, ANewDatabaseIsMadeOnlyWhereThereIsNone) {
  // A missing folder, an empty one and one holding only foreign files get a
  // new database without a word.
  for (char const* foreign : {"", "notes.txt"}) {
    fs::remove_all(_path);
    if (*foreign) {
      fs::create_directories(_path);
      std::ofstream(_path + "/" + foreign) << "x";
    }
    StoreTest::LogCapture log;
    boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
    EXPECT_TRUE(store->open());
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
  }
}

TEST_F(StoreDamageTest, TheDatabaseFolderIsPrivate) {
  // Whatever the umask lets through, the folder is the user's alone; one
  // made open by an earlier version is closed.
  mode_t const previous = ::umask(022);
  {
    boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
    EXPECT_TRUE(store->open());
  }
  fs::create_directories(_dir.db("open.db"));
  fs::permissions(_dir.db("open.db"), fs::perms::all);
  {
    boost::shared_ptr<PersistentStore> store = PersistentStore::create(_dir.db("open.db"));
    EXPECT_TRUE(store->open());
  }
  ::umask(previous);
  for (std::string const& folder : {_path, _dir.db("open.db")}) {
    struct stat status;
    ASSERT_EQ(0, ::stat(folder.c_str(), &status)) << folder;
    EXPECT_EQ(0700u, status.st_mode & 0777u) << folder;
  }
}

}  // namespace
