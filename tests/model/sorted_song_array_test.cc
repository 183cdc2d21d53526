// Editing, filtering and reading the sorted song list.
#include "core/model/sorted_song_array.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

typedef boost::shared_ptr<SortedSongArray> ArrayPtr;

// Counts the change signals delivered on the main queue.
class ChangeCounter {
 public:
  explicit ChangeCounter(ISongArray& list)
      : _count(boost::make_shared<int>(0)),
        _token(list.changedSignal().connect(
            [count = _count] { ++*count; }, Base::defaultExecutor())) {}
  int count() {
    Base::MainQueue::runPending();
    return *_count;
  }

 private:
  boost::shared_ptr<int> _count;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _token;
};

class SortedSongArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void TearDown() override { Base::MainQueue::runPending(); }

  static SongEntry entry(std::string const& id, std::map<std::string, std::string> const& texts = {},
                         std::map<std::string, std::uint64_t> const& numbers = {}) {
    return SongEntry(FakeSong::create(id, texts, numbers), id);
  }

  static std::vector<SongEntry> entries(std::string const& ids) {
    std::vector<SongEntry> list;
    for (char id : ids) list.push_back(entry(std::string(1, id)));
    return list;
  }

  // An unsorted list, so that the view shows raw order.
  static ArrayPtr rawOrderList(std::string const& ids) {
    ArrayPtr list(new SortedSongArray());
    list->setSortDescriptors(SortDescriptors());
    list->addEntries(entries(ids));
    return list;
  }

  static std::string idsOf(SongEntryRange const& list) {
    std::string ids;
    for (auto const& e : list) ids += e.entryId();
    return ids;
  }
  static std::string idsOf(std::vector<SongEntry> const& list) {
    return idsOf(SongEntryRange(list));
  }
};

TEST_F(SortedSongArrayTest, NewArrayIsEmpty) {
  SortedSongArray list;
  EXPECT_EQ(0u, list.count());
  EXPECT_FALSE(list.entryAt(0).valid());
  EXPECT_EQ(-1, list.indexOf(entry("a")));
  EXPECT_FALSE(list.contains(entry("a")));
  EXPECT_TRUE(list.entries().empty());
  EXPECT_EQ(SortedSongArray::sortDescriptorsForKey("", true), list.sortDescriptors());
}

TEST_F(SortedSongArrayTest, AddSkipsKnownIdsAndEmitsOnlyOnChange) {
  ArrayPtr list = rawOrderList("ab");
  ChangeCounter changes(*list);
  list->addEntries({entry("a")});
  EXPECT_EQ(0, changes.count());
  list->addEntries({entry("c"), entry("c"), entry("a")});
  EXPECT_EQ(1, changes.count());
  EXPECT_EQ("abc", idsOf(list->entries()));
  EXPECT_EQ("abc", idsOf(list->allEntries()));
}

TEST_F(SortedSongArrayTest, UpdateReplacesChangedSongsInPlace) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(SortDescriptors());
  list->addEntries({entry("a", {{"title", "x"}}), entry("b", {{"title", "y"}}), entry("c")});
  ChangeCounter changes(*list);

  list->updateEntries({entry("b", {{"title", "y"}})}, true);  // same values
  EXPECT_EQ(0, changes.count());

  SongEntry fresher = entry("b", {{"title", "new"}});
  list->updateEntries({fresher, entry("d")}, true);
  EXPECT_EQ(1, changes.count());
  EXPECT_EQ("abcd", idsOf(list->entries()));
  EXPECT_EQ(fresher.song(), list->entries()[1].song());

  // A whole replacement emits even when nothing differs.
  list->updateEntries(list->allEntries(), false);
  EXPECT_EQ(2, changes.count());
  EXPECT_EQ("abcd", idsOf(list->entries()));
  list->updateEntries({entry("z")}, false);
  EXPECT_EQ("z", idsOf(list->entries()));
}

TEST_F(SortedSongArrayTest, RemoveAndRetainAlwaysEmit) {
  ArrayPtr list = rawOrderList("abcde");
  ChangeCounter changes(*list);
  list->removeEntries({entry("x")});
  EXPECT_EQ(1, changes.count());
  list->removeEntries({entry("b"), entry("d")});
  EXPECT_EQ("ace", idsOf(list->entries()));
  list->retainEntries({entry("e"), entry("a"), entry("q")});
  EXPECT_EQ("ae", idsOf(list->entries()));  // order kept, nothing added
  list->retainEntries({entry("a"), entry("e")});
  EXPECT_EQ(4, changes.count());
  EXPECT_EQ("ae", idsOf(list->allEntries()));
  list->addEntries({entry("b")});  // the id index follows removals
  EXPECT_EQ("aeb", idsOf(list->entries()));
}

TEST_F(SortedSongArrayTest, MoveEntries) {
  SongEntry none;
  struct Case {
    char const* moved;
    char const* after;
    char const* before;
    bool result;
    char const* order;
  } const cases[] = {
      {"BD", "A", "", true, "ABDCE"},
      {"BD", "", "E", true, "ACBDE"},
      {"BD", "", "", true, "ACEBD"},
      {"DB", "A", "", true, "ABDCE"},   // list order, not the order given
      {"BD", "X", "", false, "ABCDE"},  // anchor not in the list
      {"BD", "", "X", false, "ABCDE"},
      {"XY", "A", "", false, "ABCDE"},  // nothing to move
      {"AB", "", "A", true, "ABCDE"},
      {"DE", "A", "", true, "ADEBC"},
      {"A", "E", "", true, "BCDEA"},
      // An anchor among the moved entries stands for the nearest one that
      // stays, instead of sending the block to the end.
      {"BC", "B", "", true, "ABCDE"},
      {"BD", "D", "", true, "ACBDE"},
      {"BD", "", "B", true, "ABDCE"},
      {"BD", "", "D", true, "ACBDE"},
      {"AB", "B", "", true, "ABCDE"},   // nothing stays in front: first
      {"DE", "", "D", true, "ABCDE"},   // nothing stays behind: last
      {"ABCDE", "C", "", true, "ABCDE"},
  };
  for (Case const& c : cases) {
    ArrayPtr list = rawOrderList("ABCDE");
    ChangeCounter changes(*list);
    std::vector<SongEntry> moved = entries(c.moved);
    SongEntry after = *c.after ? entry(c.after) : none;
    SongEntry before = *c.before ? entry(c.before) : none;
    EXPECT_EQ(c.result, list->moveEntries(moved, after, before)) << c.moved << c.after << c.before;
    EXPECT_EQ(c.order, idsOf(list->entries())) << c.moved << " after " << c.after << " before "
                                               << c.before;
    EXPECT_EQ(c.result ? 1 : 0, changes.count());
  }
  ArrayPtr empty(new SortedSongArray());
  EXPECT_FALSE(empty->moveEntries(entries("A"), none, none));
}

// Edits look entries up by id through an index of positions that moves,
// removals and copies of the list shift under it: a long random run of
// every kind of edit, checked after each step against a plain list.
TEST_F(SortedSongArrayTest, EditsFindEntriesByIdAfterEveryKindOfChange) {
  std::mt19937 random(7);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Ids from a pool larger than the index's first table; values from a
  // few titles, so that some updates change a song and some do not.
  auto someEntries = [&](int most) {
    std::vector<SongEntry> made;
    for (int i = pick(most) + 1; i > 0; --i) {
      std::string const id = "id" + std::to_string(pick(70));
      made.push_back(entry(id, {{"title", "t" + std::to_string(pick(3))}}));
    }
    return made;
  };
  std::vector<SongEntry> expected;
  auto positionIn = [](std::vector<SongEntry> const& list, SongEntry const& e) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].entryId() == e.entryId()) return static_cast<int>(i);
    return -1;
  };
  ArrayPtr list(new SortedSongArray());
  // A view that reads the list between edits makes the edits work on
  // copies of the entries.
  ArrayPtr reader(new SortedSongArray(list));
  for (int step = 0; step < 600; ++step) {
    int const kind = pick(6);
    std::vector<SongEntry> const given = someEntries(kind == 4 ? 60 : 12);
    std::string const what = "step " + std::to_string(step) + " kind " + std::to_string(kind);
    if (kind <= 2) {
      bool const append = kind != 2 || pick(4) != 0;
      bool const update = kind != 0;
      list->mergeEntries(given, append, update);
      if (!append) expected.clear();
      for (SongEntry const& e : given) {
        int const at = positionIn(expected, e);
        if (at < 0) {
          expected.push_back(e);
        } else if (update && !e.song()->hasSameValues(*expected[at].song())) {
          expected[at] = e;
        }
      }
    } else if (kind == 3) {
      list->removeEntries(given);
      for (SongEntry const& e : given) {
        int const at = positionIn(expected, e);
        if (at >= 0) expected.erase(expected.begin() + at);
      }
    } else if (kind == 4) {
      list->retainEntries(given);
      std::vector<SongEntry> kept;
      for (SongEntry const& e : expected)
        if (positionIn(given, e) >= 0) kept.push_back(e);
      expected.swap(kept);
    } else {
      // The order a move makes is checked elsewhere: here only that it
      // keeps the same entries, whose new places the next edits must find.
      SongEntry const anchor = expected.empty() ? SongEntry() : expected[pick(int(expected.size()))];
      list->moveEntries(given, pick(2) ? anchor : SongEntry(), pick(2) ? anchor : SongEntry());
      std::vector<SongEntry> const moved = list->allEntries();
      ASSERT_EQ(expected.size(), moved.size()) << what;
      for (SongEntry const& e : moved) {
        int const at = positionIn(expected, e);
        ASSERT_GE(at, 0) << what;
        ASSERT_EQ(expected[at].song(), e.song()) << what;
      }
      expected = moved;
    }
    std::vector<SongEntry> const actual = list->allEntries();
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      ASSERT_EQ(expected[i].entryId(), actual[i].entryId()) << what << " at " << i;
      ASSERT_EQ(expected[i].song(), actual[i].song()) << what << " at " << i;
    }
    if (step % 3 == 0) reader->count();
  }
}

TEST_F(SortedSongArrayTest, ContainsByIdOrSameSong) {
  ArrayPtr list(new SortedSongArray());
  list->addEntries({entry("a", {{"matchedKey", "m1"}}), entry("b")});
  EXPECT_TRUE(list->contains(entry("a")));
  EXPECT_TRUE(list->contains(entry("other", {{"matchedKey", "m1"}})));
  EXPECT_FALSE(list->contains(entry("other", {{"matchedKey", "m2"}})));
  EXPECT_TRUE(list->contains(SongEntry(boost::shared_ptr<ISong>(), "b")));
  EXPECT_FALSE(list->contains(SongEntry()));
}

TEST_F(SortedSongArrayTest, FilterEqualityAndSignals) {
  ArrayPtr list(new SortedSongArray());
  list->addEntries({entry("a", {{"title", "rock song"}}), entry("b", {{"title", "jazz"}})});
  ChangeCounter changes(*list);
  SongPredicate rock(std::string(""), std::string("rock"));
  list->setFilterPredicate(rock);
  EXPECT_EQ(1, changes.count());
  EXPECT_EQ("a", idsOf(list->entries()));
  EXPECT_TRUE(list->hasFilter());
  EXPECT_EQ("CONTAINS//rock", list->filterPredicate().fingerPrint());

  list->setFilterPredicate(SongPredicate(std::string(""), std::string("rock")));
  EXPECT_EQ(1, changes.count());  // same fingerprint: nothing happens

  SongPredicate::Test jazz = [](ISong const& s) { return s.title() == "jazz"; };
  list->setFilterPredicate(SongPredicate(jazz, ""));
  list->setFilterPredicate(SongPredicate(jazz, ""));  // empty fingerprints never equal
  EXPECT_EQ(3, changes.count());
  EXPECT_EQ("b", idsOf(list->entries()));

  list->setFilterPredicate(SongPredicate());
  EXPECT_FALSE(list->hasFilter());
  EXPECT_EQ(2u, list->count());
  list->refilterAndNotify();
  EXPECT_EQ(5, changes.count());
}

TEST_F(SortedSongArrayTest, AnalysingFilterSeesTheWholeRawList) {
  ArrayPtr list(new SortedSongArray());
  std::vector<SongEntry> songs;
  for (int i = 0; i < 60; ++i) {
    // Every third song matches the search; the newest have the highest i.
    songs.push_back(entry("s" + std::to_string(i), {{"title", i % 3 == 0 ? "hit" : "miss"}},
                          {{"creationDate", 1000 + static_cast<std::uint64_t>(i)}}));
  }
  list->addEntries(songs);
  FakePreferences preferences;
  preferences.setBoolForKey("ShowLastItems", true);
  preferences.setIntegerForKey("ShowLastItemsCount", 25);
  list->setSecondaryFilterPredicate(SongPredicate::recentlyAdded(preferences));
  EXPECT_EQ(25u, list->count());
  list->setFilterPredicate(SongPredicate(std::string("title"), std::string("hit")));
  // The newest 25 are s35..s59; of them the hits s36, s39, ..., s57: 8 songs.
  EXPECT_EQ(8u, list->count());
}

TEST_F(SortedSongArrayTest, ClonesShareTheRawListButNotTheView) {
  ArrayPtr source = rawOrderList("abc");
  ArrayPtr clone(new SortedSongArray(source));
  EXPECT_TRUE(clone->sortDescriptors().empty());
  EXPECT_EQ("abc", idsOf(clone->entries()));

  ChangeCounter sourceChanges(*source);
  source->addEntries({entry("d")});
  EXPECT_EQ("abcd", idsOf(clone->entries()));

  clone->setFilterPredicate(SongPredicate(SongPredicate::Test([](ISong const& s) { return s.id() != "b"; }), "NOTB"));
  EXPECT_EQ("acd", idsOf(clone->entries()));
  EXPECT_EQ("abcd", idsOf(source->entries()));
  EXPECT_EQ(2, sourceChanges.count());  // the source's listeners hear the clone's filter

  clone->setSortDescriptors({{"position", true}});
  clone->removeEntries({entry("a")});
  EXPECT_EQ("bcd", idsOf(source->entries()));
  EXPECT_EQ("cd", idsOf(clone->entries()));

  // The clone outlives its source and keeps the raw list.
  source.reset();
  clone->addEntries({entry("e")});
  EXPECT_EQ("cde", idsOf(clone->entries()));
}

// Large lists are filtered in two halves on two threads: the view must be
// the raw order's passing entries, exactly.
TEST_F(SortedSongArrayTest, LargeListsFilterInRawOrder) {
  ArrayPtr list = rawOrderList("");
  std::vector<SongEntry> raw;
  std::size_t const count = SortedSongArray::kParallelFilterMinimum + 777;
  for (std::size_t i = 0; i < count; ++i)
    raw.push_back(entry("s" + std::to_string(i), {{"title", i % 7 == 0 ? "match" : "other"}}));
  list->addEntries(raw);
  list->setFilterPredicate(SongPredicate(std::string("title"), std::string("match")));
  std::vector<SongEntry> expected;
  for (std::size_t i = 0; i < count; i += 7) expected.push_back(raw[i]);
  ASSERT_EQ(expected.size(), list->count());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list->entries().begin()));
}

// A song whose value comparison blocks while a gate is closed: an update
// that reaches it holds the raw lock for as long as the test wants.
class BlockingSong : public FakeSong {
 public:
  explicit BlockingSong(std::string const& id) : FakeSong(id) {}
  bool hasSameValues(ISong const& other) const override {
    std::unique_lock<std::mutex> lock(_mutex);
    _entered = true;
    _changed.notify_all();
    _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _open; });
    return FakeSong::hasSameValues(other);
  }
  void waitUntilEntered() {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _entered; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
    _changed.notify_all();
  }
  bool isOpen() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _open;
  }

 private:
  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  mutable bool _entered = false;
  bool _open = false;
};

// The place of an entry a filter hides: where it would stand among the
// shown entries, by the sort order or, in raw order, by its raw position.
TEST_F(SortedSongArrayTest, AHiddenEntryKeepsItsPlaceAmongTheShownOnes) {
  // Ids in raw order "bafdce", titles so that title order is "abcdef".
  std::vector<SongEntry> songs;
  for (char id : std::string("bafdce"))
    songs.push_back(entry(std::string(1, id), {{"title", std::string(1, char(id - 'a' + 'A'))}}));
  ArrayPtr byTitle(new SortedSongArray());
  byTitle->setSortDescriptors(SortDescriptors{{"title", true}});
  byTitle->addEntries(songs);
  ArrayPtr raw(new SortedSongArray());
  raw->setSortDescriptors(SortDescriptors());
  raw->addEntries(songs);
  // Shows b, d and f.
  SongPredicate const even(SongPredicate::Test([](ISong const& song) {
                             std::string const title = song.stringForKey("title");
                             return title == "B" || title == "D" || title == "F";
                           }),
                           "even");
  byTitle->setFilterPredicate(even);
  raw->setFilterPredicate(even);
  ASSERT_EQ("bdf", idsOf(byTitle->sortedSongs(byTitle->count())));
  ASSERT_EQ("bfd", idsOf(raw->entries()));

  struct Case {
    char const* name;
    ArrayPtr list;
    char id;
    std::int64_t index;
    bool shown;
  } const cases[] = {
      {"shown", byTitle, 'd', 1, true},
      {"hidden before every shown one", byTitle, 'a', 0, false},
      {"hidden in the middle", byTitle, 'c', 1, false},
      {"hidden between the last two", byTitle, 'e', 2, false},
      {"never in the list", byTitle, 'x', -1, false},
      {"raw order, shown", raw, 'f', 1, true},
      {"raw order, hidden in the middle", raw, 'a', 1, false},
      {"raw order, hidden at the end", raw, 'e', 3, false},
      {"raw order, never in the list", raw, 'x', -1, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const id(1, c.id);
    ISongArray::Place const place =
        c.list->placeOf(entry(id, {{"title", std::string(1, char(c.id - 'a' + 'A'))}}));
    EXPECT_EQ(c.index, place.index);
    EXPECT_EQ(c.shown, place.shown);
  }

  // Removed, an entry has no place any more.
  byTitle->removeEntries({songs[4]});  // "c"
  EXPECT_EQ(-1, byTitle->placeOf(songs[4]).index);
  EXPECT_EQ(2, byTitle->placeOf(songs[5]).index) << "e";
}

TEST_F(SortedSongArrayTest, ReadersKeepTheLastViewDuringALongEdit) {
  ArrayPtr list(new SortedSongArray());
  list->addEntries(entries("abc"));
  ASSERT_EQ(3u, list->count());
  ArrayPtr clone(new SortedSongArray(list));
  ASSERT_EQ(3u, clone->count());

  boost::shared_ptr<BlockingSong> blocking = boost::make_shared<BlockingSong>("a");
  // The update compares the new song with the stored one while holding the
  // raw lock, and the comparison waits for the gate.
  std::thread editor([&] { list->updateEntries({SongEntry(blocking, "a"), entry("d")}, true); });
  blocking->waitUntilEntered();

  // Reads return the previous view while the edit still holds the raw lock.
  EXPECT_EQ(3u, clone->count());
  EXPECT_EQ("a", clone->entryAt(0).entryId());
  EXPECT_TRUE(clone->contains(entry("b")));
  EXPECT_EQ(3u, clone->entriesCopy().size());
  clone->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("title", true));
  EXPECT_EQ(3u, clone->count());
  EXPECT_FALSE(blocking->isOpen());

  blocking->open();
  editor.join();
  EXPECT_EQ(4u, clone->count());
  EXPECT_EQ(4u, list->count());
}

// A reader that kept a stale view because an edit held the raw list hears a
// change signal when that edit is done, even when the edit changed nothing.
TEST_F(SortedSongArrayTest, AReaderThatMissedAnEditIsToldToReadAgain) {
  ArrayPtr list(new SortedSongArray());
  list->addEntries(entries("abc"));
  ArrayPtr clone(new SortedSongArray(list));
  ASSERT_EQ(3u, clone->count());
  ChangeCounter changes(*clone);
  list->addEntries(entries("d"));  // the clone has not read this yet
  ASSERT_EQ(1, changes.count());

  boost::shared_ptr<BlockingSong> same = boost::make_shared<BlockingSong>("a");
  // Same values as the stored "a": this update changes nothing.
  std::thread editor([&] { list->updateEntries({SongEntry(same, "a")}, true); });
  same->waitUntilEntered();
  EXPECT_EQ(3u, clone->count());  // stale, without waiting
  same->open();
  editor.join();
  EXPECT_EQ(2, changes.count());
  EXPECT_EQ(4u, clone->count());

  // Without a missed reader a change-free edit stays silent.
  list->addEntries(entries("a"));
  EXPECT_EQ(2, changes.count());
}

// The session edits from its executor while the user interface and a union
// list read: nothing may race or deadlock.
TEST_F(SortedSongArrayTest, ConcurrentEditsAndReads) {
  ArrayPtr list(new SortedSongArray());
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("title", true));
  std::vector<SongEntry> songs;
  for (int i = 0; i < 800; ++i)
    songs.push_back(entry("s" + std::to_string(i), {{"title", "t" + std::to_string(i * 7919 % 800)}}));
  std::atomic<bool> stop(false);
  std::thread editor([&] {
    for (int round = 0; round < 30; ++round) {
      list->addEntries(songs);
      list->moveEntries({songs[round]}, songs[round + 100], SongEntry());
      list->removeEntries(std::vector<SongEntry>(songs.begin(), songs.begin() + 400));
      list->retainEntries(std::vector<SongEntry>(songs.begin() + 500, songs.end()));
    }
    stop = true;
  });
  std::thread reader([&] {
    while (!stop) {
      std::vector<SongEntry> copy = list->entriesCopy();
      list->contains(songs[0]);
      (void)copy;
    }
  });
  while (!stop) {
    std::uint64_t n = list->count();
    if (n > 0) list->entryAt(n / 2);
    list->indexOf(songs[600]);
    Base::MainQueue::runPending();
  }
  editor.join();
  reader.join();
  list->addEntries(songs);
  EXPECT_EQ(800u, list->count());
}

}  // namespace
}  // namespace Tulk
