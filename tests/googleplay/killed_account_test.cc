// The program killed (SIGKILL) at a random moment while edits are made
// with the service gone, or hung with requests under way: every edit the
// window showed before the kill reaches the service after the next start,
// once (songs added are not added twice), and the window shows it.
//
// The parent signs in, then runs this test program again as a child (the
// disabled test below) that starts from the stored sign-in on the same
// data folder and makes ratings, titles, renames and songs added to
// playlists one after another,
// reporting each one shown on a pipe, until the parent kills it. Both sides
// derive the edits from one seed, so the parent knows what the service must
// hold after the n edits reported (or one more: shown, not yet reported).
//
// TULK_KILLED_ROUNDS sets the rounds per outage (3 by default),
// TULK_KILLED_SEED fixes the first seed.

#include <unistd.h>

#include <cstdlib>
#include <random>

#include "tests/googleplay/outage_test_util.h"
#include "tests/support/child_test_run.h"

namespace Tulk {
namespace {

std::string environment(char const* name, std::string const& fallback) {
  char const* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// One edit: a rating or a title of a song, a playlist's name, or a song
// added to a playlist.
struct Edit {
  enum Kind { Rating, Title, Rename, Add } kind;
  std::string id;
  std::string text;
  unsigned rating = 0;
};

char const* const kSongs[] = {"song-0", "song-1", "song-2", "song-3", "song-4", "song-5"};
char const* const kLists[] = {"pl-mix", "pl-short"};

// The seed's edits, in order.
class EditScript {
 public:
  explicit EditScript(unsigned seed) : _random(seed) {}
  Edit next() {
    ++_made;
    Edit edit;
    edit.kind = static_cast<Edit::Kind>(_random() % 4);
    if (edit.kind == Edit::Rename) {
      edit.id = kLists[_random() % 2];
      edit.text = (edit.id == "pl-mix" ? "Mix " : "Short ") + std::to_string(_made);
    } else if (edit.kind == Edit::Add) {
      edit.id = kLists[_random() % 2];
      edit.text = kSongs[_random() % 6];
    } else {
      edit.id = kSongs[_random() % 6];
      edit.rating = 1 + _random() % 5;
      edit.text = "Title " + std::to_string(_made);
    }
    return edit;
  }

 private:
  std::mt19937 _random;
  int _made = 0;
};

// What the service is to hold after the edits.
struct Held {
  std::map<std::string, unsigned> ratings;
  std::map<std::string, std::string> titles;
  std::map<std::string, std::string> names;
  std::map<std::string, std::vector<std::string>> songs;
  bool operator==(Held const& other) const {
    return ratings == other.ratings && titles == other.titles && names == other.names &&
           songs == other.songs;
  }
};

std::ostream& operator<<(std::ostream& out, Held const& held) {
  for (auto const& rating : held.ratings) out << rating.first << "=" << rating.second << " ";
  for (auto const& title : held.titles) out << title.first << "=\"" << title.second << "\" ";
  for (auto const& name : held.names) out << name.first << "=\"" << name.second << "\" ";
  for (auto const& list : held.songs) {
    out << list.first << ":";
    for (std::string const& id : list.second) out << " " << id;
    out << " ";
  }
  return out;
}

void apply(Held& held, Edit const& edit) {
  switch (edit.kind) {
    case Edit::Rating:
      held.ratings[edit.id] = edit.rating;
      break;
    case Edit::Title:
      held.titles[edit.id] = edit.text;
      break;
    case Edit::Rename:
      held.names[edit.id] = edit.text;
      break;
    case Edit::Add:
      held.songs[edit.id].push_back(edit.text);
      break;
  }
}

// The child: shows the stored library from the stored sign-in and makes
// the seed's edits one after another, writing the count of those shown to
// file descriptor 3, until it is killed.
TEST(KilledAccountTest, DISABLED_Child) {
  std::string const folder = environment("TULK_KILLED_FOLDER", "");
  std::string const host = environment("TULK_KILLED_HOST", "");
  ASSERT_FALSE(folder.empty() || host.empty());
  unsigned const seed = static_cast<unsigned>(std::stoul(environment("TULK_KILLED_SEED", "1")));
  Base::initGlobalLocale();
  Standin::MusicServiceConfig const config;
  GoogleMusicSettings settings;
  settings.serviceHost = host;
  settings.musicHost = config.musicHost;
  settings.cookieDomain = config.cookieDomain;
  settings.clientKey = config.clientKey;
  settings.signInPage = host + "/";
  setGoogleMusicSettingsSource([settings] { return settings; });
  useShortOutageWaits();
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  app->setDataDirectory(folder);
  // The stored sign-in is renewed through the sign-in page, as the
  // program's own web window would load it.
  ScriptedBrowser::Script user;
  user.email = environment("TULK_KILLED_ACCOUNT", "");
  user.password = config.password;
  boost::shared_ptr<ScriptedBrowser> const browser = boost::make_shared<ScriptedBrowser>(user);
  app->setWebWindowFactory(browser->factory());
  app->fakeKeychain()->save(GooglePlayService::keychainItemName(),
                            environment("TULK_KILLED_ACCOUNT", ""),
                            environment("TULK_KILLED_COOKIES", ""));
  boost::shared_ptr<SessionManager> const manager = SessionManager::create(app);
  boost::shared_ptr<GooglePlayService> const service = GooglePlayService::create(manager);
  GooglePlayService::Patience patience;
  patience.retryAfter = std::chrono::milliseconds(50);
  service->setPatience(patience);
  service->restore();
  auto const shownLibrary = [&] {
    boost::shared_ptr<GooglePlaySessionImpl> const session = service->session();
    return session && session->libraryPlaylist() &&
           session->libraryPlaylist()->songArray()->count() == 6 &&
           session->userPlaylists().size() == 2;
  };
  ASSERT_TRUE(Base::MainQueue::runUntil(shownLibrary, std::chrono::seconds(20))) << [&] {
    boost::shared_ptr<GooglePlaySessionImpl> const session = service->session();
    std::string state = session ? "a session" : "no session";
    if (session && session->libraryPlaylist())
      state += ", songs " + std::to_string(session->libraryPlaylist()->songArray()->count());
    if (session) state += ", playlists " + std::to_string(session->userPlaylists().size());
    return state;
  }();
  boost::shared_ptr<GooglePlaySessionImpl> const session = service->session();
  std::map<std::string, boost::shared_ptr<ISong>> songs;
  for (SongEntry const& entry : session->libraryPlaylist()->songArray()->allEntries())
    songs[entry.song()->id()] = entry.song();
  std::map<std::string, boost::shared_ptr<IPlaylist>> lists;
  for (auto const& playlist : session->userPlaylists()) lists[playlist->id()] = playlist;
  std::string const ready = "0\n";
  ASSERT_EQ(static_cast<ssize_t>(ready.size()), ::write(3, ready.data(), ready.size()));
  EditScript script(seed);
  std::mt19937 pauses(seed + 1);
  for (int n = 1;; ++n) {
    Edit const edit = script.next();
    switch (edit.kind) {
      case Edit::Rating:
        songs.at(edit.id)->setUint("rating", edit.rating);
        songs.at(edit.id)->save();
        break;
      case Edit::Title:
        songs.at(edit.id)->setString("title", edit.text);
        songs.at(edit.id)->save();
        break;
      case Edit::Rename:
        lists.at(edit.id)->setName(edit.text);
        break;
      case Edit::Add:
        lists.at(edit.id)->addSongs({songs.at(edit.text)});
        break;
    }
    std::string const line = std::to_string(n) + "\n";
    ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(3, line.data(), line.size()));
    // Now and then the requests get a moment to go out.
    if (pauses() % 4 == 0)
      Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(pauses() % 5));
  }
}

class KilledAccountTest : public EditsWithoutServiceTest,
                          public ::testing::WithParamInterface<Outage> {
 protected:
  // What the service holds of the songs and playlists the edits touch.
  Held serviceHolds() {
    Held held;
    for (char const* id : kSongs) {
      Standin::ServiceSong const song = serviceSong(id);
      held.ratings[id] = song.rating;
      held.titles[id] = song.title;
    }
    for (auto const& playlist : service.playlists()) {
      held.names[playlist.id] = playlist.name;
      held.songs[playlist.id] = playlist.songIds;
    }
    return held;
  }

  // The same as the window shows it.
  Held windowShows() {
    Held held;
    for (char const* id : kSongs) {
      boost::shared_ptr<ISong> const song = librarySong(id);
      if (!song) continue;
      held.ratings[id] = static_cast<unsigned>(song->uintForKey("rating"));
      held.titles[id] = song->title();
    }
    for (auto const& playlist : session()->userPlaylists()) {
      held.names[playlist->id()] = playlist->name();
      std::vector<std::string>& ids = held.songs[playlist->id()];
      for (SongEntry const& entry : playlist->songArray()->allEntries())
        ids.push_back(entry.song()->id());
    }
    return held;
  }

  // Gone: the child is pointed at an address where nothing listens. Hung:
  // the child signs in, and the service holds its edits without an answer
  // until the end, when it applies them late.
  void holdEdits(Outage outage, bool hold) {
    if (outage != Outage::Hung) return;
    for (char const* method : {"modifyentries", "editplaylist", "addtoplaylist"}) {
      std::string const path = std::string("/music/services/") + method;
      if (hold) {
        Standin::Fault stall;
        stall.stallBeforeHeaders = true;
        stall.inOrder = true;
        server.setFault(path, stall);
      } else {
        server.clearFault(path);
      }
    }
    if (!hold) server.releaseStalls();
  }

  // Runs the child until killed delay after it showed the library; the
  // count of edits it reported shown.
  int runChild(Outage outage, unsigned seed, std::chrono::milliseconds delay) {
    std::string const account = app->fakeKeychain()->userName(GooglePlayService::keychainItemName());
    std::string const cookies = app->fakeKeychain()->password(GooglePlayService::keychainItemName());
    ChildTestRun run;
    run.test = "KilledAccountTest.DISABLED_Child";
    run.environment = {
        "TULK_KILLED_FOLDER=" + dataFolder.string(),
        "TULK_KILLED_HOST=" + (outage == Outage::Gone ? deadServiceHost() : server.baseUrl()),
        "TULK_KILLED_SEED=" + std::to_string(seed), "TULK_KILLED_ACCOUNT=" + account,
        "TULK_KILLED_COOKIES=" + cookies};
    // Timed from the library shown: how long the child takes to start is
    // the machine's business.
    run.killAfter = delay;
    run.fromFirstReport = true;
    run.quietErrors = true;
    ChildTestResult const child = runChildTestUntilKilled(run);
    EXPECT_TRUE(child.killed) << "the child ended by itself: " << child.status;
    return child.lastNumber(-1);
  }
};

TEST_P(KilledAccountTest, EveryEditShownBeforeAKillReachesTheService) {
  Outage const outage = GetParam();
  int const rounds = std::stoi(environment("TULK_KILLED_ROUNDS", "3"));
  unsigned const first = static_cast<unsigned>(
      std::stoul(environment("TULK_KILLED_SEED", std::to_string(std::random_device()()))));
  std::mt19937 delays(first);
  for (int round = 0; round < rounds; ++round) {
    unsigned const seed = first + static_cast<unsigned>(round);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TULK_KILLED_SEED replays it)");
    Held expected = serviceHolds();
    // The store is the child's while it runs, written whole first as the
    // program's quit does.
    Base::Document::flushAllDocuments();
    stop();
    holdEdits(outage, true);
    std::chrono::milliseconds const delay(delays() % 200);
    int const shown = runChild(outage, seed, delay);
    ASSERT_GE(shown, 0) << "the child did not show the library";
    EditScript script(seed);
    for (int n = 0; n < shown; ++n) apply(expected, script.next());
    // Shown, perhaps, but not reported before the kill.
    Held oneMore = expected;
    apply(oneMore, script.next());

    holdEdits(outage, false);
    restart();
    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == 6 && session()->journal()->empty();
    }));
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return idle() && session()->journal()->empty(); }));
    Held const held = serviceHolds();
    EXPECT_TRUE(held == expected || held == oneMore)
        << "after " << shown << " edits shown (killed " << delay.count()
        << " ms after the library showed)\nservice: " << held << "\nexpected: " << expected;
    EXPECT_EQ(held, windowShows());
    EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Outages, KilledAccountTest,
                         ::testing::Values(Outage::Gone, Outage::Hung));

class KilledBeforeTheSweepTest : public EditsWithoutServiceTest {};

// Killed after a song's edit reached the journal but before the song's own
// records were written (they wait for the store's next sweep): the next
// start, with the service still away, shows the edit in the library and in
// the playlist holding the song, as the window showed it before the kill,
// and the service gets it once it answers.
TEST_F(KilledBeforeTheSweepTest, TheStoredLibraryShowsTheWaitingSongEdit) {
  std::string const path = session()->storePath();
  std::string const account = session()->userName();
  // The library's records as the program's quit writes them.
  Base::Document::flushAllDocuments();
  stop();
  EditJournal::forgetAllForTests();
  {
    // The store as the kill left it: the song's records as the service gave
    // them, the edit in the journal.
    boost::shared_ptr<Base::Document> const document = Base::Document::create(
        Base::ManagedObjectModel({EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    document->open(path);
    ASSERT_TRUE(document->isOpen());
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, account);
    journal->attach(document);
    journal->append(JournalEntry::songFields({"song-1"}, {{"title", "Retitled"}}, {{"rating", 5}}));
    document->close();
    journal->detach(document);
  }
  restart();
  begin(Outage::Gone);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return librarySize() == 6 && playlistNamed("Mix") &&
           playlistNamed("Mix")->songArray()->count() == 3;
  })) << librarySize() << " songs";
  EXPECT_TRUE(runUntil([&] { return notes().count(kSongEditsWaitingMessage) == 1; }));
  EXPECT_EQ("Retitled", librarySong("song-1")->title());
  EXPECT_EQ(5u, librarySong("song-1")->uintForKey("rating"));
  SongEntry const inMix = playlistNamed("Mix")->songArray()->allEntries()[1];
  ASSERT_TRUE(inMix.song());
  EXPECT_EQ("song-1", inMix.song()->id());
  EXPECT_EQ("Retitled", inMix.song()->title());

  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && session()->journal()->empty() &&
           idle();
  }));
  EXPECT_EQ("Retitled", serviceSong("song-1").title);
  EXPECT_EQ(5u, serviceSong("song-1").rating);
  EXPECT_EQ("Retitled", librarySong("song-1")->title());
}

}  // namespace
}  // namespace Tulk
