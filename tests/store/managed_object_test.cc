#include "core/store/managed_object.h"

#include <atomic>
#include <future>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/store/document.h"
#include "tests/store/store_test_util.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::DbPredicate;
using Base::Document;
using Base::ManagedObject;
using StoreTest::songEntity;

typedef boost::shared_ptr<ManagedObject> Object;

AttributeValues librarySong(std::string const& id) {
  AttributeValues values;
  values.emplace("id", AttributeValue(id));
  values.emplace("playlist", AttributeValue("all"));
  return values;
}

TEST(ManagedObjectTest, InMemoryObjectKeepsValuesItself) {
  ManagedObject object(songEntity());
  EXPECT_FALSE(object.origin());
  EXPECT_EQ("Song", object.entity().name());
  AttributeValue const absent = object.valueForKey("title");
  EXPECT_EQ(AttributeValue::Integer, absent.type());
  EXPECT_EQ("", absent.toString());
  object.setValueForKey("title", AttributeValue("Blue"));
  object.setValueForKey("title", AttributeValue("Red"));
  object.setValueForKey("playCount", AttributeValue(std::int64_t(3)));
  EXPECT_EQ(AttributeValue("Red"), object.valueForKey("title"));
  AttributeValues const values = object.attributes();
  EXPECT_EQ(2u, values.size());
}

class StoredObjectTest : public ::testing::Test {
 protected:
  StoredObjectTest()
      : _owner(StoreTest::makeOwner()),
        _document(Document::create(StoreTest::songModel())) {
    _document->open(_dir.db());
  }

  StoreTest::ScratchDir _dir;
  boost::shared_ptr<void const> _owner;
  boost::shared_ptr<Document> _document;
};

TEST_F(StoredObjectTest, WritesBeforeTheFirstReadJoinTheStoredValues) {
  AttributeValues values = librarySong("s1");
  values.emplace("title", AttributeValue("Blue"));
  Object object = _document->insert(songEntity(), values, _owner);
  object->setValueForKey("title", AttributeValue("Red"));
  object->setValueForKey("rating", AttributeValue(std::int64_t(5)));
  // The first read fills the cache from the origin and keeps the writes.
  AttributeValues const seen = object->attributes();
  EXPECT_EQ(4u, seen.size());
  EXPECT_EQ(AttributeValue("Red"), seen.at("title"));
  EXPECT_EQ(AttributeValue("s1"), seen.at("id"));
  object->setValueForKey("title", AttributeValue("Green"));
  EXPECT_EQ(AttributeValue("Green"), object->valueForKey("title"));
  EXPECT_EQ(AttributeValue("Green"), object->origin()->attributesSync().at("title"));
  EXPECT_LT(1, object->origin()->version());
}

// The handle and its origin share one map of values until one of them
// writes; a snapshot handed out by values() never changes afterwards.
TEST_F(StoredObjectTest, AHandedOutSnapshotNeverChanges) {
  AttributeValues values = librarySong("s1");
  values.emplace("title", AttributeValue("Blue"));
  Object object = _document->insert(songEntity(), values, _owner);
  boost::shared_ptr<AttributeValues const> const before = object->values();
  std::uint64_t const changes = object->changeCount();
  object->setValueForKey("title", AttributeValue("Red"));
  object->setValueForKey("rating", AttributeValue(std::int64_t(5)));
  EXPECT_EQ(AttributeValue("Blue"), before->at("title"));
  EXPECT_EQ(3u, before->size());
  EXPECT_EQ(AttributeValue("Red"), object->values()->at("title"));
  AttributeValues const origin = object->origin()->attributesSync();
  EXPECT_EQ(AttributeValue("Red"), origin.at("title"));
  EXPECT_EQ(4u, origin.size());
  EXPECT_EQ(changes + 2, object->changeCount());
}

// A held value is read at once but reaches the database only with a later
// write of its own name: no flush (nor sweep) stores it, a refreshing fetch
// does not put the record's value back over it, a write of another name
// stores that name alone, and a value still held when the document closes
// is never stored.
TEST_F(StoredObjectTest, AHeldValueIsStoredOnlyWhenWrittenAgain) {
  AttributeValues values = librarySong("s1");
  values.emplace("title", AttributeValue("Blue"));
  Object object = _document->insert(songEntity(), values, _owner);
  object->setValueForKey("rating", AttributeValue(std::int64_t(1)));
  auto const stored = [this](char const* name) {
    _document->flush();
    Document::Objects const records =
        _document->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>());
    return records.size() == 1 ? records[0]->valueForKey(name) : AttributeValue("no record");
  };
  ASSERT_EQ(AttributeValue("Blue"), stored("title"));

  object->holdValueForKey("title", AttributeValue("Red"));
  EXPECT_EQ(AttributeValue("Red"), object->valueForKey("title"));
  EXPECT_EQ(AttributeValue("Blue"), stored("title"));
  // The live object comes back unrefreshed.
  Document::Objects const live = _document->fetch(songEntity(), DbPredicate(), _owner);
  ASSERT_EQ(1u, live.size());
  EXPECT_EQ(object, live[0]);
  EXPECT_EQ(AttributeValue("Red"), object->valueForKey("title"));

  object->setValueForKey("rating", AttributeValue(std::int64_t(2)));
  EXPECT_EQ(AttributeValue(std::int64_t(2)), stored("rating"));
  EXPECT_EQ(AttributeValue("Blue"), stored("title"));
  object->setValueForKey("title", AttributeValue("Red"));
  EXPECT_EQ(AttributeValue("Red"), stored("title"));

  object->holdValueForKey("title", AttributeValue("Green"));
  object->holdValueForKey("album", AttributeValue("Held"));
  _document->close();
  object.reset();
  boost::shared_ptr<Document> reopened = Document::create(StoreTest::songModel());
  reopened->open(_dir.db());
  Document::Objects const records =
      reopened->fetch(songEntity(), DbPredicate(), boost::weak_ptr<void const>());
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(AttributeValue("Red"), records[0]->valueForKey("title"));
  EXPECT_EQ(0u, records[0]->attributes().count("album"));
  StoreTest::releaseDocument(reopened, _dir.db());
}

TEST_F(StoredObjectTest, ConcurrentWritersAndFirstReadersAgree) {
  Object object = _document->insert(songEntity(), librarySong("s1"), _owner);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([object, t] {
      std::string const name = "w" + std::to_string(t);
      for (int i = 1; i <= 200; ++i) {
        object->setValueForKey(name, AttributeValue(std::int64_t(i)));
        EXPECT_EQ(i, object->valueForKey(name).toInt64());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  AttributeValues const origin = object->origin()->attributesSync();
  EXPECT_EQ(object->attributes(), origin);
  EXPECT_EQ(10u, origin.size());
}

// A fetch refreshing a live object takes the object's lock on the
// document's executor; a first read waiting for that executor must not
// hold the lock meanwhile.
TEST_F(StoredObjectTest, FirstReadAndRefreshingFetchDoNotWaitOnEachOther) {
  Object object = _document->insert(songEntity(), librarySong("s1"), _owner);
  object->setValueForKey("title", AttributeValue("Blue"));
  ASSERT_TRUE(StoreTest::eventually([&] {
    return _document->fetch(songEntity(), DbPredicate(),
                            boost::weak_ptr<void const>()).size() == 1;
  }));

  // Hold the executor inside a save: saving a record without its key
  // attribute writes a log line from there.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> blocked(false);
  Base::LogStream::Sink const previous = Base::LogStream::setSink(
      [&](std::string const& line) {
        if (line.find("without its key attribute") == std::string::npos ||
            blocked.exchange(true))
          return;
        entered.set_value();
        released.wait();
      });
  AttributeValues keyless;
  keyless.emplace("playlist", AttributeValue("all"));
  Object gate = _document->insert(songEntity(), keyless, _owner);
  gate->setValueForKey("title", AttributeValue("x"));
  entered.get_future().wait();

  // Queued in this order behind the held save: the fetch body, which
  // refreshes the object, then the first read's snapshot.
  std::size_t const queued = _document->queuedTaskCount();
  auto fetching = std::async(std::launch::async, [&] {
    return _document->fetch(songEntity(), DbPredicate(), _owner).size();
  });
  EXPECT_TRUE(StoreTest::eventually([&] { return _document->queuedTaskCount() > queued; }));
  auto reading = std::async(std::launch::async, [&] {
    return object->valueForKey("title").toString();
  });
  EXPECT_TRUE(StoreTest::eventually([&] { return _document->queuedTaskCount() > queued + 1; }));
  release.set_value();

  EXPECT_EQ(std::future_status::ready, fetching.wait_for(std::chrono::seconds(30)));
  EXPECT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(30)));
  Base::LogStream::setSink(previous);
  EXPECT_EQ(1u, fetching.get());
  EXPECT_EQ("Blue", reading.get());
}

}  // namespace
