/*
 * Support code for tests of the LevelDB object store: a two-entity schema, direct access to
 * database files and injected write failures. The raw helpers open a database themselves, and
 * LevelDB lets a database be open only once at a time, so a path used by a document must go
 * through releaseDocument before rawEntries or putRawEntries. LogCapture and FailingEnv install a
 * static hook when constructed and take it out when destroyed, so their scope sets how long they
 * act.
 */
#include "tests/store/store_test_util.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <atomic>

#include <leveldb/db.h>
#include <leveldb/env.h>

#include "core/store/attribute_description.h"
#include "core/store/persistent_store_leveldb.h"
#include "core/store/relationship_description.h"

namespace StoreTest {

namespace {

Base::EntityDescription::Attributes idAttribute() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::EntityDescription::Attributes attributes;
  attributes.insert(id);
  return attributes;
}

}  // namespace

Base::EntityDescription songEntity() {
  Base::EntityDescription::Relationships relationships;
  // The destination is given by name, so either entity can be described before the other exists.
  relationships.insert(Base::RelationshipDescription(
      "playlist", Base::RelationshipDescription::ToOne, "Playlist"));
  return Base::EntityDescription("Song", idAttribute(), relationships);
}

Base::EntityDescription playlistEntity() {
  Base::EntityDescription::Relationships relationships;
  relationships.insert(Base::RelationshipDescription(
      "songs", Base::RelationshipDescription::ToMany, "Song"));
  return Base::EntityDescription("Playlist", idAttribute(), relationships);
}

Base::ManagedObjectModel songModel() {
  Base::ManagedObjectModel::Entities entities;
  entities.insert(songEntity());
  entities.insert(playlistEntity());
  return Base::ManagedObjectModel(entities);
}

ScratchDir::ScratchDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tulk-store-XXXXXX").string();
  // mkdtemp replaces the X's in place and so needs a writable buffer. ASSERT_ macros do not work
  // in a constructor, hence ADD_FAILURE.
  if (!mkdtemp(&pattern[0])) ADD_FAILURE() << "mkdtemp failed";
  _path = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports file errors instead of throwing, and an exception
  // leaving a destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::string ScratchDir::db(std::string const& name) const {
  return _path + "/" + name;
}

std::map<std::string, std::string> rawEntries(std::string const& path) {
  std::map<std::string, std::string> entries;
  leveldb::DB* db = nullptr;
  // Default options do not create a missing database, so a wrong path is a test failure and not
  // just an empty map.
  leveldb::Status const status = leveldb::DB::Open(leveldb::Options(), path, &db);
  EXPECT_TRUE(status.ok()) << status.ToString();
  if (!status.ok()) return entries;
  std::unique_ptr<leveldb::DB> owned(db);
  // Declared after owned and so destroyed before it: LevelDB needs its iterators deleted before
  // the database.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next())
    entries[it->key().ToString()] = it->value().ToString();
  return entries;
}

void putRawEntries(std::string const& path,
                   std::map<std::string, std::string> const& entries) {
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  leveldb::Status const status = leveldb::DB::Open(options, path, &db);
  // A failed ASSERT_ leaves only this function; the calling test runs on.
  ASSERT_TRUE(status.ok()) << status.ToString();
  std::unique_ptr<leveldb::DB> owned(db);
  for (auto const& entry : entries)
    ASSERT_TRUE(db->Put(leveldb::WriteOptions(), entry.first, entry.second).ok());
}

void releaseDocument(boost::shared_ptr<Base::Document>& document,
                     std::string const& path) {
  // expired() turns true when the last reference goes, which is before the destructor has
  // finished.
  boost::weak_ptr<Base::Document> weak = document;
  document.reset();
  ASSERT_TRUE(eventually([&] { return weak.expired(); }));
  // The destructor may still be closing the database on the executor's
  // thread; LevelDB's lock tells when it is done.
  ASSERT_TRUE(eventually([&] {
    // A successful probe is closed at once so the caller can open the path. Where no database
    // exists the probe keeps failing until the timeout.
    leveldb::DB* db = nullptr;
    leveldb::Options options;
    if (!leveldb::DB::Open(options, path, &db).ok()) return false;
    delete db;
    return true;
  }));
}

bool eventually(boost::function<bool()> const& condition,
                std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the clock, so the condition runs at least once and once more after the last
    // sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

LogCapture::LogCapture() {
  _previous = Base::LogStream::setSink([this](std::string const& line) {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.push_back(line);
  });
}

// Nested captures must end in reverse order. If the outer one went first, the inner one would put
// back a sink that points to a destroyed object.
LogCapture::~LogCapture() { Base::LogStream::setSink(_previous); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _lines;
}

int LogCapture::count(std::string const& fragment) const {
  std::lock_guard<std::mutex> lock(_mutex);
  // Counts lines, not occurrences: a line holding the fragment twice adds one.
  int n = 0;
  for (std::string const& line : _lines)
    if (line.find(fragment) != std::string::npos) ++n;
  return n;
}

class FailingEnv::Env : public leveldb::EnvWrapper {
 public:
  Env() : leveldb::EnvWrapper(leveldb::Env::Default()), _failing(false) {}

  leveldb::Status NewWritableFile(std::string const& name,
                                  leveldb::WritableFile** result) override {
    leveldb::Status const status = target()->NewWritableFile(name, result);
    // The wrapper takes ownership of the real file. Opening still succeeds while failing is set;
    // only appends fail.
    if (status.ok()) *result = new File(*result, _failing);
    return status;
  }

  leveldb::Status NewAppendableFile(std::string const& name,
                                    leveldb::WritableFile** result) override {
    leveldb::Status const status = target()->NewAppendableFile(name, result);
    if (status.ok()) *result = new File(*result, _failing);
    return status;
  }

  // Atomic because LevelDB also writes from its background thread while the test flips the flag.
  std::atomic<bool> _failing;

 private:
  class File : public leveldb::WritableFile {
   public:
    File(leveldb::WritableFile* file, std::atomic<bool>& failing)
        : _file(file), _failing(failing) {}
    leveldb::Status Append(leveldb::Slice const& data) override {
      // Read at each append, so setFailing also affects files that are already open.
      if (_failing) return leveldb::Status::IOError("simulated disk failure");
      return _file->Append(data);
    }
    leveldb::Status Close() override { return _file->Close(); }
    leveldb::Status Flush() override { return _file->Flush(); }
    leveldb::Status Sync() override { return _file->Sync(); }

   private:
    std::unique_ptr<leveldb::WritableFile> _file;
    // Refers into the Env, which must outlive its files.
    std::atomic<bool>& _failing;
  };
};

FailingEnv::FailingEnv() : _env(new Env) {
  Base::PersistentStoreLeveldb::setEnvForTesting(_env.get());
}

FailingEnv::~FailingEnv() {
  // Runs before _env is freed, so later stores do not pick up a dangling pointer. Stores opened on
  // this Env must be closed by now.
  Base::PersistentStoreLeveldb::setEnvForTesting(nullptr);
}

void FailingEnv::setFailing(bool failing) { _env->_failing = failing; }

boost::shared_ptr<void const> makeOwner() {
  return boost::make_shared<int>(0);
}

}  // namespace StoreTest
