// Songs changed on the service by another client, and songs edited in one
// list: every list holding the song shows the values the service gave,
// also My Library as the window shows it (the union over the account's
// library), which tells its readers so that its rows are painted again.

#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "tests/googleplay/outage_test_util.h"

namespace Tulk {
namespace {

enum class Fetch { Refresh, StoredSignIn };

std::ostream& operator<<(std::ostream& out, Fetch fetch) {
  return out << (fetch == Fetch::Refresh ? "refresh" : "stored sign-in");
}

class ChangesElsewhereTest : public EditsWithoutServiceTest {
 protected:
  // Another client retitles and rates the song on the service.
  void changeOnService(std::string const& id, std::string const& title, int rating) {
    std::vector<Standin::ServiceSong> songs = service.library();
    for (Standin::ServiceSong& song : songs)
      if (song.id == id) {
        song.title = title;
        song.rating = rating;
      }
    service.setLibrary(songs, 100);
  }

  // "title / rating" of the song as the list holds it (readRows: as its
  // rows show it), or "missing".
  static std::string shown(boost::shared_ptr<ISongArray> const& list, std::string const& id,
                           bool readRows = false) {
    if (!list) return "no list";
    for (SongEntry const& entry : readRows ? list->entriesCopy() : list->allEntries())
      if (entry.song() && entry.song()->id() == id)
        return entry.song()->stringForKey("title") + " / " +
               std::to_string(entry.song()->uintForKey("rating"));
    return "missing";
  }

  boost::shared_ptr<ISongArray> myLibrary() {
    manager->categories();  // gives the union its members
    return manager->libraryPlaylist()->songArray();
  }
  std::string inLibrary(std::string const& id) {
    return shown(session()->libraryPlaylist()->songArray(), id);
  }
  std::string inMix(std::string const& id) {
    boost::shared_ptr<IPlaylist> const mix = playlistNamed("Mix");
    return shown(mix ? mix->songArray() : nullptr, id);
  }
};

class ChangesElsewhereFetchTest : public ChangesElsewhereTest,
                                  public ::testing::WithParamInterface<Fetch> {};

TEST_P(ChangesElsewhereFetchTest, TheFetchShowsTheServicesValuesInEveryList) {
  if (GetParam() == Fetch::StoredSignIn) {
    // A quit writes the store.
    Base::Document::flushAllDocuments();
    restart();
    // The stored library shows first; the fetch waits (as long as needed)
    // until My Library is watched.
    DownloadSettings downloads;
    downloads.lowSpeedSeconds = 600;
    setDownloadSettingsSource([downloads] { return downloads; });
    service.holdBackPage(1);
    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] { return myLibrary()->count() == 6; }));
  }
  boost::shared_ptr<ISongArray> const shownLibrary = myLibrary();
  ASSERT_TRUE(runUntil([&] { return shownLibrary->count() == 6; }));
  ASSERT_EQ("Title 1 / 0", shown(shownLibrary, "song-1", true));
  std::atomic<int> notices{0};
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      shownLibrary->changedSignal().connect([&notices] { ++notices; }, Base::defaultExecutor());

  changeOnService("song-1", "Changed Elsewhere", 4);
  std::size_t const loads = service.callsTo("loadplaylist").size();
  if (GetParam() == Fetch::Refresh)
    session()->refresh();
  else
    service.releasePages();
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected &&
           service.callsTo("loadplaylist").size() > loads && idle();
  }));
  EXPECT_EQ("Changed Elsewhere / 4", inLibrary("song-1"));
  EXPECT_EQ("Changed Elsewhere / 4", inMix("song-1"));
  EXPECT_TRUE(runUntil([&] { return notices > 0; })) << "My Library's rows are not painted again";
  EXPECT_EQ("Changed Elsewhere / 4", shown(shownLibrary, "song-1", true));
}

INSTANTIATE_TEST_SUITE_P(Fetches, ChangesElsewhereFetchTest,
                         ::testing::Values(Fetch::Refresh, Fetch::StoredSignIn));

// Each list holds a song object of its own: an edit made in one shows in
// every list holding the song, before any fetch and after the next one.
TEST_F(ChangesElsewhereTest, AnEditInOneListShowsInEveryListHoldingTheSong) {
  boost::shared_ptr<ISong> const inLibrarySong = librarySong("song-1");
  inLibrarySong->setUint("rating", 5);
  inLibrarySong->save();
  EXPECT_EQ("Title 1 / 5", inMix("song-1"));

  boost::shared_ptr<ISong> inMixSong;
  for (SongEntry const& entry : playlistNamed("Mix")->songArray()->allEntries())
    if (entry.song()->id() == "song-2") inMixSong = entry.song();
  ASSERT_TRUE(inMixSong);
  inMixSong->setString("title", "Retitled In Mix");
  inMixSong->save();
  EXPECT_EQ("Retitled In Mix / 0", inLibrary("song-2"));

  ASSERT_TRUE(runUntil([&] {
    return serviceSong("song-1").rating == 5 && serviceSong("song-2").title == "Retitled In Mix" &&
           session()->journal()->empty() && idle();
  }));
  std::size_t const loads = service.callsTo("loadplaylist").size();
  session()->refresh();
  ASSERT_TRUE(runUntil([&] { return service.callsTo("loadplaylist").size() > loads && idle(); }));
  EXPECT_EQ("Title 1 / 5", inMix("song-1"));
  EXPECT_EQ("Title 1 / 5", inLibrary("song-1"));
  EXPECT_EQ("Retitled In Mix / 0", inLibrary("song-2"));
  EXPECT_EQ("Retitled In Mix / 0", inMix("song-2"));
}

}  // namespace
}  // namespace Tulk
