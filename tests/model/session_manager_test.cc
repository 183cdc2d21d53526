// The session manager with no, one and two sessions: merged categories and
// unions, icons, busy, re-sent events, sessions coming and going from other
// threads, and the phone layout.
#include "core/model/session_manager.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/contracts/named_image.h"
#include "core/base/global_locale.h"
#include "core/model/basic_playlist.h"
#include "core/model/grouped_playlist.h"
#include "core/model/phone_categories_transformer.h"
#include "core/model/predicate_playlist.h"
#include "tests/model/merged_test_util.h"
#include "tests/support/fake_app.h"
#include "tests/support/account_library.h"

namespace Tulk {
namespace {

using namespace testing_merged;

// Drives a session manager through sessions being added, changed and removed, and checks the
// merged categories, songs, icons and events it gives out. A fake session is filled with songs and
// handed to addSession; categories() then gives the merged list, which layout turns into text and
// find searches by id. Merging and grouping finish later on other queues, so tests wait with
// libraryIds for the library and with drainApp inside eventually for groupings. After sessions
// change, categories() is called before the library's ids are read.
typedef boost::shared_ptr<FakeSession> SessionPtr;

// "Name(type): playlist, playlist" per category.
std::vector<std::string> layout(std::vector<PlaylistCategory> const& categories) {
  std::vector<std::string> lines;
  for (PlaylistCategory const& category : categories) {
    std::string line = category.name() + "(" + std::to_string(category.type()) + "):";
    // The first name follows a space and later ones a comma, so a category without playlists ends
    // at its colon, as in "Radio(1):".
    for (std::size_t i = 0; i < category.playlists().size(); ++i)
      line += (i ? ", " : " ") + category.playlists()[i]->name();
    lines.push_back(line);
  }
  return lines;
}

// An empty string means either no icon or an icon that is not a NamedImage, since the cast gives
// null for both.
std::string iconName(boost::shared_ptr<Gui::IPaintable> const& icon) {
  boost::shared_ptr<Gui::NamedImage> const named =
      boost::dynamic_pointer_cast<Gui::NamedImage>(icon);
  return named ? named->name() : "";
}

// The first match in category order wins. The result is null when no playlist has the id.
boost::shared_ptr<IPlaylist> find(std::vector<PlaylistCategory> const& categories,
                                  std::string const& id) {
  for (PlaylistCategory const& category : categories)
    for (boost::shared_ptr<IPlaylist> const& playlist : category.playlists())
      if (playlist->id() == id) return playlist;
  return nullptr;
}

// The merged library's entry ids once its recomputations have run.
std::string libraryIds(SessionManager& manager) {
  // The local pointer keeps the list alive while settled works on a reference to it. The reference
  // cast throws if the library's list is not a UnionSongArray, so a wrong type fails the test
  // instead of looking empty.
  boost::shared_ptr<ISongArray> const songs = manager.libraryPlaylist()->songArray();
  return settled(dynamic_cast<UnionSongArray&>(*songs));
}

// What the search field gives for a text searched in all fields.
SongPredicate contains(std::string const& text) { return SongPredicate(std::string(), text); }

// Counts deliveries of an event on the main queue.
class EventCounter {
 public:
  // The callback holds its own reference to the number, so it does not depend on the counter
  // object's address or lifetime.
  explicit EventCounter(Base::Connector<Base::EventSignal> connector)
      : _count(boost::make_shared<int>(0)),
        _token(connector.connect([count = _count] { ++*count; }, Base::defaultExecutor())) {}
  int count() {
    // Deliveries wait until the main queue runs, so it is run before reading. The total is never
    // reset: a later call includes what earlier calls counted.
    Base::MainQueue::runPending();
    return *_count;
  }

 private:
  // Declared before _token because the connection made in the constructor captures it.
  boost::shared_ptr<int> _count;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _token;
};

class SessionManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void SetUp() override { _app = FakeApp::install(); }
  // Runs leftover deliveries while this test's application is still held, so they do not spill
  // into the next test.
  void TearDown() override { Base::MainQueue::runPending(); }

  // Each letter becomes one song whose entry id is that letter: "AB" gives entries "A" and "B".
  // Two sessions given a common letter thus have an entry id in common, and an empty string leaves
  // the library without songs.
  SessionPtr accountSession(std::string const& name, std::string const& songIds) {
    SessionPtr const session = FakeSession::create(_app);
    boost::shared_ptr<SortedSongArray> const songs = useAccountLayout(session, name);
    std::vector<SongEntry> list;
    for (char id : songIds)
      list.push_back(SongEntry(sessionSong(session, std::string(1, id)), std::string(1, id)));
    songs->addEntries(list);
    return session;
  }

  static int refreshes(FakeSession const& session) {
    // One copy is taken so that begin() and end() belong to the same vector.
    std::vector<std::string> const log = session.log();
    return static_cast<int>(std::count(log.begin(), log.end(), "refresh"));
  }

  // Runs the main queue until the application's executor has run what was
  // queued (the groupings' recalculations).
  void drainApp() {
    std::promise<void> done;
    _app->perform([&done] { done.set_value(); });
    // The wait comes first so that results which earlier tasks posted to the main queue are there
    // when it is run. In the other order they would be left for a later call.
    done.get_future().wait();
    Base::MainQueue::runPending();
  }

  boost::shared_ptr<FakeApp> _app;
};

TEST_F(SessionManagerTest, WithoutSessionsShowsTheLibraryAndItsGroupings) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  std::vector<PlaylistCategory> const categories = manager->categories();
  EXPECT_EQ((std::vector<std::string>{
                "All(2): My Library, Artists, Albums, Genres, Album Artists"}),
            layout(categories));
  EXPECT_TRUE(categories[0].isDefault());
  // With nothing to search but the empty library, both calls give the same playlist.
  EXPECT_EQ(manager->libraryPlaylist(), manager->searchPlaylist());
  EXPECT_EQ("", libraryIds(*manager));
  EXPECT_EQ("", iconName(manager->songIcon(FakeSong::create("x"))));
  EXPECT_FALSE(manager->busy().value());
  EXPECT_TRUE(manager->search("x", *std::make_unique<std::string>()).empty());
}

TEST_F(SessionManagerTest, OnAPhoneTheLibraryHasOnlyArtists) {
  // Set before the manager is created. The library then has one grouping where the test above gets
  // four.
  _app->setPhone(true);
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  EXPECT_EQ((std::vector<std::string>{"All(2): My Library, Artists"}),
            layout(manager->categories()));
}

TEST_F(SessionManagerTest, OneSessionKeepsItsNamesBehindTheUnions) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = accountSession("s1", "ABC");
  manager->addSession(one);
  std::vector<PlaylistCategory> const categories = manager->categories();
  // A union with a single member shows that member's name, so "s1 Library" stands where "My
  // Library" would. Radio is listed although it has no playlists.
  EXPECT_EQ((std::vector<std::string>{
                "All(2): s1 Search, s1 Library, Artists, Albums, Genres, Album Artists",
                "Radio(1):", "Playlists(5): s1-mix",
                "Auto Playlists(6): Thumbs Up, Thumbs Down"}),
            layout(categories));
  // The unions stand in front; "My Library" is the manager's union.
  EXPECT_EQ(manager->libraryPlaylist(), categories[0].playlists()[1]);
  // The session's own search playlist has the same name, so the missing session is what shows that
  // this one is the union.
  EXPECT_FALSE(categories[0].playlists()[0]->session());
  EXPECT_EQ("free", manager->searchPlaylist()->id());
  EXPECT_EQ("ABC", libraryIds(*manager));
  // An icon tells sessions apart, so a song gets none while there is only one session.
  EXPECT_EQ("", iconName(manager->songIcon(sessionSong(one, "A"))));
  EXPECT_EQ(thumbsUpPredicate().fingerPrint(), categories[3].playlists()[0]->id());
}

TEST_F(SessionManagerTest, TwoSessionsAreMergedIntoUnionsWithIcons) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = accountSession("s1", "AB");
  SessionPtr const two = accountSession("s2", "BC");
  // The second session's radio category has a station of its own.
  std::vector<PlaylistCategory> twosCategories = two->categories();
  // The merged category below is still called "Radio" and holds this session's station, so
  // categories with different names can be merged into one.
  twosCategories[0].setName("Stations");
  twosCategories[0].playlists().push_back(boost::make_shared<BasicPlaylist>(
      two, "s2 radio", "radio-2", boost::make_shared<SortedSongArray>()));
  // Handed back before addSession, so the station is already there when the manager first sees the
  // session.
  two->setCategories(twosCategories);
  manager->addSession(one);
  manager->addSession(two);

  std::vector<PlaylistCategory> const categories = manager->categories();
  EXPECT_EQ((std::vector<std::string>{
                "All(2): Search, My Library, Artists, Albums, Genres, Album Artists",
                "Radio(1): s2 radio", "Playlists(5): s1-mix, s2-mix",
                "Auto Playlists(6): Thumbs Up, Thumbs Down"}),
            layout(categories));
  // "AB" and "BC" give "ABC": the entry B, present in both libraries, is listed once.
  EXPECT_EQ("ABC", libraryIds(*manager));
  boost::shared_ptr<UnionPlaylist> const search =
      boost::dynamic_pointer_cast<UnionPlaylist>(find(categories, "free"));
  ASSERT_TRUE(search);
  // Both sessions' search playlists stand behind the one union found under "free".
  EXPECT_EQ(2u, search->playlists().size());

  // With two sessions, a song shows the icon of the session it came from. A song without a session
  // and the library union, which belongs to no single session, show none.
  EXPECT_EQ("favicon-test", iconName(manager->songIcon(sessionSong(two, "C"))));
  EXPECT_EQ("", iconName(manager->songIcon(FakeSong::create("C"))));
  EXPECT_EQ("favicon-test", iconName(manager->playlistIcon(find(categories, "s1-mix"))));
  EXPECT_EQ("", iconName(manager->playlistIcon(manager->libraryPlaylist())));

  // The groupings follow the merged library.
  boost::shared_ptr<IPlaylist> const artists = find(categories, "GROUPED:artist");
  ASSERT_TRUE(artists);
  boost::shared_ptr<SortedSongArray> const twosSongs =
      boost::dynamic_pointer_cast<SortedSongArray>(two->libraryPlaylist()->songArray());
  // Added to the second session's own list after the merge, so the new artist has to travel
  // through the merged library to reach the grouping.
  twosSongs->addEntries({SongEntry(sessionSong(two, "D", {{"artist", "Dee"}}), "D")});
  // The earlier songs were given no artist and add no grouping, so "Dee" alone makes the size 1.
  EXPECT_TRUE(eventually([&] {
    drainApp();
    return artists->groupings().lastValue().size() == 1;
  }));
  EXPECT_EQ("Dee", artists->groupings().lastValue()[0].title());

  // With the first one gone, the second keeps its own names again.
  manager->removeSession(one);
  EXPECT_EQ("s2 Library", manager->categories()[0].playlists()[1]->name());
  // A left with the first session, B stays because the second has it too, and D was added above.
  EXPECT_EQ("BCD", libraryIds(*manager));
  EXPECT_EQ("", iconName(manager->songIcon(sessionSong(two, "C"))));
}

// A search belongs to the playlist it was typed in: typed in My Library it
// narrows neither the songs nor the groupings of the grouped playlists,
// which show the same library.
TEST_F(SessionManagerTest, ASearchInMyLibraryLeavesTheGroupedPlaylistsWhole) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = FakeSession::create(_app);
  boost::shared_ptr<SortedSongArray> const songs = useAccountLayout(one, "s1");
  // Abba has A and B on Arrival, Yes has C on Fragile. "roundabout" matches C alone, so a search
  // that leaked out of My Library would cut these groupings from two to one and the song counts
  // from three to one.
  songs->addEntries(
      {SongEntry(sessionSong(one, "A", {{"artist", "Abba"}, {"album", "Arrival"}, {"title", "Waterloo"}}), "A"),
       SongEntry(sessionSong(one, "B", {{"artist", "Abba"}, {"album", "Arrival"}, {"title", "SOS"}}), "B"),
       SongEntry(sessionSong(one, "C", {{"artist", "Yes"}, {"album", "Fragile"}, {"title", "Roundabout"}}), "C")});
  manager->addSession(one);
  std::vector<PlaylistCategory> const categories = manager->categories();
  boost::shared_ptr<IPlaylist> const library = manager->libraryPlaylist();
  std::vector<boost::shared_ptr<IPlaylist>> grouped;
  for (char const* id : {"GROUPED:artist", "GROUPED:album:artist", "GROUPED:genre"})
    grouped.push_back(find(categories, id));
  boost::shared_ptr<IPlaylist> const artists = grouped[0];
  boost::shared_ptr<IPlaylist> const albums = grouped[1];
  ASSERT_EQ("ABC", libraryIds(*manager));
  // Reads the latest values on each call, so it serves both the wait here and the check after the
  // search.
  auto groupingsSettled = [&] {
    return artists->groupings().lastValue().size() == 2 &&
           albums->groupings().lastValue().size() == 2;
  };
  ASSERT_TRUE(eventually([&] {
    drainApp();
    return groupingsSettled();
  }));

  library->setFilterPredicate(contains("roundabout"));
  // Called for its waiting alone. With drainApp it gives a filter that was wrongly passed on the
  // time to arrive, without which the checks below could pass too early.
  libraryIds(*manager);
  drainApp();
  EXPECT_EQ(1u, library->songArray()->count());
  EXPECT_EQ("C", library->songArray()->entryAt(0).entryId());
  for (boost::shared_ptr<IPlaylist> const& playlist : grouped) {
    SCOPED_TRACE(playlist->id());
    EXPECT_FALSE(playlist->filterPredicate().isSet());
    EXPECT_EQ(3u, playlist->songArray()->count());
  }
  EXPECT_TRUE(groupingsSettled());

  // A search typed in a grouped playlist limits its own groupings alone.
  artists->setFilterPredicate(contains("yes"));
  // "yes" matches the artist of C and nothing in A or B, so one of the two artists remains once
  // the groupings are recalculated.
  EXPECT_TRUE(eventually([&] {
    drainApp();
    return artists->groupings().lastValue().size() == 1;
  }));
  EXPECT_EQ(2u, albums->groupings().lastValue().size());
  // Still one from the "roundabout" search: the search in the grouped playlist has not replaced
  // it.
  EXPECT_EQ(1u, library->songArray()->count());
}

// A song played from an artist's songs keeps its place among them while My
// Library is searched, even when the search hides every one of them there:
// the player goes on from that place to the artist's next song.
TEST_F(SessionManagerTest, AnArtistsSongsKeepTheirPlacesWhileMyLibraryIsSearched) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = FakeSession::create(_app);
  boost::shared_ptr<SortedSongArray> const songs = useAccountLayout(one, "s1");
  std::vector<SongEntry> list;
  // Song id, entry id and title are the same letter, so places in the lists can be worked out by
  // letter. D goes to Yes and the other three to Abba.
  for (std::string const title : {"D", "B", "A", "C"}) {
    std::string const artist = title == "D" ? "Yes" : "Abba";
    list.push_back(SongEntry(sessionSong(one, title, {{"artist", artist}, {"title", title}}), title));
  }
  songs->addEntries(list);
  manager->addSession(one);
  boost::shared_ptr<IPlaylist> const artists = find(manager->categories(), "GROUPED:artist");
  ASSERT_EQ("ABCD", libraryIds(*manager));
  ASSERT_TRUE(eventually([&] {
    drainApp();
    return artists->groupings().lastValue().size() == 2;
  }));
  // With Abba selected, songArray() gives that artist's three songs instead of all four.
  artists->setSelectedGrouping(artists->groupings().lastValue()[0]);
  ASSERT_EQ("Abba", artists->selectedGrouping().lastValue().title());
  boost::shared_ptr<ISongArray> const abba = artists->songArray();
  abba->setSortDescriptors(SortDescriptors{{"title", true}});
  // This entry was put into the session's list, yet placeOf has to recognize it in the artist's
  // list.
  SongEntry const played = list[3];  // "C"
  ASSERT_EQ(2, abba->placeOf(played).index);

  // Searches that hide the artist's songs in My Library, the played one too.
  for (char const* text : {"yes", "nothing"}) {
    SCOPED_TRACE(text);
    manager->libraryPlaylist()->setFilterPredicate(contains(text));
    // Lets the search take full effect first, so that a place moved by it would show in the
    // checks.
    libraryIds(*manager);
    Base::MainQueue::runPending();
    EXPECT_EQ(3u, abba->count());
    ISongArray::Place const place = abba->placeOf(played);
    EXPECT_EQ(2, place.index);
    EXPECT_TRUE(place.shown);
    // C is third of Abba's songs by title and by order of adding (B, A, C), so its index cannot
    // tell the two apart. Entry 1 can: it is B when sorted and A when not.
    EXPECT_EQ("B", abba->entryAt(1).entryId());
  }
}

TEST_F(SessionManagerTest, ASessionWithoutALibraryLeavesMyLibraryEmpty) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = accountSession("s1", "AB");
  manager->addSession(one);
  // The result is not needed; the call lets the manager take up the new session before the library
  // is read.
  manager->categories();
  ASSERT_EQ("AB", libraryIds(*manager));

  std::vector<PlaylistCategory> categories = one->categories();
  // Relies on useAccountLayout putting the library last in its second category.
  categories[1].playlists().pop_back();  // "all"
  one->setCategories(categories);
  std::vector<PlaylistCategory> const merged = manager->categories();
  // The union must drop A and B from the earlier merge, not keep them. With no member to name it,
  // it goes back to its own name.
  EXPECT_EQ("", libraryIds(*manager));
  EXPECT_EQ("My Library", merged[0].playlists()[1]->name());
}

TEST_F(SessionManagerTest, FollowsSessionsAddedAndRemovedOnAnotherThread) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  // Connected before any session is added, so the running total is 2 after both additions and 3
  // after the first removal.
  EventCounter changes(manager->categoriesChanged());
  // Shared with the callback, so a late delivery still has a vector to write to.
  auto const busyValues = boost::make_shared<std::vector<bool>>();
  auto const busyToken = manager->busy().connect(
      [busyValues](bool busy) { busyValues->push_back(busy); }, Base::defaultExecutor());
  SessionPtr const one = accountSession("s1", "A");
  SessionPtr const two = accountSession("s2", "B");
  // Set before the session is added: the manager has to read the current state, because no change
  // event will follow.
  one->setBusy(true);

  // Each thread is joined at once, so the calls never overlap. What counts is that they come from
  // a thread other than the main one.
  std::thread([&] { manager->addSession(one); }).join();
  EXPECT_TRUE(manager->busy().value());  // before addSession returned
  std::thread([&] { manager->addSession(two); }).join();
  EXPECT_EQ(2, changes.count());
  // All, Radio, Playlists and Auto Playlists: two sessions with the same layout give the same four
  // categories as one.
  EXPECT_EQ(4u, manager->categories().size());
  EXPECT_EQ("AB", libraryIds(*manager));

  // Signing out during a refresh: busy must not stay on.
  std::thread([&] { manager->removeSession(one); }).join();
  EXPECT_FALSE(manager->busy().value());
  EXPECT_EQ(3, changes.count());
  manager->categories();  // as the application does on the event
  EXPECT_EQ("B", libraryIds(*manager));
  // The removed session's later busy changes do not count.
  one->setBusy(true);
  // Had the manager kept listening to the removed session, its change would arrive here and turn
  // busy on before the check.
  Base::MainQueue::runPending();
  EXPECT_FALSE(manager->busy().value());

  two->setBusy(true);
  // This change comes from a session already added and may arrive later, so it is waited for.
  // After addSession and removeSession the value is right at once.
  EXPECT_TRUE(eventually([&] { return manager->busy().value(); }));
  std::thread([&] { manager->removeSession(two); }).join();
  EXPECT_FALSE(manager->busy().value());
  EXPECT_EQ((std::vector<std::string>{
                "All(2): My Library, Artists, Albums, Genres, Album Artists"}),
            layout(manager->categories()));
  Base::MainQueue::runPending();
  // Listeners must end on the same value as busy().value() gives. back() needs at least one
  // delivery to have been made.
  EXPECT_FALSE(busyValues->back());
}

TEST_F(SessionManagerTest, ResendsEventsAndPassesRefreshOn) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = accountSession("s1", "");
  SessionPtr const two = accountSession("s2", "");
  manager->addSession(one);
  manager->addSession(two);
  // Both counters are made after the sessions were added, so the events of adding are not counted
  // and each 1 comes from one fire call. The two events come from different sessions, so neither
  // session is left out.
  EventCounter connected(manager->connected());
  EventCounter changes(manager->categoriesChanged());
  one->fireConnected();
  two->fireCategoriesChanged();
  EXPECT_EQ(1, connected.count());
  EXPECT_EQ(1, changes.count());
  manager->refresh();
  // Read straight after the call, without running a queue: refresh() has reached both sessions by
  // the time it returns.
  EXPECT_EQ(1, refreshes(*one));
  EXPECT_EQ(1, refreshes(*two));
}

TEST_F(SessionManagerTest, APhoneLayoutListsArtistsAsPlaylists) {
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(_app);
  SessionPtr const one = FakeSession::create(_app);
  boost::shared_ptr<SortedSongArray> const songs = useAccountLayout(one, "s1");
  songs->addEntries({SongEntry(sessionSong(one, "A", {{"artist", "Abba"}}), "A"),
                     SongEntry(sessionSong(one, "B", {{"artist", "Yes"}}), "B")});
  manager->addSession(one);
  boost::shared_ptr<IPlaylist> const artists = find(manager->categories(), "GROUPED:artist");
  // The phone layout makes a playlist of each artist, so both artists must be known before it is
  // asked for.
  EXPECT_TRUE(eventually([&] {
    drainApp();
    return artists->groupings().lastValue().size() == 2;
  }));

  // The manager already has its session here; the next categories() call gives the new layout.
  manager->setCategoriesTransformer(boost::make_shared<PhoneCategoriesTransformer>());
  std::vector<PlaylistCategory> const phone = manager->categories();
  // Search, library and artists each become a category of their own, and each artist becomes a
  // playlist in the last of these. The other groupings are left out, and "Auto Playlists" is
  // shortened to "Auto".
  EXPECT_EQ((std::vector<std::string>{"s1 Search(3): s1 Search",
                                      "s1 Library(2): s1 Library", "Artists(4): Abba, Yes",
                                      "Radio(1):", "Playlists(5): s1-mix",
                                      "Auto(6): Thumbs Up, Thumbs Down"}),
            layout(phone));
  EXPECT_TRUE(phone[0].singlePlaylist());
  // The default goes with the library, not with whichever category comes first.
  EXPECT_FALSE(phone[0].isDefault());
  EXPECT_TRUE(phone[1].isDefault());
  EXPECT_FALSE(phone[2].singlePlaylist());
  // The playlist for Yes holds B alone, not both songs of the library.
  EXPECT_EQ(1u, phone[2].playlists()[1]->songArray()->count());
}

}  // namespace
}  // namespace Tulk
