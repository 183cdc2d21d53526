#include "core/store/document.h"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/store/store_test_util.h"
#include "tests/support/held_lock.h"
#include "tests/support/limited_space_env.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::DbPredicate;
using Base::Document;
using Base::OpenFailure;
using Base::ManagedObject;
using StoreTest::eventually;
using StoreTest::playlistEntity;
using StoreTest::songEntity;

typedef boost::shared_ptr<ManagedObject> Object;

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

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() : _path(_dir.db()), _owner(StoreTest::makeOwner()) {}

  boost::shared_ptr<Document> openDocument() {
    boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
    document->open(_path);
    EXPECT_TRUE(document->isOpen());
    return document;
  }

  // What the database holds now: each record's values by key, read without
  // an owner so nothing is registered or refreshed.
  std::map<std::string, AttributeValues> stored(Document& document) {
    std::map<std::string, AttributeValues> records;
    for (auto const& entity : {songEntity(), playlistEntity()}) {
      for (Object const& object : document.fetch(
               entity, DbPredicate(), boost::weak_ptr<void const>())) {
        AttributeValues const values = object->attributes();
        records[entity.name() + "/" +
                (values.count("playlist") ? values.at("playlist").toString() : "") +
                "/" + values.at("id").toString()] = values;
      }
    }
    return records;
  }

  bool storedHas(Document& document, std::string const& key,
                 std::string const& name, std::string const& value) {
    auto const records = stored(document);
    auto const record = records.find(key);
    return record != records.end() && record->second.count(name) &&
           record->second.at(name).toString() == value;
  }

  StoreTest::ScratchDir _dir;
  std::string const _path;
  boost::shared_ptr<void const> _owner;
};

TEST_F(DocumentTest, DoesNothingBeforeOpen) {
  boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
  EXPECT_FALSE(document->isOpen());
  EXPECT_TRUE(document->fetch(songEntity(), DbPredicate(), _owner).empty());
  EXPECT_FALSE(document->insert(songEntity(), song("s1", "all"), _owner));
}

TEST_F(DocumentTest, OpensOnceAndMayRetryAFailedOpen) {
  boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
  {
    StoreTest::LogCapture log;
    document->open(_dir.path() + "/missing/parent/db");
    EXPECT_FALSE(document->isOpen());
  }
  document->open(_path);
  EXPECT_TRUE(document->isOpen());
  document->open(_dir.db("other"));
  EXPECT_FALSE(std::filesystem::exists(_dir.db("other")));
  Object object = document->insert(songEntity(), song("s1", "all"), _owner);
  object->setValueForKey("title", AttributeValue("Blue"));
  EXPECT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
}

TEST_F(DocumentTest, ChangesSurviveReopening) {
  boost::shared_ptr<Document> document = openDocument();
  Object road = document->insert(playlistEntity(), playlist("p1"), _owner);
  road->setValueForKey("name", AttributeValue("Road"));
  Object blue = document->insert(songEntity(), song("s1", "p1"), _owner);
  blue->setValueForKey("title", AttributeValue("Blue"));
  blue->setValueForKey("playCount", AttributeValue(std::int64_t(11)));
  blue->setValueForKey("playCount", AttributeValue(std::int64_t(12)));
  blue->setValueForKey("rating", AttributeValue(2.5f));
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 2; }));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/p1/s1", "rating", "2.5"); }));

  // Dropped by an owner that is itself gone: the records stay.
  _owner.reset();
  road.reset();
  blue.reset();
  StoreTest::releaseDocument(document, _path);
  std::map<std::string, std::string> const raw = StoreTest::rawEntries(_path);
  EXPECT_EQ("{\"id\":\"p1\",\"name\":\"Road\"}\n", raw.at("Playlist//p1"));
  EXPECT_EQ("{\"id\":\"s1\",\"playCount\":12,\"playlist\":\"p1\",\"rating\":2.50,"
            "\"title\":\"Blue\"}\n",
            raw.at("Song/p1/s1"));

  document = openDocument();
  _owner = StoreTest::makeOwner();
  Document::Objects const songs =
      document->fetch(songEntity(), DbPredicate("playlist", "p1", 0), _owner);
  ASSERT_EQ(1u, songs.size());
  EXPECT_EQ(AttributeValue("Blue"), songs[0]->valueForKey("title"));
  EXPECT_EQ(AttributeValue(std::int64_t(12)), songs[0]->valueForKey("playCount"));
  EXPECT_EQ(AttributeValue(2.5f), songs[0]->valueForKey("rating"));
}

// A handle from a fetch or an insert holds its values from the start: its
// first read, and a write and read after it, run while the document's
// executor is kept busy by another task.
TEST_F(DocumentTest, FirstReadsNeedNoTaskOnTheExecutor) {
  StoreTest::putRawEntries(
      _path, {{"Song/all/s1", "{\"id\":\"s1\",\"playlist\":\"all\",\"title\":\"Blue\"}\n"}});
  boost::shared_ptr<Document> document = openDocument();
  struct Case {
    char const* how;
    boost::function<Object()> make;
    char const* title;
  } const cases[] = {
      {"fetched for a live owner",
       [&] { return document->fetch(songEntity(), DbPredicate(), _owner).at(0); }, "Blue"},
      {"fetched without an owner",
       [&] {
         return document->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>())
             .at(0);
       },
       "Blue"},
      {"inserted",
       [&] {
         AttributeValues values = song("s2", "all");
         values.emplace("title", AttributeValue("Red"));
         return document->insert(songEntity(), values, _owner);
       },
       "Red"},
  };
  for (Case const& c : cases) {
    Object const object = c.make();
    std::promise<void> entered, release;
    std::shared_future<void> const gate = release.get_future().share();
    object->origin()->executor()->addTask([&entered, gate] {
      entered.set_value();
      gate.wait();
    });
    entered.get_future().wait();
    std::future<std::string> reading = std::async(std::launch::async, [object] {
      std::string const title = object->valueForKey("title").toString();
      object->setValueForKey("playCount", AttributeValue(std::int64_t(3)));
      return title + "/" + object->attributes().at("playCount").toString();
    });
    bool const done = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(done) << c.how << ": the read waited for the executor";
    EXPECT_EQ(std::string(c.title) + "/3", reading.get()) << c.how;
  }
}

TEST_F(DocumentTest, AnInsertedObjectIsWrittenOnlyOnceChanged) {
  boost::shared_ptr<Document> document = openDocument();
  Object object = document->insert(songEntity(), song("s1", "all"), _owner);
  // A second object, inserted and changed after it, is written by a sweep
  // that passes the first one by.
  Object marker = document->insert(songEntity(), song("s2", "all"), _owner);
  marker->setValueForKey("title", AttributeValue("Marker"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s2", "title", "Marker"); }));
  EXPECT_EQ(0u, stored(*document).count("Song/all/s1"));
  object->setValueForKey("title", AttributeValue("Blue"));
  EXPECT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
}

TEST_F(DocumentTest, LiveOwnersShareOneObjectPerRecord) {
  boost::shared_ptr<Document> document = openDocument();
  Object first = document->insert(songEntity(), song("s1", "all"), _owner);
  first->setValueForKey("title", AttributeValue("Blue"));
  AttributeValues other = song("s1", "all");
  other.emplace("title", AttributeValue("Other"));
  Object again = document->insert(songEntity(), other, _owner);
  EXPECT_EQ(first, again);
  EXPECT_EQ(AttributeValue("Blue"), again->valueForKey("title"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));

  Document::Objects const fetched = document->fetch(songEntity(), DbPredicate(), _owner);
  Document::Objects const fetchedAgain = document->fetch(songEntity(), DbPredicate(), _owner);
  ASSERT_EQ(1u, fetched.size());
  EXPECT_EQ(first, fetched[0]);
  EXPECT_EQ(first, fetchedAgain[0]);

  // Without a live owner: new, unregistered objects.
  Document::Objects const loose =
      document->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>());
  ASSERT_EQ(1u, loose.size());
  EXPECT_NE(first, loose[0]);
}

// A fetch in parts hands over, in key order and on the store's executor,
// exactly the objects it returns: live objects as themselves, records of
// another parent not at all.
TEST_F(DocumentTest, FetchInPartsHandsOverTheObjectsItReturns) {
  boost::shared_ptr<Document> document = openDocument();
  std::vector<Object> kept;
  for (std::string const id : {"s1", "s2", "s3", "s4", "s5"}) {
    kept.push_back(document->insert(songEntity(), song(id, "all"), _owner));
    kept.back()->setValueForKey("title", AttributeValue("Title " + id));
  }
  Object other = document->insert(songEntity(), song("s9", "p1"), _owner);
  other->setValueForKey("title", AttributeValue("Elsewhere"));
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 6; }));

  struct Case {
    std::size_t partSize;
    std::vector<std::size_t> sizes;
  };
  std::vector<Case> const cases = {{1, {1, 1, 1, 1, 1}}, {2, {2, 2, 1}}, {5, {5}},
                                   {0, {1, 1, 1, 1, 1}}, {100, {5}}};
  for (bool const ownerLive : {true, false}) {
    for (Case const& c : cases) {
      std::string const what =
          "parts of " + std::to_string(c.partSize) + (ownerLive ? ", live owner" : ", no owner");
      std::vector<std::size_t> sizes;
      Document::Objects handed;
      bool onCallersThread = false;
      std::thread::id const caller = std::this_thread::get_id();
      Document::Objects const fetched = document->fetch(
          songEntity(), DbPredicate("playlist", "all", 0),
          ownerLive ? boost::weak_ptr<void const>(_owner) : boost::weak_ptr<void const>(),
          c.partSize, [&](Document::Objects const& part) {
            if (std::this_thread::get_id() == caller) onCallersThread = true;
            sizes.push_back(part.size());
            handed.insert(handed.end(), part.begin(), part.end());
          });
      EXPECT_EQ(c.sizes, sizes) << what;
      EXPECT_EQ(fetched, handed) << what;
      EXPECT_FALSE(onCallersThread) << what;
      std::vector<std::string> titles;
      for (Object const& object : fetched)
        titles.push_back(object->valueForKey("title").toString());
      EXPECT_EQ((std::vector<std::string>{"Title s1", "Title s2", "Title s3", "Title s4",
                                          "Title s5"}),
                titles)
          << what;
      if (ownerLive) {
        EXPECT_EQ(kept, fetched) << what;
      }
    }
  }
}

TEST_F(DocumentTest, FetchRefreshesALiveObjectFromItsRecord) {
  boost::shared_ptr<Document> document = openDocument();
  Object live = document->insert(songEntity(), song("s1", "all"), _owner);
  live->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
  // Another writer (an unregistered object of the same record) changes it.
  Object loose = document->fetch(songEntity(), DbPredicate(),
                                 boost::weak_ptr<void const>())[0];
  loose->setValueForKey("title", AttributeValue("Red"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Red"); }));
  EXPECT_EQ(AttributeValue("Blue"), live->valueForKey("title"));
  EXPECT_EQ(live, document->fetch(songEntity(), DbPredicate(), _owner)[0]);
  EXPECT_EQ(AttributeValue("Red"), live->valueForKey("title"));
}

// A change made just before a fetch is newer than the record the fetch
// reads: the live object keeps it, and it is written all the same.
TEST_F(DocumentTest, FetchKeepsALiveObjectsChangesNotYetWritten) {
  boost::shared_ptr<Document> document = openDocument();
  Object live = document->insert(songEntity(), song("s1", "all"), _owner);
  live->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
  for (char const* title : {"Green", "Grey"}) {
    live->setValueForKey("title", AttributeValue(title));
    EXPECT_EQ(live, document->fetch(songEntity(), DbPredicate(), _owner)[0]);
    EXPECT_EQ(AttributeValue(title), live->valueForKey("title"));
  }
  EXPECT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Grey"); }));
  EXPECT_EQ(AttributeValue("Grey"), live->valueForKey("title"));
}

TEST_F(DocumentTest, ReleasingAnObjectOfALiveOwnerDeletesItsRecords) {
  boost::shared_ptr<Document> document = openDocument();
  Object road = document->insert(playlistEntity(), playlist("p1"), _owner);
  road->setValueForKey("name", AttributeValue("Road"));
  Object entry = document->insert(songEntity(), song("s1", "p1"), _owner);
  entry->setValueForKey("title", AttributeValue("Blue"));
  Object library = document->insert(songEntity(), song("s1", "all"), _owner);
  library->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 3; }));

  entry.reset();  // the playlist's songs go with it unless still in use
  road.reset();
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 1; }));
  EXPECT_EQ(1u, stored(*document).count("Song/all/s1"));

  // Objects handed out without a live owner never delete their records.
  Document::Objects loose =
      document->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>());
  ASSERT_EQ(1u, loose.size());
  loose.clear();
  // A change made after the release is written by a sweep that has seen it.
  Object marker = document->insert(songEntity(), song("s2", "all"), _owner);
  marker->setValueForKey("title", AttributeValue("Marker"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s2", "title", "Marker"); }));
  EXPECT_EQ(1u, stored(*document).count("Song/all/s1"));
}

// A live object given a new key moves its record, and stays the one
// object of that record: a fetch with a live owner gives it back rather
// than a second object, whose release would delete the record. A key held
// by another live object is not taken.
TEST_F(DocumentTest, AnObjectGivenANewKeyMovesItsRecordAndStaysTheOneObject) {
  boost::shared_ptr<Document> document = openDocument();
  Object made = document->insert(playlistEntity(), playlist("waiting-1"), _owner);
  made->setValueForKey("name", AttributeValue("Road"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Playlist//waiting-1", "name", "Road"); }));
  Object other = document->insert(playlistEntity(), playlist("p2"), _owner);
  other->setValueForKey("name", AttributeValue("Other"));

  EXPECT_FALSE(document->changeKey(made, AttributeValue("p2")));
  EXPECT_EQ(AttributeValue("waiting-1"), made->valueForKey("id"));
  ASSERT_TRUE(document->changeKey(made, AttributeValue("p1")));
  EXPECT_EQ(AttributeValue("p1"), made->valueForKey("id"));
  document->flush();
  std::map<std::string, AttributeValues> const records = stored(*document);
  EXPECT_EQ(0u, records.count("Playlist//waiting-1"));
  EXPECT_TRUE(storedHas(*document, "Playlist//p1", "name", "Road"));

  Document::Objects fetched = document->fetch(playlistEntity(), DbPredicate(), _owner);
  ASSERT_EQ(2u, fetched.size());
  EXPECT_TRUE(fetched[0] == made || fetched[1] == made);
  EXPECT_EQ(made, document->insert(playlistEntity(), playlist("p1"), _owner));
  // The objects fetched again go without taking the record along.
  fetched.clear();
  document->flush();
  EXPECT_TRUE(storedHas(*document, "Playlist//p1", "name", "Road"));
}

TEST_F(DocumentTest, RemovingAPlaylistKeepsTheRecordsOfSongsStillInUse) {
  boost::shared_ptr<Document> document = openDocument();
  Object road = document->insert(playlistEntity(), playlist("p1"), _owner);
  road->setValueForKey("name", AttributeValue("Road"));
  Object kept = document->insert(songEntity(), song("s1", "p1"), _owner);
  kept->setValueForKey("title", AttributeValue("Blue"));
  Object dropped = document->insert(songEntity(), song("s2", "p1"), _owner);
  dropped->setValueForKey("title", AttributeValue("Red"));
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 3; }));
  dropped.reset();
  road.reset();
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 1; }));
  EXPECT_TRUE(storedHas(*document, "Song/p1/s1", "title", "Blue"));
}

// A released object's pending removal and a new object's save under the
// same key must reach the database in the order they were made, whatever
// the objects' addresses.
TEST_F(DocumentTest, ARecordReplacedUnderTheSameKeySurvives) {
  boost::shared_ptr<Document> document = openDocument();
  int const count = 24;
  std::vector<Object> playlists, songs;
  for (int i = 0; i < count; ++i) {
    std::string const id = "p" + std::to_string(i);
    playlists.push_back(document->insert(playlistEntity(), playlist(id), _owner));
    playlists.back()->setValueForKey("name", AttributeValue("old"));
  }
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == count; }));
  for (int i = 0; i < count; ++i) {
    std::string const id = "p" + std::to_string(i);
    playlists[i].reset();
    playlists[i] = document->insert(playlistEntity(), playlist(id), _owner);
    playlists[i]->setValueForKey("name", AttributeValue("new"));
    songs.push_back(document->insert(songEntity(), song("s", id), _owner));
    songs.back()->setValueForKey("title", AttributeValue("Blue"));
  }
  // Everything written, and then a later change too: nothing else follows.
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 2 * count; }));
  Object marker = document->insert(songEntity(), song("marker", "all"), _owner);
  marker->setValueForKey("title", AttributeValue("Marker"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/marker", "title", "Marker"); }));
  auto const records = stored(*document);
  EXPECT_EQ(std::size_t(2 * count + 1), records.size());
  for (int i = 0; i < count; ++i) {
    std::string const id = "p" + std::to_string(i);
    EXPECT_TRUE(records.count("Playlist//" + id) &&
                records.at("Playlist//" + id).at("name") == AttributeValue("new"))
        << id;
    EXPECT_TRUE(records.count("Song/" + id + "/s")) << id;
  }
}

TEST_F(DocumentTest, RetriesAWriteTheDatabaseRefused) {
  StoreTest::FailingEnv env;
  boost::shared_ptr<Document> document = openDocument();
  StoreTest::LogCapture log;
  env.setFailing(true);
  Object object = document->insert(songEntity(), song("s1", "all"), _owner);
  object->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(eventually([&] { return log.count("error writing record Song/all/s1") >= 1; }));
  // The store logs the refusal before the document hears of it.
  EXPECT_TRUE(eventually([&] { return document->writesRefused(); }));
  env.setFailing(false);
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));

  // A refused removal is retried too.
  env.setFailing(true);
  object.reset();
  ASSERT_TRUE(eventually([&] { return log.count("error deleting record Song/all/s1") >= 1; }));
  env.setFailing(false);
  ASSERT_TRUE(eventually([&] { return stored(*document).empty(); }));
  _owner.reset();
  StoreTest::releaseDocument(document, _path);
  EXPECT_TRUE(StoreTest::rawEntries(_path).empty());
}

// What a document's listener heard of its writes being refused (true) and
// taken again (false), in order; from any thread.
class HeardRefusals {
 public:
  explicit HeardRefusals(Document& document) {
    document.setWritesRefusedListener([this](bool refused) {
      std::lock_guard<std::mutex> lock(_mutex);
      _heard.push_back(refused);
    });
  }
  std::vector<bool> now() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heard;
  }

 private:
  mutable std::mutex _mutex;
  std::vector<bool> _heard;
};

// writeNow puts a change in the database before it returns, ahead of the
// sweep. A full disk (a log write cut short) stops every write: later
// changes wait, the log has one line for it however long it lasts, and a
// listener hears of it. Room given back, the database is opened anew, the
// waiting changes are written, and the next open reads them all without a
// repair.
TEST_F(DocumentTest, AChangeIsWrittenNowOrWaitsWhileTheDiskIsFull) {
  Tulk::LimitedSpaceEnv env;
  boost::shared_ptr<Document> document = openDocument();
  HeardRefusals heard(*document);
  auto const heardNow = [&heard] { return heard.now(); };
  StoreTest::LogCapture log;
  Object first = document->insert(songEntity(), song("s1", "all"), _owner);
  first->setValueForKey("title", AttributeValue("Blue"));
  EXPECT_TRUE(document->writeNow(first->origin()));
  EXPECT_TRUE(storedHas(*document, "Song/all/s1", "title", "Blue"));

  env.leaveRoom(12);
  first->setValueForKey("title", AttributeValue("Green"));
  EXPECT_FALSE(document->writeNow(first->origin()));
  EXPECT_TRUE(document->writesRefused());
  Object second = document->insert(songEntity(), song("s2", "all"), _owner);
  second->setValueForKey("title", AttributeValue("Red"));
  EXPECT_FALSE(document->writeNow(second->origin()));
  first->origin()->removeFromStore();
  Object third = document->insert(songEntity(), song("s3", "all"), _owner);
  third->setValueForKey("title", AttributeValue("Gold"));
  // Sweeps ask whether the disk takes writes again; none writes.
  ASSERT_TRUE(eventually([&] { return env.filesOpened("WRITE-PROBE") >= 2; }));
  EXPECT_EQ(1, log.count("error "));
  EXPECT_EQ(std::vector<bool>{true}, heardNow());

  env.giveRoomBack();
  ASSERT_TRUE(eventually([&] { return !document->writesRefused(); }));
  ASSERT_TRUE(eventually([&] {
    return !storedHas(*document, "Song/all/s1", "title", "Green") &&
           storedHas(*document, "Song/all/s2", "title", "Red") &&
           storedHas(*document, "Song/all/s3", "title", "Gold");
  }));
  EXPECT_EQ(1, log.count("the store takes writes again"));
  EXPECT_EQ((std::vector<bool>{true, false}), heardNow());
  Object fourth = document->insert(songEntity(), song("s4", "all"), _owner);
  fourth->setValueForKey("title", AttributeValue("Grey"));
  EXPECT_TRUE(document->writeNow(fourth->origin()));

  _owner.reset();
  first.reset();
  second.reset();
  third.reset();
  fourth.reset();
  StoreTest::releaseDocument(document, _path);
  document = openDocument();
  std::map<std::string, AttributeValues> const records = stored(*document);
  EXPECT_EQ(0, log.count("error opening db"));
  EXPECT_EQ(0u, records.count("Song/all/s1"));
  EXPECT_TRUE(storedHas(*document, "Song/all/s2", "title", "Red"));
  EXPECT_TRUE(storedHas(*document, "Song/all/s3", "title", "Gold"));
  EXPECT_TRUE(storedHas(*document, "Song/all/s4", "title", "Grey"));
}

AttributeValues namedPlaylist(std::string const& id, std::string const& name) {
  AttributeValues values = playlist(id);
  values.emplace("name", AttributeValue(name));
  return values;
}

// Records written apart from the executor are written on the caller's
// thread: a fetch under way there (a library read) holds none of them, and
// each is in the database, in the order made, when it returns.
TEST_F(DocumentTest, ARecordWrittenApartWaitsForNoFetchUnderWay) {
  boost::shared_ptr<Document> document = openDocument();
  for (int i = 0; i < 3; ++i) {
    document->insert(songEntity(), song("s" + std::to_string(i), "all"), boost::weak_ptr<void const>())
        ->setValueForKey("title", AttributeValue("Blue"));
  }
  document->flush();
  std::promise<void> reading, released;
  std::shared_future<void> const release = released.get_future().share();
  std::thread reader([&] {
    bool first = true;
    document->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>(), 1,
                    [&](Document::Objects const&) {
                      if (!first) return;
                      first = false;
                      reading.set_value();
                      release.wait();
                    });
    if (first) reading.set_value();
  });
  reading.get_future().wait();
  std::future<bool> writes = std::async(std::launch::async, [&] {
    return document->putRecordNow(playlistEntity(), namedPlaylist("p1", "A")) &&
           document->putRecordNow(playlistEntity(), namedPlaylist("p2", "A")) &&
           document->putRecordNow(playlistEntity(), namedPlaylist("p1", "B")) &&
           document->removeRecordNow(playlistEntity(), playlist("p2"));
  });
  bool const returned = writes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  released.set_value();
  reader.join();
  ASSERT_TRUE(returned) << "the writes waited for the fetch";
  EXPECT_TRUE(writes.get());
  // Dropped without a flush or a close, as a killed process leaves it.
  _owner.reset();
  StoreTest::releaseDocument(document, _path);
  std::map<std::string, std::string> const entries = StoreTest::rawEntries(_path);
  ASSERT_EQ(1u, entries.count("Playlist//p1"));
  EXPECT_EQ("{\"id\":\"p1\",\"name\":\"B\"}\n", entries.at("Playlist//p1"));
  EXPECT_EQ(0u, entries.count("Playlist//p2"));
}

// On a full disk records written apart wait with the objects' refused
// changes: the latest change of a record replaces its earlier one (so a
// removal is never overtaken by an older write), the log has one line and
// the listener hears once, and room given back writes them all.
TEST_F(DocumentTest, RecordsWrittenApartWaitWhileTheDiskIsFull) {
  Tulk::LimitedSpaceEnv env;
  boost::shared_ptr<Document> document = openDocument();
  HeardRefusals heard(*document);
  auto const heardNow = [&heard] { return heard.now(); };
  StoreTest::LogCapture log;
  EXPECT_TRUE(document->putRecordNow(playlistEntity(), namedPlaylist("p1", "A")));
  EXPECT_TRUE(document->putRecordNow(playlistEntity(), namedPlaylist("p2", "A")));
  env.leaveRoom(12);
  EXPECT_FALSE(document->putRecordNow(playlistEntity(), namedPlaylist("p1", "B")));
  EXPECT_TRUE(document->writesRefused());
  EXPECT_FALSE(document->removeRecordNow(playlistEntity(), playlist("p1")));
  EXPECT_FALSE(document->removeRecordNow(playlistEntity(), playlist("p2")));
  EXPECT_FALSE(document->putRecordNow(playlistEntity(), namedPlaylist("p2", "C")));
  EXPECT_FALSE(document->putRecordNow(playlistEntity(), namedPlaylist("p3", "D")));
  Object object = document->insert(songEntity(), song("s1", "all"), _owner);
  object->setValueForKey("title", AttributeValue("Blue"));
  // Sweeps ask whether the disk takes writes again; none writes.
  ASSERT_TRUE(eventually([&] { return env.filesOpened("WRITE-PROBE") >= 2; }));
  EXPECT_EQ(1, log.count("error "));
  EXPECT_EQ(std::vector<bool>{true}, heardNow());
  EXPECT_TRUE(storedHas(*document, "Playlist//p1", "name", "A"));

  env.giveRoomBack();
  ASSERT_TRUE(eventually([&] { return !document->writesRefused(); }));
  EXPECT_EQ(0u, stored(*document).count("Playlist//p1"));
  EXPECT_TRUE(storedHas(*document, "Playlist//p2", "name", "C"));
  EXPECT_TRUE(storedHas(*document, "Playlist//p3", "name", "D"));
  EXPECT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
  EXPECT_EQ((std::vector<bool>{true, false}), heardNow());
  EXPECT_TRUE(document->putRecordNow(playlistEntity(), namedPlaylist("p4", "E")));

  _owner.reset();
  object.reset();
  StoreTest::releaseDocument(document, _path);
  document = openDocument();
  EXPECT_EQ(0, log.count("error opening db"));
  EXPECT_TRUE(storedHas(*document, "Playlist//p4", "name", "E"));
  EXPECT_EQ(0u, stored(*document).count("Playlist//p1"));
}

std::string environment(char const* name, std::string const& fallback) {
  char const* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Records written apart, objects' changes saved by the sweep, full disks
// and kills, in a seeded order: after each step the database holds the
// records whose writes said so, and the listener has heard what it must;
// once room is back, every change made; after a kill, the same.
// TULK_DOCUMENT_SEED replays a seed.
TEST_F(DocumentTest, RecordsWrittenApartFollowTheirWritesAcrossFullDisksAndKills) {
  std::uint64_t const seed =
      std::stoull(environment("TULK_DOCUMENT_SEED", std::to_string(std::random_device()())));
  SCOPED_TRACE("TULK_DOCUMENT_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  Tulk::LimitedSpaceEnv env;
  boost::shared_ptr<Document> document;
  std::vector<bool> heard;
  std::mutex heardMutex;
  std::vector<Object> songs;
  auto const start = [&] {
    document = openDocument();
    document->setWritesRefusedListener([&](bool refused) {
      std::lock_guard<std::mutex> lock(heardMutex);
      heard.push_back(refused);
    });
    songs.clear();
    for (int i = 0; i < 3; ++i)
      songs.push_back(document->insert(songEntity(), song("s" + std::to_string(i), "all"), _owner));
  };
  start();
  std::map<std::string, std::string> made, written, titles;
  bool limited = false;
  auto const playlistsStored = [&] {
    std::map<std::string, std::string> names;
    for (auto const& record : stored(*document))
      if (record.first.rfind("Playlist//", 0) == 0)
        names[record.second.at("id").toString()] = record.second.at("name").toString();
    return names;
  };
  auto const titlesStored = [&] {
    std::map<std::string, std::string> found;
    for (auto const& record : stored(*document))
      if (record.first.rfind("Song/", 0) == 0 && record.second.count("title"))
        found[record.second.at("id").toString()] = record.second.at("title").toString();
    return found;
  };
  auto const heardAlternates = [&] {
    std::lock_guard<std::mutex> lock(heardMutex);
    for (std::size_t i = 0; i < heard.size(); ++i)
      if (heard[i] != (i % 2 == 0)) return false;
    return true;
  };
  // Room back: what waits is written, the objects' changes with the next
  // flush.
  auto const settle = [&] {
    env.giveRoomBack();
    limited = false;
    ASSERT_TRUE(eventually([&] { return !document->writesRefused(); }));
    document->flush();
    written = made;
    EXPECT_EQ(made, playlistsStored());
    EXPECT_EQ(titles, titlesStored());
  };
  for (int step = 0; step < 80 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    unsigned const roll = random() % 20;
    std::string const id = "p" + std::to_string(random() % 4);
    if (roll < 12) {
      bool const remove = roll >= 8;
      std::string const name = "n" + std::to_string(step);
      bool const done = remove ? document->removeRecordNow(playlistEntity(), playlist(id))
                               : document->putRecordNow(playlistEntity(), namedPlaylist(id, name));
      if (remove)
        made.erase(id);
      else
        made[id] = name;
      EXPECT_EQ(!done, document->writesRefused());
      if (done) written = made;
      EXPECT_TRUE(limited || done);
    } else if (roll < 15) {
      std::size_t const which = random() % songs.size();
      std::string const title = "t" + std::to_string(step);
      songs[which]->setValueForKey("title", AttributeValue(title));
      titles["s" + std::to_string(which)] = title;
    } else if (roll < 17) {
      if (!limited) env.leaveRoom(random() % 400);
      limited = true;
    } else if (roll < 19) {
      settle();
    } else {
      // A kill: nothing is flushed or closed. Room first, so that the next
      // start can write; what waited is then written by a sweep or lost.
      settle();
      _owner.reset();
      songs.clear();
      StoreTest::releaseDocument(document, _path);
      _owner = StoreTest::makeOwner();
      start();
      titles = titlesStored();
      for (std::size_t i = 0; i < songs.size(); ++i)
        if (titles.count("s" + std::to_string(i)))
          songs[i]->setValueForKey("title", AttributeValue(titles["s" + std::to_string(i)]));
    }
    EXPECT_EQ(written, playlistsStored());
    EXPECT_TRUE(heardAlternates());
  }
  settle();
  std::lock_guard<std::mutex> lock(heardMutex);
  EXPECT_EQ(heard.size() % 2, 0u);
}

// An open that fails because another process holds the database, the disk
// is full or the folder refuses writes names that cause, repairs nothing
// (the database is sound), and is tried again by the sweep: the document
// opens with every record once the cause is gone, and says so once.
TEST_F(DocumentTest, AnOpenFailingForACauseThatPassesSaysItAndOpensOnceItHasPassed) {
  for (OpenFailure const cause :
       {OpenFailure::kHeld, OpenFailure::kDiskFull, OpenFailure::kNotWritable}) {
    SCOPED_TRACE(static_cast<int>(cause));
    StoreTest::ScratchDir dir;
    std::string const path = dir.db();
    StoreTest::putRawEntries(path,
                             {{"Song/all/s1", R"({"id":"s1","playlist":"all","title":"Blue"})"}});
    Tulk::LimitedSpaceEnv env;
    std::unique_ptr<Tulk::HeldLock> holder;
    if (cause == OpenFailure::kHeld) {
      holder.reset(new Tulk::HeldLock(path + "/LOCK"));
      ASSERT_TRUE(holder->held());
    }
    if (cause == OpenFailure::kDiskFull) env.leaveRoom(0);
    if (cause == OpenFailure::kNotWritable) env.setReadOnly(true);

    StoreTest::LogCapture log;
    boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
    std::mutex heardMutex;
    std::vector<OpenFailure> heard;
    document->setOpenListener([&](OpenFailure failure) {
      std::lock_guard<std::mutex> lock(heardMutex);
      heard.push_back(failure);
    });
    auto const heardNow = [&] {
      std::lock_guard<std::mutex> lock(heardMutex);
      return heard;
    };
    document->open(path);
    EXPECT_FALSE(document->isOpen());
    EXPECT_EQ(cause, document->openFailure());
    // A sweep or more tries again, and fails the same way, unsaid.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(document->isOpen());
    EXPECT_EQ(cause, document->openFailure());
    EXPECT_TRUE(heardNow().empty());
    EXPECT_EQ(1, log.count("error opening db: ")) << testing::PrintToString(log.lines());

    if (holder) holder->release();
    env.giveRoomBack();
    env.setReadOnly(false);
    ASSERT_TRUE(eventually([&] { return document->isOpen(); }));
    EXPECT_EQ(OpenFailure::kNone, document->openFailure());
    EXPECT_TRUE(eventually(
        [&] { return heardNow() == std::vector<OpenFailure>{OpenFailure::kNone}; }));
    EXPECT_TRUE(storedHas(*document, "Song/all/s1", "title", "Blue"));
    EXPECT_EQ(0, log.count("repair")) << testing::PrintToString(log.lines());
    EXPECT_FALSE(std::filesystem::exists(path + "/lost"));
    EXPECT_EQ(1, log.count("the store opened after all"));
    StoreTest::releaseDocument(document, path);
  }
}

// Closed while it waits for a cause to pass: no retry opens it behind the
// closer's back.
TEST_F(DocumentTest, AClosedDocumentDoesNotRetryItsOpen) {
  std::filesystem::create_directories(_path);
  Tulk::HeldLock holder(_path + "/LOCK");
  ASSERT_TRUE(holder.held());
  boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
  {
    StoreTest::LogCapture log;
    document->open(_path);
  }
  EXPECT_EQ(OpenFailure::kHeld, document->openFailure());
  document->close();
  holder.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(document->isOpen());
}

TEST_F(DocumentTest, EndsItsSweepAndClosesTheDatabaseWhenReleased) {
  boost::shared_ptr<Document> document = openDocument();
  Object object = document->insert(songEntity(), song("s1", "all"), _owner);
  object->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(eventually([&] { return storedHas(*document, "Song/all/s1", "title", "Blue"); }));
  StoreTest::releaseDocument(document, _path);
  // A write after the document went changes the handle only.
  object->setValueForKey("title", AttributeValue("Red"));
  EXPECT_EQ(AttributeValue("Red"), object->valueForKey("title"));
  object.reset();
  // The released document has no sweep whose work could mark the end: a
  // wait past the sweep's second, for what must not come.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  std::map<std::string, std::string> const raw = StoreTest::rawEntries(_path);
  ASSERT_EQ(1u, raw.size());
  EXPECT_EQ("{\"id\":\"s1\",\"playlist\":\"all\",\"title\":\"Blue\"}\n",
            raw.at("Song/all/s1"));
}

// Closing is for a document that someone may still hold: the account's
// next document must open the same database at once, with every change
// made so far, and the closed one must not touch the database again.
TEST_F(DocumentTest, ClosingWritesWhatWaitsAndFreesTheDatabaseForTheNextDocument) {
  boost::shared_ptr<Document> document = openDocument();
  Object kept = document->insert(songEntity(), song("s1", "all"), _owner);
  kept->setValueForKey("title", AttributeValue("Blue"));
  Object dropped = document->insert(songEntity(), song("s2", "all"), _owner);
  dropped->setValueForKey("title", AttributeValue("Gone"));
  ASSERT_TRUE(eventually([&] { return stored(*document).size() == 2; }));
  dropped.reset();
  kept->setValueForKey("title", AttributeValue("Green"));
  document->close();  // before the next sweep
  EXPECT_FALSE(document->isOpen());

  boost::shared_ptr<Document> next = openDocument();
  std::map<std::string, AttributeValues> records = stored(*next);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(AttributeValue("Green"), records.at("Song/all/s1").at("title"));

  // The closed document stays closed and leaves the records alone.
  document->open(_path);
  EXPECT_FALSE(document->isOpen());
  EXPECT_TRUE(document->fetch(songEntity(), DbPredicate(), _owner).empty());
  EXPECT_FALSE(document->insert(songEntity(), song("s3", "all"), _owner));
  kept->setValueForKey("title", AttributeValue("Red"));
  EXPECT_EQ(AttributeValue("Red"), kept->valueForKey("title"));
  kept.reset();
  // A closed document has no sweep whose work could mark the end: a wait
  // past the sweep's second, for what must not come.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  records = stored(*next);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(AttributeValue("Green"), records.at("Song/all/s1").at("title"));
}

// The quit path writes every live document's waiting changes before the
// process ends (which the sweep would only do within the next second); the
// documents stay open and keep working.
TEST_F(DocumentTest, FlushingAllDocumentsWritesWhatWaitsAndKeepsThemOpen) {
  StoreTest::ScratchDir otherDir;
  boost::shared_ptr<Document> first = openDocument();
  boost::shared_ptr<Document> second = Document::create(StoreTest::songModel());
  second->open(otherDir.db());
  ASSERT_TRUE(second->isOpen());
  Object blue = first->insert(songEntity(), song("s1", "all"), _owner);
  Object gone = first->insert(songEntity(), song("s2", "all"), _owner);
  gone->setValueForKey("title", AttributeValue("Gone"));
  first->flush();
  ASSERT_EQ(1u, stored(*first).size());

  blue->setValueForKey("title", AttributeValue("Blue"));
  gone.reset();
  Object red = second->insert(songEntity(), song("s3", "all"), _owner);
  red->setValueForKey("title", AttributeValue("Red"));
  Document::flushAllDocuments();
  std::map<std::string, AttributeValues> const firstRecords = stored(*first);
  ASSERT_EQ(1u, firstRecords.size());
  EXPECT_EQ(AttributeValue("Blue"), firstRecords.at("Song/all/s1").at("title"));
  EXPECT_TRUE(storedHas(*second, "Song/all/s3", "title", "Red"));

  EXPECT_TRUE(first->isOpen());
  blue->setValueForKey("title", AttributeValue("Green"));
  first->flush();
  EXPECT_TRUE(storedHas(*first, "Song/all/s1", "title", "Green"));
  StoreTest::releaseDocument(second, otherDir.db());
  Document::flushAllDocuments();  // a document gone is left out
}

}  // namespace
