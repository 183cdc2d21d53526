// The catalogue search list: one search task per list, only the latest text
// searched, batches shown as they arrive, idle at the end.
#include "core/model/free_search_array.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/all_access_playlist.h"
#include "core/model/i_song_intent.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Runs a search list against a fake session that serves scripted batches and logs the searches it
// receives, so a test can compare both the songs shown and the calls sent. A search test typically
// scripts results, sets a predicate and runs the main queue until the list reports idle. Closing
// the session's gate holds a search in flight, which makes the states between batches observable.
// The last tests cover the intents offered and the playlist that wraps such a list.
SongEntry song(std::string const& id, std::string const& artist = "") {
  return SongEntry(FakeSong::create(id, {{"artist", artist}, {"title", "Song " + id}}));
}

// What the search field sets: every word in the field ("" for all fields).
SongPredicate contains(std::string const& key, std::string const& text) {
  return SongPredicate(key, text);
}

std::vector<std::string> shownIds(ISongArray& songs) {
  std::vector<std::string> ids;
  for (SongEntry const& shown : songs.entriesCopy()) ids.push_back(shown.entryId());
  return ids;
}

class FreeSearchArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  FreeSearchArrayTest()
      : _app(FakeApp::install()),
        _session(FakeSession::create(_app)),
        _search(FreeSearchArray::create(_session)) {
    // With default-constructed descriptors the tests expect ids in the order the batches delivered
    // them.
    _search->setSortDescriptors(SortDescriptors());
  }
  ~FreeSearchArrayTest() override {
    // A failed ASSERT can leave a test with the gate still closed. Opening it first lets the held
    // search finish; waiting first would use up the whole ten seconds.
    _session->openGate();
    waitIdle();
  }

  bool waitIdle() {
    // The limit turns a search that never ends into a failed ASSERT instead of a hung run.
    return Base::MainQueue::runUntil([this] { return !_search->isSearching(); },
                                     std::chrono::seconds(10));
  }
  std::vector<std::string> searches() {
    std::vector<std::string> lines;
    // Keeps the lines that begin with the seven characters "search ", so other logged calls cannot
    // disturb the expected sequences.
    for (std::string const& line : _session->log())
      if (line.compare(0, 7, "search ") == 0) lines.push_back(line);
    return lines;
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<FakeSession> _session;
  boost::shared_ptr<FreeSearchArray> _search;
};

TEST_F(FreeSearchArrayTest, BatchesAreFetchedUntilOneComesBackEmpty) {
  EXPECT_EQ("Start typing in the search field...", _search->placeholderText());
  _session->setSearchResults("blue", {{song("a"), song("b")}, {song("c")}});
  _search->setFilterPredicate(contains("", "blue"));
  EXPECT_EQ("", _search->placeholderText());
  ASSERT_TRUE(waitIdle());

  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), shownIds(*_search));
  // Two batches cost three calls. The third reuses tok-blue and gets nothing, so it is the empty
  // batch, not a change of token, that ends the search.
  EXPECT_EQ((std::vector<std::string>{"search blue token=", "search blue token=tok-blue",
                                      "search blue token=tok-blue"}),
            searches());
}

TEST_F(FreeSearchArrayTest, EachBatchIsShownAsItArrives) {
  // The list starts out showing "o", so the check after the first batch also proves that a new
  // search replaces the old songs instead of adding to them.
  _session->setSearchResults("old", {{song("o")}});
  _search->setFilterPredicate(contains("", "old"));
  ASSERT_TRUE(waitIdle());
  _session->setSearchResults("blue", {{song("a"), song("b")}, {song("c")}});
  // The first batch comes back; the second is held.
  _session->closeGate(1);
  _search->setFilterPredicate(contains("", "blue"));
  // Once the second search is logged the first batch has been fetched; runPending then runs the
  // main-queue work that shows it.
  ASSERT_TRUE(_session->waitForCall("search blue token=tok-blue"));
  Base::MainQueue::runPending();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), shownIds(*_search));
  EXPECT_TRUE(_search->isSearching());
  _session->openGate();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), shownIds(*_search));
}

TEST_F(FreeSearchArrayTest, TypingFastSearchesOnlyTheLatestTextAndEndsIdle) {
  _session->setSearchResults("b", {{song("b1")}, {song("b2")}});
  _session->setSearchResults("bl", {{song("bl1")}});
  _session->setSearchResults("blu", {{song("blu1")}, {song("blu2")}});
  _session->closeGate();
  _search->setFilterPredicate(contains("", "b"));
  ASSERT_TRUE(_session->waitForCall("search b token="));
  // Typed while the first batch is being fetched: no further task.
  _search->setFilterPredicate(contains("", "bl"));
  _search->setFilterPredicate(contains("", "blu"));
  EXPECT_TRUE(_search->isSearching());
  _session->openGate();
  ASSERT_TRUE(waitIdle());

  // "b" was already under way, so its first call is logged, but its second batch is never asked
  // for. "bl" was replaced by "blu" before the task looked again and is never searched, although
  // it has results.
  EXPECT_EQ((std::vector<std::string>{"search b token=", "search blu token=",
                                      "search blu token=tok-blu", "search blu token=tok-blu"}),
            searches());
  EXPECT_EQ((std::vector<std::string>{"blu1", "blu2"}), shownIds(*_search));
}

TEST_F(FreeSearchArrayTest, TheSamePredicateTwiceSearchesOnce) {
  _session->setSearchResults("red", {{song("r")}});
  _search->setFilterPredicate(contains("", "red"));
  ASSERT_TRUE(waitIdle());
  // This is a separate object with the same key and text, so equality has to be judged by content.
  // A repeated search would raise the count from 2 to 4.
  _search->setFilterPredicate(contains("", "red"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(2u, searches().size());  // the batch and the empty one
}

TEST_F(FreeSearchArrayTest, EmptyTextOrEmptyFirstBatchEmptiesTheList) {
  _session->setSearchResults("red", {{song("r")}});
  _search->setFilterPredicate(contains("", "red"));
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(1u, _search->count());

  // No results are scripted for this text, so its first batch is empty and "r" has to disappear.
  _search->setFilterPredicate(contains("", "nothing"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(0u, _search->count());

  std::size_t const asked = searches().size();
  _search->setFilterPredicate(SongPredicate());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(asked, searches().size());
  EXPECT_EQ(0u, _search->count());
}

TEST_F(FreeSearchArrayTest, OnlyAOneFieldSearchFiltersTheResults) {
  _session->setSearchResults("blue", {{song("a", "Blue Band"), song("b", "Other")}});
  _search->setFilterPredicate(contains("", "blue"));
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(_search->hasFilter());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), shownIds(*_search));

  // The text is the same but now has a key, so the list tests the results itself: "Blue Band"
  // passes and "Other" is dropped.
  _search->setFilterPredicate(contains("artist", "blue"));
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(_search->hasFilter());
  EXPECT_EQ((std::vector<std::string>{"a"}), shownIds(*_search));
}

TEST_F(FreeSearchArrayTest, ServiceListsHideColumnsAndEndWithAddToLibrary) {
  EXPECT_EQ((std::vector<std::string>{"genre", "currentInstant", "playCount", "lastPlayed",
                                      "creationDate"}),
            _search->hiddenColumns());
  std::vector<boost::shared_ptr<ISongIntent>> intents = _search->songIntents({song("a")}, "title");
  ASSERT_EQ(2u, intents.size());
  EXPECT_EQ("Create Instant Mix", intents[0]->name());
  EXPECT_EQ("Add to Library", intents[1]->name());

  _session->setSupportsUserPlaylists(false);
  EXPECT_EQ(1u, _search->songIntents({song("a")}, "title").size());

  // If the intents were kept, the reset below would not end the session, and the list would still
  // find it.
  intents.clear();  // the radio intent holds the session
  _session.reset();
  EXPECT_TRUE(_search->songIntents({song("a")}, "title").empty());
  // The fixture's destructor calls openGate through this pointer, so it must not stay null.
  _session = FakeSession::create(_app);
}

TEST_F(FreeSearchArrayTest, AllAccessPlaylistIsAFixedSearchPlaylist) {
  AllAccessPlaylist free(_session);
  EXPECT_EQ("free", free.id());
  EXPECT_EQ("All Access", free.name());
  EXPECT_FALSE(free.isRemovable());
  EXPECT_FALSE(free.isRenamable());
  EXPECT_TRUE(free.keepsOwnOrder());
  EXPECT_FALSE(free.hasGroupings());
  EXPECT_TRUE(free.intents().empty());
  EXPECT_FALSE(free.intentForSongs({song("a")}));
  EXPECT_TRUE(boost::dynamic_pointer_cast<FreeSearchArray>(free.songArray()));
  // A rename is ignored without an error, in line with isRenamable being false.
  free.setName("Other");
  EXPECT_EQ("All Access", free.name());
}

}  // namespace
}  // namespace Tulk
