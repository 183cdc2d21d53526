/*
 * Builds the base categories and their union playlists once, then has categories() fold the
 * sessions' categories into copies of them. mergeCategory gathers the session playlists by the
 * union whose id they share, and categories() hands each union its whole list at the end. Session
 * events come in through the slots connected in addSession, which signal again or work out busy
 * afresh. Both read the session list through the copy sessions() returns, so no session is called
 * with _mutex held.
 */
#include "core/model/session_manager.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/contracts/i_app.h"
#include "core/base/shared_from_this.h"
#include "core/model/grouped_playlist.h"
#include "core/model/i_playlist.h"
#include "core/model/predicate_playlist.h"

namespace Tulk {

boost::shared_ptr<SessionManager> SessionManager::create(
    boost::shared_ptr<IApp> const& app) {
  return Base::SharedFromThis<SessionManager>(app).get();
}

SessionManager::SessionManager(boost::shared_ptr<IApp> const& app) : ISession(app) {
  PlaylistCategory all("All", PlaylistCategory::Library, true);
  PlaylistCategory automatic("Auto Playlists", PlaylistCategory::AutoPlaylists, false);

  // Put in no base category: it enters a result only when a session lists a playlist with id
  // "free" and mergeCategory inserts it.
  boost::shared_ptr<UnionPlaylist> const search(new UnionPlaylist("free", "Search"));
  _libraryPlaylist.reset(new UnionPlaylist("all", "My Library"));
  // The unions are keyed by the predicates' fingerprints, so a session's playlist joins one only
  // when its id equals that fingerprint.
  std::string const thumbsUpId = thumbsUpPredicate().fingerPrint();
  std::string const thumbsDownId = thumbsDownPredicate().fingerPrint();
  boost::shared_ptr<UnionPlaylist> const thumbsUp(new UnionPlaylist(thumbsUpId, "Thumbs Up"));
  boost::shared_ptr<UnionPlaylist> const thumbsDown(
      new UnionPlaylist(thumbsDownId, "Thumbs Down"));
  all.playlists().push_back(_libraryPlaylist);
  automatic.playlists().push_back(thumbsUp);
  automatic.playlists().push_back(thumbsDown);

  // The groupings hold the library's union list, so it lives with them.
  boost::shared_ptr<SortedSongArray> const library =
      boost::dynamic_pointer_cast<SortedSongArray>(_libraryPlaylist->songArray());
  all.playlists().push_back(GroupedPlaylist::artists(library));
  // With neither a global instance nor a passed app, the code takes the non-phone branch and adds
  // all groupings.
  boost::shared_ptr<IApp> const instance = IApp::instance() ? IApp::instance() : app;
  if (!instance || !instance->isPhone()) {
    all.playlists().push_back(GroupedPlaylist::albums(library));
    all.playlists().push_back(GroupedPlaylist::genres(library));
    all.playlists().push_back(GroupedPlaylist::albumArtists(library));
  }

  // Must stay first: categories() starts each result from _baseCategories.front().
  _baseCategories.push_back(all);
  _baseCategories.push_back(automatic);
  _unionPlaylists["free"] = search;
  _unionPlaylists["all"] = _libraryPlaylist;
  _unionPlaylists[thumbsUpId] = thumbsUp;
  _unionPlaylists[thumbsDownId] = thumbsDown;
}

void SessionManager::setCategoriesTransformer(
    boost::shared_ptr<ICategoriesTransformer> const& transformer) {
  _categoriesTransformer = transformer;
}

std::vector<boost::shared_ptr<ISession>> SessionManager::sessions() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _sessions;
}

void SessionManager::addSession(boost::shared_ptr<ISession> const& session) {
  if (!session) return;
  {
    // The lock must end before the connects below: the busy value delivered there leads to
    // recomputeBusy, which takes this non-recursive mutex again through sessions(). The session
    // must already be in the list by then, or its value would not be counted.
    boost::lock_guard<boost::mutex> lock(_mutex);
    _sessions.push_back(session);
  }
  boost::shared_ptr<SessionManager> const self = shared_from_this();
  session->connected().connect(&SessionManager::sessionConnected, self);
  session->categoriesChanged().connect(&SessionManager::sessionCategoriesChanged, self);
  // Delivers the session's busy value at once, here: busy includes the new
  // session before addSession returns.
  session->busy().connect(&SessionManager::sessionBusyChanged, self);
  _categoriesChanged.signal();
}

void SessionManager::removeSession(boost::shared_ptr<ISession> const& session) {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _sessions.erase(std::remove(_sessions.begin(), _sessions.end(), session),
                    _sessions.end());
  }
  // Without this a session removed while busy (signed out during a refresh)
  // would leave busy on for good.
  recomputeBusy();
  _categoriesChanged.signal();
}

void SessionManager::refresh() {
  for (boost::shared_ptr<ISession> const& session : sessions()) session->refresh();
}

void SessionManager::sessionConnected() { _connected.signal(); }

void SessionManager::sessionCategoriesChanged() { _categoriesChanged.signal(); }

// The passed value is ignored because it speaks for one session only: when A is busy and B reports
// false, the result must stay true.
void SessionManager::sessionBusyChanged(bool) { recomputeBusy(); }

void SessionManager::recomputeBusy() {
  bool busy = false;
  for (boost::shared_ptr<ISession> const& session : sessions()) {
    if (session->busy().value()) {
      busy = true;
      break;
    }
  }
  _busy.signal(busy);
}

boost::shared_ptr<IPlaylist> SessionManager::searchPlaylist() {
  // Runs a full merge, which also refills the unions; the search sees the categories as the
  // transformer left them.
  for (PlaylistCategory const& category : categories()) {
    for (boost::shared_ptr<IPlaylist> const& playlist : category.playlists()) {
      if (playlist && playlist->id() == "free") return playlist;
    }
  }
  return _libraryPlaylist;
}

void SessionManager::mergeCategory(
    PlaylistCategory const& from, PlaylistCategory& into,
    boost::unordered_map<UnionPlaylist*, std::vector<boost::shared_ptr<IPlaylist>>>&
        members) {
  std::vector<boost::shared_ptr<IPlaylist>>& playlists = into.playlists();
  for (boost::shared_ptr<IPlaylist> const& playlist : from.playlists()) {
    if (!playlist) continue;
    auto const found = _unionPlaylists.find(playlist->id());
    if (found == _unionPlaylists.end()) {
      playlists.push_back(playlist);
      continue;
    }
    boost::shared_ptr<UnionPlaylist> const& union_ = found->second;
    members[union_.get()].push_back(playlist);
    // Several sessions may supply the same id, but the union is listed once. For example, [My
    // Library, Artists] merged with playlists of ids "all", "free" and "x" becomes [Search, My
    // Library, Artists, x]: "all" is already present, "free" goes to the front, "x" to the end.
    if (std::find(playlists.begin(), playlists.end(), union_) == playlists.end()) {
      playlists.insert(playlists.begin(), union_);
    }
  }
}

std::vector<PlaylistCategory> SessionManager::categories() {
  std::vector<PlaylistCategory> result;
  result.push_back(_baseCategories.front());
  boost::unordered_map<UnionPlaylist*, std::vector<boost::shared_ptr<IPlaylist>>> members;
  std::vector<boost::shared_ptr<ISession>> const sessions = this->sessions();
  // songIcon and playlistIcon read this, so they follow the last merge rather than the last
  // addSession or removeSession.
  _multipleSessions = sessions.size() > 1;

  for (boost::shared_ptr<ISession> const& session : sessions) {
    for (PlaylistCategory const& category : session->categories()) {
      auto const sameType = [&category](PlaylistCategory const& other) {
        return other.type() == category.type();
      };
      // This also finds a category taken over unmerged from an earlier session, so a later
      // session's playlists of that type are added to it.
      auto merged = std::find_if(result.begin(), result.end(), sameType);
      if (merged == result.end()) {
        auto const base = std::find_if(_baseCategories.begin(), _baseCategories.end(), sameType);
        if (base == _baseCategories.end()) {
          // No manager category of this type: the session's own, unmerged.
          result.push_back(category);
          continue;
        }
        result.push_back(*base);
        // Taken anew because push_back may have moved the vector's elements, and merged was end()
        // anyway.
        merged = result.end() - 1;
      }
      mergeCategory(category, *merged, members);
    }
  }

  // Done only after the loop over all sessions, so that each union gets the playlists of every
  // session in one call instead of the last session's alone.
  for (auto const& entry : members) {
    for (auto const& union_ : _unionPlaylists) {
      if (union_.second.get() == entry.first) union_.second->setPlaylists(entry.second);
    }
  }
  // The library union is in the base category even with no sessions, so it is emptied here;
  // otherwise it would keep the playlists of sessions since removed.
  if (members.find(_libraryPlaylist.get()) == members.end()) {
    _libraryPlaylist->setPlaylists(std::vector<boost::shared_ptr<IPlaylist>>());
  }
  if (_categoriesTransformer) result = _categoriesTransformer->transform(result);
  return result;
}

boost::shared_ptr<Gui::IPaintable> SessionManager::songIcon(
    boost::shared_ptr<ISong> const& song) {
  // With one session or none the icon is null, as it is for a song whose session is null.
  if (_multipleSessions && song) {
    boost::shared_ptr<ISession> const session = song->session();
    if (session) return session->songIcon(song);
  }
  return boost::shared_ptr<Gui::IPaintable>();
}

boost::shared_ptr<Gui::IPaintable> SessionManager::playlistIcon(
    boost::shared_ptr<IPlaylist> const& playlist) {
  if (_multipleSessions && playlist) {
    boost::shared_ptr<ISession> const session = playlist->session();
    if (session) return session->playlistIcon(playlist);
  }
  return boost::shared_ptr<Gui::IPaintable>();
}

}  // namespace Tulk
