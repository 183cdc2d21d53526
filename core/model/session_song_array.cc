/*
 * Supplies the actions offered for songs of one session's list. Session and app are held weakly
 * and locked anew in each call, so once they are gone the lists come back empty instead of
 * failing. The constructor reads the app from the session, which must therefore not be null.
 */
#include "core/model/session_song_array.h"

#include <boost/make_shared.hpp>

#include "core/contracts/i_app.h"
#include "core/model/add_to_playlist_intent.h"
#include "core/model/create_playlist_intent.h"
#include "core/model/playlist_session.h"

namespace Tulk {

SessionSongArray::SessionSongArray(boost::shared_ptr<ISession> const& session)
    : _session(session), _app(session->app()) {}

std::vector<boost::shared_ptr<ISongIntent>> SessionSongArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  std::vector<boost::shared_ptr<ISongIntent>> result;
  boost::shared_ptr<ISession> const session = _session.lock();
  boost::shared_ptr<IApp> const app = _app.lock();
  if (app && session && selection.size() == 1) {
    boost::shared_ptr<ISongIntent> const radio = session->radioIntent(app, column);
    if (radio) result.push_back(radio);
  }
  return result;
}

std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
SessionSongArray::groupedSongIntents(std::vector<SongEntry> const&) const {
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>> result;
  boost::shared_ptr<PlaylistSession> const session =
      boost::dynamic_pointer_cast<PlaylistSession>(_session.lock());
  // The cast of an expired session yields null too, so one test covers a session that is gone and
  // one of another kind.
  if (!session || !session->supportsUserPlaylists()) return result;
  std::vector<boost::shared_ptr<ISongIntent>> intents;
  for (boost::shared_ptr<IPlaylist> const& playlist : session->userPlaylists())
    intents.push_back(boost::make_shared<AddToPlaylistIntent>(playlist));
  // Added after the existing playlists and without condition, so the group has an entry even when
  // the user has no playlists.
  intents.push_back(boost::make_shared<CreatePlaylistIntent>(session));
  result.push_back(std::make_pair(std::string("Add to Playlist"), intents));
  return result;
}

}  // namespace Tulk
