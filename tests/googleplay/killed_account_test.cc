// The program killed (SIGKILL) at a random moment while edits are made
// with the service gone, or hung with requests under way: the next start,
// with the service still away, shows every edit the window showed before
// the kill (the stored library with the waiting edits on it), and once the
// service is back each of them reaches it once (songs added are not added
// twice, playlists are not made twice) and the window shows what it holds.
//
// The parent signs in, then runs this test program again as a child (the
// disabled test below) that starts from the stored sign-in on the same
// data folder and makes edits of every kind one after another (ratings,
// titles, renames, songs added to, removed from and moved in playlists,
// playlists made and deleted, songs removed from the library), many of them
// on a playlist made or changed by an edit still waiting, reporting each
// one shown on a pipe, until the parent kills it. Both sides derive the
// edits from one seed and the window at the child's start, so the parent
// knows what the window is to show after the n edits reported (or one more:
// shown, not yet reported).
//
// TULK_KILLED_ROUNDS sets the rounds per outage (3 by default),
// TULK_KILLED_SEED fixes the first seed.

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "core/base/json_parser.h"
#include "tests/googleplay/outage_test_util.h"
#include "tests/support/child_test_run.h"

namespace Tulk {
namespace {

std::string environment(char const* name, std::string const& fallback) {
  char const* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// What the window shows of the account, as far as the edits touch it: the
// library's songs with their ratings and titles, and the playlists with
// their songs in order. Playlists are compared in name order: the
// service's ids of new ones are not known beforehand.
struct Shown {
  std::map<std::string, unsigned> ratings;
  std::map<std::string, std::string> titles;
  // In the order the edits made them.
  std::vector<ListView> lists;
  // Songs of a playlist that show other values than the library's.
  std::vector<std::string> outOfStep;

  std::vector<ListView> sortedLists() const {
    std::vector<ListView> sorted = lists;
    std::sort(sorted.begin(), sorted.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return sorted;
  }
  bool operator==(Shown const& other) const {
    return ratings == other.ratings && titles == other.titles &&
           sortedLists() == other.sortedLists() && outOfStep == other.outOfStep;
  }
  bool operator!=(Shown const& other) const { return !(*this == other); }

  // The text form the parent hands the child.
  std::string text() const {
    Json::Value value(Json::objectValue);
    for (auto const& rating : ratings) {
      value["songs"][rating.first]["rating"] = rating.second;
      value["songs"][rating.first]["title"] = titles.at(rating.first);
    }
    for (ListView const& list : sortedLists()) {
      Json::Value songs(Json::arrayValue);
      for (std::string const& id : list.songIds) songs.append(id);
      Json::Value entry(Json::objectValue);
      entry["name"] = list.name;
      entry["songs"] = songs;
      value["lists"].append(entry);
    }
    return Json::FastWriter().write(value);
  }
  static Shown fromText(std::string const& text) {
    Shown shown;
    Json::Value value;
    if (!Base::parseJson(text, &value) || !value.isObject()) return shown;
    Json::Value const& songs = value["songs"];
    if (songs.isObject())
      for (std::string const& id : songs.getMemberNames()) {
        shown.ratings[id] = songs[id]["rating"].asUInt();
        shown.titles[id] = songs[id]["title"].asString();
      }
    for (Json::Value const& entry : value["lists"]) {
      ListView list{entry["name"].asString(), {}};
      for (Json::Value const& id : entry["songs"]) list.songIds.push_back(id.asString());
      shown.lists.push_back(list);
    }
    return shown;
  }
};

std::ostream& operator<<(std::ostream& out, Shown const& shown) {
  for (auto const& rating : shown.ratings)
    out << rating.first << "=" << rating.second << ",\"" << shown.titles.at(rating.first)
        << "\" ";
  for (ListView const& list : shown.sortedLists()) out << "\n  " << list;
  for (std::string const& song : shown.outOfStep) out << "\n  out of step: " << song;
  return out;
}

// What the session shows now (the sidebar's playlists and their lists, the
// library's table).
Shown shownBy(GooglePlaySessionImpl& session) {
  Shown shown;
  std::map<std::string, boost::shared_ptr<ISong>> library;
  if (session.libraryPlaylist())
    for (SongEntry const& entry : session.libraryPlaylist()->songArray()->allEntries()) {
      if (!entry.song()) continue;
      library[entry.song()->id()] = entry.song();
      shown.ratings[entry.song()->id()] =
          static_cast<unsigned>(entry.song()->uintForKey("rating"));
      shown.titles[entry.song()->id()] = entry.song()->title();
    }
  for (auto const& playlist : session.userPlaylists()) {
    ListView list{playlist->name(), {}};
    for (SongEntry const& entry : playlist->songArray()->allEntries()) {
      std::string const id = entry.song() ? entry.song()->id() : std::string();
      list.songIds.push_back(id);
      auto const same = library.find(id);
      if (same != library.end() &&
          (same->second->title() != entry.song()->title() ||
           same->second->uintForKey("rating") != entry.song()->uintForKey("rating")))
        shown.outOfStep.push_back(list.name + ": " + id);
    }
    shown.lists.push_back(list);
  }
  std::sort(shown.outOfStep.begin(), shown.outOfStep.end());
  return shown;
}

// One edit. Playlists are named by the name they show when it is made;
// entries by their place in the playlist.
struct Edit {
  enum Kind {
    Rating,
    Title,
    Rename,
    Add,
    Remove,
    Move,
    Create,
    Delete,
    LibraryRemove,
    Kinds
  } kind = Rating;
  std::string list;
  std::string text;
  std::vector<std::string> songs;
  unsigned rating = 0;
  // Remove and Move: the entry; Move: the entry it goes behind, or the
  // front when none.
  std::size_t at = 0;
  boost::optional<std::size_t> behind;
};

std::ostream& operator<<(std::ostream& out, Edit const& edit) {
  static char const* const names[] = {"rating", "title",  "rename", "add",           "remove",
                                      "move",   "create", "delete", "library remove"};
  out << names[edit.kind] << " \"" << edit.list << "\" " << edit.text;
  for (std::string const& song : edit.songs) out << " " << song;
  if (edit.kind == Edit::Remove || edit.kind == Edit::Move) out << " #" << edit.at;
  if (edit.behind) out << " behind #" << *edit.behind;
  return out;
}

// The seed's edits in order, each one the window can make on what the
// edits before it left, which the script follows.
class EditScript {
 public:
  EditScript(unsigned seed, Shown const& start) : _random(seed), _seed(seed), _shown(start) {
    // The order both sides know it in.
    _shown.lists = start.sortedLists();
  }

  Shown const& shown() const { return _shown; }

  Edit next() {
    ++_made;
    for (;;) {
      Edit edit;
      edit.kind = static_cast<Edit::Kind>(_random() % Edit::Kinds);
      if (make(edit)) {
        apply(edit);
        return edit;
      }
    }
  }

 private:
  std::string pick(std::vector<std::string> const& from) { return from[_random() % from.size()]; }

  std::vector<std::string> librarySongs() const {
    std::vector<std::string> ids;
    for (auto const& rating : _shown.ratings) ids.push_back(rating.first);
    return ids;
  }

  // The playlist to edit: half the time the one made or changed last, so
  // that many edits wait behind another edit of the same playlist.
  ListView* pickList() {
    if (_shown.lists.empty()) return nullptr;
    if (_random() % 2 == 0)
      for (ListView& list : _shown.lists)
        if (list.name == _lastList) return &list;
    return &_shown.lists[_random() % _shown.lists.size()];
  }

  std::string fresh(char const* what) {
    return std::string(what) + " " + std::to_string(_seed) + "-" + std::to_string(_made);
  }

  bool make(Edit& edit) {
    std::vector<std::string> const songs = librarySongs();
    if (songs.empty()) return false;
    ListView* const list = pickList();
    if (list) edit.list = list->name;
    switch (edit.kind) {
      case Edit::Rating:
        edit.songs = {pick(songs)};
        edit.rating = 1 + _random() % 5;
        return true;
      case Edit::Title:
        edit.songs = {pick(songs)};
        edit.text = fresh("Title");
        return true;
      case Edit::Rename:
        edit.text = fresh("List");
        return list != nullptr;
      case Edit::Add:
        edit.songs = {pick(songs)};
        return list != nullptr;
      case Edit::Remove:
        if (!list || list->songIds.empty()) return false;
        edit.at = _random() % list->songIds.size();
        return true;
      case Edit::Move: {
        if (!list || list->songIds.size() < 2) return false;
        std::size_t const size = list->songIds.size();
        edit.at = _random() % size;
        std::size_t const other = _random() % size;
        if (other != edit.at) edit.behind = other;
        // To the front: from anywhere but the front.
        return edit.behind || edit.at != 0;
      }
      case Edit::Create: {
        if (_shown.lists.size() >= 6) return false;
        edit.text = fresh("New");
        std::size_t const count = _random() % 3;
        for (std::size_t i = 0; i < count; ++i) edit.songs.push_back(pick(songs));
        return true;
      }
      case Edit::Delete:
        return list != nullptr && _shown.lists.size() > 1;
      case Edit::LibraryRemove: {
        // A song no playlist holds: the service would show a playlist's
        // entry of a song gone from the library as nothing.
        std::vector<std::string> loose;
        for (std::string const& id : songs) {
          bool listed = false;
          for (ListView const& each : _shown.lists)
            listed = listed || std::count(each.songIds.begin(), each.songIds.end(), id) != 0;
          if (!listed) loose.push_back(id);
        }
        if (loose.empty() || songs.size() <= 8 || _random() % 3 != 0) return false;
        edit.songs = {pick(loose)};
        return true;
      }
      case Edit::Kinds:
        break;
    }
    return false;
  }

  void apply(Edit const& edit) {
    auto const list = std::find_if(_shown.lists.begin(), _shown.lists.end(),
                                   [&](ListView const& each) { return each.name == edit.list; });
    _lastList = edit.list;
    switch (edit.kind) {
      case Edit::Rating:
        _shown.ratings[edit.songs[0]] = edit.rating;
        break;
      case Edit::Title:
        _shown.titles[edit.songs[0]] = edit.text;
        break;
      case Edit::Rename:
        list->name = _lastList = edit.text;
        break;
      case Edit::Add:
        list->songIds.push_back(edit.songs[0]);
        break;
      case Edit::Remove:
        list->songIds.erase(list->songIds.begin() + static_cast<std::ptrdiff_t>(edit.at));
        break;
      case Edit::Move: {
        std::vector<std::string>& ids = list->songIds;
        std::string const moved = ids[edit.at];
        std::size_t to = 0;
        if (edit.behind) to = *edit.behind + (*edit.behind < edit.at ? 1 : 0);
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(edit.at));
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(to), moved);
        break;
      }
      case Edit::Create:
        _shown.lists.push_back(ListView{edit.text, edit.songs});
        _lastList = edit.text;
        break;
      case Edit::Delete:
        _shown.lists.erase(list);
        break;
      case Edit::LibraryRemove:
        _shown.ratings.erase(edit.songs[0]);
        _shown.titles.erase(edit.songs[0]);
        break;
      case Edit::Kinds:
        break;
    }
  }

  std::mt19937 _random;
  unsigned const _seed;
  int _made = 0;
  Shown _shown;
  std::string _lastList;
};

// Makes the edit in the session as the window does.
void make(GooglePlaySessionImpl& session, Edit const& edit) {
  auto const song = [&session](std::string const& id) {
    for (SongEntry const& entry : session.libraryPlaylist()->songArray()->allEntries())
      if (entry.song() && entry.song()->id() == id) return entry.song();
    return boost::shared_ptr<ISong>();
  };
  bool const ofList = edit.kind == Edit::Rename || edit.kind == Edit::Add ||
                      edit.kind == Edit::Remove || edit.kind == Edit::Move ||
                      edit.kind == Edit::Delete;
  boost::shared_ptr<IPlaylist> list;
  auto const listShown = [&] {
    for (auto const& playlist : session.userPlaylists())
      if (playlist->name() == edit.list) list = playlist;
    return list != nullptr;
  };
  // As the user would: a playlist just made is edited once the sidebar
  // shows it.
  if (ofList) Base::MainQueue::runUntil(listShown, std::chrono::seconds(10));
  std::vector<SongEntry> const entries =
      list ? list->songArray()->allEntries() : std::vector<SongEntry>();
  std::vector<boost::shared_ptr<ISong>> songs;
  for (std::string const& id : edit.songs) {
    songs.push_back(song(id));
    ASSERT_TRUE(songs.back()) << "no song " << id << " for " << edit;
  }
  ASSERT_TRUE(list || !ofList) << "no playlist for " << edit;
  switch (edit.kind) {
    case Edit::Rating:
      songs[0]->setUint("rating", edit.rating);
      songs[0]->save();
      break;
    case Edit::Title:
      songs[0]->setString("title", edit.text);
      songs[0]->save();
      break;
    case Edit::Rename:
      list->setName(edit.text);
      break;
    case Edit::Add:
      list->addSongs(songs);
      break;
    case Edit::Remove:
      list->removeSongs({entries.at(edit.at)});
      break;
    case Edit::Move:
      if (edit.behind)
        ASSERT_TRUE(list->moveSongs({entries.at(edit.at)}, entries.at(*edit.behind), SongEntry()));
      else
        ASSERT_TRUE(list->moveSongs({entries.at(edit.at)}, SongEntry(), entries.at(0)));
      break;
    case Edit::Create:
      session.createUserPlaylist(songs, edit.text);
      break;
    case Edit::Delete:
      list->remove();
      break;
    case Edit::LibraryRemove:
      session.libraryPlaylist()->removeSongs({SongEntry(songs[0], edit.songs[0])});
      break;
    case Edit::Kinds:
      break;
  }
}

// Tells the parent of the child's failures, on the pipe it reads: the
// child's own output goes nowhere.
class FailuresToParent : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(::testing::TestPartResult const& result) override {
    if (!result.failed()) return;
    std::string const line = std::string("child failed: ") +
                             (result.file_name() ? result.file_name() : "") + ":" +
                             std::to_string(result.line_number()) + ": " + result.message() + "\n";
    if (::write(3, line.data(), line.size()) < 0) return;
  }
};

// The child: shows the stored library from the stored sign-in and makes
// the seed's edits one after another, writing the count of those shown to
// file descriptor 3, until it is killed.
TEST(KilledAccountTest, DISABLED_Child) {
  std::string const folder = environment("TULK_KILLED_FOLDER", "");
  std::string const host = environment("TULK_KILLED_HOST", "");
  ASSERT_FALSE(folder.empty() || host.empty());
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToParent);
  unsigned const seed = static_cast<unsigned>(std::stoul(environment("TULK_KILLED_SEED", "1")));
  Shown const start = Shown::fromText(environment("TULK_KILLED_SHOWN", ""));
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
  auto const shown = [&] {
    boost::shared_ptr<GooglePlaySessionImpl> const session = service->session();
    return session ? shownBy(*session) : Shown();
  };
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return shown() == start; },
                                        std::chrono::seconds(20)))
      << "shown: " << shown() << "\nexpected: " << start;
  boost::shared_ptr<GooglePlaySessionImpl> const session = service->session();
  std::string const ready = "0\n";
  ASSERT_EQ(static_cast<ssize_t>(ready.size()), ::write(3, ready.data(), ready.size()));
  EditScript script(seed, start);
  std::mt19937 pauses(seed + 1);
  for (int n = 1;; ++n) {
    Edit const edit = script.next();
    make(*session, edit);
    if (HasFatalFailure()) return;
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
  // Songs enough that some can leave the library round after round.
  void fillService() override {
    service.setLibrary(Standin::MusicService::makeLibrary(24), 100);
    service.addPlaylist("pl-mix", "Mix", {"song-0", "song-1", "song-2"});
    service.addPlaylist("pl-short", "Short", {"song-4"});
  }

  // What the service holds, as the window would show it.
  Shown serviceHolds() {
    Shown held;
    for (Standin::ServiceSong const& song : service.library()) {
      held.ratings[song.id] = static_cast<unsigned>(song.rating);
      held.titles[song.id] = song.title;
    }
    for (auto const& playlist : service.playlists())
      held.lists.push_back(ListView{playlist.name, playlist.songIds});
    return held;
  }

  Shown windowShows() {
    boost::shared_ptr<GooglePlaySessionImpl> const current = session();
    return current ? shownBy(*current) : Shown();
  }

  // Gone: the child is pointed at an address where nothing listens. Hung:
  // the child signs in, and the service holds its edits without an answer
  // until the end, when it applies them late.
  void holdEdits(Outage outage, bool hold) {
    if (outage != Outage::Hung) return;
    for (char const* method : {"modifyentries", "editplaylist", "addtoplaylist", "createplaylist",
                               "deleteplaylist", "deletesong", "changeplaylistorder"}) {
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
  int runChild(Outage outage, unsigned seed, Shown const& start,
               std::chrono::milliseconds delay) {
    std::string const account = app->fakeKeychain()->userName(GooglePlayService::keychainItemName());
    std::string const cookies = app->fakeKeychain()->password(GooglePlayService::keychainItemName());
    ChildTestRun run;
    run.test = "KilledAccountTest.DISABLED_Child";
    run.environment = {
        "TULK_KILLED_FOLDER=" + dataFolder.string(),
        "TULK_KILLED_HOST=" + (outage == Outage::Gone ? deadServiceHost() : server.baseUrl()),
        "TULK_KILLED_SEED=" + std::to_string(seed), "TULK_KILLED_ACCOUNT=" + account,
        "TULK_KILLED_COOKIES=" + cookies, "TULK_KILLED_SHOWN=" + start.text()};
    // Timed from the library shown: how long the child takes to start is
    // the machine's business.
    run.killAfter = delay;
    run.fromFirstReport = true;
    run.quietErrors = true;
    ChildTestResult const child = runChildTestUntilKilled(run);
    EXPECT_TRUE(child.killed) << "the child ended by itself: " << child.status << "\n"
                              << child.reported;
    EXPECT_EQ(std::string::npos, child.reported.find("child failed")) << child.reported;
    return child.lastNumber(-1);
  }
};

TEST_P(KilledAccountTest, TheNextStartShowsEveryEditAndTheServiceGetsEachOnce) {
  Outage const outage = GetParam();
  int const rounds = std::stoi(environment("TULK_KILLED_ROUNDS", "3"));
  unsigned const first = static_cast<unsigned>(
      std::stoul(environment("TULK_KILLED_SEED", std::to_string(std::random_device()()))));
  std::mt19937 delays(first);
  for (int round = 0; round < rounds; ++round) {
    unsigned const seed = first + static_cast<unsigned>(round);
    // Each round starts from what the rounds before it left.
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round + 1) +
                 " (TULK_KILLED_SEED=" + std::to_string(first) +
                 " TULK_KILLED_ROUNDS=" + std::to_string(round + 1) + " replays it)");
    Shown const start = serviceHolds();
    ASSERT_EQ(start, windowShows());
    // The store is the child's while it runs, written whole first as the
    // program's quit does.
    Base::Document::flushAllDocuments();
    stop();
    holdEdits(outage, true);
    std::chrono::milliseconds const delay(delays() % 200);
    int const shown = runChild(outage, seed, start, delay);
    ASSERT_GE(shown, 0) << "the child did not show the library";
    EditScript script(seed, start);
    std::ostringstream made;
    for (int n = 0; n < shown; ++n) made << "\n  " << script.next();
    Shown const expected = script.shown();
    // Shown, perhaps, but not reported before the kill.
    made << "\n  (perhaps) " << script.next();
    Shown const oneMore = script.shown();

    // A hung service applies what it held now, late; then it is away at
    // the start.
    holdEdits(outage, false);
    restart();
    begin(Outage::Gone);
    googlePlay->restore();
    auto const either = [&] {
      Shown const now = windowShows();
      return now == expected || now == oneMore;
    };
    runUntil([&] { return session() && either(); }, std::chrono::seconds(20));
    // Nothing of the start changes it later either.
    runUntil([] { return false; }, std::chrono::milliseconds(200));
    Shown const atStart = windowShows();
    EXPECT_TRUE(atStart == expected || atStart == oneMore)
        << "the start with the service away, after " << shown << " edits shown (killed "
        << delay.count() << " ms after the library showed):" << made.str()
        << "\nshows: " << atStart << "\nexpected: " << expected;

    end(Outage::Gone);
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             session()->journal()->empty();
    }));
    session()->refresh();
    ASSERT_TRUE(runUntil([&] { return idle() && session()->journal()->empty(); }));
    // Each edit the start showed, once; after a wrong start, the edits
    // shown before the kill.
    Shown const held = serviceHolds();
    if (atStart == expected || atStart == oneMore)
      EXPECT_EQ(atStart, held) << "the service, after " << shown << " edits shown:" << made.str();
    else
      EXPECT_TRUE(held == expected || held == oneMore) << "the service: " << held;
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

class KilledBeforeTheJournalTest : public EditsWithoutServiceTest {};

// Killed after the store's sweep ran between a song's edit shown and its
// entry in the journal (the user's set, before its save): the next start,
// with the service still away, does not show the edit (the service is never
// sent it), and once the service is back neither of them holds it.
TEST_F(KilledBeforeTheJournalTest, TheNextStartShowsNoSongEditTheServiceIsNotSent) {
  std::string title;
  std::uint64_t rating = 0;
  {
    boost::shared_ptr<ISong> const song = librarySong("song-1");
    ASSERT_TRUE(song);
    title = song->title();
    rating = song->uintForKey("rating");
    song->setUint("rating", rating == 5 ? 4 : 5);
    song->setString("title", "Never Sent");
    EXPECT_EQ("Never Sent", song->title());
    // The sweep runs now; the kill comes before save.
    Base::Document::flushAllDocuments();
  }
  service.clear();
  restart();
  begin(Outage::Gone);
  googlePlay->restore();
  ASSERT_TRUE(runUntil([&] {
    return session() && librarySize() == 6 && playlistNamed("Mix") &&
           playlistNamed("Mix")->songArray()->count() == 3;
  })) << librarySize() << " songs";
  EXPECT_EQ(title, librarySong("song-1")->title());
  EXPECT_EQ(rating, librarySong("song-1")->uintForKey("rating"));
  EXPECT_TRUE(session()->journal()->empty());

  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && idle();
  }));
  EXPECT_EQ(title, librarySong("song-1")->title());
  EXPECT_EQ(rating, librarySong("song-1")->uintForKey("rating"));
  EXPECT_EQ(title, serviceSong("song-1").title);
  EXPECT_TRUE(service.callsTo("modifyentries").empty());
}

// Killed after edits reached the journal but before the store's sweep
// wrote what they change into the records (a new name, a new playlist's
// record): the next start, with the service still away, shows the stored
// library with every waiting edit on it, and once the service is back it
// holds just that.
struct WaitingAtAKill {
  char const* what;
  // The journal's entries as the kill left them, made with the window's
  // songs and entries.
  std::function<std::vector<JournalEntry>(
      std::function<boost::shared_ptr<ISong>(std::string const&)> const& song,
      std::function<SongEntry(std::string const&, std::size_t)> const& entry)>
      entries;
  std::vector<ListView> lists;
  std::vector<std::string> library;
};

std::ostream& operator<<(std::ostream& out, WaitingAtAKill const& waiting) {
  return out << waiting.what;
}

class KilledWithEditsWaitingTest : public EditsWithoutServiceTest,
                                   public ::testing::WithParamInterface<WaitingAtAKill> {};

TEST_P(KilledWithEditsWaitingTest, TheNextStartShowsThemAndTheServiceGetsThem) {
  WaitingAtAKill const& waiting = GetParam();
  std::vector<JournalEntry> const entries = waiting.entries(
      [this](std::string const& id) { return librarySong(id); },
      [this](std::string const& list, std::size_t at) {
        return playlistNamed(list)->songArray()->allEntries().at(at);
      });
  std::string const path = session()->storePath();
  std::string const account = session()->userName();
  Base::Document::flushAllDocuments();
  stop();
  EditJournal::forgetAllForTests();
  {
    boost::shared_ptr<Base::Document> const document = Base::Document::create(
        Base::ManagedObjectModel({EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    document->open(path);
    ASSERT_TRUE(document->isOpen());
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, account);
    journal->attach(document);
    for (JournalEntry const& entry : entries) journal->append(entry);
    document->close();
    journal->detach(document);
  }
  restart();
  begin(Outage::Gone);
  googlePlay->restore();
  EXPECT_TRUE(runUntil([&] { return session() && sessionLists() == waiting.lists; },
                       std::chrono::seconds(10)));
  EXPECT_EQ(waiting.lists, sessionLists());
  EXPECT_EQ(waiting.library, sessionLibrary());

  end(Outage::Gone);
  ASSERT_TRUE(runUntil([&] {
    return googlePlay->state() == GooglePlayService::Connected && session()->journal()->empty() &&
           idle();
  }));
  EXPECT_EQ(waiting.lists, serviceLists());
  EXPECT_EQ(waiting.library, serviceLibrary());
  EXPECT_EQ(waiting.lists, sessionLists());
  EXPECT_EQ(0u, notes().count(kEditsNotTakenNote)) << notes()[kEditsNotTakenNote];
}

std::vector<std::string> const kWholeLibrary = {"song-0", "song-1", "song-2",
                                                "song-3", "song-4", "song-5"};

INSTANTIATE_TEST_SUITE_P(
    Edits, KilledWithEditsWaitingTest,
    ::testing::Values(
        WaitingAtAKill{"a rename behind a rating",
                       [](auto const&, auto const&) {
                         return std::vector<JournalEntry>{
                             JournalEntry::songFields({"song-1"}, {}, {{"rating", 5}}),
                             JournalEntry::playlistRename("pl-mix", "Evening Mix", "Mix")};
                       },
                       {{"Evening Mix", {"song-0", "song-1", "song-2"}}, {"Short", {"song-4"}}},
                       kWholeLibrary},
        WaitingAtAKill{"a new playlist, renamed and filled",
                       [](auto const& song, auto const&) {
                         JournalEntry const create =
                             JournalEntry::playlistCreate("Road", {song("song-3"), song("song-5")});
                         return std::vector<JournalEntry>{
                             create,
                             JournalEntry::playlistRename(create.playlistId(), "Road Trip", "Road"),
                             JournalEntry::playlistAdd(create.playlistId(), "Road Trip",
                                                       {song("song-0")})};
                       },
                       {{"Mix", {"song-0", "song-1", "song-2"}},
                        {"Road Trip", {"song-3", "song-5", "song-0"}},
                        {"Short", {"song-4"}}},
                       kWholeLibrary},
        WaitingAtAKill{"songs added, removed and moved",
                       [](auto const& song, auto const& entry) {
                         return std::vector<JournalEntry>{
                             JournalEntry::playlistAdd("pl-mix", "Mix", {song("song-5")}),
                             JournalEntry::playlistRemove("pl-mix", "Mix", {entry("Mix", 0)}),
                             JournalEntry::playlistMove("pl-mix", "Mix", {entry("Mix", 2)},
                                                        SongEntry(), entry("Mix", 1)),
                             JournalEntry::playlistRename("pl-mix", "Mix Two", "Mix")};
                       },
                       {{"Mix Two", {"song-2", "song-1", "song-5"}}, {"Short", {"song-4"}}},
                       kWholeLibrary},
        WaitingAtAKill{"a playlist deleted and a song removed from the library",
                       [](auto const& song, auto const&) {
                         return std::vector<JournalEntry>{
                             JournalEntry::playlistRename("pl-short", "Shorter", "Short"),
                             JournalEntry::playlistDelete("pl-short", "Shorter"),
                             JournalEntry::libraryRemove({SongEntry(song("song-5"), "song-5")})};
                       },
                       {{"Mix", {"song-0", "song-1", "song-2"}}},
                       {"song-0", "song-1", "song-2", "song-3", "song-4"}},
        WaitingAtAKill{"a new playlist deleted",
                       [](auto const& song, auto const&) {
                         JournalEntry const create =
                             JournalEntry::playlistCreate("Brief", {song("song-3")});
                         return std::vector<JournalEntry>{
                             create, JournalEntry::playlistDelete(create.playlistId(), "Brief")};
                       },
                       {{"Mix", {"song-0", "song-1", "song-2"}}, {"Short", {"song-4"}}},
                       kWholeLibrary}));

}  // namespace
}  // namespace Tulk
