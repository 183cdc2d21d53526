// Eight threads create, change and release objects of one document, and
// write and remove records apart from its objects; the records on disk
// must then equal a model of what each thread did.

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/containers.h"
#include "core/store/document.h"
#include "tests/store/store_test_util.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::DbPredicate;
using Base::Document;
using Base::ManagedObject;
using StoreTest::playlistEntity;
using StoreTest::songEntity;

typedef boost::shared_ptr<ManagedObject> Object;
// Maps a key in the form made by Slot::key to the record's values; "shared" is the one key of
// another form.
typedef std::map<std::string, AttributeValues> Records;

// One thread's objects. Keys are the thread's own, so the expected records
// follow from its own operations in order: a change stores the object's
// values, a release deletes its record and, for a playlist, the records of
// its songs that are not in use.
class Worker {
 public:
  // Builds 22 slots: three playlists with three songs each, six songs under "all" and four
  // playlists written apart. The seed depends on the index alone, so a worker draws the same
  // operations in each run, while the interleaving of threads may differ.
  Worker(int index, boost::shared_ptr<Document> const& document,
         boost::shared_ptr<void const> const& owner, Object const& shared)
      : _index(index), _document(document), _owner(owner), _shared(shared),
        _random(1000 + index) {
    // The prefix keeps the keys of different workers apart. Songs inside a playlist are named s0
    // to s2 in each of them, but their parent carries the prefix, as in Song/t1p0/s0.
    std::string const prefix = "t" + std::to_string(index);
    for (int p = 0; p < 3; ++p) {
      std::string const playlist = prefix + "p" + std::to_string(p);
      _slots.push_back({playlistEntity(), playlist, ""});
      for (int s = 0; s < 3; ++s)
        _slots.push_back({songEntity(), "s" + std::to_string(s), playlist});
    }
    for (int s = 0; s < 6; ++s)
      _slots.push_back({songEntity(), prefix + "s" + std::to_string(s), "all"});
    for (int r = 0; r < 4; ++r)
      _slots.push_back({playlistEntity(), prefix + "r" + std::to_string(r), "", true});
  }

  // A slot without a live object gets one whatever the action drawn; otherwise 0 and 1 write and 2
  // releases or removes. The count expected for the shared object is operations itself, which
  // holds only for a multiple of 10, such as 300.
  void run(int operations) {
    for (int i = 1; i <= operations; ++i) {
      Slot& slot = _slots[_random() % _slots.size()];
      std::string const key = slot.key();
      int const action = _random() % 3;
      if (slot.apart) {
        writeApart(key, slot, action < 2, i);
      } else if (!_live.count(key)) {
        AttributeValues values;
        values.emplace("id", AttributeValue(slot.id));
        if (slot.entity.name() == "Song")
          values.emplace("playlist", AttributeValue(slot.parent));
        // Inserting alone stores no record, so change() follows at once and enters the record in
        // the model too.
        Object object = _document->insert(slot.entity, values, _owner);
        _live[key] = object;
        _values[key] = values;
        change(key, i);
      } else if (action < 2) {
        change(key, i);
      } else {
        release(key, slot);
      }
      // The threads write to one shared object but each under its own attribute name, so they
      // contend for the object and not for a value.
      if (i % 10 == 0)
        _shared->setValueForKey("t" + std::to_string(_index),
                                AttributeValue(std::int64_t(i)));
    }
    _expected["shared"].emplace("t" + std::to_string(_index),
                                AttributeValue(std::int64_t(operations)));
  }

  Records const& expected() const { return _expected; }
  std::map<std::string, Object>& live() { return _live; }

 private:
  struct Slot {
    Base::EntityDescription entity;
    std::string id;
    std::string parent;
    // Written with putRecordNow and removeRecordNow, not as an object.
    bool apart = false;
    // A playlist has no parent, which leaves two slashes together, as in Playlist//t0p1.
    // storedRecords builds the same form.
    std::string key() const {
      return entity.name() + "/" + parent + "/" + id;
    }
  };

  // Round 7 gives "v7", 7 or 7.5, so a stale write shows by its number.
  void change(std::string const& key, int counter) {
    char const* const names[] = {"title", "playCount", "rating"};
    std::string const name = names[_random() % 3];
    AttributeValue value = name == "title"
        ? AttributeValue("v" + std::to_string(counter))
        : name == "playCount" ? AttributeValue(std::int64_t(counter))
                              : AttributeValue(counter + 0.5f);
    _live[key]->setValueForKey(name, value);
    Base::mapSetValue(_values[key], name, value);
    // Copying the whole set, not just the changed attribute, gives a new record its id and
    // playlist as well.
    _expected[key] = _values[key];
  }

  // A put replaces the whole record, so the name from an earlier round is gone; a removal needs
  // only the id.
  void writeApart(std::string const& key, Slot const& slot, bool put, int counter) {
    AttributeValues values;
    values.emplace("id", AttributeValue(slot.id));
    if (put) {
      values.emplace("name", AttributeValue("v" + std::to_string(counter)));
      EXPECT_TRUE(_document->putRecordNow(slot.entity, values)) << key;
      _expected[key] = values;
    } else {
      EXPECT_TRUE(_document->removeRecordNow(slot.entity, values)) << key;
      _expected.erase(key);
    }
  }

  void release(std::string const& key, Slot const& slot) {
    _live.erase(key);
    _values.erase(key);
    _expected.erase(key);
    if (slot.entity.name() != "Playlist") return;
    std::string const children = "Song/" + slot.id + "/";
    // Keys are sorted, so a playlist's songs stand together from lower_bound on. The slash ending
    // the prefix keeps t1p1 from matching a longer id such as t1p10.
    for (auto it = _expected.lower_bound(children);
         it != _expected.end() && it->first.compare(0, children.size(), children) == 0;) {
      if (_live.count(it->first))
        ++it;
      else
        it = _expected.erase(it);
    }
  }

  int _index;
  boost::shared_ptr<Document> _document;
  boost::shared_ptr<void const> _owner;
  Object _shared;
  std::minstd_rand _random;
  // Filled in the constructor and not resized afterwards, so run may hold references into it.
  std::vector<Slot> _slots;
  std::map<std::string, Object> _live;
  // The values of each live object as this worker set them; a new object under an old key starts
  // again from its inserted values.
  std::map<std::string, AttributeValues> _values;
  Records _expected;
};

// Reads the database into the form of the workers' model. With an empty owner the fetched objects
// can go without deleting their records.
Records storedRecords(Document& document) {
  Records records;
  for (auto const& entity : {songEntity(), playlistEntity()}) {
    for (Object const& object :
         document.fetch(entity, DbPredicate(), boost::weak_ptr<void const>())) {
      AttributeValues values = object->attributes();
      std::string const id = values.at("id").toString();
      // Workers note only their own counters for this object, so the id and playlist it was
      // inserted with are taken out before comparing.
      if (id == "shared") {
        values.erase("id");
        values.erase("playlist");
        records["shared"] = values;
        continue;
      }
      std::string const parent =
          values.count("playlist") ? values.at("playlist").toString() : "";
      records[entity.name() + "/" + parent + "/" + id] = values;
    }
  }
  return records;
}

TEST(DocumentConcurrencyTest, StoredStateMatchesWhatTheThreadsDid) {
  StoreTest::ScratchDir dir;
  std::string const path = dir.db();
  boost::shared_ptr<void const> owner = StoreTest::makeOwner();
  boost::shared_ptr<Document> document = Document::create(StoreTest::songModel());
  document->open(path);
  ASSERT_TRUE(document->isOpen());

  AttributeValues sharedValues;
  sharedValues.emplace("id", AttributeValue("shared"));
  sharedValues.emplace("playlist", AttributeValue("all"));
  Object shared = document->insert(songEntity(), sharedValues, owner);

  int const threadCount = 8;
  std::vector<std::unique_ptr<Worker>> workers;
  // Workers are built before the threads start and read again only after the joins, so their maps
  // need no lock.
  for (int t = 0; t < threadCount; ++t)
    workers.emplace_back(new Worker(t, document, owner, shared));
  std::vector<std::thread> threads;
  // t is captured by value, because the loop changes it while threads run.
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&workers, t] { workers[t]->run(300); });
  for (std::thread& thread : threads) thread.join();

  Records expected;
  for (auto const& worker : workers)
    for (auto const& record : worker->expected()) {
      // Each worker brings one attribute for this record, so the eight are merged; inserting the
      // whole record would keep only the first worker's.
      if (record.first == "shared")
        expected["shared"].insert(record.second.begin(), record.second.end());
      else
        expected.insert(record);
    }

  Records stored;
  // Objects' changes reach the database some time after they are made, so the comparison is
  // repeated for up to 60 seconds. stored keeps the last reading for the reports below.
  bool const settled = StoreTest::eventually([&] {
    stored = storedRecords(*document);
    return stored == expected;
  }, std::chrono::seconds(60));
  // EXPECT rather than ASSERT, so that after a timeout the loops below still name the records that
  // are missing, different or extra.
  EXPECT_TRUE(settled);
  EXPECT_EQ(expected.size(), stored.size());
  for (auto const& record : expected) {
    EXPECT_TRUE(stored.count(record.first)) << "missing " << record.first;
    if (stored.count(record.first)) {
      EXPECT_EQ(record.second, stored.at(record.first)) << record.first;
    }
  }
  for (auto const& record : stored)
    EXPECT_TRUE(expected.count(record.first)) << "extra " << record.first;

  // The owner goes first, so the objects it held keep their records.
  owner.reset();
  workers.clear();
  shared.reset();
  StoreTest::releaseDocument(document, path);
  // A new document on the same path reads what is on disk, not what the first one held in memory.
  document = Document::create(StoreTest::songModel());
  document->open(path);
  ASSERT_TRUE(document->isOpen());
  EXPECT_EQ(expected, storedRecords(*document));
}

}  // namespace
