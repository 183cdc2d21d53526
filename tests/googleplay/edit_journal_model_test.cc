// Random sequences of edits of every kind while the service goes away,
// hangs past the channel's limit (and applies what it held late), refuses
// the edits of one chosen song, comes back, and the program refreshes,
// restarts, signs out, and signs in again as the same account or as
// another with a library of its own, its address typed in any letter case;
// now and then the first account's song and playlist are held and edited
// while the sign-in page waits and after it is completed (as another
// account, they are that account's no longer and send nothing); a sign-out
// comes with the service hung and requests under way, then a quit (which,
// as the program's, waits a moment for the request under way); blocks
// of rows are dropped with an anchor among their own rows, and show where
// they were dropped. After each sequence, with the service back and a
// refresh done under each account used: window, store and service agree
// with a model per account that applies the edits the service was to
// take, in the order made; no request signed in as one account names the
// other's songs or playlists, and no edit went out before a sign-in; a
// deletion under way at a sign-out went once; every refused edit was
// named, and no other (none refused for want of a sign-in, also when edits
// were made during a start from the stored sign-in with the service away,
// and it came back at any moment); and no note says edits wait.
//
// Each test is one seed's sequence on an account of its own; a failure
// names its seed. TULK_JOURNAL_SEED=<seed> replays one; TULK_JOURNAL_RUNS=<n>
// runs seeds 1 to n.

#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>

#include "core/model/account_name.h"
#include "tests/googleplay/outage_test_util.h"

namespace Tulk {
namespace {

// What the service is to hold: playlists by id as (name, song ids), the
// library's song ids, and the changed fields. A playlist made in the
// sequence is filed under "new:" and the name it was made with, the id
// the service gives it being unknown to the model.
struct Model {
  struct List {
    std::string name;
    std::vector<std::string> songs;
  };
  std::map<std::string, List> lists;
  std::set<std::string> library;
  std::map<std::string, int> ratings;
  std::map<std::string, std::string> titles;

  std::vector<ListView> views() const {
    std::vector<ListView> result;
    for (auto const& list : lists) result.push_back(ListView{list.second.name, list.second.songs});
    std::sort(result.begin(), result.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return result;
  }
};

// The second account, with songs "track-<n>" and a playlist of its own.
char const* const kOtherAccount = "bo@example.com";

// The address as typed with capitals: "Ann@Example.com".
std::string recased(std::string address) {
  for (std::size_t i = 0; i < address.size(); ++i)
    if ((i == 0 || address[i - 1] == '@') && address[i] >= 'a' && address[i] <= 'z')
      address[i] = static_cast<char>(address[i] - 'a' + 'A');
  return address;
}

class EditJournalModelTest : public EditsWithoutServiceTest,
                             public ::testing::WithParamInterface<int> {
 protected:
  // Twelve songs an account: <prefix>8 to <prefix>11 only ever leave the
  // library, the others go in and out of playlists. The chosen song is one
  // of song-2 to song-7 (no id of the library holds their text but their
  // own; the other account has none of them).
  void fillService() override {
    service.separateAccount(kOtherAccount);
    service.chooseAccount(kOtherAccount);
    std::vector<Standin::ServiceSong> tracks = Standin::MusicService::makeLibrary(12);
    for (Standin::ServiceSong& song : tracks) song.id = "track-" + song.id.substr(5);
    service.setLibrary(tracks, 100);
    service.addPlaylist("pl-other", "Other", {"track-0", "track-1"});
    service.chooseAccount(kAccount);
    service.setLibrary(Standin::MusicService::makeLibrary(12), 100);
    service.addPlaylist("pl-mix", "Mix", {"song-0", "song-1", "song-2"});
    service.addPlaylist("pl-short", "Short", {"song-4"});
  }

  // What is to become of one account's service.
  struct AccountModel {
    Model model;
    std::map<std::string, std::set<std::string>> waitingAdds;
    bool used = false;
  };

  void setUpModel() {
    for (std::string const& account : {std::string(kAccount), std::string(kOtherAccount)}) {
      AccountModel& each = accounts[account];
      for (auto const& playlist : service.playlists(account))
        each.model.lists[playlist.id] = Model::List{playlist.name, playlist.songIds};
      for (auto const& song : service.library(account)) each.model.library.insert(song.id);
    }
    current = kAccount;
    accounts[current].used = true;
  }

  std::string songId(std::size_t n) const { return songIdOf(current, n); }
  static std::string songIdOf(std::string const& account, std::size_t n) {
    return (account == kAccount ? "song-" : "track-") + std::to_string(n);
  }

  // The window's own playlist of the model's list: by id, or one made in
  // the sequence by its name (each name is made once).
  boost::shared_ptr<IPlaylist> shown(std::string const& id, Model::List const& list) {
    bool const made = id.compare(0, 4, "new:") == 0;
    for (auto const& playlist : session()->userPlaylists())
      if (made ? playlist->name() == list.name : playlist->id() == id) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  static SongEntry entryOf(boost::shared_ptr<IPlaylist> const& playlist, std::string const& songId) {
    for (SongEntry const& entry : playlist->songArray()->allEntries())
      if (entry.song() && entry.song()->id() == songId) return entry;
    return SongEntry();
  }

  bool refusedNames(std::vector<std::string> const& songIds) const {
    return !refusedSong.empty() &&
           std::find(songIds.begin(), songIds.end(), refusedSong) != songIds.end();
  }

  void refused(std::string const& what) { refusals.push_back(what); }

  // One step of the sequence; false when it could not be taken here.
  bool step(std::mt19937& random, int index) {
    std::size_t const calls = app->calls().size();
    bool const taken = takeStep(random, index);
    if (taken && outage && refusedSong.empty() && signedIn && !shownWrong) {
      // An edit made while the service is away shows at once, and so do
      // those before it: a new playlist and songs added too. The first
      // step that shows otherwise is enough to report.
      std::vector<ListView> const expected = accounts[current].model.views();
      shownWrong = !runUntil([&] { return sessionLists() == expected; });
      EXPECT_FALSE(shownWrong) << "after step " << index << " (" << lastStep << "): shown "
          << testing::PrintToString(sessionLists()) << ", edits made "
          << testing::PrintToString(expected);
    }
    if (taken) {
      steps += std::to_string(index) + ": " + lastStep + (outage ? " (service away)" : "") + "\n";
      std::vector<std::string> const made = app->calls();
      for (std::size_t i = std::min(calls, made.size()); i < made.size(); ++i)
        if (made[i].compare(0, 16, "showSessionNote ") == 0) steps += "    " + made[i] + "\n";
    }
    return taken;
  }

  bool takeStep(std::mt19937& random, int index) {
    auto pick = [&random](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    auto anAccount = [&pick] { return std::string(pick(2) == 0 ? kAccount : kOtherAccount); };
    if (!signedIn) {
      std::string const account = anAccount();
      lastStep = "sign-in as " + account;
      return signIn(account);
    }
    int const kind = static_cast<int>(pick(16));
    if (kind == 13) {
      lastStep = "sign-out";
      return signOut();
    }
    if (kind == 14) return signOutUnderWayThenQuit(random);
    Model& model = accounts[current].model;
    std::map<std::string, std::set<std::string>>& waitingAdds = accounts[current].waitingAdds;
    std::vector<std::string> ids;
    for (auto const& list : model.lists) ids.push_back(list.first);
    if (kind <= 1) {  // a rating or a title
      std::string const songId = this->songId(pick(12));
      boost::shared_ptr<ISong> const song = librarySong(songId);
      // A song removed by an answer that came after its session ended shows
      // from the store until the next fetch of the library.
      if (!song || model.library.count(songId) == 0) return false;
      lastStep = (kind == 0 ? "rating of " : "title of ") + songId;
      if (kind == 0) {
        int const rating = static_cast<int>(1 + pick(5));
        song->setUint("rating", static_cast<unsigned long long>(rating));
        song->save();
        if (refusedNames({songId})) refused("changing rating of 1 song");
        else model.ratings[songId] = rating;
      } else {
        std::string const title = "Title " + std::to_string(index);
        song->setString("title", title);
        song->save();
        if (refusedNames({songId})) refused("changing title of 1 song");
        else model.titles[songId] = title;
      }
      return true;
    }
    if (kind == 2) {  // out of the library
      std::string const songId = this->songId(8 + pick(4));
      boost::shared_ptr<ISong> const song = librarySong(songId);
      if (!song || model.library.count(songId) == 0) return false;
      lastStep = songId + " out of the library";
      session()->libraryPlaylist()->removeSongs({SongEntry(song, songId)});
      model.library.erase(songId);
      model.ratings.erase(songId);
      model.titles.erase(songId);
      return true;
    }
    if (ids.empty()) return false;
    std::string const id = ids[pick(ids.size())];
    Model::List& list = model.lists[id];
    boost::shared_ptr<IPlaylist> const playlist = shown(id, list);
    if (!playlist) return false;
    lastStep = id + " \"" + playlist->name() + "\": ";
    if (kind == 3) {  // a new name
      std::string const name = "List " + std::to_string(index);
      playlist->setName(name);
      lastStep += "named " + name;
      list.name = name;
      return true;
    }
    if (kind == 4) {  // a song added
      std::string const songId = this->songId(pick(8));
      if (std::find(list.songs.begin(), list.songs.end(), songId) != list.songs.end() ||
          waitingAdds[id].count(songId) != 0)
        return false;
      playlist->addSongs({librarySong(songId)});
      lastStep += songId + " added";
      waitingAdds[id].insert(songId);
      if (refusedNames({songId})) refused("adding 1 song to playlist \"" + playlist->name() + "\"");
      else list.songs.push_back(songId);
      return true;
    }
    if (kind == 5 || kind == 6) {  // a song removed, or moved before another
      std::vector<SongEntry> const entries = playlist->songArray()->allEntries();
      if (entries.empty()) return false;
      SongEntry const chosen = entries[pick(entries.size())];
      std::string const songId = chosen.song()->id();
      auto const at = std::find(list.songs.begin(), list.songs.end(), songId);
      if (at == list.songs.end()) return false;
      if (kind == 5) {
        playlist->removeSongs({chosen});
        lastStep += songId + " removed";
        if (refusedNames({songId})) {
          refused("removing 1 song from playlist \"" + playlist->name() + "\"");
        } else {
          list.songs.erase(at);
        }
        return true;
      }
      SongEntry const before = entries[pick(entries.size())];
      if (before.entryId() == chosen.entryId()) return false;
      if (!playlist->moveSongs({chosen}, SongEntry(), before)) return false;
      lastStep += songId + " moved before " + before.song()->id();
      if (refusedNames({songId})) {
        refused("moving 1 song in playlist \"" + playlist->name() + "\"");
        return true;
      }
      list.songs.erase(at);
      auto const anchor = std::find(list.songs.begin(), list.songs.end(), before.song()->id());
      list.songs.insert(anchor, songId);
      return true;
    }
    if (kind == 15) return dropBlockOntoItself(random, id, list, playlist);
    if (kind == 7) {  // deleted
      if (model.lists.size() < 2) return false;
      playlist->remove();
      lastStep += "deleted";
      model.lists.erase(id);
      return true;
    }
    if (kind == 8) {  // a new playlist of one song
      std::string const songId = this->songId(pick(8));
      std::string const name = "New " + std::to_string(index);
      session()->createUserPlaylist({librarySong(songId)}, name);
      lastStep = "new playlist " + name + " of " + songId;
      if (refusedNames({songId})) refused("creating playlist \"" + name + "\"");
      else model.lists["new:" + name] = Model::List{name, {songId}};
      return true;
    }
    if (kind == 9) {
      if (outage) end(*outage);
      outage = pick(4) == 0 ? Outage::Hung : Outage::Gone;
      begin(*outage);
      lastStep = *outage == Outage::Hung ? "the service hangs" : "the service goes";
      return true;
    }
    if (kind == 10) {
      if (!outage) return false;
      lastStep = "the service back";
      end(*outage);
      outage = boost::none;
      return true;
    }
    if (kind == 11) {
      session()->refresh();
      lastStep = "refresh";
      return true;
    }
    // A quit and a start from the stored sign-in; now and then the service
    // no longer takes it, and the sign-in page is completed as either
    // account. Started while the service is away, the stored library shows
    // and takes edits before the sign-in; the service comes back with the
    // library shown, or at a later step.
    bool const typed = pick(3) == 0;
    std::string const account = typed ? anAccount() : current;
    boost::optional<Outage> const away = typed ? boost::none : outage;
    bool const backAtOnce = away && pick(3) == 0;
    // The address in another letter case is the same account.
    std::string const typedAs = typed && pick(2) == 0 ? recased(account) : account;
    // The first account's objects, held and edited around the sign-in.
    bool const holding = typed && pick(2) == 0;
    std::string const first = current;
    lastStep = typed ? "restart, signed in again as " + typedAs : "restart";
    if (away) lastStep += backAtOnce ? ", the service back at once" : ", the service still away";
    if (holding) lastStep += ", the first account's song and playlist held and edited";
    if (outage) end(*outage);
    outage = boost::none;
    for (auto& each : accounts) each.second.waitingAdds.clear();
    std::size_t const windowsShown = browser->shownTitles().size();
    if (typed) {
      service.revokeSignIns();
      ScriptedBrowser::Script script = browser->script();
      script.email = typedAs;
      script.action = holding ? ScriptedBrowser::Wait : ScriptedBrowser::SignIn;
      browser->setScript(script);
      current = account;
      accounts[current].used = true;
    }
    quitAndStart();
    if (away) begin(*away);
    googlePlay->restore();
    if (!runUntil([&] { return session() && session()->libraryPlaylist() && librarySize() > 0; }))
      return false;
    if (away && !backAtOnce) {
      outage = away;
      return true;
    }
    if (away) end(*away);
    if (holding && !signInHolding(random, index, first, windowsShown)) return false;
    return runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() &&
             sameAccount(session()->userName(), current) && librarySize() > 0;
    });
  }

  // As the program quits and starts again: the request under way is
  // answered (within the quit's limit) and its answer stored, and what
  // waits for the store's sweep is written, before the process ends.
  void quitAndStart() {
    std::future<bool> settled =
        std::async(std::launch::async, [service = googlePlay.get()] {
          return service->settleForQuit(std::chrono::seconds(5));
        });
    runUntil([&] { return settled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    settled.get();
    Base::Document::flushAllDocuments();
    stop();
    // What this run named goes with its window.
    for (std::string const& call : app->calls())
      if (call.compare(0, 16, "showSessionNote ") == 0) named += call + "\n";
    EditJournal::forgetAllForTests();
    makeApp();
    start();
  }

  // A block of rows dropped with its after or before anchor among its own
  // rows (a run of rows, or rows picked apart): the list shows the block
  // where it was dropped, the staying rows around it as they were, so a
  // run dropped onto itself keeps its place; the service is to end with
  // that order.
  bool dropBlockOntoItself(std::mt19937& random, std::string const& id, Model::List& list,
                           boost::shared_ptr<IPlaylist> const& playlist) {
    auto pick = [&random](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::vector<SongEntry> const rows = playlist->songArray()->allEntries();
    std::size_t const count = rows.size();
    std::vector<std::string> shownIds;
    for (SongEntry const& row : rows) shownIds.push_back(row.song()->id());
    // Edits the model does not hold still show (a refused one waits).
    if (count < 2 || shownIds != list.songs) return false;
    std::vector<bool> moved(count, false);
    if (pick(2) == 0) {
      std::size_t const first = pick(count);
      std::size_t const length = 1 + pick(count - first);
      for (std::size_t i = first; i < first + length; ++i) moved[i] = true;
    } else {
      for (std::size_t i = 0; i < count; ++i) moved[i] = pick(2) == 0;
      moved[pick(count)] = true;
    }
    // The places to drop on with a moved row on either side.
    std::vector<std::size_t> gaps;
    for (std::size_t gap = 0; gap <= count; ++gap)
      if ((gap > 0 && moved[gap - 1]) || (gap < count && moved[gap])) gaps.push_back(gap);
    std::size_t const gap = gaps[pick(gaps.size())];
    SongEntry const after = gap > 0 ? rows[gap - 1] : SongEntry();
    SongEntry const before = gap < count ? rows[gap] : SongEntry();
    std::vector<SongEntry> block;
    std::vector<std::string> blockIds, expected;
    for (std::size_t i = 0; i < count; ++i)
      if (moved[i]) {
        block.push_back(rows[i]);
        blockIds.push_back(shownIds[i]);
      }
    for (std::size_t i = 0; i < gap; ++i)
      if (!moved[i]) expected.push_back(shownIds[i]);
    expected.insert(expected.end(), blockIds.begin(), blockIds.end());
    for (std::size_t i = gap; i < count; ++i)
      if (!moved[i]) expected.push_back(shownIds[i]);
    lastStep = id + " \"" + playlist->name() + "\": " + boost::algorithm::join(blockIds, " ") +
               " dropped after " + (after.valid() ? after.song()->id() : "none") + ", before " +
               (before.valid() ? before.song()->id() : "none");
    std::string const name = playlist->name();
    if (!playlist->moveSongs(block, after, before)) {
      ADD_FAILURE() << "the list refused the drop: " << lastStep;
      return false;
    }
    if (refusedNames(blockIds)) {
      refused("moving " + std::to_string(block.size()) +
              (block.size() == 1 ? " song" : " songs") + " in playlist \"" + name + "\"");
      return true;
    }
    std::vector<std::string> shown;
    for (SongEntry const& row : playlist->songArray()->allEntries())
      shown.push_back(row.song()->id());
    EXPECT_EQ(expected, shown) << lastStep;
    list.songs = expected;
    return true;
  }

  // A sign-out while the service holds the account's requests: with the
  // service hung a playlist is deleted (now and then a song rated as well),
  // the sign-out comes once an edit's request is under way, the service
  // then answers, and the program quits, starts and is signed in again as
  // the same account. What the service answered after the sign-out is
  // settled in the store before it closed: the next session sends none of
  // it again, and the deletion reaches the service once.
  bool signOutUnderWayThenQuit(std::mt19937& random) {
    auto pick = [&random](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    Model& model = accounts[current].model;
    if (model.lists.size() < 2) return false;
    auto chosen = model.lists.begin();
    std::advance(chosen, static_cast<std::ptrdiff_t>(pick(model.lists.size())));
    boost::shared_ptr<IPlaylist> const playlist = shown(chosen->first, chosen->second);
    if (!playlist) return false;
    // A refused edit of the playlist waiting may go with it unsent, and
    // then be named by no one.
    std::vector<std::string> involved = chosen->second.songs;
    for (SongEntry const& row : playlist->songArray()->allEntries())
      involved.push_back(row.song()->id());
    involved.insert(involved.end(), accounts[current].waitingAdds[chosen->first].begin(),
                    accounts[current].waitingAdds[chosen->first].end());
    if (refusedNames(involved)) return false;
    // Only a playlist the service holds has an id its deletion names.
    std::string const deletedId = playlist->id();
    bool held = false;
    for (auto const& each : service.playlists(current)) held = held || each.id == deletedId;
    if (outage) end(*outage);
    outage = boost::none;
    std::size_t const sent = editRequests();
    begin(Outage::Hung);
    lastStep = "the service hangs; " + chosen->first + " \"" + playlist->name() + "\" deleted";
    playlist->remove();
    model.lists.erase(chosen);
    std::string const songId = this->songId(pick(8));
    if (pick(2) == 0 && model.library.count(songId) != 0) {
      if (boost::shared_ptr<ISong> const song = librarySong(songId)) {
        int const rating = static_cast<int>(1 + pick(5));
        song->setUint("rating", static_cast<unsigned long long>(rating));
        song->save();
        lastStep += ", " + songId + " rated " + std::to_string(rating);
        if (refusedNames({songId})) refused("changing rating of 1 song");
        else model.ratings[songId] = rating;
      }
    }
    bool const underWay =
        runUntil([&] { return editRequests() > sent; }, std::chrono::seconds(10));
    lastStep += underWay ? "; signed out with a request under way"
                         : "; signed out (no request under way)";
    boost::weak_ptr<Base::Document> const store = session()->document();
    googlePlay->disconnect();
    signedIn = false;
    // Answered within the channel's limit, so the request is not given up
    // on (a request given up on may well go twice).
    end(Outage::Hung);
    if (!runUntil([&] {
          boost::shared_ptr<Base::Document> const open = store.lock();
          return googlePlay->state() == GooglePlayService::Disconnected &&
                 (!open || !open->isOpen());
        }))
      return false;
    lastStep += "; quit, started, signed in again";
    quitAndStart();
    if (!signIn(current)) return false;
    if (!runUntil([&] { return session()->journal()->empty() && idle(); })) return false;
    if (held) {
      EXPECT_EQ(1u, deletions(current, deletedId))
          << deletedId << " deleted at the service as many times, after: " << lastStep;
      deletedAcrossSignOut[current].insert(deletedId);
    }
    return true;
  }

  // The edits' requests the service has been sent, answered or not.
  std::size_t editRequests() const {
    std::size_t count = 0;
    for (std::string const& method : editMethods())
      count += server.requestsTo("/music/services/" + method).size();
    return count;
  }

  static std::set<std::string> const& editMethods() {
    static std::set<std::string> const methods = {
        "modifyentries", "deletesong",   "createplaylist", "addtoplaylist",
        "changeplaylistorder", "editplaylist", "deleteplaylist"};
    return methods;
  }

  // How many deletions of the playlist the service took signed in as the
  // account.
  std::size_t deletions(std::string const& account, std::string const& playlistId) const {
    std::size_t count = 0;
    for (Standin::ServiceCall const& call : service.calls())
      if (call.method == "deleteplaylist" && sameAccount(call.account, account) &&
          call.params.isObject() && call.params["id"].isString() && call.params["id"].asString() == playlistId)
        ++count;
    return count;
  }

  // The sign-in page waits: a song and a playlist of the stored library's
  // account are held, edited, then the page is completed; they are edited
  // again once the sign-in is over. As that account still, the edits all
  // go out; as another, those made afterwards belong to no account signed
  // in and go nowhere, and the song no longer plays.
  bool signInHolding(std::mt19937& random, int index, std::string const& first,
                     std::size_t windowsShown) {
    auto pick = [&random](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    if (!runUntil([&] { return browser->shownTitles().size() > windowsShown; })) return false;
    Model& model = accounts[first].model;
    boost::shared_ptr<GooglePlaySessionImpl> const held = session();
    std::string const songId = songIdOf(first, pick(8));
    boost::shared_ptr<ISong> const song = librarySong(songId);
    std::string listId;
    boost::shared_ptr<IPlaylist> playlist;
    for (auto const& list : model.lists) {
      if (list.first.compare(0, 4, "new:") == 0) continue;
      if ((playlist = shown(list.first, list.second))) {
        listId = list.first;
        break;
      }
    }
    boost::shared_ptr<OneSongPlayer> const player = boost::make_shared<OneSongPlayer>();
    app->setPlayer(player);
    if (song) player->play(song);
    auto edit = [&](bool counts, std::string const& when) {
      if (song && model.library.count(songId) != 0) {
        int const rating = static_cast<int>(1 + pick(5));
        song->setUint("rating", static_cast<unsigned long long>(rating));
        song->save();
        lastStep += "\n    " + when.substr(1) + ": " + songId + " rated " +
                    std::to_string(rating) + (counts ? "" : " (nowhere)");
        if (counts && refusedNames({songId})) refused("changing rating of 1 song");
        else if (counts) model.ratings[songId] = rating;
      }
      if (playlist) {
        std::string const name = "Held " + std::to_string(index) + when;
        playlist->setName(name);
        lastStep += "\n    " + when.substr(1) + ": " + listId + " named " + name +
                    (counts ? "" : " (nowhere)");
        if (counts) model.lists[listId].name = name;
      }
    };
    edit(true, " waiting");
    ScriptedBrowser::Script script = browser->script();
    script.action = ScriptedBrowser::SignIn;
    browser->setScript(script);
    browser->actInVisibleWindows();
    if (!runUntil([&] {
          return googlePlay->state() == GooglePlayService::Connected && session() &&
                 sameAccount(session()->userName(), current) && librarySize() > 0 && idle();
        }))
      return false;
    bool const same = sameAccount(first, current);
    if (!same) {
      // Its store is closed: no later edit of it can reach that account's
      // journal either.
      if (!runUntil([&] { return !held->document()->isOpen(); })) return false;
      EXPECT_FALSE(player->playing()) << "the first account's song plays on";
    }
    edit(same, " signed in");
    return true;
  }

  // A sign-out, whatever the service does meanwhile: a request under way
  // may be answered only afterwards.
  bool signOut() {
    if (!signedIn) return false;
    googlePlay->disconnect();
    signedIn = false;
    return runUntil([&] { return googlePlay->state() == GooglePlayService::Disconnected; });
  }

  // A sign-in on the sign-in page with the address, the service back.
  bool signIn(std::string const& account) {
    if (signedIn) return false;
    if (outage) end(*outage);
    outage = boost::none;
    ScriptedBrowser::Script script = browser->script();
    script.email = account;
    browser->setScript(script);
    current = account;
    accounts[current].used = true;
    accounts[current].waitingAdds.clear();
    googlePlay->connect();
    signedIn = runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() &&
             sameAccount(session()->userName(), account) && session()->libraryPlaylist() &&
             librarySize() > 0;
    });
    return signedIn;
  }

  // With the service back: the account's edits all taken or refused, and
  // a refresh done; then window, store and service agree with its model.
  void settleAndCheck() {
    SCOPED_TRACE("account " + current);
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && session() &&
             session()->journal()->empty() && idle();
    })) << session()->journal()->size() << " edits still wait";
    session()->refresh();
    session()->requestExecutor().addTaskAndWait([] {});
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    service.chooseAccount(current);
    Model const& model = accounts[current].model;

    // The service holds what the model says.
    std::vector<ListView> expected = model.views();
    std::sort(expected.begin(), expected.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    EXPECT_EQ(expected, serviceLists());
    std::vector<std::string> const library(model.library.begin(), model.library.end());
    EXPECT_EQ(library, serviceLibrary());
    for (auto const& rating : model.ratings)
      EXPECT_EQ(rating.second, serviceSong(rating.first).rating) << rating.first;
    for (auto const& title : model.titles)
      EXPECT_EQ(title.second, serviceSong(title.first).title) << title.first;
    // The window shows what the service holds, and the store keeps it.
    EXPECT_TRUE(runUntil([&] { return sessionLists() == serviceLists(); }));
    EXPECT_EQ(serviceLists(), sessionLists());
    EXPECT_EQ(serviceLibrary(), sessionLibrary());
    for (auto const& song : service.library()) {
      boost::shared_ptr<ISong> const shownSong = librarySong(song.id);
      ASSERT_TRUE(shownSong) << song.id;
      EXPECT_EQ(song.title, shownSong->title()) << song.id;
      EXPECT_EQ(song.rating < 0 ? 0 : song.rating,
                static_cast<int>(shownSong->uintForKey("rating"))) << song.id;
    }
    Base::Document::flushAllDocuments();
    EXPECT_EQ(namesOf(serviceLists()), storedPlaylistNames());
    EXPECT_EQ(service.library().size(), storedLibrarySongs()) << [&] {
      std::string ids;
      for (auto const& record : session()->document()->fetch(
               songEntityDescription(), Base::DbPredicate("playlist", "all", 0),
               boost::weak_ptr<void const>()))
        ids += record->valueForKey("id").toString() + " ";
      return ids;
    }();
    EXPECT_FALSE(waitingNoteStands());
  }

  // Runs one sequence; failures name the seed, and list the steps taken.
  void runSequence(unsigned seed) {
    std::mt19937 random(seed);
    refusedSong.clear();
    if (random() % 2 == 0) refusedSong = "song-" + std::to_string(2 + random() % 6);
    service.clearRefusals();
    service.refuseRequestsNaming(refusedSong);
    for (int index = 0, steps = 0; steps < 16 && index < 70; ++index)
      if (step(random, index)) ++steps;
    check(seed);
    if (HasFailure()) std::cerr << "the steps of seed " << seed << ":\n" << steps;
  }

  void check(unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TULK_JOURNAL_SEED replays it)");
    if (outage) end(*outage);
    outage = boost::none;
    if (!signedIn) {
      ASSERT_TRUE(signIn(current));
    }
    settleAndCheck();
    // The other account's edits go out under its own sign-in only.
    std::string const last = current;
    for (auto const& each : accounts) {
      if (each.first == last || !each.second.used) continue;
      ASSERT_TRUE(signOut());
      ASSERT_TRUE(signIn(each.first));
      settleAndCheck();
    }

    // Every refusal named.
    std::string text = named;
    for (std::string const& call : app->calls())
      if (call.compare(0, 16, "showSessionNote ") == 0) text += call + "\n";
    if (refusals.size() <= 8) {
      for (std::string const& what : refusals)
        EXPECT_NE(std::string::npos, text.find(what)) << what << " in " << text;
    }
    // And none but those: nothing refused for want of a sign-in. The
    // note's lines follow its first, each ending with a full stop.
    std::set<std::string> const expectedRefusals(refusals.begin(), refusals.end());
    std::vector<std::string> lines;
    boost::split(lines, text, [](char c) { return c == '\n'; });
    bool inNote = false;
    for (std::string const& line : lines) {
      bool const call = line.compare(0, 16, "showSessionNote ") == 0 ||
                        line.compare(0, 16, "endSessionNotes ") == 0;
      if (call) {
        inNote = line.find("did not take these changes") != std::string::npos;
        continue;
      }
      if (!inNote || line.empty()) continue;
      EXPECT_EQ(1u, expectedRefusals.count(line.substr(0, line.size() - 1)))
          << "named as not taken: " << line;
    }
    // No edit went out before a sign-in: every edit's request carried the
    // sign-in's token.
    for (Standin::ServiceCall const& call : service.calls()) {
      if (editMethods().count(call.method) == 0) continue;
      EXPECT_NE(std::string::npos, (call.query + "&").find("xt=" + service.config().token + "&"))
          << call.method << " went out without a sign-in: " << call.query;
    }
    // A deletion under way at a sign-out went once, also after later steps.
    for (auto const& each : deletedAcrossSignOut)
      for (std::string const& id : each.second)
        EXPECT_EQ(1u, deletions(each.first, id)) << id << " deleted as " << each.first;
    // Nothing of one account in a request signed in as the other: neither
    // its songs nor its playlists, those there from the start or made.
    std::map<std::string, std::set<std::string>> own;
    for (std::string const& account : {std::string(kAccount), std::string(kOtherAccount)})
      for (auto const& playlist : service.playlists(account)) own[account].insert(playlist.id);
    own[kAccount].insert({"pl-mix", "pl-short"});
    own[kOtherAccount].insert("pl-other");
    for (Standin::ServiceCall const& call : service.calls()) {
      if (call.account.empty()) continue;
      std::string const other = sameAccount(call.account, kAccount) ? kOtherAccount : kAccount;
      std::string const named = Json::FastWriter().write(call.params);
      EXPECT_EQ(std::string::npos,
                named.find(other == kAccount ? "\"song-" : "\"track-"))
          << call.method << " as " << call.account << ": " << named;
      for (std::string const& id : own[other])
        EXPECT_EQ(std::string::npos, named.find("\"" + id + "\""))
            << call.method << " as " << call.account << ": " << named;
    }
  }

  // Whether the note that edits wait stands.
  bool waitingNoteStands() {
    return app->sessionNotes(session()->notes().id()).count(kSongEditsWaitingMessage) != 0;
  }

  std::map<std::string, AccountModel> accounts;
  std::string current;
  bool signedIn = true;
  std::vector<std::string> refusals;
  // What the sequence did, for a failure to show.
  std::string steps;
  std::string lastStep;
  // The notes of windows before a restart.
  std::string named;
  std::string refusedSong;
  boost::optional<Outage> outage;
  bool shownWrong = false;
  // By account, the playlists whose deletion was under way at a sign-out.
  std::map<std::string, std::set<std::string>> deletedAcrossSignOut;
};

// How many sequences: TULK_JOURNAL_RUNS, or a few dozen by default (a
// longer run on demand).
int sequenceCount() {
  char const* const runs = std::getenv("TULK_JOURNAL_RUNS");
  long const count = runs ? std::strtol(runs, nullptr, 10) : 0;
  return count > 0 ? static_cast<int>(count) : 24;
}

TEST_P(EditJournalModelTest, WindowStoreAndServiceAgreeWithTheEditsTaken) {
  char const* const replay = std::getenv("TULK_JOURNAL_SEED");
  if (replay && GetParam() != 0) GTEST_SKIP() << "replaying one seed";
  unsigned const seed = replay ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10))
                               : static_cast<unsigned>(GetParam()) + 1;
  setUpModel();
  runSequence(seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditJournalModelTest, ::testing::Range(0, sequenceCount()));

}  // namespace
}  // namespace Tulk
