// Lazy sorting of the sorted song list: the prefix sorted on the reader's
// thread and the full order installed from the background.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/persistent_song.h"
#include "core/model/song_keys.h"
#include "core/model/song_order.h"
#include "core/model/sorted_song_array.h"
#include "core/store/managed_object.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

typedef boost::shared_ptr<SortedSongArray> ArrayPtr;

// Reads off the main thread wait while the gate is closed, so a background
// sort can be held in the middle of its work.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int offMainReads = 0;

  void close() {
    std::lock_guard<std::mutex> lock(mutex);
    open = false;
  }
  void openUp() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  int reads() {
    std::lock_guard<std::mutex> lock(mutex);
    return offMainReads;
  }
};

class GatedSong : public FakeSong {
 public:
  GatedSong(std::string const& id, Gate& gate) : FakeSong(id), _gate(gate) {}
  std::string stringForKey(std::string const& key) const override {
    if (!Base::MainQueue::isMainThread()) {
      std::unique_lock<std::mutex> lock(_gate.mutex);
      ++_gate.offMainReads;
      _gate.changed.wait_for(lock, std::chrono::seconds(30), [this] { return _gate.open; });
    }
    return FakeSong::stringForKey(key);
  }

 private:
  Gate& _gate;
};

class OwnOrderArray : public SortedSongArray {
 public:
  bool keepsOwnOrder() const override { return true; }
};

class SongArraySortingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void TearDown() override {
    _gate.openUp();
    Base::MainQueue::runPending();
  }

  // Titles in scrambled order, unique, so the order is fully determined.
  std::vector<SongEntry> songs(int n, bool gated = false) {
    std::vector<SongEntry> list;
    for (int i = 0; i < n; ++i) {
      std::string id = "s" + std::to_string(i);
      boost::shared_ptr<FakeSong> song =
          gated ? boost::make_shared<GatedSong>(id, _gate) : boost::make_shared<FakeSong>(id);
      song->setString("title", "title " + std::to_string((i * 7919) % n + 100000));
      list.push_back(SongEntry(song));
    }
    return list;
  }

  static SortDescriptors byTitle() { return SortedSongArray::sortDescriptorsForKey("title", true); }

  static bool sortedRange(SongEntryRange const& v, std::size_t end) {
    return std::is_sorted(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(end), SongOrder(byTitle()));
  }

  // The first n of the view are the n first of the whole view, in order.
  static bool prefixSorted(SongEntryRange const& v, std::size_t n) {
    SongOrder order(byTitle());
    if (!sortedRange(v, n)) return false;
    for (std::size_t i = n; i < v.size(); ++i)
      if (order(v[i], v[n - 1])) return false;
    return true;
  }

  static bool waitForFullSort(ArrayPtr const& list) {
    return Base::MainQueue::runUntil(
        [&] { return sortedRange(list->entries(), list->entries().size()); },
        std::chrono::seconds(20));
  }

  Gate _gate;
};

TEST_F(SongArraySortingTest, ReadersSortBlocksOf500) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(byTitle());
  list->addEntries(songs(1234));

  EXPECT_EQ(1234u, list->count());
  EXPECT_FALSE(sortedRange(list->entries(), 1234));  // count sorts nothing

  SongEntry first = list->entryAt(0);
  SongEntryRange const view = list->entries();
  EXPECT_TRUE(prefixSorted(view, 500));
  EXPECT_EQ(first, view[0]);
  EXPECT_EQ("title 100000", first.song()->title());
  EXPECT_FALSE(sortedRange(view, 1234));

  std::vector<SongEntry> before = list->entriesCopy();
  list->count();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), list->entries().begin()));

  list->entryAt(600);
  EXPECT_TRUE(prefixSorted(list->entries(), 1000));
  EXPECT_EQ("title 101100", list->entryAt(1100).song()->title());
  EXPECT_TRUE(sortedRange(list->entries(), 1234));
  EXPECT_FALSE(list->entryAt(1234).valid());
}

TEST_F(SongArraySortingTest, BackgroundResultIsInstalledWhenNothingChanged) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(byTitle());
  list->addEntries(songs(3000));
  list->entryAt(10);
  EXPECT_TRUE(prefixSorted(list->entries(), 500));
  ASSERT_TRUE(waitForFullSort(list));
  EXPECT_EQ(3000u, list->count());
  // Setting the same order again keeps it.
  list->setSortDescriptors(byTitle());
  EXPECT_TRUE(sortedRange(list->entries(), 3000));
  EXPECT_EQ(2999, list->indexOf(list->entryAt(2999)));
}

// A stored song, whose keys are kept with it.
class StoredSong : public PersistentSong {
 public:
  explicit StoredSong(std::string const& title)
      : PersistentSong(boost::make_shared<Base::ManagedObject>(
            Base::EntityDescription("Song", {}, {}))) {
    setString("id", title);
    setString("title", title);
  }
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return {}; }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return {}; }
};

std::vector<std::string> titles(SortedSongArray const& list) {
  std::vector<std::string> shown;
  for (std::uint64_t i = 0; i < list.count(); ++i) shown.push_back(list.entryAt(i).song()->title());
  return shown;
}

// Lists keep their songs' keys between sorts and keystrokes; a song whose
// values change in place (no edit of the list) is sorted and found by its
// new values all the same.
TEST_F(SongArraySortingTest, KeptKeysFollowValuesChangedInPlace) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(byTitle());
  boost::shared_ptr<StoredSong> delta = boost::make_shared<StoredSong>("delta");
  list->addEntries({SongEntry(boost::make_shared<StoredSong>("bravo")), SongEntry(delta),
                    SongEntry(boost::make_shared<StoredSong>("charlie"))});
  EXPECT_EQ((std::vector<std::string>{"bravo", "charlie", "delta"}), titles(*list));
  list->setFilterPredicate(SongPredicate(std::string(), "del"));
  EXPECT_EQ((std::vector<std::string>{"delta"}), titles(*list));

  delta->setString("title", "alpha");
  list->setFilterPredicate(SongPredicate(std::string(), "al"));
  EXPECT_EQ((std::vector<std::string>{"alpha"}), titles(*list));
  list->setFilterPredicate(SongPredicate());
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("title", false));
  list->setSortDescriptors(byTitle());
  EXPECT_EQ((std::vector<std::string>{"alpha", "bravo", "charlie"}), titles(*list));
}

// With kept keys the background sort hands back only an order; an order
// computed before a reader sorted a longer prefix (which moves entries) is
// not installed, and the next one leaves every entry sorted exactly once.
TEST_F(SongArraySortingTest, BackgroundOrderFromBeforeALongerPrefixIsDropped) {
  ArrayPtr list(new SortedSongArray());
  std::vector<SongEntry> all;
  for (int i = 0; i < 3000; ++i)
    all.push_back(SongEntry(boost::make_shared<StoredSong>(
        "title " + std::to_string((i * 7919) % 3000 + 100000))));
  list->addEntries(all);
  list->setSortDescriptors(byTitle());
  list->entryAt(0);     // prefix of 500, an order computed in the background
  list->entryAt(1700);  // prefix of 2000 before that order is installed
  ASSERT_TRUE(waitForFullSort(list));
  std::vector<SongEntry> shown = list->entriesCopy();
  std::sort(shown.begin(), shown.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, shown);
}

TEST_F(SongArraySortingTest, SameDescriptorsKeepAPendingResult) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(byTitle());
  list->addEntries(songs(2000));
  list->entryAt(0);
  list->setSortDescriptors(byTitle());
  ASSERT_TRUE(waitForFullSort(list));
}

// A result computed from a view that has changed since is dropped, and the
// list is sorted again from its new view.
TEST_F(SongArraySortingTest, StaleBackgroundResultsAreDropped) {
  enum Change { kFilter, kSortOrder, kRawEdit };
  for (Change change : {kFilter, kSortOrder, kRawEdit}) {
    ArrayPtr list(new SortedSongArray());
    list->setSortDescriptors(byTitle());
    std::vector<SongEntry> all = songs(1500, true);
    list->addEntries(all);

    _gate.close();
    int const readsBefore = _gate.reads();
    list->entryAt(0);  // the background sort starts and waits at the gate
    ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _gate.reads() > readsBefore; },
                                          std::chrono::seconds(20)));
    std::size_t expected = 1500;
    SortDescriptors order = byTitle();
    switch (change) {
      case kFilter:
        list->setFilterPredicate(SongPredicate(std::string("title"), std::string("7")));
        expected = list->count();
        break;
      case kSortOrder:
        order = SortedSongArray::sortDescriptorsForKey("title", false);
        list->setSortDescriptors(order);
        break;
      case kRawEdit:
        list->removeEntries(std::vector<SongEntry>(all.begin(), all.begin() + 100));
        expected = 1400;
        break;
    }
    ASSERT_EQ(expected, list->count());
    std::vector<SongEntry> const viewAfterChange = list->entriesCopy();

    _gate.openUp();
    // Let the stale sort finish and its result reach the main queue.
    ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _gate.reads() >= readsBefore + 1500; },
                                          std::chrono::seconds(20)));
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(expected, list->entries().size()) << change;
    EXPECT_TRUE(std::equal(viewAfterChange.begin(), viewAfterChange.end(),
                           list->entries().begin()))
        << change;

    // The next read sorts the new view.
    list->entryAt(0);
    SongOrder newOrder(order);
    ASSERT_TRUE(Base::MainQueue::runUntil(
        [&] {
          SongEntryRange const v = list->entries();
          return std::is_sorted(v.begin(), v.end(), newOrder);
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(expected, list->count());
  }
}

// Keys made ahead of a fill, part by part as a read hands the songs over:
// the filled list's first sort shows the order of keys made at the fill,
// for songs whose values changed after their keys were made and for a list
// filled from two sources (songs with keys made ahead, songs without) too.
TEST_F(SongArraySortingTest, KeysMadeAheadOfTheFillGiveTheOrderOfKeysMadeThen) {
  auto song = [](int i) {
    boost::shared_ptr<StoredSong> made =
        boost::make_shared<StoredSong>("title " + std::to_string((i * 7919) % 1500));
    made->setString("artist", (i % 3 ? "The Artist " : "Artist ") + std::to_string(i % 37));
    made->setString("album", "Album " + std::to_string(i % 101));
    made->setUint("year", 1990 + i % 17);
    made->setUint("track", 1 + i % 12);
    return made;
  };
  std::vector<boost::shared_ptr<StoredSong>> ahead, atFill;
  for (int i = 0; i < 1500; ++i) {
    ahead.push_back(song(i));
    atFill.push_back(song(i));
  }
  std::vector<SongEntry> read;
  for (auto const& made : ahead) read.push_back(SongEntry(made));
  for (std::size_t begin = 0; begin < 1000; begin += 300)
    SongKeys::prepareInBackground(
        std::vector<SongEntry>(read.begin() + begin, read.begin() + std::min<std::size_t>(begin + 300, 1000)));
  std::promise<void> queued;
  SongKeys::prepareInBackground({}, [&queued] { queued.set_value(); });
  ASSERT_EQ(std::future_status::ready, queued.get_future().wait_for(std::chrono::seconds(30)));

  // Written after the keys were made, before the list fills.
  for (int i = 0; i < 1000; i += 97) {
    for (auto const* songs : {&ahead, &atFill}) {
      (*songs)[i]->setString("artist", "Zz Last " + std::to_string(i));
      (*songs)[i]->setUint("year", 1900);
    }
  }

  ArrayPtr filled(new SortedSongArray());
  filled->addEntries(std::vector<SongEntry>(read.begin(), read.begin() + 1000));
  filled->addEntries(std::vector<SongEntry>(read.begin() + 1000, read.end()));
  ArrayPtr reference(new SortedSongArray());
  std::vector<SongEntry> fresh;
  for (auto const& made : atFill) fresh.push_back(SongEntry(made));
  reference->addEntries(fresh);

  ASSERT_EQ(1500u, filled->count());
  std::vector<std::string> filledIds, referenceIds;
  for (std::uint64_t i = 0; i < 1500; ++i) {
    filledIds.push_back(filled->entryAt(i).song()->id());
    referenceIds.push_back(reference->entryAt(i).song()->id());
  }
  EXPECT_EQ(referenceIds, filledIds);
  EXPECT_EQ("Zz Last 970", filled->entryAt(1499).song()->stringForKey("artist"));
}

TEST_F(SongArraySortingTest, OwnOrderListsShowRawOrderUnderPosition) {
  boost::shared_ptr<OwnOrderArray> list(new OwnOrderArray());
  std::vector<SongEntry> raw = songs(40);
  list->addEntries(raw);
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("position", true));
  list->entryAt(0);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), list->entries().begin()));

  list->setSortDescriptors(byTitle());
  list->entryAt(0);
  EXPECT_TRUE(sortedRange(list->entries(), 40));

  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("position", true));
  list->entryAt(0);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), list->entries().begin()));
}

TEST_F(SongArraySortingTest, PositionDecidesNothingForOtherLists) {
  ArrayPtr list(new SortedSongArray());
  list->addEntries(songs(40));
  list->setSortDescriptors({{"position", true}, {"titleNorm", true}});
  list->entryAt(0);
  EXPECT_TRUE(sortedRange(list->entries(), 40));
}

TEST_F(SongArraySortingTest, CloneWithoutDescriptorsKeepsRawOrderFiltered) {
  ArrayPtr source(new SortedSongArray());
  std::vector<SongEntry> raw = songs(30);
  source->addEntries(raw);
  ArrayPtr clone(new SortedSongArray(source));
  clone->setFilterPredicate(SongPredicate(std::string("title"), std::string("1")));
  std::vector<SongEntry> expected;
  for (auto const& e : raw)
    if (e.song()->title().find('1') != std::string::npos) expected.push_back(e);
  clone->entryAt(0);
  EXPECT_EQ(expected.size(), clone->count());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clone->entries().begin()));
}

}  // namespace
}  // namespace Tulk
