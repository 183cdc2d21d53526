/*
 * Runs the LevelDB-backed store against real databases in a scratch folder and checks keys, bytes,
 * log lines and failure states. Most cases either seed raw entries and read them through the
 * store, or save through the store and compare the raw entries afterwards. LevelDB lets one handle
 * hold a database at a time, so a test has to drop its store before it looks at the folder
 * directly or opens it again. The fixture supplies the path and the executor that the origins
 * share. A derived fixture builds a database of many table files, for reads that are split into
 * slices and for damage inside one table.
 */
#include "core/store/persistent_store_leveldb.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <leveldb/options.h>

#include "core/base/serial_executor.h"
#include "core/store/managed_object_origin.h"
#include "tests/store/store_test_util.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::DbPredicate;
using Base::EntityDescription;
using Base::ManagedObjectOrigin;
using Base::OpenFailure;
using Base::PersistentStore;
using StoreTest::playlistEntity;
using StoreTest::songEntity;

// Builds just the two values that a song's key is made of; tests add the others with emplace,
// which leaves a name that is already present as it was.
AttributeValues song(std::string const& id, std::string const& playlist) {
  AttributeValues values;
  values.emplace("id", AttributeValue(id));
  values.emplace("playlist", AttributeValue(playlist));
  return values;
}

AttributeValues playlist(std::string const& id) {
  AttributeValues values;
  values.emplace("id", AttributeValue(id));
  return values;
}

// Gives the same bytes a save produces for these two values, members in name order and a newline
// at the end. Nothing is escaped, so the arguments must not contain quotes or backslashes.
std::string record(std::string const& id, std::string const& playlist) {
  return "{\"id\":\"" + id + "\",\"playlist\":\"" + playlist + "\"}\n";
}

// Makes a folder and the files in it refuse writes for real while alive:
// without write permission, or for a user whom permissions do not stop
// (root), immutable. made() is false where neither works (a file system
// without the attribute, a user without the capability).
class UnwritableFolder {
 public:
  // The listing is complete before the first path is changed, and it goes one level deep, which
  // covers a database folder without subfolders.
  explicit UnwritableFolder(std::string const& folder) {
    for (auto const& entry : std::filesystem::directory_iterator(folder))
      _paths.push_back(entry.path().string());
    // The folder goes last, so that it is closed after its files and, as the destructor walks
    // backwards, opened again before them.
    _paths.push_back(folder);
    for (std::string const& path : _paths) change(path, true);
    // The proof: a new file cannot be made.
    int const fd = ::open((folder + "/probe").c_str(), O_WRONLY | O_CREAT, 0600);
    // The probe decides, not the results of the single changes: those calls can fail silently, and
    // a user with extra rights may still write.
    _made = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      // The probe got through, so it must go again; otherwise a stray file would be left among the
      // database's own.
      std::remove((folder + "/probe").c_str());
    }
  }
  // Runs on every way out of the scope, a skipped test included, so the scratch folder can be
  // written to and deleted afterwards.
  ~UnwritableFolder() {
    for (auto it = _paths.rbegin(); it != _paths.rend(); ++it) change(*it, false);
  }
  bool made() const { return _made; }

 private:
  // Applies or lifts the refusal for one path. Failures are passed over, since the constructor's
  // probe shows whether the whole had an effect.
  static void change(std::string const& path, bool refuse) {
    if (::geteuid() != 0) {
      // A folder keeps its execute bit (0500, not 0400), because without it the files inside could
      // not be reached at all and an open would fail for another reason than a refused write.
      bool const folder = std::filesystem::is_directory(path);
      ::chmod(path.c_str(), refuse ? (folder ? 0500 : 0400) : (folder ? 0700 : 0600));
      return;
    }
    // Read access is enough for the flag calls, and it is still granted on an immutable file,
    // which is what lets the destructor lift the flag again.
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    int flags = 0;
    // The flags are read first and written back with one bit changed, so that other attributes of
    // the file survive.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = refuse ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::vector<std::string> _paths;
  bool _made = false;
};

class PersistentStoreTest : public ::testing::Test {
 protected:
  // The path is taken from the scratch folder, so _dir has to stay declared before _path: members
  // are initialised in order of declaration.
  PersistentStoreTest()
      : _path(_dir.db()), _executor(boost::make_shared<Base::SerialExecutor>()) {}

  // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns one. After a failed open the caller still gets the store.
  boost::shared_ptr<PersistentStore> openStore() {
    boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
    EXPECT_TRUE(store->open());
    return store;
  }

  // The document pointer is empty: these origins belong to no document, and the tests call save
  // and remove themselves.
  boost::shared_ptr<ManagedObjectOrigin> origin(EntityDescription const& entity,
                                                AttributeValues const& values) {
    return ManagedObjectOrigin::create(entity, _executor,
                                       boost::weak_ptr<Base::Document>(), values);
  }

  // Saves the objects and closes the store.
  void saveAll(EntityDescription const& entity,
               std::vector<AttributeValues> const& objects) {
    // The local store is the last owner, so returning from here closes the database and frees it
    // for the next open or raw read.
    boost::shared_ptr<PersistentStore> store = openStore();
    for (AttributeValues const& values : objects) {
      std::string key;
      // A failed ASSERT leaves this helper but not the test that called it, which goes on with
      // fewer records.
      ASSERT_TRUE(store->save(origin(entity, values), "", &key));
    }
  }

  // Joins each record's identity and its key, as in "s1@Song/all/s1", so one comparison covers
  // content, key and order. Every fetched record needs an "id", as at() throws without one.
  std::vector<std::string> fetchedIds(PersistentStore& store,
                                      EntityDescription const& entity,
                                      DbPredicate const& predicate) {
    std::vector<std::string> ids;
    for (auto const& origin : store.fetch(entity, predicate, _executor, nullptr))
      ids.push_back(origin->values().at("id").toString() + "@" +
                    origin->storedKey());
    return ids;
  }

  StoreTest::ScratchDir _dir;
  std::string const _path;
  boost::shared_ptr<Base::IExecutor> _executor;
};

// A key is the entity's name, the parent's identity and the object's own identity, joined by
// slashes. The store is never opened here, so keyFor must work from its arguments alone.
TEST_F(PersistentStoreTest, KeysFollowEntityParentIdentity) {
  boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
  // Used below as a song: it has an id but no "playlist" value, which leaves the middle part of
  // the key empty.
  AttributeValues noParent = playlist("s1");
  AttributeValues zeroParent = song("s1", "");
  // An integer 0 counts as no parent, so the key is "Song//s1" and not "Song/0/s1".
  zeroParent.at("playlist") = AttributeValue(std::int64_t(0));
  AttributeValues slashes = song("a/b", "p/q");
  AttributeValues numericId;
  numericId.emplace("id", AttributeValue(std::int64_t(77)));
  numericId.emplace("playlist", AttributeValue("all"));

  // With two to-one relationships there is no single parent to name, so the middle part stays
  // empty even though "playlist" has a value.
  EntityDescription::Relationships twoParents;
  twoParents.insert(Base::RelationshipDescription("playlist", 1, "Playlist"));
  twoParents.insert(Base::RelationshipDescription("album", 1, "Album"));
  EntityDescription const twoParentSong("Song", songEntity().attributes(),
                                        twoParents);
  // No attributes means no key attribute. An empty key is then the answer, the same as for an
  // object that lacks the value.
  EntityDescription const noKey("Song", {}, songEntity().relationships());

  struct {
    char const* name;
    EntityDescription entity;
    AttributeValues values;
    std::string key;
  } const cases[] = {
      {"playlist", playlistEntity(), playlist("p1"), "Playlist//p1"},
      {"library song", songEntity(), song("s1", "all"), "Song/all/s1"},
      {"song entry", songEntity(), song("s1", "p1"), "Song/p1/s1"},
      {"song without playlist", songEntity(), noParent, "Song//s1"},
      {"integer 0 parent", songEntity(), zeroParent, "Song//s1"},
      {"slashes unescaped", songEntity(), slashes, "Song/p/q/a/b"},
      {"numeric identity", songEntity(), numericId, "Song/all/77"},
      {"two to-one relationships", twoParentSong, song("s1", "p1"), "Song//s1"},
      {"no key attribute value", songEntity(), AttributeValues(), ""},
      {"entity without key attribute", noKey, song("s1", "p1"), ""},
  };
  // The "slashes unescaped" case shows that a key cannot be split back into its parts: parent
  // "p/q" and id "a/b" give "Song/p/q/a/b", which other pairs could give too.
  for (auto const& c : cases)
    EXPECT_EQ(c.key, store->keyFor(c.entity, c.values)) << c.name;
}

TEST_F(PersistentStoreTest, WritesTheWorkedExampleByteForByte) {
  AttributeValues road = playlist("p1");
  road.emplace("name", AttributeValue("Road"));
  AttributeValues blue = song("s1", "p1");
  blue.emplace("title", AttributeValue("Blue"));
  blue.emplace("playCount", AttributeValue(std::int64_t(12)));
  AttributeValues library = blue;
  // Assigned through at(), since emplace would keep the "p1" copied from blue. The same song id
  // under another parent is a second record with its own key.
  library.at("playlist") = AttributeValue("all");
  saveAll(playlistEntity(), {road});
  saveAll(songEntity(), {blue, library});

  std::map<std::string, std::string> const expected = {
      {"Playlist//p1", "{\"id\":\"p1\",\"name\":\"Road\"}\n"},
      {"Song/all/s1",
       "{\"id\":\"s1\",\"playCount\":12,\"playlist\":\"all\",\"title\":\"Blue\"}\n"},
      {"Song/p1/s1",
       "{\"id\":\"s1\",\"playCount\":12,\"playlist\":\"p1\",\"title\":\"Blue\"}\n"},
  };
  // Members come out in name order whatever order they were added in: playCount was added last but
  // stands right after id.
  EXPECT_EQ(expected, StoreTest::rawEntries(_path));
}

// Each value as the only member besides the identifying ones, read back as
// raw bytes from the database.
TEST_F(PersistentStoreTest, WritesEachKindOfValueByteForByte) {
  struct {
    AttributeValue value;
    // A float is written with the digits of its value widened to double, so 0.1f becomes
    // 0.1000000014901161. Control characters are escaped, while the slash and bytes from 0x7f up
    // pass unchanged even where they are not valid UTF-8, such as 0xFF. A string ends at its first
    // NUL: eight bytes of "cut\0here" are stored as "cut".
    std::string text;
  } const cases[] = {
      {AttributeValue(std::int64_t(0)), "0"},
      {AttributeValue(std::int64_t(-42)), "-42"},
      {AttributeValue(std::int64_t(9223372036854775807LL)), "9223372036854775807"},
      {AttributeValue(2.5f), "2.50"},
      {AttributeValue(-1.5f), "-1.50"},
      {AttributeValue(3.0f), "3.0"},
      {AttributeValue(0.0f), "0.0"},
      {AttributeValue(0.1f), "0.1000000014901161"},
      {AttributeValue(1e20f), "1.000000020040877e+20"},
      {AttributeValue("q\"b\\t\t\x01\x1b\n"), "\"q\\\"b\\\\t\\t\\u0001\\u001B\\n\""},
      {AttributeValue("/\x7f\x80\xC3\xA9\xFF"), "\"/\x7f\x80\xC3\xA9\xFF\""},
      {AttributeValue(std::string("cut\0here", 8)), "\"cut\""},
  };
  std::vector<AttributeValues> objects;
  std::map<std::string, std::string> expected;
  for (std::size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
    std::string const id = "s" + std::to_string(i);
    AttributeValues values = song(id, "all");
    // The name "v" sorts after "id" and "playlist", which is why the expected text can put it
    // last.
    values.emplace("v", cases[i].value);
    objects.push_back(values);
    expected["Song/all/" + id] = "{\"id\":\"" + id +
                                 "\",\"playlist\":\"all\",\"v\":" +
                                 cases[i].text + "}\n";
  }
  saveAll(songEntity(), objects);
  EXPECT_EQ(expected, StoreTest::rawEntries(_path));
}

TEST_F(PersistentStoreTest, FetchByParentStopsAtTheSlash) {
  // The neighbours are picked to catch a loose prefix: "all2" begins with "all", "al" is a
  // beginning of it, and "Songs" begins with "Song".
  StoreTest::putRawEntries(
      _path, {{"Playlist//p1", "{\"id\":\"p1\"}"},
              {"Playlist//p2", "{\"id\":\"p2\"}"},
              {"Song//s0", "{\"id\":\"s0\"}"},
              {"Song/all/s1", record("s1", "all")},
              {"Song/all/s2", record("s2", "all")},
              {"Song/all2/s3", record("s3", "all2")},
              {"Song/al/s4", record("s4", "al")},
              {"Songs/all/x", record("x", "all")}});
  boost::shared_ptr<PersistentStore> store = openStore();
  struct {
    EntityDescription entity;
    DbPredicate predicate;
    std::vector<std::string> ids;
  } const cases[] = {
      {songEntity(), DbPredicate("playlist", "all", 0),
       {"s1@Song/all/s1", "s2@Song/all/s2"}},
      {songEntity(), DbPredicate("playlist", "all2", 0), {"s3@Song/all2/s3"}},
      {songEntity(), DbPredicate("playlist", "", 0), {"s0@Song//s0"}},
      {songEntity(), DbPredicate("album", "all", 0),
       {"s0@Song//s0", "s4@Song/al/s4", "s1@Song/all/s1", "s2@Song/all/s2",
        "s3@Song/all2/s3"}},
      {songEntity(), DbPredicate(),
       {"s0@Song//s0", "s4@Song/al/s4", "s1@Song/all/s1", "s2@Song/all/s2",
        "s3@Song/all2/s3"}},
      {playlistEntity(), DbPredicate(), {"p1@Playlist//p1", "p2@Playlist//p2"}},
      {playlistEntity(), DbPredicate("songs", "p1", 0),
       {"p1@Playlist//p1", "p2@Playlist//p2"}},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.ids, fetchedIds(*store, c.entity, c.predicate))
        << c.entity.name() << " " << c.predicate.key() << "="
        << c.predicate.value();
  }
}

TEST_F(PersistentStoreTest, SkipsUnreadableRecordsWithOneLogLineEach) {
  // The three bad records cover both kinds of failure: b is cut off JSON, while c and d parse but
  // are an array and a string. The good ones stand on both sides, so a fetch that stopped at the
  // first bad record would miss e.
  StoreTest::putRawEntries(_path, {{"Song/all/a", record("a", "all")},
                                   {"Song/all/b", "{\"id\":\"b\","},
                                   {"Song/all/c", "[\"c\"]"},
                                   {"Song/all/d", "\"d\""},
                                   {"Song/all/e", record("e", "all")}});
  boost::shared_ptr<PersistentStore> store = openStore();
  // Capturing starts after the open, so the exact line count below covers the fetch alone.
  StoreTest::LogCapture log;
  EXPECT_EQ((std::vector<std::string>{"a@Song/all/a", "e@Song/all/e"}),
            fetchedIds(*store, songEntity(), DbPredicate()));
  EXPECT_EQ(3u, log.lines().size());
  EXPECT_EQ(1, log.count("Song/all/b: not valid JSON"));
  EXPECT_EQ(1, log.count("Song/all/c: not a JSON object"));
  EXPECT_EQ(1, log.count("Song/all/d: not a JSON object"));
  // Left in the database.
  store.reset();
  EXPECT_EQ(5u, StoreTest::rawEntries(_path).size());
}

TEST_F(PersistentStoreTest, SaveMovesARecordWhoseKeyChanged) {
  boost::shared_ptr<PersistentStore> store = openStore();
  boost::shared_ptr<ManagedObjectOrigin> entry = origin(songEntity(), song("s1", "p1"));
  std::string key;
  ASSERT_TRUE(store->save(entry, "", &key));
  EXPECT_EQ("Song/p1/s1", key);
  entry->setValueForKey("playlist", AttributeValue("p2"));
  entry->attributesSync();  // the write has reached the origin
  // The old key goes in and the new key comes back through the same variable. The record must
  // leave "Song/p1/s1", or the song would be in both playlists.
  ASSERT_TRUE(store->save(entry, key, &key));
  EXPECT_EQ("Song/p2/s1", key);
  entry->setValueForKey("title", AttributeValue("Blue"));
  entry->attributesSync();
  // Here the old and the new key are equal, so the save has to overwrite in place; deleting the
  // old key after writing would lose the record.
  ASSERT_TRUE(store->save(entry, key, &key));
  store.reset();
  std::map<std::string, std::string> const expected = {
      {"Song/p2/s1", "{\"id\":\"s1\",\"playlist\":\"p2\",\"title\":\"Blue\"}\n"}};
  EXPECT_EQ(expected, StoreTest::rawEntries(_path));
}

TEST_F(PersistentStoreTest, RemoveDeletesTheRecordAndItsChildrenOneLevelDeep) {
  // The prefix for the children needs its closing slash: "Song/p1" alone would also match the song
  // of p10. "Song//p1" has the playlist's identity as its own id, not as its parent, and has to
  // stay.
  StoreTest::putRawEntries(
      _path, {{"Playlist//p1", "{\"id\":\"p1\"}"},
              {"Playlist//p10", "{\"id\":\"p10\"}"},
              {"Song/p1/s1", record("s1", "p1")},
              {"Song/p1/s2", record("s2", "p1")},
              {"Song/p10/s1", record("s1", "p10")},
              {"Song/all/s1", record("s1", "all")},
              {"Song//p1", record("p1", "")}});
  boost::shared_ptr<PersistentStore> store = openStore();
  ASSERT_TRUE(store->remove(origin(playlistEntity(), playlist("p1")), "Playlist//p1"));
  store.reset();
  std::map<std::string, std::string> const entries = StoreTest::rawEntries(_path);
  std::vector<std::string> keys;
  for (auto const& entry : entries) keys.push_back(entry.first);
  EXPECT_EQ((std::vector<std::string>{"Playlist//p10", "Song//p1", "Song/all/s1",
                                      "Song/p10/s1"}),
            keys);
}

TEST_F(PersistentStoreTest, RemoveWithoutIdentityLeavesOtherRecords) {
  // Without an identity the prefix for children would be "Song//", which holds every song that has
  // no parent. Removing this playlist must therefore take its own record and leave "Song//s1"
  // alone.
  StoreTest::putRawEntries(_path, {{"Playlist//", "{\"name\":\"x\"}"},
                                   {"Playlist//p1", "{\"id\":\"p1\"}"},
                                   {"Song//s1", record("s1", "")},
                                   {"Song/all/s2", record("s2", "all")}});
  boost::shared_ptr<PersistentStore> store = openStore();
  AttributeValues nameless;
  nameless.emplace("name", AttributeValue("x"));
  StoreTest::LogCapture log;
  EXPECT_TRUE(store->remove(origin(playlistEntity(), nameless), "Playlist//"));
  EXPECT_EQ(1, log.count("without its key value"));
  store.reset();
  EXPECT_EQ(3u, StoreTest::rawEntries(_path).size());
  EXPECT_EQ(0u, StoreTest::rawEntries(_path).count("Playlist//"));
}

TEST_F(PersistentStoreTest, RepairsADamagedDatabase) {
  saveAll(songEntity(), {song("s1", "all"), song("s2", "p1")});
  for (auto const& file : std::filesystem::directory_iterator(_path)) {
    // LevelDB's CURRENT file now names a manifest that is gone, so a plain open fails while the
    // records themselves are still intact in the other files.
    if (file.path().filename().string().rfind("MANIFEST-", 0) == 0)
      std::filesystem::remove(file.path());
  }
  StoreTest::LogCapture log;
  boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
  ASSERT_TRUE(store->open());
  std::vector<std::string> const lines = log.lines();
  // Exactly two lines: the failed open and the successful repair, in that order.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0u, lines[0].find("error opening db: ")) << lines[0];
  EXPECT_EQ("successfully repaired, continuing", lines[1]);
  EXPECT_EQ((std::vector<std::string>{"s1@Song/all/s1", "s2@Song/p1/s2"}),
            fetchedIds(*store, songEntity(), DbPredicate()));
}

TEST_F(PersistentStoreTest, ReportsADatabaseItCannotOpen) {
  // A regular file sits where the database folder should be, so neither the open nor the repair
  // can succeed.
  std::ofstream(_dir.db("file")) << "not a directory";
  StoreTest::LogCapture log;
  boost::shared_ptr<PersistentStore> store =
      PersistentStore::create(_dir.db("file"));
  EXPECT_FALSE(store->open());
  std::vector<std::string> const lines = log.lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0u, lines[0].find("error opening db: ")) << lines[0];
  EXPECT_EQ(0u, lines[1].find("error repairing db: ")) << lines[1];
  // A store whose open failed answers a fetch with an empty result.
  EXPECT_TRUE(store->fetch(songEntity(), DbPredicate(), _executor, nullptr).empty());
}

TEST_F(PersistentStoreTest, DoesNotRepairADatabaseInUse) {
  saveAll(songEntity(), {song("s1", "all")});
  boost::shared_ptr<PersistentStore> first = openStore();
  StoreTest::LogCapture log;
  boost::shared_ptr<PersistentStore> second = PersistentStore::create(_path);
  EXPECT_FALSE(second->open());
  // A database held by another handle is told apart from a damaged one; a repair would work on
  // files that the first store is still using.
  EXPECT_EQ(OpenFailure::kHeld, second->openFailure());
  EXPECT_EQ(1, log.count("error opening db: "));
  EXPECT_EQ(0, log.count("repair")) << testing::PrintToString(log.lines());
  EXPECT_EQ(std::vector<std::string>{"s1@Song/all/s1"},
            fetchedIds(*first, songEntity(), DbPredicate()));
}

// A database in a folder that refuses writes (on the real file system,
// not a stand-in) is sound: its open fails as not writable, nothing is
// repaired or moved aside, and it opens with its records once the folder
// takes writes again.
TEST_F(PersistentStoreTest, DoesNotRepairADatabaseInAFolderThatRefusesWrites) {
  saveAll(songEntity(), {song("s1", "all"), song("s2", "p1")});
  // Taken before the folder is closed, to show later that the failed opens neither added nor
  // removed a file.
  std::size_t const files = std::distance(std::filesystem::directory_iterator(_path),
                                          std::filesystem::directory_iterator());
  boost::shared_ptr<PersistentStore> store = PersistentStore::create(_path);
  StoreTest::LogCapture log;
  {
    // Ends with the inner braces, so the folder takes writes again before the final open.
    UnwritableFolder unwritable(_path);
    if (!unwritable.made()) GTEST_SKIP() << "this file system lets every write through";
    EXPECT_FALSE(store->open());
    EXPECT_EQ(OpenFailure::kNotWritable, store->openFailure());
    // The second failure adds no log line: the count checked below is 1 after two attempts.
    EXPECT_FALSE(store->open());
  }
  EXPECT_EQ(1, log.count("error opening db: ")) << testing::PrintToString(log.lines());
  EXPECT_EQ(0, log.count("repair")) << testing::PrintToString(log.lines());
  EXPECT_EQ(files, static_cast<std::size_t>(std::distance(
                       std::filesystem::directory_iterator(_path),
                       std::filesystem::directory_iterator())));
  // The same store object is used again, so a failed open must leave it able to retry, and success
  // resets the failure to kNone.
  ASSERT_TRUE(store->open());
  EXPECT_EQ(OpenFailure::kNone, store->openFailure());
  EXPECT_EQ((std::vector<std::string>{"s1@Song/all/s1", "s2@Song/p1/s2"}),
            fetchedIds(*store, songEntity(), DbPredicate()));
}

TEST_F(PersistentStoreTest, ReportsFailedWrites) {
  StoreTest::FailingEnv env;
  boost::shared_ptr<PersistentStore> store = openStore();
  boost::shared_ptr<ManagedObjectOrigin> entry = origin(songEntity(), song("s1", "p1"));
  StoreTest::LogCapture log;
  // Switched on after the open, so that the failures hit the save and the remove and not the
  // opening of the database.
  env.setFailing(true);
  std::string key = "unchanged";
  EXPECT_FALSE(store->save(entry, "", &key));
  // The key is handed back on success alone; a caller that keeps its old value still knows where
  // the record is stored.
  EXPECT_EQ("unchanged", key);
  EXPECT_FALSE(store->remove(entry, "Song/p1/s1"));
  EXPECT_EQ(1, log.count("error writing record Song/p1/s1: "));
  EXPECT_EQ(1, log.count("error deleting record Song/p1/s1: "));
  env.setFailing(false);
  EXPECT_TRUE(store->save(entry, "", &key));
  EXPECT_EQ("Song/p1/s1", key);
  store.reset();
  EXPECT_EQ(1u, StoreTest::rawEntries(_path).count("Song/p1/s1"));
}

// A library of some thousands of songs as LevelDB leaves it: written in no
// particular order, compacted into many small table files, with records of
// other entities on both sides of the songs' keys.
class SlicedFetchTest : public PersistentStoreTest {
 protected:
  static int const kSongs = 6000;

  // A skip here also skips the test body. Without a second processor the range is read whole, and
  // the checks on slices would have nothing to look at.
  void SetUp() override {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: read whole";
    leveldb::Options options;
    options.create_if_missing = true;
    // Uncompressed, the repeated letters in the titles keep their full size. About 760 bytes a
    // record times 6000 is some 4.5 MB, which at 256 KiB a file makes well over a dozen tables.
    options.compression = leveldb::kNoCompression;
    options.write_buffer_size = 128 << 10;
    options.max_file_size = 256 << 10;
    leveldb::DB* db = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(options, _path, &db).ok());
    std::vector<int> order(kSongs);
    for (int i = 0; i < kSongs; ++i) order[i] = i;
    // The seed is fixed, so a given standard library writes the songs in the same order on every
    // run.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
      char id[16];
      std::snprintf(id, sizeof id, "s%05d", i);
      std::string const key = std::string("Song/all/") + id;
      std::string const value = "{\"id\":\"" + std::string(id) + "\",\"playlist\":\"all\"," +
                                "\"title\":\"" + std::string(700, 'a' + i % 26) + "\"}\n";
      ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key, value).ok());
      _songKeys.push_back(key);
    }
    // These lie just outside the range: '0' is the byte after '/', so "Song0" is the first
    // possible key past everything that starts with "Song/", and a fetch that included its upper
    // bound would return it.
    for (char const* key : {"Playlist//p1", "Song0", "SongEdit//e1"})
      ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key, record("x", "all")).ok());
    // Null bounds mean the whole key range. This moves the records out of the write buffer into
    // tables, which must happen before the table list is read.
    db->CompactRange(nullptr, nullptr);
    ASSERT_TRUE(db->GetProperty("leveldb.sstables", &_tables));
    // Closes the database, so that the tests can open it through the store.
    delete db;
    // Collected in shuffled order; sorted, they are the order a fetch has to deliver.
    std::sort(_songKeys.begin(), _songKeys.end());
  }

  // The table file whose keys come last, with its smallest key.
  std::pair<std::string, std::string> lastTable() const {
    // Stays a pair of empty strings if no table qualifies, which the caller checks for.
    std::pair<std::string, std::string> last;
    std::istringstream lines(_tables);
    std::string line;
    while (std::getline(lines, line)) {
      unsigned long long number = 0;
      // Table lines start with a space and the file number; headings for the levels and empty
      // lines are passed over.
      if (line.empty() || line[0] != ' ' || std::sscanf(line.c_str(), " %llu:", &number) != 1)
        continue;
      // From a line such as " 12:262144['Song/all/s05800' @ 7 : 1 .. " this cuts out
      // Song/all/s05800, and the number 12 becomes the file name 000012.ldb.
      std::size_t const from = line.find("['") + 2;
      std::string const smallest = line.substr(from, line.find("' @ ", from) - from);
      if (smallest.rfind("Song/", 0) == 0 && smallest > last.second) {
        char name[32];
        std::snprintf(name, sizeof name, "%06llu.ldb", number);
        last = {_path + "/" + name, smallest};
      }
    }
    return last;
  }

  std::vector<std::string> _songKeys;
  std::string _tables;
};

TEST_F(SlicedFetchTest, ALargeRangeIsReadInSlicesAndHandedOverWholeInKeyOrder) {
  auto store = Base::PersistentStoreLeveldb::create(_path);
  ASSERT_TRUE(store->open());
  std::vector<std::string> const cuts = store->sliceCuts("Song/");
  // With no cuts the fetch would be a single read, and the test would pass without having tried
  // the slices.
  ASSERT_FALSE(cuts.empty()) << _tables;

  std::vector<std::string> keys;
  std::size_t parts = 0;
  bool partsOnCaller = true;
  bool partsWithinSize = true;
  std::thread::id const caller = std::this_thread::get_id();
  // Parts of at most 300 origins are asked for; the callback gathers its findings in flags and a
  // list, which are checked once after the call.
  store->fetchInParts(songEntity(), DbPredicate(), _executor, nullptr, 300,
                      [&](PersistentStore::Origins& part) {
                        ++parts;
                        partsOnCaller = partsOnCaller && std::this_thread::get_id() == caller;
                        partsWithinSize = partsWithinSize && !part.empty() && part.size() <= 300;
                        for (auto const& origin : part) {
                          // Each record's values with its own key.
                          EXPECT_EQ("Song/all/" + origin->values().at("id").toString(),
                                    origin->storedKey());
                          keys.push_back(origin->storedKey());
                        }
                      });
  // One comparison finds lost, doubled and misplaced records at the joins between slices, as well
  // as neighbours of other entities that slipped in.
  EXPECT_EQ(_songKeys, keys);
  EXPECT_TRUE(partsOnCaller);
  EXPECT_TRUE(partsWithinSize);
  // 6000 songs in parts of at most 300 take at least 20 parts; more are allowed, since a part may
  // be smaller.
  EXPECT_GE(parts, static_cast<std::size_t>(kSongs / 300));

  // The whole fetch, and a fetch of one parent, read the same way.
  EXPECT_EQ(static_cast<std::size_t>(kSongs),
            store->fetch(songEntity(), DbPredicate(), _executor, nullptr).size());
  EXPECT_EQ(static_cast<std::size_t>(kSongs),
            store->fetch(songEntity(), DbPredicate("playlist", "all", 0), _executor, nullptr)
                .size());
}

TEST_F(SlicedFetchTest, DamageMetByALaterSliceIsLoggedAndRepairedAtTheNextOpen) {
  std::pair<std::string, std::string> const last = lastTable();
  ASSERT_FALSE(last.first.empty()) << _tables;
  {
    std::uintmax_t const size = std::filesystem::file_size(last.first);
    // Opening for both input and output keeps the file's content; output alone would truncate it.
    std::fstream out(last.first, std::ios::in | std::ios::out | std::ios::binary);
    // The middle of a table holds data blocks, while its index and footer are at the end. So the
    // database still opens, and the damage shows up when the fetch reads that block.
    out.seekp(static_cast<std::streamoff>(size / 2));
    out << std::string(64, '\x5a');
  }
  auto store = Base::PersistentStoreLeveldb::create(_path);
  ASSERT_TRUE(store->open());
  std::vector<std::string> const cuts = store->sliceCuts("Song/");
  ASSERT_FALSE(cuts.empty());
  // The damaged table starts at or after the last cut, so its songs belong to the last slice and
  // not to the first one.
  ASSERT_GE(last.second, cuts.back()) << "the damage lies in the last slice";

  StoreTest::LogCapture log;
  std::size_t const fetched =
      store->fetch(songEntity(), DbPredicate(), _executor, nullptr).size();
  EXPECT_LT(fetched, static_cast<std::size_t>(kSongs));
  // One line for the whole fetch, however many slices it was split into.
  EXPECT_EQ(1, log.count("error reading db"));
  EXPECT_EQ(1, log.count("repairing at the next open"));
  EXPECT_TRUE(std::filesystem::exists(_path + "/REPAIR-PENDING"));
}

}  // namespace
