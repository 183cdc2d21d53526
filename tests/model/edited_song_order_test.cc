// A sorted list whose songs are edited in place (a title typed into a cell,
// a rating clicked): the edited row takes its place in the list's order at
// the first read after the edit, the list's listeners are told, and an entry
// the filters hide finds its neighbours in that order.
#include "core/model/sorted_song_array.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/modifiable_song.h"
#include "core/model/playable_song.h"
#include "core/model/song_predicate.h"

namespace Tulk {
namespace {

typedef boost::shared_ptr<SortedSongArray> ArrayPtr;

// The change signals delivered on the main queue.
class ChangeCounter {
 public:
  explicit ChangeCounter(ISongArray& list)
      : _count(boost::make_shared<int>(0)),
        _token(list.changedSignal().connect([count = _count] { ++*count; },
                                            Base::defaultExecutor())) {}
  int count() {
    Base::MainQueue::runPending();
    return *_count;
  }

 private:
  boost::shared_ptr<int> _count;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _token;
};

class EditedSongOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void TearDown() override { Base::MainQueue::runPending(); }

  // A library song (its values in a managed object, as the program's are)
  // with the entry id and the title id, and no session.
  static SongEntry song(std::string const& id, std::string const& title, unsigned rating = 0) {
    boost::shared_ptr<ModifiableSong> const made = boost::make_shared<ModifiableSong>(
        PlayableSong::makeSongObject(id), boost::weak_ptr<SongManipulationSession>());
    made->loadString("title", title);
    made->loadUint("rating", rating);
    return SongEntry(made, id);
  }

  static ArrayPtr listSortedBy(std::string const& key, bool ascending,
                               std::vector<SongEntry> const& songs) {
    ArrayPtr list(new SortedSongArray());
    list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey(key, ascending));
    list->addEntries(songs);
    return list;
  }

  static std::string order(ISongArray const& list) {
    std::string ids;
    for (std::uint64_t i = 0; i < list.count(); ++i) ids += list.entryAt(i).entryId();
    return ids;
  }
};

TEST_F(EditedSongOrderTest, AnEditedRowTakesItsPlaceAtTheFirstReadAfterTheEdit) {
  struct Case {
    char const* name;
    std::string key;
    bool ascending;
    char edited;
    std::string title;  // the new title, or empty for the new rating below
    unsigned rating;
    std::string before, after;
  } const cases[] = {
      {"a title moved down", "title", true, 'a', "Zulu", 0, "abcd", "bcda"},
      {"a title moved up", "title", true, 'd', "Aardvark", 0, "abcd", "dabc"},
      {"a title moved into the middle", "title", true, 'a', "Charlie2", 0, "abcd", "bcad"},
      {"descending", "title", false, 'd', "Zulu", 0, "dcba", "dcba"},
      {"descending, moved to the end", "title", false, 'd', "Aardvark", 0, "dcba", "cbad"},
      {"a rating given", "rating", false, 'c', "", 5, "abcd", "cabd"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SongEntry> const songs = {song("a", "Alpha"), song("b", "Bravo"),
                                          song("c", "Charlie"), song("d", "Delta")};
    ArrayPtr const list = listSortedBy(c.key, c.ascending, songs);
    ASSERT_EQ(c.before, order(*list));
    Base::MainQueue::runPending();
    ChangeCounter changes(*list);

    boost::shared_ptr<ISong> const edited = songs[static_cast<std::size_t>(c.edited - 'a')].song();
    if (c.title.empty()) {
      edited->setUint("rating", c.rating);
    } else {
      edited->setString("title", c.title);
    }
    edited->save();
    EXPECT_EQ(c.after, order(*list));
    if (c.after != c.before) {
      EXPECT_EQ(1, changes.count()) << "the listeners read the list again";
    }
    // Read again, nothing moves and nobody is told again.
    int const told = changes.count();
    EXPECT_EQ(c.after, order(*list));
    EXPECT_EQ(told, changes.count());
  }
}

// A click on the same row twice edits the two songs that stood there in
// turn: the first edit has moved its song away before the second.
TEST_F(EditedSongOrderTest, TwoEditsAtOneRowEditTheSongsShownThereInTurn) {
  std::vector<SongEntry> const songs = {song("a", "Alpha", 5), song("b", "Bravo", 5),
                                        song("c", "Charlie", 5), song("d", "Delta", 5)};
  // Highest rated first, titles after.
  ArrayPtr const list = listSortedBy("rating", false, songs);
  ASSERT_EQ("abcd", order(*list));
  for (std::string const expected : {"bcda", "cdab"}) {
    SongEntry const first = list->entryAt(0);
    first.song()->setUint("rating", 1);
    first.song()->save();
    EXPECT_EQ(expected, order(*list));
  }
}

// A list of more rows than one sorted block: a song behind the sorted
// prefix that an edit brings to the front is shown there.
TEST_F(EditedSongOrderTest, AnEditBringsASongFromBehindTheSortedPrefix) {
  std::vector<SongEntry> songs;
  for (int i = 0; i < 1200; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, "T%05d", i);
    songs.push_back(song("s" + std::to_string(i), title));
  }
  ArrayPtr const list = listSortedBy("title", true, songs);
  ASSERT_EQ("s0", list->entryAt(0).entryId());
  // Only the first block is sorted: no background result is installed
  // while the main queue does not run.
  songs[1100].song()->setString("title", "Aaa first");
  EXPECT_EQ("s1100", list->entryAt(0).entryId());
  EXPECT_EQ("s0", list->entryAt(1).entryId());
}

// Next and Previous from a played entry that the search hides go to its
// neighbours in the order the rows are shown in, also after a shown song
// was edited in place (which does not filter again).
TEST_F(EditedSongOrderTest, AHiddenEntryFindsItsNeighboursAfterAnEditInPlace) {
  std::vector<SongEntry> const songs = {song("a", "Alpha"), song("b", "Bravo"),
                                        song("c", "Charlie"), song("d", "Delta"),
                                        song("e", "Echo")};
  ArrayPtr const list = listSortedBy("title", true, songs);
  SongPredicate const notCharlie(
      SongPredicate::Test([](ISong const& s) { return s.id() != "c"; }), "not c");
  list->setFilterPredicate(notCharlie);
  ASSERT_EQ("abde", order(*list));

  struct Case {
    char const* name;
    char edited;
    std::string title;
    std::string shown;
    std::int64_t place;  // of the hidden "c"
    char next;
  } const cases[] = {
      {"the one before it moves to the end", 'a', "Zulu", "bdea", 1, 'd'},
      {"the one after it moves to the front", 'd', "Able", "dbea", 2, 'e'},
      {"an edit that keeps the order", 'e', "Echo two", "dbea", 2, 'e'},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    songs[static_cast<std::size_t>(c.edited - 'a')].song()->setString("title", c.title);
    ISongArray::Place const place = list->placeOf(songs[2]);
    EXPECT_FALSE(place.shown);
    EXPECT_EQ(c.place, place.index);
    EXPECT_EQ(std::string(1, c.next), list->entryAt(static_cast<std::uint64_t>(place.index)).entryId());
    EXPECT_EQ(c.shown, order(*list));
  }
}

}  // namespace
}  // namespace Tulk
